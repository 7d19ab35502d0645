// The file lists (HTML, JSON) fed with the listing's events, each list on a thread of its own, so
// that the pass goes on while they are written.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "lister/listing_events.h"
#include "platform/background.h"

class ListFeed {
 public:
  ListFeed() = default;
  ~ListFeed();  // lists not finished are dropped: their old files stay
  ListFeed(const ListFeed&) = delete;
  ListFeed& operator=(const ListFeed&) = delete;

  // A list that takes every event from now on, under this name (for its failure).
  void Add(std::unique_ptr<ListingSink> sink, std::string name);
  bool empty() const { return lists_.empty(); }

  // The events, in listing order. They go to the lists in batches; the caller waits only when a
  // list is a whole queue of batches behind.
  void Header(const ListingHeader& header) { Push(header); }
  void Directory(ListedDirectory directory) { Push(std::move(directory)); }
  void File(ListedFile file) { Push(std::move(file)); }
  void Totals(const ListingTotals& totals) { Push(totals); }

  // Every event handed on, then each list completed and put in place; false, with the name of the
  // first list that failed in *failed, when a write failed.
  bool Finish(std::string* failed);
  // Every list dropped (their old files stay).
  void Drop();

  static constexpr size_t kBatchEvents = 256;  // events handed over at once
  static constexpr size_t kQueuedBatches = 32;  // batches a list's thread may be behind

 private:
  using Event = std::variant<ListingHeader, ListedDirectory, ListedFile, ListingTotals>;
  using Batch = std::vector<Event>;
  struct List {
    std::unique_ptr<ListingSink> sink;
    std::string name;
    std::unique_ptr<platform::Background> thread;  // after the sink: ends before it goes
  };
  void Push(Event event);
  void Send();

  std::vector<List> lists_;
  Batch batch_;
};
