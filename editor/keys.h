// A key as the editor's commands and questions read it.
#pragma once

// Lower-case letters as upper-case ones; any other key as it is.
inline int Upper(int key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }
