// DOS file names on a POSIX file system: drive mapping, backslash paths, case-insensitive lookup,
// sharing modes as locks, the attribute test, and files written whole or appended.
#pragma once
#include <cstddef>
#include <cstdint>
#include <atomic>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {
class WriteBehind;
class Workers;
}

namespace dosfs {

// Host path of a DOS path text. "X:" is replaced by the folder in VANTRIX_DRIVE_X; backslashes become
// slashes; each existing component is matched exactly first, then without regard to case. Components that
// do not exist are kept as given. An unmapped drive gives nothing.
std::optional<std::string> HostPath(std::string_view dos_path);

// What a DOS name stands for on the host, to tell whether two names are one file whatever their
// spelling (case, links, "..", drive letters). The name ends on a file in a folder once symbolic
// links are followed; that file may not exist yet.
struct FileIdentity {
  bool exists = false;
  uint64_t device = 0, inode = 0;  // the file's, when it exists
  uint64_t links = 0;              // its number of hard links
  uint64_t folder_device = 0, folder_inode = 0;
  std::string name;  // its name in the folder, upper-cased
  // The same file: by device and inode when it exists, else by folder and name.
  bool SameFile(const FileIdentity& other) const {
    if (exists || other.exists) return exists == other.exists && device == other.device && inode == other.inode;
    return folder_device == other.folder_device && folder_inode == other.folder_inode && name == other.name;
  }
  bool InFolderOf(const FileIdentity& other) const {
    return folder_device == other.folder_device && folder_inode == other.folder_inode;
  }
};
// Nothing when the name cannot stand for a file (an unmapped drive, a folder that is not there).
std::optional<FileIdentity> Identify(std::string_view dos_path);
// A folder (a DOS path ending in a separator, or empty for the current folder), as the folder of
// the files in it.
std::optional<FileIdentity> IdentifyFolder(std::string_view dos_folder);

// The attribute test: 0 when a file or folder of that name exists, else an errno value
// (ENOENT, EACCES, ...).
int Attributes(std::string_view dos_path);
// The same test for one of many files of a folder tested one after the other: the folder's listing
// is read once (and cached with the others), and a name listed as a regular file or folder exists
// without a stat of its own.
int ListedAttributes(std::string_view dos_path);
// Starts reading the listing of a folder (a DOS path) whose files ListedAttributes will soon be
// asked about, while other work goes on.
void PrefetchListing(std::string_view dos_folder);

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

bool Remove(std::string_view dos_path);
// A copy of a file byte for byte, replacing any file named `to`; not done when they are one file.
std::error_code CopyFile(std::string_view from, std::string_view to);
// A file given another name in one step, replacing any file of that name.
std::error_code Rename(std::string_view from, std::string_view to);

enum class Sharing { Compatibility, DenyNone, DenyWrite, DenyReadWrite };

// A file opened for reading. Anything but a regular file (a folder, a device, a FIFO, a socket), or a
// lock that another process holds against the requested sharing mode, is a failed open; an open never
// waits.
class InFile {
 public:
  static std::unique_ptr<InFile> Open(std::string_view dos_path, Sharing sharing, int* err = nullptr);
  ~InFile();
  InFile(const InFile&) = delete;
  InFile& operator=(const InFile&) = delete;

  uint64_t Length() const;  // current length, 0 on error
  // Reads up to n bytes at offset; returns the number read (0 at or past the end, or on error).
  size_t ReadAt(uint64_t offset, void* buffer, size_t n) const;
  // The whole file (at most max_bytes).
  std::string ReadAll(size_t max_bytes = SIZE_MAX) const;

 private:
  explicit InFile(int fd) : fd_(fd) {}
  int fd_;
};

// A file's commit going on on a background thread (OutFile::CommitLater). Wait() answers what
// Commit() would have; the commit is waited for at destruction in any case.
class PendingCommit {
 public:
  PendingCommit() = default;
  PendingCommit(PendingCommit&&) = default;
  PendingCommit& operator=(PendingCommit&& other);
  ~PendingCommit();
  explicit operator bool() const { return done_.valid(); }
  bool Wait();
  // The file is in the folder of this DOS path.
  bool InFolder(std::string_view dos_folder) const;

 private:
  friend class OutFile;
  std::future<bool> done_;
  std::string folder_;  // host folder, as listings are kept
};

// A file being written. Create() writes to a temporary file (".NAME.vtx-PID-XXXXXX") in the same folder
// that replaces the named file only at Commit(); Append() writes in place. Writes are buffered; the
// first error is kept.
//
// Replacing keeps what the file was: a symbolic link is followed (the file it ends on is replaced, in
// its own folder, and the link stays), and the owner, group and mode of the old file carry over. A
// character device or FIFO (opened without waiting), a file with more than one hard link, and a
// writable file in a folder where no file may be made are written in place. "NUL" (any case, any
// folder or extension) is the null device, as on DOS. Before a run first makes a file in a folder,
// the temporary files that runs no longer alive left there are removed.
class OutFile {
 public:
  static std::unique_ptr<OutFile> Create(std::string_view dos_path, int* err = nullptr);
  static std::unique_ptr<OutFile> Append(std::string_view dos_path, int* err = nullptr);
  ~OutFile();  // an uncommitted temporary file is removed
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  void Write(const void* data, size_t n) {
    if (n <= kBufferBytes - used_) {
      std::memcpy(buffer_.get() + used_, data, n);
      used_ += n;
    } else {
      WriteLarge(data, n);
    }
  }
  void Write(std::string_view s) { Write(s.data(), s.size()); }
  // Room for up to n bytes (n at most 64 KiB) written in place; Wrote(k) then keeps the first k.
  char* Room(size_t n) {
    if (kBufferBytes - used_ < n) Spill();
    return buffer_.get() + used_;
  }
  void Wrote(size_t k) { used_ += k; }
  bool Flush();  // everything written so far is in the file
  // From now on a full buffer is written by a thread of its own while the next one is filled (for
  // a large file written at length). Errors then show at Flush, Commit or Discard.
  void WriteInBackground();
  bool ok() const { return error_ == 0; }
  int error() const { return error_; }
  // Flushes and closes; a created file then replaces the old one. False when any write failed
  // (the old file is then left as it was).
  bool Commit();
  // The same on a background thread, while the program goes on: for a file done with whose
  // replacing takes a while (the file system writes it out, frees the old one).
  static PendingCommit CommitLater(std::unique_ptr<OutFile> file);
  // Closes without replacing anything (a created file's temporary copy is removed).
  void Discard();

 private:
  OutFile(int fd, std::string final_path, std::string temp_path);
  void WriteLarge(const void* data, size_t n);  // what does not fit the buffer's free room
  void WriteOut(const char* p, size_t n);       // to the file, unbuffered
  void Spill();                                 // the buffer to the file, or handed to the writer
  void Settle();                                // waits for the writer; takes its error
  bool CommitFile(platform::Workers& workers);  // Commit without the listing cache: any thread
  static constexpr size_t kBufferBytes = 1 << 18;
  int fd_;
  std::string final_path_;
  std::string temp_path_;  // empty when appending
  int temp_slot_ = -1;     // its entry in the list a signal handler removes
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  int error_ = 0;
  std::unique_ptr<platform::WriteBehind> behind_;
  std::unique_ptr<char[]> spare_;  // filled while the writer has buffer_'s old bytes
};

// Starts making, on a background thread, the temporary file that OutFile::Create(dos_path) will soon
// want (making a file can wait on the disk). One made ahead and not asked for is removed by the
// next PrepareCreate, by DropPreparedFile, or at exit.
void PrepareCreate(std::string_view dos_path);

// The name of a file that belongs to this run alone, beside `dos_name` (".NAME.vtx-PID" in its
// folder): no other run uses it, and once the run is gone a later run's sweep of leftovers in that
// folder removes it, as it removes temporary files.
std::string OwnFileName(std::string_view dos_name);
void DropPreparedFile();

// Removes the temporary files of every OutFile not yet committed. Safe to call from a signal
// handler: a run ended by a fatal signal leaves no temporary file behind (platform/signals.h).
void RemoveTemporaryFilesNow();

// Forget cached folder listings and the open probe folder (after the folders changed under us,
// or the current folder changed).
void ForgetListings();

}  // namespace dosfs
