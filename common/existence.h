// Whether a file exists, and the log line for a system error about a file, in the words of the
// program whose log it is.
#pragma once
#include <cstdint>
#include <string_view>

#include "common/run_log.h"
#include "platform/folder_cache.h"

// 1 when `name` exists; else 0, after the SystemError line for it (none for a name holding ".EXT").
uint8_t FileExist(RunLog& log, std::string_view name);
// FileExist for the files of one folder, tested one after the other (dosfs::ListedAttributes).
bool ListedFileExist(RunLog& log, std::string_view name);
// FileExist's answer and log line for an attribute test already made (0 or an errno value).
bool ExistenceResult(RunLog& log, std::string_view name, int error);
// The line for errno `error` about `file`: not found, no permission, no memory, an argument list too
// long or no executable; any other error writes nothing.
void SystemError(RunLog& log, int error, std::string_view file);
