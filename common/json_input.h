// The bytes of a JSON file for the parser (a file read in pieces as an input iterator) and the parsed
// document with only the parts a reader uses. Included only by the JSON readers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/in_file.h"

// An open file's bytes from the start, read 64 KiB at a time, for a parser that reads each once in
// order: memory stays the same whatever the file's size. A read error ends the bytes there.
class FileBytes {
 public:
  explicit FileBytes(const dosfs::InFile& file) : file_(file) {}
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    Iterator() = default;
    explicit Iterator(FileBytes* bytes) : bytes_(bytes) {}
    reference operator*() const { return bytes_->buffer_[bytes_->at_]; }
    Iterator& operator++() {
      ++bytes_->at_;
      return *this;
    }
    void operator++(int) { ++*this; }
    // Only the end is told apart: every other iterator stands where the reading is.
    bool operator==(const Iterator& other) const { return AtEnd() == other.AtEnd(); }

   private:
    bool AtEnd() const { return !bytes_ || !bytes_->Fill(); }
    FileBytes* bytes_ = nullptr;
  };

  Iterator begin() { return Iterator(this); }
  Iterator end() { return Iterator(); }

 private:
  static constexpr size_t kPiece = 1 << 16;
  // Bytes are waiting at at_ (the next piece read when the last is used up).
  bool Fill() {
    if (at_ < got_) return true;
    offset_ += got_;
    at_ = 0;
    got_ = file_.ReadAt(offset_, buffer_.get(), kPiece);
    return got_ > 0;
  }
  const dosfs::InFile& file_;
  std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(kPiece);
  uint64_t offset_ = 0;
  size_t got_ = 0;
  size_t at_ = 0;
};

// What parsing gave: the document, or why not.
struct ParsedJson {
  enum class Status { kOk, kNotJson, kTooLong };
  Status status = Status::kOk;
  size_t error_byte = 0;  // kNotJson: where the parser gave up (1 for the first byte)
  nlohmann::json document;
};

// Members of objects at `depth` (the top level's members are at depth 1) that the reader uses.
using KeepMember = bool (*)(int depth, const std::string& name);

// Builds the document as the parser reads it, keeping only what the reader looks at: a member that
// keep() refuses is passed over with all it holds, and a container at max_depth is kept empty (so its
// type still shows) without its contents. Of a repeated member the last one stays. An array that would
// hold more than max_elements ends the parse (kTooLong). Nothing recurses, however deep the nesting.
class KeptDocument : public nlohmann::json_sax<nlohmann::json> {
 public:
  KeptDocument(KeepMember keep, int max_depth, size_t max_elements)
      : keep_(keep), max_depth_(max_depth), max_elements_(max_elements) {}

  bool null() override { return Value(nullptr); }
  bool boolean(bool b) override { return Value(b); }
  bool number_integer(number_integer_t v) override { return Value(v); }
  bool number_unsigned(number_unsigned_t v) override { return Value(v); }
  bool number_float(number_float_t v, const string_t&) override { return Value(v); }
  bool string(string_t& s) override { return Value(std::move(s)); }
  bool binary(binary_t&) override { return Value(nullptr); }  // not in JSON text
  bool start_object(std::size_t) override { return Open(nlohmann::json::object()); }
  bool key(string_t& name) override;
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(nlohmann::json::array()); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override;

  ParsedJson Result(bool parsed);

 private:
  bool Value(nlohmann::json v);
  bool Open(nlohmann::json container);
  bool Close();
  nlohmann::json* Put(nlohmann::json v);  // into the open container, or as the document

  KeepMember keep_;
  int max_depth_;
  size_t max_elements_;
  nlohmann::json document_;
  std::vector<nlohmann::json*> open_;  // the containers being filled, the document first
  std::string member_;                 // name of the next member of the open object
  size_t skipping_ = 0;                // depth inside a value passed over
  bool skip_next_ = false;             // the next value is a refused member's
  bool too_long_ = false;
  size_t error_byte_ = 0;
};

template <typename Iterator>
ParsedJson ParseKept(Iterator first, Iterator last, KeepMember keep, int max_depth, size_t max_elements) {
  KeptDocument sax(keep, max_depth, max_elements);
  const bool parsed = nlohmann::json::sax_parse(first, last, &sax);
  return sax.Result(parsed);
}

// "not JSON (error at byte N)".
std::string NotJsonReason(size_t error_byte);
