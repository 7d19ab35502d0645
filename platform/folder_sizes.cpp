// File sizes: one at a time, or many of one folder found by two threads.
#include "platform/folder_sizes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cerrno>

#include "platform/dos_paths.h"
#include "platform/file_layer.h"
#include "platform/folder_cache.h"
#include "platform/in_file.h"
#include "platform/workers.h"

namespace dosfs {

// Finds file sizes singly, or ahead of the caller on a worker thread. FolderSizes lets the caller
// and a background search claim names from opposite ends through an atomic state per name, and
// falls back to FileSize when the search has no sure answer. FolderProbe resolves its folder once
// through HostPath, then works from its own descriptor and listing instead of the FileLayer's
// shared ones, which is what lets several threads ask at once.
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
  // A state leaves kOpen once: to kCaller, or to kSearching and then kFound. The search writes the
  // other fields before kFound, so the caller may read them without a lock after seeing it.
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
  // On an early return search_ stays invalid and the answers stay open, so Size claims them and
  // asks FileSize itself.
  if (names_.empty() || !SplitPlain(folder_ + names_.front(), &folder, &name) || folder != folder_) return;
  auto host = HostPath(folder_);
  if (!host) return;
  int fd = open(host->empty() ? "." : host->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // The task uses this object and owns fd from here on; the destructor waits for it before the
  // members go.
  search_ = FileLayer::Current().workers().Sizes().Submit([this, fd] {
    Search(fd);
    close(fd);
  });
}

FolderSizes::~FolderSizes() {
  // Set before waiting, so the search ends after the name in hand instead of running through the
  // rest.
  stop_ = true;
  if (search_.valid()) search_.wait();
}

void FolderSizes::Search(int folder_fd) {
  // The decrement is part of the test, so three names are visited as 2, 1, 0 and an empty list not
  // at all.
  for (size_t i = names_.size(); i-- > 0 && !stop_;) {
    Answer& a = answers_[i];
    int open_state = Answer::kOpen;
    if (!a.state.compare_exchange_strong(open_state, Answer::kSearching)) return;  // the caller is here
    std::string_view folder, name;
    struct stat st;
    // A name that fails this test keeps known false but is still marked found below, so a waiting
    // caller wakes and asks for itself.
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
    // Comes after the fields are written, as this store is what publishes them; the notify then
    // wakes a caller blocked in Size.
    a.state.store(Answer::kFound);
    a.state.notify_one();
  }
}

std::optional<uint64_t> FolderSizes::Size(size_t i, std::string_view name, int* err) {
  auto ask = [&] { return FileSize(folder_ + std::string(name), err); };
  // The text is compared as well as the index, so a caller out of step with the list gets a fresh
  // lookup and not another file's size.
  if (i >= names_.size() || names_[i] != name) return ask();
  Answer& a = answers_[i];
  int open_state = Answer::kOpen;
  // Winning the claim also tells the search, which stops at the first name it finds taken.
  if (a.state.compare_exchange_strong(open_state, Answer::kCaller)) return ask();
  // The search holds this name, so its answer is awaited rather than looked up twice. The state is
  // loaded again after each wake, until it is kFound.
  for (int s = a.state.load(); s != Answer::kFound; s = a.state.load()) a.state.wait(s);
  if (!a.known) return ask();
  if (a.err) {
    if (err) *err = a.err;
    return std::nullopt;
  }
  return a.bytes;
}

std::unique_ptr<FolderProbe> FolderProbe::Open(std::string_view dos_folder) {
  auto host = HostPath(dos_folder);
  if (!host) return nullptr;
  std::string path = host->empty() ? std::string(".") : *host;
  int fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  const bool searchable = faccessat(fd, ".", X_OK, AT_EACCESS) == 0;
  // The descriptor passes to the object, whose destructor closes it.
  return std::unique_ptr<FolderProbe>(new FolderProbe(std::string(dos_folder), ListingKey(*host), fd, searchable));
}

std::optional<std::string> FolderProbe::Key(std::string_view dos_folder) {
  auto host = HostPath(dos_folder);
  if (!host) return std::nullopt;
  return ListingKey(*host);
}

FolderProbe::FolderProbe(std::string dos, std::string host, int fd, bool searchable)
    : dos_(std::move(dos)), host_(std::move(host)), fd_(fd), searchable_(searchable) {}

FolderProbe::~FolderProbe() { close(fd_); }

bool FolderProbe::Plain(std::string_view name) const {
  // With dos_ "C:\DATA\", the name "SUB/A.TXT" splits into a longer folder and is refused. A dos_
  // without its final separator would match no name.
  std::string path = dos_ + std::string(name);
  std::string_view folder, leaf;
  return SplitPlain(path, &folder, &leaf) && folder == dos_ && leaf == name;
}

const Listing& FolderProbe::Names() {
  // Threads that miss together wait for one read. The listing is not changed afterwards, so
  // references and name views from it last as long as this object.
  std::call_once(listed_, [this] { listing_ = std::make_unique<Listing>(ReadListing(host_)); });
  return *listing_;
}

int FolderProbe::Stat(const std::string& name, struct stat* st) {
  if (fstatat(fd_, name.c_str(), st, 0) == 0) return 0;
  int e = errno;
  // Errors other than a missing name are returned as they are, except ENOTDIR, which counts as not
  // found; the listing is read only for a possible difference in case.
  if (e != ENOENT) return e == ENOTDIR ? ENOENT : e;
  FolderNames::Name found;
  if (!Names().names.Find(name, &found)) return ENOENT;
  return fstatat(fd_, std::string(found.name).c_str(), st, 0) == 0 ? 0 : errno;
}

std::optional<int> FolderProbe::FileSize(std::string_view name, uint64_t* bytes) {
  // No value means the name was not judged here, which differs from ENOENT, a definite answer that
  // it does not exist.
  if (!Plain(name)) return std::nullopt;
  struct stat st;
  if (int e = Stat(std::string(name), &st)) return e;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  *bytes = static_cast<uint64_t>(st.st_size);
  return 0;
}

std::optional<int> FolderProbe::Attributes(std::string_view name) {
  if (!Plain(name)) return std::nullopt;
  struct stat st;
  return Stat(std::string(name), &st);
}

std::optional<int> FolderProbe::ListedAttributes(std::string_view name) {
  if (!Plain(name)) return std::nullopt;
  struct stat st;
  const Listing& listing = Names();
  // An unread listing would make existing names look missing, and an unsearchable folder would
  // make unreachable ones look present, so both cases ask by name.
  if (!listing.read || !searchable_) return Stat(std::string(name), &st);
  FolderNames::Name found;
  if (!listing.names.Find(name, &found)) return ENOENT;
  if (found.type == DT_REG || found.type == DT_DIR) return 0;
  // Links and unknown types need a stat: a link whose target is gone gives ENOENT although its
  // name is listed.
  if (fstatat(fd_, std::string(found.name).c_str(), &st, 0) == 0) return 0;
  return errno == ENOTDIR ? ENOENT : errno;
}

bool FolderProbe::Open(std::string_view name, std::unique_ptr<InFile>* file, Sharing sharing) {
  if (!Plain(name)) return false;
  // The name as it stands, else (when there is nothing by that name, not even a link) as the
  // folder's listing has it without regard to case.
  std::string on_disk(name);
  int err = 0;
  *file = InFile::OpenAt(fd_, on_disk, sharing, &err);
  struct stat st;
  FolderNames::Name found;
  // The stat does not follow links, so a dangling link under the exact name counts as present and
  // no other spelling is opened in its place.
  if (!*file && err == ENOENT && fstatat(fd_, on_disk.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 &&
      Names().names.Find(name, &found))
    *file = InFile::OpenAt(fd_, std::string(found.name), sharing);
  // True says only that the name was plain and tried; a failed open shows as a null *file.
  return true;
}

}  // namespace dosfs
