// The ways to find the sizes of every file of a file base, timed: one fstatat per name on one
// thread, the same spread over threads folder by folder, a folder's listing read and then its
// names stated, and statx batches through io_uring (one ring per thread).
// Usage: size_ways FILES-FOLDER [THREADS]   (built and run by bench/sizes.sh)
#include <dirent.h>
#include <fcntl.h>
#include <liburing.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Lists a folder tree once, untimed, then runs three ways of summing its file sizes and prints
// each run's wall time. main passes the list from ReadBase to Time, whose threads take folders
// from a shared counter and call StatFolder, ListThenStat or UringFolder on them. The list stays
// constant during the runs, so the threads read it without a lock. The byte total beside each time
// shows whether the ways found the same sizes.
struct Folder {
  std::string path;
  std::vector<std::string> names;
};

std::vector<Folder> ReadBase(const std::string& root) {
  std::vector<Folder> folders;
  DIR* top = opendir(root.c_str());
  if (!top) return folders;
  while (dirent* e = readdir(top)) {
    if (e->d_name[0] == '.') continue;
    Folder f{root + "/" + e->d_name, {}};
    if (DIR* d = opendir(f.path.c_str())) {
      while (dirent* n = readdir(d))
        if (n->d_type == DT_REG) f.names.emplace_back(n->d_name);
      closedir(d);
    }
    folders.push_back(std::move(f));
  }
  closedir(top);
  return folders;
}

uint64_t StatFolder(const Folder& f) {
  int fd = open(f.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  uint64_t sum = 0;
  struct stat st;
  for (const std::string& n : f.names)
    if (fstatat(fd, n.c_str(), &st, 0) == 0) sum += static_cast<uint64_t>(st.st_size);
  close(fd);
  return sum;
}

uint64_t ListThenStat(const Folder& f) {
  int fd = open(f.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  uint64_t sum = 0;
  // closedir also closes the descriptor its stream was given, so the stream gets a duplicate and
  // fd stays valid for the fstatat calls.
  DIR* d = fdopendir(dup(fd));
  struct stat st;
  while (dirent* n = readdir(d))
    if (n->d_type == DT_REG && fstatat(fd, n->d_name, &st, 0) == 0) sum += static_cast<uint64_t>(st.st_size);
  closedir(d);
  close(fd);
  return sum;
}

uint64_t UringFolder(io_uring& ring, const Folder& f) {
  int fd = open(f.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  // Sized before the first request, because the kernel writes into these elements later and they
  // must not move until their completions arrive.
  std::vector<struct statx> out(f.names.size());
  uint64_t sum = 0;
  size_t next = 0, done = 0;
  // Each round fills the submission queue, sends it and takes the results that are ready. With 600
  // names and a 256-entry queue, the rounds queue 256, 256 and 88.
  while (done < f.names.size()) {
    while (next < f.names.size()) {
      io_uring_sqe* sqe = io_uring_get_sqe(&ring);
      if (!sqe) break;
      io_uring_prep_statx(sqe, fd, f.names[next].c_str(), 0, STATX_SIZE, &out[next]);
      // Completions may arrive in another order, so the index travels with its request.
      io_uring_sqe_set_data64(sqe, next);
      ++next;
    }
    io_uring_submit_and_wait(&ring, 1);
    io_uring_cqe* cqe;
    unsigned head, seen = 0;
    io_uring_for_each_cqe(&ring, head, cqe) {
      if (cqe->res == 0) sum += out[io_uring_cqe_get_data64(cqe)].stx_size;
      // A failed statx adds no size but still counts, or done would never reach the number of
      // names.
      ++seen;
    }
    io_uring_cq_advance(&ring, seen);
    done += seen;
  }
  close(fd);
  return sum;
}

// Runs `each` over the folders on `threads` threads, a folder at a time; prints the seconds.
void Time(const char* name, const std::vector<Folder>& folders, unsigned threads,
          const std::function<uint64_t(const Folder&, unsigned)>& each) {
  auto t0 = std::chrono::steady_clock::now();
  std::atomic<size_t> next{0};
  std::atomic<uint64_t> total{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      uint64_t sum = 0;
      // The atomic increment gives each index to one thread; with 3 folders and 2 threads, indexes
      // 3 and 4 end the loops.
      for (size_t i; (i = next++) < folders.size();) sum += each(folders[i], t);
      total += sum;
    });
  for (auto& th : pool) th.join();
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%-36s %2u threads: %.3f s (%llu bytes)\n", name, threads, s, static_cast<unsigned long long>(total.load()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::vector<Folder> folders = ReadBase(argv[1]);
  size_t names = 0;
  for (const Folder& f : folders) names += f.names.size();
  const unsigned most = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : std::thread::hardware_concurrency();
  std::printf("%zu folders, %zu names\n", folders.size(), names);
  // A ring has no lock of its own, so a thread uses the one its number t selects.
  std::vector<io_uring> rings(most);
  for (io_uring& r : rings) io_uring_queue_init(256, &r, 0);
  for (unsigned threads : {1u, 2u, most}) {
    Time("fstatat per name", folders, threads, [](const Folder& f, unsigned) { return StatFolder(f); });
    Time("listing read, then fstatat", folders, threads, [](const Folder& f, unsigned) { return ListThenStat(f); });
    Time("statx through io_uring (256 deep)", folders, threads,
         [&](const Folder& f, unsigned t) { return UringFolder(rings[t], f); });
  }
  for (io_uring& r : rings) io_uring_queue_exit(&r);
  return 0;
}
