// The settings form: the values drawn over it, and the commands of its keys (the toggles, the port
// addresses, the two file names, the defaults, quitting and the inclusion-file maker).
#pragma once
#include "editor/editor.h"

// The title and every value, over their fields of the form.
void DrawValues(Editor& ed);
// Acts on a command key (upper-cased); a key that is no command does nothing.
void Command(Editor& ed, int key);
