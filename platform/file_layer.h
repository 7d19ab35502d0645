// The file layer's state, owned by main: listings, the probe folder, folders swept, the file made ahead.
#pragma once
#include <cstddef>
#include <cstdint>
#include <future>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "platform/folder_names.h"
#include "platform/workers.h"

namespace dosfs {

// A folder's listing: each name on disk and its type, found without regard to case.
struct Listing {
  bool read = false;  // false when the folder could not be read: the names are then unknown
  FolderNames names;
};

// A folder's listing as it is now; called on any thread.
Listing ReadListing(const std::string& folder);

// Listings of recently used folders, the last used first, and the one being read ahead. A pass works
// folder by folder, so a few folders are enough and memory does not grow with the file base.
class ListingCache {
 public:
  explicit ListingCache(platform::Workers& workers) : workers_(workers) {}
  const Listing& Get(const std::string& folder) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->first == folder) {
        entries_.splice(entries_.begin(), entries_, it);
        return entries_.front().second;
      }
    }
    if (ahead_ && ahead_->folder == folder) return TakeAhead();
    return Keep(folder, ReadListing(folder));
  }
  // Starts reading the listing of a folder wanted soon, unless it is here or on its way. One read
  // ahead before and not yet asked for is kept first: it is usually the one wanted now.
  void Prefetch(const std::string& folder) {
    if (ahead_ && ahead_->folder == folder) return;
    for (const auto& e : entries_)
      if (e.first == folder) return;
    if (ahead_) TakeAhead();
    ahead_ = Ahead{folder, workers_.Ahead().Submit([folder] { return ReadListing(folder); })};
  }
  // After the folder changed: a listing read before, or being read, is not used.
  void Forget(const std::string& folder) {
    entries_.remove_if([&](const auto& e) { return e.first == folder; });
    if (ahead_ && ahead_->folder == folder) ahead_.reset();
    ++generation_;
  }
  void Clear() {
    entries_.clear();
    ahead_.reset();
    ++generation_;
  }
  // Changes whenever a listing is dropped: a reference kept from Get() is good while it stays.
  uint64_t generation() const { return generation_; }

 private:
  const Listing& Keep(const std::string& folder, Listing listing) {
    entries_.emplace_front(folder, std::move(listing));
    if (entries_.size() > kMaxFolders) {
      entries_.pop_back();
      ++generation_;
    }
    return entries_.front().second;
  }
  const Listing& TakeAhead() {
    Ahead ahead = std::move(*ahead_);
    ahead_.reset();
    return Keep(ahead.folder, ahead.listing.get());
  }

  static constexpr size_t kMaxFolders = 16;
  struct Ahead {
    std::string folder;
    std::future<Listing> listing;
  };
  platform::Workers& workers_;
  std::list<std::pair<std::string, Listing>> entries_;
  std::optional<Ahead> ahead_;  // the listing being read in the background
  uint64_t generation_ = 0;
};

// The folder of the last file probed, held open: the pass probes a directory's files one after
// the other, so each probe is one fstatat on a name instead of a walk of the whole path.
struct ProbeFolder {
  std::string dos;   // the folder's DOS text, separator included
  std::string host;  // its host path
  int fd = -1;
  bool searchable = false;  // names in it can be looked up
  const Listing* listing = nullptr;  // its listing, from the cache
  uint64_t listing_generation = 0;
  ~ProbeFolder();
};

// Where an output goes, or the errno value of the failure: a temporary file made beside the file it
// is to replace at Commit, or (path empty) the file itself, written in place.
struct MadeTemp {
  int fd = -1;
  std::string final_path;  // the file replaced or written: symbolic links followed
  std::string path;        // the temporary file; empty when the file is written in place
  int slot = -1;           // its entry in the list a signal handler removes
  int err = 0;
};

// The folders a run has searched for leftovers, by name (a folder removed and made again is
// another). Files are made on the read-ahead thread too.
class SweptFolders {
 public:
  // True the first time a folder is asked about.
  bool First(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    return done_.insert(folder).second;
  }

 private:
  std::mutex mutex_;
  std::unordered_set<std::string> done_;
};

// The one temporary file made ahead, on the read-ahead thread, for a Create soon to come. The thread
// finds the host path too, with listings of its own.
class TempAhead {
 public:
  TempAhead(platform::Workers& workers, SweptFolders& swept) : workers_(workers), swept_(swept) {}
  ~TempAhead() { Drop(); }
  void Start(std::string_view dos_path);
  // The file made for dos_path and its host path, if one was.
  bool Take(std::string_view dos_path, std::optional<std::string>* host, MadeTemp* temp) {
    if (!ahead_ || ahead_->dos_path != dos_path) return false;
    Made made = ahead_->made.get();
    ahead_.reset();
    *host = std::move(made.host);
    *temp = std::move(made.temp);
    return true;
  }
  void Drop();

 private:
  struct Made {
    std::optional<std::string> host;
    MadeTemp temp;
  };
  struct Ahead {
    std::string dos_path;
    std::future<Made> made;
  };
  platform::Workers& workers_;
  SweptFolders& swept_;
  std::optional<Ahead> ahead_;
};

// While one lives, the dosfs functions keep their state in it and hand work to its workers. One
// made while another lives stands in for it until it goes (a test, or one input of a fuzz target,
// within the process's own), so nothing outlives its owner and nothing needs resetting.
class FileLayer {
 public:
  explicit FileLayer(platform::Workers& workers);
  ~FileLayer();  // a file made ahead and not asked for is removed
  FileLayer(const FileLayer&) = delete;
  FileLayer& operator=(const FileLayer&) = delete;

  // The one in use: the last made of those that live. Only the program's own thread asks.
  static FileLayer& Current();
  platform::Workers& workers() const { return workers_; }

  ListingCache& listings() { return listings_; }
  ProbeFolder& probe() { return probe_; }
  SweptFolders& swept() { return swept_; }
  TempAhead& made_ahead() { return made_ahead_; }

 private:
  platform::Workers& workers_;
  FileLayer* previous_;
  ListingCache listings_;
  ProbeFolder probe_;
  SweptFolders swept_;
  TempAhead made_ahead_;  // its work uses `swept_`: it goes first
};

}  // namespace dosfs
