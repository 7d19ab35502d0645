// File sizes: one at a time, or many of one folder found by two threads.
#include "platform/folder_sizes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_paths.h"
#include "platform/file_layer.h"
#include "platform/folder_cache.h"
#include "platform/workers.h"

namespace dosfs {

std::optional<uint64_t> FileSize(std::string_view dos_path, int* err) {
  struct stat st;
  if (int e = StatDos(dos_path, &st); e != 0) {
    if (err) *err = e;
    return std::nullopt;
  }
  if (S_ISDIR(st.st_mode)) {  // a folder has no size of its own, as on DOS
    if (err) *err = EISDIR;
    return std::nullopt;
  }
  return static_cast<uint64_t>(st.st_size);
}

// One name's answer: taken by the caller, or by the search and then found.
struct FolderSizes::Answer {
  enum State : int { kOpen, kCaller, kSearching, kFound };
  std::atomic<int> state{kOpen};
  bool known = false;  // false: the exact name was not there, the caller looks further
  int err = 0;
  uint64_t bytes = 0;
};

FolderSizes::FolderSizes(std::string_view dos_folder, std::vector<std::string> names)
    : folder_(dos_folder), names_(std::move(names)), answers_(new Answer[names_.size()]) {
  // Only the names FileSize looks up as a plain name of this folder are searched for.
  std::string_view folder, name;
  if (names_.empty() || !SplitPlain(folder_ + names_.front(), &folder, &name) || folder != folder_) return;
  auto host = HostPath(folder_);
  if (!host) return;
  int fd = open(host->empty() ? "." : host->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  search_ = FileLayer::Current().workers().Sizes().Submit([this, fd] {
    Search(fd);
    close(fd);
  });
}

FolderSizes::~FolderSizes() {
  stop_ = true;
  if (search_.valid()) search_.wait();
}

void FolderSizes::Search(int folder_fd) {
  for (size_t i = names_.size(); i-- > 0 && !stop_;) {
    Answer& a = answers_[i];
    int open_state = Answer::kOpen;
    if (!a.state.compare_exchange_strong(open_state, Answer::kSearching)) return;  // the caller is here
    std::string_view folder, name;
    struct stat st;
    if (SplitPlain(folder_ + names_[i], &folder, &name) && folder == folder_) {
      if (fstatat(folder_fd, names_[i].c_str(), &st, 0) == 0) {
        a.known = true;
        if (S_ISDIR(st.st_mode))
          a.err = EISDIR;
        else
          a.bytes = static_cast<uint64_t>(st.st_size);
      } else if (errno != ENOENT) {  // a missing name may still be there in another case
        a.known = true;
        a.err = errno == ENOTDIR ? ENOENT : errno;
      }
    }
    a.state.store(Answer::kFound);
    a.state.notify_one();
  }
}

std::optional<uint64_t> FolderSizes::Size(size_t i, std::string_view name, int* err) {
  auto ask = [&] { return FileSize(folder_ + std::string(name), err); };
  if (i >= names_.size() || names_[i] != name) return ask();
  Answer& a = answers_[i];
  int open_state = Answer::kOpen;
  if (a.state.compare_exchange_strong(open_state, Answer::kCaller)) return ask();
  for (int s = a.state.load(); s != Answer::kFound; s = a.state.load()) a.state.wait(s);
  if (!a.known) return ask();
  if (a.err) {
    if (err) *err = a.err;
    return std::nullopt;
  }
  return a.bytes;
}

}  // namespace dosfs
