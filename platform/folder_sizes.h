// File sizes: one at a time, or many of one folder found by two threads.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dosfs {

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

}  // namespace dosfs
