// The lister's run driver: the start-up checks in their fixed order, the one-shot switches, the
// listing run, and its end.
#pragma once
#include <string>

// The file lists written beside the report (--html, --json), empty for none.
struct FileListNames {
  std::string html;
  std::string json;
};

// One whole run with these arguments; its exit status. The line for standard error, if any, goes to
// *exit_note.
int VantrixMain(int argc, char** argv, std::string* exit_note = nullptr, const FileListNames& lists = {});
