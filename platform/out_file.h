// Files written whole or appended to, their temporary files, and copies, renames and removals.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {
class WriteBehind;
class Workers;
}  // namespace platform

namespace dosfs {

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
  // The key of the folder of a DOS path (none when the path leads nowhere), and whether the file is
  // in the folder of that key.
  static std::optional<std::string> FolderKey(std::string_view dos_folder);
  bool InFolderOfKey(const std::string& key) const { return key == key_; }

 private:
  friend class OutFile;
  std::future<bool> done_;
  std::string folder_;  // host folder, as listings are kept
  std::string key_;     // the folder's listing key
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
  // Bytes kept in memory, for a worker thread to make text that the program's own thread writes.
  static std::unique_ptr<OutFile> InMemory(size_t expected = 0);  // room kept for `expected` bytes
  ~OutFile();  // an uncommitted temporary file is removed
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  void Write(const void* data, size_t n) {
    if (n <= capacity_ - used_) {
      std::memcpy(buffer_.get() + used_, data, n);
      used_ += n;
    } else {
      WriteLarge(data, n);
    }
  }
  void Write(std::string_view s) { Write(s.data(), s.size()); }
  // Room for up to n bytes (n at most 64 KiB) written in place; Wrote(k) then keeps the first k.
  char* Room(size_t n) {
    if (capacity_ - used_ < n) Spill();
    return buffer_.get() + used_;
  }
  void Wrote(size_t k) { used_ += k; }
  // Of a file in memory: the bytes written so far, and all of them taken out (the file is then empty).
  uint64_t Size() const { return held_.size() + used_; }
  std::string TakeHeld();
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
  OutFile(int fd, std::string final_path, std::string temp_path, size_t capacity = kBufferBytes);
  void WriteLarge(const void* data, size_t n);  // what does not fit the buffer's free room
  void WriteOut(const char* p, size_t n);       // to the file, unbuffered
  void Spill();                                 // the buffer to the file, or handed to the writer
  void Settle();                                // waits for the writer; takes its error
  bool CommitFile(platform::Workers& workers);  // Commit without the listing cache: any thread
  static constexpr size_t kBufferBytes = 1 << 18;
  static constexpr size_t kMemoryBufferBytes = (1 << 16) + (1 << 12);  // Room's most and a line
  const size_t capacity_;  // of buffer_
  int fd_;
  std::string final_path_;
  std::string temp_path_;  // empty when appending
  int temp_slot_ = -1;     // its entry in the list a signal handler removes
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  int error_ = 0;
  std::unique_ptr<platform::WriteBehind> behind_;
  std::unique_ptr<char[]> spare_;  // filled while the writer has buffer_'s old bytes
  bool in_memory_ = false;
  std::string held_;  // in memory: what left the buffer
};

// Starts making, on a background thread, the temporary file that OutFile::Create(dos_path) will soon
// want (making a file can wait on the disk). One made ahead and not asked for is removed by the
// next PrepareCreate, by DropPreparedFile, or when the file layer goes (platform/file_layer.h).
void PrepareCreate(std::string_view dos_path);

// The name of a file that belongs to this run alone, beside `dos_name` (".NAME.vtx-PID" in its
// folder): no other run uses it, and once the run is gone a later run's sweep of leftovers in that
// folder removes it, as it removes temporary files.
std::string OwnFileName(std::string_view dos_name);
void DropPreparedFile();

// Removes the temporary files of every OutFile not yet committed. Safe to call from a signal
// handler: a run ended by a fatal signal leaves no temporary file behind (platform/signals.h).
void RemoveTemporaryFilesNow();

// The file operations that make nothing answer with no error, or the errno value of why not.
std::error_code Remove(std::string_view dos_path);
// A copy of a file byte for byte, replacing any file named `to`; not done when they are one file.
std::error_code CopyFile(std::string_view from, std::string_view to);
// A file given another name in one step, replacing any file of that name.
std::error_code Rename(std::string_view from, std::string_view to);

}  // namespace dosfs
