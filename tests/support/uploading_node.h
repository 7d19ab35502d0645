// Another node of the BBS taking uploads into one directory while the test runs: a child process
// that appends to the directory's .DIR and .EXT files the way the BBS does.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace nodes {

namespace fs = std::filesystem;

class UploadingNode {
 public:
  // Starts the node on `dir_file` and `ext_file` (both must exist). For each new file, in this order:
  // its .EXT entry with its text, its 144-byte record at the end of the .DIR file, then the new
  // count in the .DIR header, so that a reader that sees the count finds the record and its text.
  // Between two files it waits `pace` (or until stopped); it stops by itself after `most` files.
  UploadingNode(const fs::path& dir_file, const fs::path& ext_file, std::chrono::milliseconds pace, int most);
  ~UploadingNode();
  UploadingNode(const UploadingNode&) = delete;
  UploadingNode& operator=(const UploadingNode&) = delete;

  // The first file is in (the node is at work).
  bool started() const { return started_; }
  // The header count the .DIR file had before the node began.
  std::uint32_t count_before() const { return count_before_; }
  // Stops the node and waits for it; the number of files it added, or -1 when it failed.
  int Stop();

  // The n-th file the node adds (from 1): its stored name, and the bytes it appends.
  static std::string Name(int n);
  static std::string Record(int n);
  static std::string ExtEntry(int n);
  static constexpr const char* kDescription = "Uploaded on another node";
  static constexpr std::uint32_t kBytes = 1024;

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  int result_ = -1;
  bool started_ = false;
  std::uint32_t count_before_ = 0;
};

}  // namespace nodes
