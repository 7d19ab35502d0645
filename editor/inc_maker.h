// The inclusion-file maker: the operator walks the BBS's directory table and picks the directories
// of a new inclusion file, while a backup keeps the default file as it was.
#pragma once
#include <cstdint>

#include "editor/editor.h"

// 1 when it ended as the operator chose (an empty name included); 0 on a failure, after its log line.
// Making the new file the default changes ed.INI.IFile, in memory only.
uint8_t INCMaker(Editor& ed);
