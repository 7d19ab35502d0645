// The switch parser: a run of the small BBS with arguments split from the input (at blanks, line
// feeds and NULs) ends with a status of the reason table, and leaves no temporary file. Path
// separators inside arguments become "_" so that every file the run writes stays in the work folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init("switches");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  std::string arg;
  for (size_t i = 0; i <= input.size(); ++i) {
    char c = i < input.size() ? input[i] : '\0';
    if (c == ' ' || c == '\n' || c == '\0') {
      if (!arg.empty() && args.size() < 24) args.push_back(arg);
      arg.clear();
      continue;
    }
    arg += (!arg.empty() && (c == '/' || c == '\\')) ? '_' : c;
  }
  fuzz::InWorkFolder here;
  fuzz::Clear();
  fuzz::WriteSmallBbs();
  fuzz::Put("CHAIN.TXT", "1\r\nCALLER\r\n");
  int status = fuzz::RunLister(args);
  if (!fuzz::KnownStatus(status)) fuzz::Fail("unknown exit status", std::to_string(status));
  std::string temp;
  if (fuzz::TempFileLeft(&temp)) fuzz::Fail("temporary file left", temp);
  // The run's own VANTRIX.$$$ (named with its process id) and any plain one are gone.
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (entry.path().filename().string().rfind("VANTRIX.$$$", 0) == 0)
      fuzz::Fail("VANTRIX.$$$ left", entry.path().filename().string());
  return 0;
}
