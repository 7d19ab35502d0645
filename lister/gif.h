// The GIF resolution reader: a picture's screen size and colours from its header.
#pragma once
#include <string>
#include <string_view>

#include "common/run_log.h"
#include "platform/in_file.h"

// "(%ux%u -- %d colors)" from the file's first 11 bytes (bytes past its end read as FFh); "!!!", after
// an "ERR:" log line, when it cannot be opened or is not a GIF87a or GIF89a file.
std::string GetGIFres(RunLog& log, std::string_view file_name);
// The same of the file already opened (null: it could not be).
std::string GetGIFres(RunLog& log, std::string_view file_name, const dosfs::InFile* f);
