// The uploading node: a forked child that appends records and .EXT entries, paced, until released.
#include "tests/support/uploading_node.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "tests/support/mini_bbs.h"
#include "tools/bbs_writer.h"

namespace nodes {
namespace {

// Forks a child that appends numbered files to a directory, patching digits into two templates
// encoded beforehand, as a child forked from a program with threads should not allocate. Three
// pipes join the two processes: one reports the first file, one releases the child when its
// writing end closes, and one carries back the number of files added. The constructor returns once
// the first file is in or the child has failed. Stop releases the child, reads its number and
// reaps it.
constexpr std::size_t kCountOffset = 140;  // numbytes of the header record
constexpr std::size_t kDigits = 7;         // S and seven digits

// Writes n as kDigits decimal digits at `at`; no allocation (runs in the forked child).
void PutDigits(char* at, int n) {
  // Filled from the last digit back, with leading zeros: 42 becomes 0000042.
  for (std::size_t i = kDigits; i-- > 0; n /= 10) at[i] = static_cast<char>('0' + n % 10);
}

// A write may take only part of the data or be interrupted; the loop goes on from where it stopped
// and fails on any other error.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t w = write(fd, data, size);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += w;
    size -= static_cast<std::size_t>(w);
  }
  return true;
}

// The places of the name's digits in a template made for file 1.
std::vector<std::size_t> DigitPlaces(const std::string& bytes) {
  std::vector<std::size_t> at;
  const std::string name = UploadingNode::Name(1);
  // The place is one past the match, to skip the S. The record holds the name once, the .EXT entry
  // twice: as its name and inside its text.
  for (std::size_t p = bytes.find(name); p != std::string::npos; p = bytes.find(name, p + 1)) at.push_back(p + 1);
  return at;
}

}  // namespace

std::string UploadingNode::Name(int n) {
  char buf[16];
  // The seven digits here must match kDigits, or patched templates would differ from what Record
  // and ExtEntry give for the same n.
  std::snprintf(buf, sizeof buf, "S%07d.ZIP", n);
  return buf;
}

std::string UploadingNode::Record(int n) {
  return bbswriter::EncodeUploads(minibbs::File(Name(n), kDescription, kBytes, minibbs::Ago(minibbs::kDay), "NODE 2"));
}

std::string UploadingNode::ExtEntry(int n) {
  return bbswriter::EncodeExt({Name(n), bbswriter::ExtText({"Text of " + Name(n)}), {}});
}

UploadingNode::UploadingNode(const fs::path& dir_file, const fs::path& ext_file, std::chrono::milliseconds pace,
                             int most) {
  const std::string header = e2e::ReadFile(dir_file).substr(0, bbswriter::kUploadsRecSize);
  if (header.size() == bbswriter::kUploadsRecSize) {
    // The count is little-endian, so it is built from the highest byte down: 05 01 00 00 gives
    // 261.
    for (int i = 3; i >= 0; --i)
      count_before_ = (count_before_ << 8) | static_cast<unsigned char>(header[kCountOffset + static_cast<std::size_t>(i)]);
  }
  // Everything the child needs is made here: it only patches digits and makes system calls.
  std::string record = Record(1), entry = ExtEntry(1);
  const std::vector<std::size_t> record_digits = DigitPlaces(record), entry_digits = DigitPlaces(entry);
  const std::uint32_t first_count = count_before_;
  const int pace_ms = static_cast<int>(pace.count());
  const int dir_fd = open(dir_file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  // The header needs a descriptor without O_APPEND, because on Linux pwrite to an appending one
  // ignores the offset and writes at the end.
  const int header_fd = open(dir_file.c_str(), O_WRONLY | O_CLOEXEC);
  const int ext_fd = open(ext_file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  int ready[2], release[2], result[2];
  if (dir_fd < 0 || header_fd < 0 || ext_fd < 0 || header.size() != bbswriter::kUploadsRecSize ||
      record_digits.size() != 1 || entry_digits.size() != 2 || pipe2(ready, O_CLOEXEC) != 0 ||
      pipe2(release, O_CLOEXEC) != 0 || pipe2(result, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "the uploading node could not be set up on " << dir_file;
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    // If the child kept this copy, closing the parent's end would never show up in its poll.
    close(release[1]);
    close(result[0]);
    int added = 0;
    for (int n = 1; n <= most; ++n) {
      PutDigits(&record[record_digits[0]], n);
      for (std::size_t at : entry_digits) PutDigits(&entry[at], n);
      const std::uint32_t count = first_count + static_cast<std::uint32_t>(n);
      const unsigned char le[4] = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
                                   static_cast<unsigned char>(count >> 16), static_cast<unsigned char>(count >> 24)};
      if (!WriteAll(ext_fd, entry.data(), entry.size()) || !WriteAll(dir_fd, record.data(), record.size()) ||
          pwrite(header_fd, le, 4, kCountOffset) != 4)
        _exit(1);
      added = n;
      if (n == 1 && write(ready[1], "R", 1) != 1) _exit(1);
      struct pollfd p {release[0], POLLIN, 0};
      int r;
      // A timeout gives 0 and the next file follows; a closed release pipe gives a positive result
      // at once, which cuts the pause short.
      while ((r = poll(&p, 1, pace_ms)) < 0 && errno == EINTR) {
      }
      if (r != 0) break;  // released (the writing end is closed)
    }
    // So small a number fits in the pipe, so a child that reached `most` can exit before Stop
    // reads it.
    if (write(result[1], &added, sizeof added) != sizeof added) _exit(1);
    _exit(0);
  }
  close(dir_fd);
  close(header_fd);
  close(ext_fd);
  // With this copy closed, a child that dies before its first file makes the read below return 0
  // instead of blocking.
  close(ready[1]);
  close(release[0]);
  close(result[1]);
  release_ = release[1];
  result_ = result[0];
  char c = 0;
  started_ = pid_ > 0 && read(ready[0], &c, 1) == 1;
  close(ready[0]);
}

int UploadingNode::Stop() {
  if (release_ >= 0) close(release_);
  release_ = -1;
  if (pid_ <= 0) return -1;
  int added = -1;
  // Blocks until the child reports or exits; a child that failed leaves the pipe empty, and the
  // read gives 0.
  if (result_ >= 0 && read(result_, &added, sizeof added) != sizeof added) added = -1;
  int status = 0;
  const bool ok = waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  // A second Stop, such as the destructor's, then returns -1 without waiting on a process already
  // reaped.
  pid_ = -1;
  return ok ? added : -1;
}

UploadingNode::~UploadingNode() {
  Stop();
  if (result_ >= 0) close(result_);
}

}  // namespace nodes
