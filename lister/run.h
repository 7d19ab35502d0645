// The lister's run driver: the start-up checks in their fixed order, the one-shot switches, the
// listing run, and its end.
#pragma once
#include <string>

// One whole run with these arguments; its exit status. The line for standard error, if any, goes to
// *exit_note.
int VantrixMain(int argc, char** argv, std::string* exit_note = nullptr);
