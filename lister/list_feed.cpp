// The file lists' threads and the batches of events handed to them, as bytes.
#include "lister/list_feed.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <utility>

namespace {

enum class Tag : uint8_t { kHeader, kDirectory, kFile, kExtendedLine, kGifNote, kFileEnd, kTotals };

enum FindingBits : uint8_t {
  kExistenceChecked = 1,
  kMissing = 2,
  kSizeChecked = 4,
  kSized = 8,
  kGifChecked = 16,
};

template <typename T>
char* PutValue(char* p, T value) {
  std::memcpy(p, &value, sizeof value);
  return p + sizeof value;
}
char* PutText(char* p, std::string_view text) {
  p = PutValue(p, static_cast<uint32_t>(text.size()));
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}
size_t TextBytes(std::string_view text) { return sizeof(uint32_t) + text.size(); }

// Reads back what the Put routines wrote, in the same order.
class Reader {
 public:
  Reader(const char* bytes, size_t n) : at_(bytes), end_(bytes + n) {}
  bool more() const { return at_ < end_; }
  template <typename T>
  T Value() {
    T value;
    std::memcpy(&value, at_, sizeof value);
    at_ += sizeof value;
    return value;
  }
  void Text(std::string& into) {
    const auto n = Value<uint32_t>();
    into.assign(at_, n);
    at_ += n;
  }

 private:
  const char* at_;
  const char* end_;
};

}  // namespace

struct ListFeed::Batch {
  explicit Batch(size_t n) : bytes(new char[n]), size(n) {}
  std::unique_ptr<char[]> bytes;
  size_t size;
  size_t used = 0;
};

// A list, its thread and the events it reads back (kept from one to the next, for their room).
struct ListFeed::List {
  std::unique_ptr<ListingSink> sink;
  std::string name;
  ListingHeader header;
  ListedDirectory directory;
  ListedFile file;
  size_t extended_lines = 0;  // of file.extended, those of this file
  std::unique_ptr<platform::Background> thread;  // last: it ends before the rest goes

  void Deliver(const Batch& batch) {
    Reader in(batch.bytes.get(), batch.used);
    while (in.more()) {
      switch (in.Value<Tag>()) {
        case Tag::kHeader:
          in.Text(header.systemname);
          in.Text(header.systemphone);
          in.Text(header.sysopname);
          in.Text(header.program);
          header.generated = in.Value<int64_t>();
          header.days = in.Value<uint32_t>();
          header.high_ascii = in.Value<bool>();
          header.long_form = in.Value<bool>();
          sink->Header(header);
          break;
        case Tag::kDirectory:
          in.Text(directory.name);
          in.Text(directory.filename);
          in.Text(directory.path);
          directory.files = in.Value<uint32_t>();
          directory.cdrom = in.Value<bool>();
          sink->Directory(directory);
          break;
        case Tag::kFile: {
          file.numbytes = in.Value<uint32_t>();
          file.daten = in.Value<uint32_t>();
          const auto size = in.Value<uint64_t>();
          file.numdloads = in.Value<uint16_t>();
          const auto found = in.Value<uint8_t>();
          in.Text(file.filename);
          in.Text(file.description);
          in.Text(file.upby);
          file.existence_checked = found & kExistenceChecked;
          file.missing = found & kMissing;
          file.size_checked = found & kSizeChecked;
          file.real_size = found & kSized ? std::optional<uint64_t>(size) : std::nullopt;
          file.gif_checked = found & kGifChecked;
          file.gif.clear();
          extended_lines = 0;
          break;
        }
        case Tag::kExtendedLine:
          if (extended_lines == file.extended.size()) file.extended.emplace_back();
          in.Text(file.extended[extended_lines++]);
          break;
        case Tag::kGifNote:
          in.Text(file.gif);
          break;
        case Tag::kFileEnd:
          file.extended.resize(extended_lines);
          sink->File(file);
          break;
        case Tag::kTotals: {
          ListingTotals totals;
          totals.files = in.Value<uint32_t>();
          totals.kilobytes = in.Value<uint32_t>();
          sink->Totals(totals);
          break;
        }
      }
    }
  }
};

ListFeed::ListFeed() = default;
ListFeed::~ListFeed() { Drop(); }

void ListFeed::Add(std::unique_ptr<ListingSink> sink, std::string name) {
  auto list = std::make_unique<List>();
  list->sink = std::move(sink);
  list->name = std::move(name);
  list->thread = std::make_unique<platform::Background>(kQueuedBatches);
  lists_.push_back(std::move(list));
}

char* ListFeed::Room(size_t n) {
  if (!batch_ || batch_->size - batch_->used < n) Send(n);
  return batch_->bytes.get() + batch_->used;
}

void ListFeed::Send(size_t room) {
  if (batch_ && batch_->used) {
    std::shared_ptr<const Batch> batch = std::move(batch_);
    for (auto& list : lists_) {
      List* to = list.get();
      to->thread->Post([batch, to] { to->Deliver(*batch); });
    }
  }
  if (room) batch_ = std::make_shared<Batch>(std::max(room, kBatchBytes));
}

void ListFeed::Header(const ListingHeader& h) {
  if (lists_.empty()) return;
  const size_t n = 1 + TextBytes(h.systemname) + TextBytes(h.systemphone) + TextBytes(h.sysopname) +
                   TextBytes(h.program) + sizeof h.generated + sizeof h.days + 2;
  char* p = Room(n);
  p = PutValue(p, Tag::kHeader);
  p = PutText(p, h.systemname);
  p = PutText(p, h.systemphone);
  p = PutText(p, h.sysopname);
  p = PutText(p, h.program);
  p = PutValue(p, h.generated);
  p = PutValue(p, h.days);
  p = PutValue(p, h.high_ascii);
  PutValue(p, h.long_form);
  batch_->used += n;
}

void ListFeed::Directory(const ListedDirectory& d) {
  if (lists_.empty()) return;
  const size_t n = 1 + TextBytes(d.name) + TextBytes(d.filename) + TextBytes(d.path) + sizeof d.files + 1;
  char* p = Room(n);
  p = PutValue(p, Tag::kDirectory);
  p = PutText(p, d.name);
  p = PutText(p, d.filename);
  p = PutText(p, d.path);
  p = PutValue(p, d.files);
  PutValue(p, d.cdrom);
  batch_->used += n;
}

void ListFeed::FileStart(const UploadsRec& rec, const FileFindings& found) {
  if (lists_.empty()) return;
  const size_t n = 1 + sizeof rec.numbytes + sizeof rec.daten + sizeof(uint64_t) + sizeof rec.numdloads + 1 +
                   TextBytes(rec.filename) + TextBytes(rec.description) + TextBytes(rec.upby);
  uint8_t bits = 0;
  if (found.existence_checked) bits |= kExistenceChecked;
  if (found.missing) bits |= kMissing;
  if (found.size_checked) bits |= kSizeChecked;
  if (found.real_size) bits |= kSized;
  if (found.gif_checked) bits |= kGifChecked;
  char* p = Room(n);
  p = PutValue(p, Tag::kFile);
  p = PutValue(p, rec.numbytes);
  p = PutValue(p, rec.daten);
  p = PutValue(p, found.real_size.value_or(0));
  p = PutValue(p, rec.numdloads);
  p = PutValue(p, bits);
  p = PutText(p, rec.filename);
  p = PutText(p, rec.description);
  PutText(p, rec.upby);
  batch_->used += n;
}

void ListFeed::Put(std::string_view text) {
  char* p = Room(TextBytes(text));
  PutText(p, text);
  batch_->used += TextBytes(text);
}

void ListFeed::ExtendedLine(std::string_view line) {
  if (lists_.empty()) return;
  *Room(1) = static_cast<char>(Tag::kExtendedLine);
  ++batch_->used;
  Put(line);
}

void ListFeed::GifNote(std::string_view note) {
  if (lists_.empty()) return;
  *Room(1) = static_cast<char>(Tag::kGifNote);
  ++batch_->used;
  Put(note);
}

void ListFeed::FileEnd() {
  if (lists_.empty()) return;
  *Room(1) = static_cast<char>(Tag::kFileEnd);
  ++batch_->used;
  if (batch_->used >= kBatchBytes - kBatchBytes / 8) Send();
}

void ListFeed::Totals(const ListingTotals& t) {
  if (lists_.empty()) return;
  const size_t n = 1 + sizeof t.files + sizeof t.kilobytes;
  char* p = Room(n);
  p = PutValue(p, Tag::kTotals);
  p = PutValue(p, t.files);
  PutValue(p, t.kilobytes);
  batch_->used += n;
}

bool ListFeed::Finish(std::string* failed) {
  Send();
  std::vector<std::future<bool>> done;
  for (auto& list : lists_) {
    ListingSink* sink = list->sink.get();
    done.push_back(list->thread->Submit([sink] { return sink->Finish(); }));
  }
  bool all = true;
  for (size_t i = 0; i < done.size(); ++i)
    if (!done[i].get() && all) {
      all = false;
      if (failed) *failed = lists_[i]->name;
    }
  lists_.clear();
  return all;
}

void ListFeed::Drop() {
  batch_.reset();
  // Each thread ends after the batches already handed to it; the list then goes without Finish.
  lists_.clear();
}
