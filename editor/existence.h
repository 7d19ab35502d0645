// File existence and the system's error lines, the editor's way: its lines are debug lines.
#pragma once
#include <cstdint>
#include <string_view>

#include "editor/editor.h"

// 1 when the file exists; otherwise 0, after the error's debug line (none for a name with ".EXT").
uint8_t FileExist(Editor& ed, std::string_view FileName);
void SystemError(Editor& ed, int Error, std::string_view File);
