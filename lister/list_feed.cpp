// The file lists' threads and the batches of events handed to them.
#include "lister/list_feed.h"

#include <future>
#include <utility>

namespace {

struct Deliver {
  ListingSink& sink;
  void operator()(const ListingHeader& e) const { sink.Header(e); }
  void operator()(const ListedDirectory& e) const { sink.Directory(e); }
  void operator()(const ListedFile& e) const { sink.File(e); }
  void operator()(const ListingTotals& e) const { sink.Totals(e); }
};

}  // namespace

ListFeed::~ListFeed() { Drop(); }

void ListFeed::Add(std::unique_ptr<ListingSink> sink, std::string name) {
  lists_.push_back(List{std::move(sink), std::move(name), std::make_unique<platform::Background>(kQueuedBatches)});
}

void ListFeed::Push(Event event) {
  if (lists_.empty()) return;
  if (batch_.capacity() < kBatchEvents) batch_.reserve(kBatchEvents);
  batch_.push_back(std::move(event));
  if (batch_.size() >= kBatchEvents) Send();
}

void ListFeed::Send() {
  if (batch_.empty()) return;
  auto batch = std::make_shared<const Batch>(std::move(batch_));
  batch_ = Batch();
  for (List& list : lists_) {
    ListingSink* sink = list.sink.get();
    list.thread->Post([batch, sink] {
      for (const Event& event : *batch) std::visit(Deliver{*sink}, event);
    });
  }
}

bool ListFeed::Finish(std::string* failed) {
  Send();
  std::vector<std::future<bool>> done;
  for (List& list : lists_) {
    ListingSink* sink = list.sink.get();
    done.push_back(list.thread->Submit([sink] { return sink->Finish(); }));
  }
  bool all = true;
  for (size_t i = 0; i < done.size(); ++i)
    if (!done[i].get() && all) {
      all = false;
      if (failed) *failed = lists_[i].name;
    }
  lists_.clear();
  return all;
}

void ListFeed::Drop() {
  batch_.clear();
  // Each thread ends after the batches already handed to it; the sink then goes without Finish.
  for (List& list : lists_) list.thread.reset();
  lists_.clear();
}
