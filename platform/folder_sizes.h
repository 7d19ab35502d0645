// File sizes: one at a time, or many of one folder found by two threads.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/in_file.h"

struct stat;

namespace dosfs {

struct Listing;

// Size in bytes of an existing file; errno value in *err on failure.
std::optional<uint64_t> FileSize(std::string_view dos_path, int* err);

// The sizes of many files of one folder, asked for one after the other in a known order: a
// background thread finds them from the last one backwards while they are asked for from the
// first, so two threads share the system calls. Each answer is the one FileSize gives.
class FolderSizes {
 public:
  FolderSizes(std::string_view dos_folder, std::vector<std::string> names);
  ~FolderSizes();  // stops the background search and waits for it
  FolderSizes(const FolderSizes&) = delete;
  FolderSizes& operator=(const FolderSizes&) = delete;
  // FileSize(dos_folder + name), where name is the i-th name given (else it is asked anew).
  std::optional<uint64_t> Size(size_t i, std::string_view name, int* err);

 private:
  struct Answer;
  void Search(int folder_fd);
  std::string folder_;
  std::vector<std::string> names_;
  std::unique_ptr<Answer[]> answers_;
  std::atomic<bool> stop_{false};
  std::future<void> search_;
};

// A folder whose files are looked up on worker threads: opened, its host path found, on the
// program's own thread; then asked on any threads, at once too. Each answer (an errno value, or 0)
// is the one the routine it is named after gives for the folder's DOS path and the name; for a name
// that is not a plain name of the folder there is none.
class FolderProbe {
 public:
  // Nothing when the folder is not there (the program's own thread only).
  static std::unique_ptr<FolderProbe> Open(std::string_view dos_folder);
  // The folder as a listing is kept (two DOS paths of one folder give the same); the program's own
  // thread only.
  static std::optional<std::string> Key(std::string_view dos_folder);
  ~FolderProbe();
  FolderProbe(const FolderProbe&) = delete;
  FolderProbe& operator=(const FolderProbe&) = delete;

  // FileSize: the size in *bytes when 0.
  std::optional<int> FileSize(std::string_view name, uint64_t* bytes);
  std::optional<int> Attributes(std::string_view name);
  std::optional<int> ListedAttributes(std::string_view name);
  // InFile::Open: the file in *file, or null.
  bool Open(std::string_view name, std::unique_ptr<InFile>* file, Sharing sharing = Sharing::Compatibility);

 private:
  FolderProbe(std::string dos, std::string host, int fd, bool searchable);
  bool Plain(std::string_view name) const;  // a plain name of this folder, as the file layer sees it
  int Stat(const std::string& name, struct stat* st);  // StatDos
  const Listing& Names();                              // the folder's listing, read once
  const std::string dos_, host_;
  const int fd_;
  const bool searchable_;
  std::once_flag listed_;
  std::unique_ptr<Listing> listing_;
};

}  // namespace dosfs
