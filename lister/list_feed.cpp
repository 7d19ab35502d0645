// The file lists' threads and the batches of events handed to them, as bytes.
#include "lister/list_feed.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <mutex>
#include <utility>

#include "lister/list_text.h"
#include "platform/workers.h"

namespace {

// The byte that starts each event in a batch and tells ReadBatch what follows. A file is a run of
// events: kFile, then its extended lines and GIF note if any, then kFileEnd.
enum class Tag : uint8_t { kHeader, kDirectory, kFile, kExtendedLine, kGifNote, kFileEnd, kTotals };

// A file's yes-or-no findings packed in one byte. kFirstInDirectory is no finding: the feed sets
// it, from its own count of files.
enum FindingBits : uint8_t {
  kExistenceChecked = 1,
  kMissing = 2,
  kSizeChecked = 4,
  kSized = 8,
  kGifChecked = 16,
  kFirstInDirectory = 32,
};

enum StyleBits : uint8_t {
  kHighAscii = 1,
  kLongForm = 2,
};

// Copies the value's bytes because events are packed without padding, so a value may lie at an
// address not aligned for its type. The reader must ask for a type of the same size and layout.
template <typename T>
char* PutValue(char* p, T value) {
  std::memcpy(p, &value, sizeof value);
  return p + sizeof value;
}
// A text is stored as a 4-byte length and its bytes, without a terminator: "ABC" takes 7 bytes.
char* PutText(char* p, std::string_view text) {
  p = PutValue(p, static_cast<uint32_t>(text.size()));
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}
// Must give exactly what PutText writes; the events' sizes are added up from it before anything is
// written.
size_t TextBytes(std::string_view text) { return sizeof(uint32_t) + text.size(); }

// Reads back what the Put routines wrote, in the same order; texts are read in place.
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
  // The view points into the batch, so it holds only while the batch is alive.
  std::string_view Text() {
    const auto n = Value<uint32_t>();
    std::string_view text(at_, n);
    at_ += n;
    return text;
  }

 private:
  const char* at_;
  const char* end_;
};

// A batch's events read back, each handed to on: Header(ListingHeader), Directory(ListedDirectory),
// File(ListedFileView, ListFormat, first), Totals(ListingTotals). A batch holds whole files.
template <class On>
void ReadBatch(const char* bytes, size_t n, On& on) {
  // These live across events: kFile fills `file`, the events after it add to it, and kFileEnd
  // hands it on. A file whose end is not in the batch is therefore not reported.
  Reader in(bytes, n);
  ListedFileView file;
  ListFormat format;
  bool first = false;
  std::vector<std::string_view> extended;
  while (in.more()) {
    switch (in.Value<Tag>()) {
      case Tag::kHeader: {
        ListingHeader header;
        header.systemname = in.Text();
        header.systemphone = in.Text();
        header.sysopname = in.Text();
        header.program = in.Text();
        header.generated = in.Value<int64_t>();
        header.days = in.Value<uint32_t>();
        header.high_ascii = in.Value<bool>();
        header.long_form = in.Value<bool>();
        on.Header(header);
        break;
      }
      case Tag::kDirectory: {
        ListedDirectory directory;
        directory.name = in.Text();
        directory.filename = in.Text();
        directory.path = in.Text();
        directory.files = in.Value<uint32_t>();
        directory.cdrom = in.Value<bool>();
        on.Directory(directory);
        break;
      }
      case Tag::kFile: {
        // The order of reads here is the order of writes in PutFileStart; change one and the other
        // must follow.
        file.numbytes = in.Value<uint32_t>();
        file.daten = in.Value<uint32_t>();
        const auto size = in.Value<uint64_t>();
        file.numdloads = in.Value<uint16_t>();
        const auto found = in.Value<uint8_t>();
        file.filename = in.Text();
        file.description = in.Text();
        file.upby = in.Text();
        file.existence_checked = found & kExistenceChecked;
        file.missing = found & kMissing;
        file.size_checked = found & kSizeChecked;
        // The 8 bytes of size are present in either case, as 0 when there was none. The kSized bit
        // tells a real size of 0 from no size.
        file.real_size = found & kSized ? std::optional<uint64_t>(size) : std::nullopt;
        file.gif_checked = found & kGifChecked;
        // The same object serves file after file, so the last one's GIF note must be cleared;
        // likewise the extended lines below.
        file.gif = {};
        first = found & kFirstInDirectory;
        const auto style = in.Value<uint8_t>();
        format.high_ascii = style & kHighAscii;
        format.long_form = style & kLongForm;
        extended.clear();
        break;
      }
      case Tag::kExtendedLine:
        extended.push_back(in.Text());
        break;
      case Tag::kGifNote:
        file.gif = in.Text();
        break;
      case Tag::kFileEnd:
        // Set only now, when the vector has its last line and will not grow again for this file.
        file.extended = extended;
        on.File(file, format, first);
        break;
      case Tag::kTotals: {
        ListingTotals totals;
        totals.files = in.Value<uint32_t>();
        totals.kilobytes = in.Value<uint32_t>();
        on.Totals(totals);
        break;
      }
    }
  }
}

// The text of a batch's files in one list, made on a formatting thread: each file's end in it.
struct Made {
  ListBuffer text;
  // Offsets from the start of the text, one per file: texts of 100 and 50 bytes give 100 and 150.
  std::vector<size_t> ends;
};

}  // namespace

struct ListFeed::Batch {
  // The bytes are left unset; only the first `used` of them hold events.
  explicit Batch(size_t n) : bytes(new char[n]), size(n) {}
  std::unique_ptr<char[]> bytes;
  size_t size;
  size_t used = 0;
};

// Batches and made text done with, kept for the next ones: memory the threads have touched
// already, instead of new blocks for each batch. Freed by whichever thread is done last.
struct ListFeed::Spares {
  // The most of each kind that is kept; what comes back beyond it is freed.
  static constexpr size_t kKept = 2 * kQueuedBatches + 2 * kMaxMakers;
  std::mutex mutex;
  std::vector<std::unique_ptr<Batch>> batches;
  std::vector<std::unique_ptr<Made>> made;

  template <class T>
  static std::unique_ptr<T> Take(std::mutex& m, std::vector<std::unique_ptr<T>>& from) {
    // Gives null when there is nothing to reuse, and the caller then makes a new one.
    std::lock_guard<std::mutex> lock(m);
    if (from.empty()) return nullptr;
    std::unique_ptr<T> p = std::move(from.back());
    from.pop_back();
    return p;
  }
  template <class T>
  static void Give(std::mutex& m, std::vector<std::unique_ptr<T>>& to, T* p) {
    // Owned before the lock is taken, so when the store is full the object is freed after the lock
    // is released, and the other threads don't wait for that.
    std::unique_ptr<T> owned(p);
    std::lock_guard<std::mutex> lock(m);
    if (to.size() < kKept) to.push_back(std::move(owned));
  }
};

namespace {

// Only batches of the usual size are reused. A larger one, made for an unusually long file, is
// freed in the ordinary way, so the kept ones can all stand in for each other.
std::shared_ptr<ListFeed::Batch> NewBatch(const std::shared_ptr<ListFeed::Spares>& spares, size_t n) {
  std::unique_ptr<ListFeed::Batch> b;
  if (n == ListFeed::kBatchBytes) b = ListFeed::Spares::Take(spares->mutex, spares->batches);
  if (b)
    b->used = 0;
  else
    b = std::make_unique<ListFeed::Batch>(n);
  if (n != ListFeed::kBatchBytes) return std::shared_ptr<ListFeed::Batch>(std::move(b));
  // Instead of freeing the batch, the deleter gives it back. It holds its own reference to the
  // spares, so a batch let go by a thread late in the shutdown still finds them.
  return std::shared_ptr<ListFeed::Batch>(b.release(), [spares](ListFeed::Batch* p) {
    ListFeed::Spares::Give(spares->mutex, spares->batches, p);
  });
}

std::shared_ptr<Made> NewMade(const std::shared_ptr<ListFeed::Spares>& spares) {
  std::unique_ptr<Made> m = ListFeed::Spares::Take(spares->mutex, spares->made);
  if (m) {
    // Reused text still holds the last batch's files, and offsets counted from the old end would
    // be wrong.
    m->text.clear();
    m->ends.clear();
  } else {
    m = std::make_unique<Made>();
  }
  return std::shared_ptr<Made>(m.release(), [spares](Made* p) { ListFeed::Spares::Give(spares->mutex, spares->made, p); });
}

}  // namespace

// A list and the thread that writes it, batch after batch in order.
struct ListFeed::List {
  std::unique_ptr<ListingSink> sink;
  std::string name;
  std::unique_ptr<platform::Background> thread;  // last: it ends before the rest goes
};

namespace {

// Every file's text of a batch in each list (on a formatting thread: FormatFile reads nothing of the
// lists' state that their own threads change).
struct MakeFiles {
  const std::vector<const ListingSink*>& sinks;
  const std::vector<std::shared_ptr<Made>>& made;
  // Headers, directories and totals are left to the lists' own threads, since writing them changes
  // the lists' state.
  void Header(const ListingHeader&) {}
  void Directory(const ListedDirectory&) {}
  void Totals(const ListingTotals&) {}
  void File(const ListedFileView& f, const ListFormat& format, bool first) {
    // sinks and made run in parallel: entry i is the text for list i, and it gets one end for each
    // file.
    for (size_t i = 0; i < sinks.size(); ++i) {
      sinks[i]->FormatFile(made[i]->text, f, format, first);
      made[i]->ends.push_back(made[i]->text.text().size());
    }
  }
};

// A batch's events to the list, its files as the text made for them (on the list's thread).
struct WriteEvents {
  ListingSink& sink;
  const Made& made;
  // The file's place in the batch. Both passes read the same batch, so the nth File event here is
  // the nth end recorded by MakeFiles.
  size_t file = 0;
  void Header(const ListingHeader& h) { sink.Header(h); }
  void Directory(const ListedDirectory& d) { sink.Directory(d); }
  void Totals(const ListingTotals& t) { sink.Totals(t); }
  void File(const ListedFileView& f, const ListFormat&, bool) {
    // With ends 100 and 150, the second file starts at 100 and is 150 - 100 = 50 bytes long.
    const size_t from = file ? made.ends[file - 1] : 0;
    sink.Formatted(made.text.text().substr(from, made.ends[file] - from), f);
    ++file;
  }
};

}  // namespace

ListFeed::ListFeed() : spares_(std::make_shared<Spares>()) {}
ListFeed::~ListFeed() { Drop(); }

// Gives the list a thread of its own; the first list also brings the formatting threads, which are
// shared. Lists should be added before the first event, because events that come while there is no
// list are dropped.
void ListFeed::Add(std::unique_ptr<ListingSink> sink, std::string name) {
  if (makers_.empty()) {
    // The lists' text is made on as many threads as there are processors to spare beside the pass.
    const size_t cores = platform::ThreadCount();
    // One processor is left for the pass: 4 give 3 threads, 1 still gives 1, and kMaxMakers is the
    // limit.
    const size_t n = std::clamp<size_t>(cores > 1 ? cores - 1 : 1, 1, kMaxMakers);
    for (size_t i = 0; i < n; ++i) makers_.push_back(std::make_unique<platform::Background>(kQueuedBatches));
  }
  auto list = std::make_unique<List>();
  list->sink = std::move(sink);
  list->name = std::move(name);
  list->thread = std::make_unique<platform::Background>(kQueuedBatches);
  lists_.push_back(std::move(list));
}

// Gives space for n bytes at the end of the batch but does not claim it: the caller fills it and
// then adds n to used. The pointer holds only until the next Room or Send, either of which may
// replace the batch.
char* ListFeed::Room(size_t n) {
  if (!batch_ || batch_->size - batch_->used < n) Send(n);
  return batch_->bytes.get() + batch_->used;
}

// Hands the batch to the threads. With `room` it also prepares a new batch with at least that much
// space; without it batch_ is left null and the next Room makes one.
void ListFeed::Send(size_t room) {
  std::shared_ptr<Batch> next;
  if (room) {
    // A file's parts so far move to the next batch: a batch holds whole files.
    const size_t part = batch_ && file_start_ != kNoFile ? batch_->used - file_start_ : 0;
    // Larger than usual only when a single file, or one event, needs it.
    next = NewBatch(spares_, std::max(part + room, kBatchBytes));
    if (part) {
      // If 900 bytes are used and the open file starts at 700, its 200 bytes are copied to the
      // front of the next batch and the old one is cut back to 700. The file thus starts at 0 in
      // the new batch and is sent once, whole.
      std::memcpy(next->bytes.get(), batch_->bytes.get() + file_start_, part);
      next->used = part;
      batch_->used = file_start_;
      file_start_ = 0;
    }
  }
  if (batch_ && batch_->used) {
    // One formatting thread makes the batch's text for every list, then each list's thread writes it.
    std::shared_ptr<const Batch> batch = std::move(batch_);
    std::vector<const ListingSink*> sinks;
    // Plain pointers are enough: a list's thread waits for the text of every batch given to it
    // before it ends, and the list's sink goes only after that.
    for (auto& list : lists_) sinks.push_back(list->sink.get());
    // A shared future, because each list's thread waits for the same result and takes its own
    // entry from it.
    std::shared_future<std::vector<std::shared_ptr<Made>>> made =
        makers_[next_maker_]
            ->Submit([batch, sinks = std::move(sinks), spares = spares_] {
              std::vector<std::shared_ptr<Made>> text;
              for (size_t i = 0; i < sinks.size(); ++i) text.push_back(NewMade(spares));
              MakeFiles on{sinks, text};
              ReadBatch(batch->bytes.get(), batch->used, on);
              return text;
            })
            .share();
    // The formatting threads take turns, so several batches can be formatted at once. They may
    // finish in any order: a list's thread takes its batches in the order posted and waits for
    // each one's text.
    next_maker_ = (next_maker_ + 1) % makers_.size();
    for (size_t i = 0; i < lists_.size(); ++i) {
      ListingSink* to = lists_[i]->sink.get();
      // The task holds the batch and the text by shared pointers. Whichever thread lets go last
      // returns them to the spares.
      lists_[i]->thread->Post([batch, made, to, i] {
        WriteEvents on{*to, *made.get()[i]};
        ReadBatch(batch->bytes.get(), batch->used, on);
      });
    }
  }
  batch_ = std::move(next);
}

void ListFeed::Header(const ListingHeader& h) {
  if (lists_.empty()) return;
  // Follows the writers, which keep only the first header: a later one must not change the style
  // of the files either.
  if (!started_) format_ = ListFormat{h.high_ascii, h.long_form};
  started_ = true;
  // One byte for the tag and two for the flags at the end; the sum must equal what the Put calls
  // below write, as used is moved on by it.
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
  started_ = true;  // a list starts with a blank header when none came first
  // Makes the next file the first of its directory, which has the writers open their table or
  // array for it.
  files_in_directory_ = 0;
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

namespace {

// A file's start event: its bytes, and where its findings' bits and its style are among them.
constexpr size_t kFileBitsAt = 1 + sizeof(uint32_t) + sizeof(uint32_t) + sizeof(uint64_t) + sizeof(uint16_t);

// The part before the bits is 1 + 4 + 4 + 8 + 2 = 19 bytes. With three empty texts the whole event
// takes 19 + 1 + 3 * 4 + 1 = 33.
size_t FileStartBytes(const UploadsRec& rec) {
  return kFileBitsAt + 1 + TextBytes(rec.filename) + TextBytes(rec.description) + TextBytes(rec.upby) + 1;
}

// Leaves kFirstInDirectory clear, since findings alone can't tell it.
uint8_t FindingBitsOf(const FileFindings& found) {
  uint8_t bits = 0;
  if (found.existence_checked) bits |= kExistenceChecked;
  if (found.missing) bits |= kMissing;
  if (found.size_checked) bits |= kSizeChecked;
  if (found.real_size) bits |= kSized;
  if (found.gif_checked) bits |= kGifChecked;
  return bits;
}

uint8_t StyleOf(const ListFormat& format) {
  uint8_t style = 0;
  if (format.high_ascii) style |= kHighAscii;
  if (format.long_form) style |= kLongForm;
  return style;
}

// PutKept steps through this same layout to reach the bits and the style, so it must change
// together with ReadBatch and kFileBitsAt. The style comes last, after the three texts.
void PutFileStart(char* p, const UploadsRec& rec, const FileFindings& found, uint8_t bits, uint8_t style) {
  p = PutValue(p, Tag::kFile);
  p = PutValue(p, rec.numbytes);
  p = PutValue(p, rec.daten);
  p = PutValue(p, found.real_size.value_or(0));
  p = PutValue(p, rec.numdloads);
  p = PutValue(p, bits);
  p = PutText(p, rec.filename);
  p = PutText(p, rec.description);
  p = PutText(p, rec.upby);
  PutValue(p, style);
}

void PutTagged(char* p, char tag, std::string_view text) { PutText(PutValue(p, tag), text); }

// n more bytes at the end of `to`.
char* Grow(std::string& to, size_t n) {
  // The address is taken after the resize, which may move the string, and holds only until the
  // string grows again.
  const size_t at = to.size();
  to.resize(at + n);
  return to.data() + at;
}

}  // namespace

void ListFeed::FileStart(const UploadsRec& rec, const FileFindings& found) {
  if (lists_.empty()) return;
  const size_t n = FileStartBytes(rec);
  const uint8_t bits = FindingBitsOf(found) | (files_in_directory_ == 0 ? kFirstInDirectory : 0);
  char* p = Room(n);
  // Set after Room, which may have changed the batch; an offset taken earlier could belong to the
  // old one.
  file_start_ = batch_->used;
  PutFileStart(p, rec, found, bits, StyleOf(format_));
  batch_->used += n;
}

void ListFeed::Put(char tag, std::string_view text) {
  const size_t n = 1 + TextBytes(text);
  // Room may move the open file to a new batch, so used is added to only after it, on whichever
  // batch is then current.
  PutTagged(Room(n), tag, text);
  batch_->used += n;
}

// The Keep routines write the same events into a string instead of a batch, using nothing of the
// feed. What depends on the feed, the first-file bit and the style, is left 0 for PutKept to fill
// in.
void ListFeed::KeepFileStart(std::string& to, const UploadsRec& rec, const FileFindings& found) {
  PutFileStart(Grow(to, FileStartBytes(rec)), rec, found, FindingBitsOf(found), 0);
}

void ListFeed::KeepExtendedLine(std::string& to, std::string_view line) {
  PutTagged(Grow(to, 1 + TextBytes(line)), static_cast<char>(Tag::kExtendedLine), line);
}

void ListFeed::KeepGifNote(std::string& to, std::string_view note) {
  PutTagged(Grow(to, 1 + TextBytes(note)), static_cast<char>(Tag::kGifNote), note);
}

void ListFeed::KeepFileEnd(std::string& to) { to += static_cast<char>(Tag::kFileEnd); }

// Adds files made earlier by the Keep routines. `kept` must hold whole files: its space is asked
// for in one piece, so they stay in one batch, and file_start_ is not set for them.
void ListFeed::PutKept(std::string_view kept) {
  if (lists_.empty() || kept.empty()) return;
  char* const start = Room(kept.size());
  std::memcpy(start, kept.data(), kept.size());
  // What only this feed knows: which file is its directory's first, and the lists' style.
  const uint8_t style = StyleOf(format_);
  const char* const end = start + kept.size();
  // Patches the copy in place, before used takes it in. The walk needs only the tags and text
  // lengths to find the next event.
  for (char* p = start; p < end;) {
    const auto tag = static_cast<Tag>(*p);
    uint32_t n = 0;
    switch (tag) {
      case Tag::kFile: {
        char* bits = p + kFileBitsAt;
        *bits = static_cast<char>((static_cast<uint8_t>(*bits) & ~kFirstInDirectory) |
                                  (files_in_directory_ == 0 ? kFirstInDirectory : 0));
        p = bits + 1;
        // Steps over the file name, the description and the uploader to reach the style byte.
        for (int text = 0; text < 3; ++text) {
          std::memcpy(&n, p, sizeof n);
          p += sizeof n + n;
        }
        *p++ = static_cast<char>(style);
        break;
      }
      case Tag::kExtendedLine:
      case Tag::kGifNote:
        std::memcpy(&n, p + 1, sizeof n);
        p += 1 + sizeof n + n;
        break;
      case Tag::kFileEnd:
        ++p;
        // Counted at the file's end, so of several files kept together only the first can get the
        // first-file bit.
        ++files_in_directory_;
        break;
      default:  // only file events are kept
        p = const_cast<char*>(end);
        break;
    }
  }
  batch_->used += kept.size();
  // Sent once seven eighths full, at a point between files, so that the next file seldom has to be
  // moved to a new batch halfway. With 800 bytes the mark would be 700.
  if (batch_->used >= kBatchBytes - kBatchBytes / 8) Send();
}

void ListFeed::ExtendedLine(std::string_view line) {
  if (lists_.empty()) return;
  Put(static_cast<char>(Tag::kExtendedLine), line);
}

void ListFeed::GifNote(std::string_view note) {
  if (lists_.empty()) return;
  Put(static_cast<char>(Tag::kGifNote), note);
}

// The end event needs its byte while file_start_ is still set: if the batch is full, Room then
// moves the whole file along with it. Only after that is the file closed and counted.
void ListFeed::FileEnd() {
  if (lists_.empty()) return;
  *Room(1) = static_cast<char>(Tag::kFileEnd);
  ++batch_->used;
  file_start_ = kNoFile;
  ++files_in_directory_;
  if (batch_->used >= kBatchBytes - kBatchBytes / 8) Send();
}

// Totals travel in the batch like the rest, so the lists get them after the files that came
// before.
void ListFeed::Totals(const ListingTotals& t) {
  if (lists_.empty()) return;
  const size_t n = 1 + sizeof t.files + sizeof t.kilobytes;
  char* p = Room(n);
  p = PutValue(p, Tag::kTotals);
  p = PutValue(p, t.files);
  PutValue(p, t.kilobytes);
  batch_->used += n;
}

// Sends what is left, then has each list finish on its own thread, behind the batches already
// queued there. Returns true only if every list finished well.
bool ListFeed::Finish(std::string* failed) {
  // Without this the start of an open file would count as a part to be kept back; its events may
  // go out, and ReadBatch passes over them for want of an end.
  file_start_ = kNoFile;  // a file not ended is not listed
  Send();
  std::vector<std::future<bool>> done;
  for (auto& list : lists_) {
    ListingSink* sink = list->sink.get();
    done.push_back(list->thread->Submit([sink] { return sink->Finish(); }));
  }
  bool all = true;
  // get() is called before `all` is tested, so each list is waited for even after one has failed.
  // `failed` gets the name of the first that failed, in the order they were added.
  for (size_t i = 0; i < done.size(); ++i)
    if (!done[i].get() && all) {
      all = false;
      if (failed) *failed = lists_[i]->name;
    }
  // Ends the lists' threads. From here on the feed has no list, and further events do nothing.
  lists_.clear();
  return all;
}

// Gives up the lists: events not yet sent are thrown away, and no list is told to finish, so none
// commits its file here.
void ListFeed::Drop() {
  batch_.reset();
  file_start_ = kNoFile;
  // Each thread ends after the batches already handed to it (their text made first); the list then
  // goes without Finish.
  lists_.clear();
}
