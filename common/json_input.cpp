// The parsed document with only the members a reader uses, and the reason for bytes that are not JSON.
#include "common/json_input.h"

#include "common/format.h"

using nlohmann::json;

// Builds a cut-down JSON document from the parser's events. key decides whether a member is
// wanted; Value and Open then store what follows through Put or pass over it, and Close undoes the
// matching Open. skip_next_ carries a refusal from key to the member's value, and Result moves the
// document out once parsing is over.
bool KeptDocument::key(string_t& name) {
  if (skipping_) return true;
  if (!keep_(static_cast<int>(open_.size()), name)) {
    skip_next_ = true;
    return true;
  }
  member_ = std::move(name);
  return true;
}

bool KeptDocument::parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) {
  error_byte_ = position;
  return false;
}

json* KeptDocument::Put(json v) {
  if (open_.empty()) {
    document_ = std::move(v);
    return &document_;
  }
  json& container = *open_.back();
  if (container.is_array()) {
    if (container.size() >= max_elements_) {
      too_long_ = true;
      return nullptr;
    }
    container.push_back(std::move(v));
    return &container.back();
  }
  // operator[] finds an earlier member of the same name or makes a new one, so a repeat
  // overwrites.
  json& slot = container[member_];
  slot = std::move(v);
  return &slot;
}

bool KeptDocument::Value(json v) {
  if (skipping_) return true;
  if (skip_next_) {
    skip_next_ = false;
    return true;
  }
  return Put(std::move(v)) != nullptr;
}

bool KeptDocument::Open(json container) {
  if (skipping_) {
    // For a refused member holding {"a":[1]}, skipping_ goes 1, 2, 1, 0, and storing resumes after
    // the outer brace.
    ++skipping_;
    return true;
  }
  if (skip_next_) {
    skip_next_ = false;
    skipping_ = 1;
    return true;
  }
  const bool deepest = static_cast<int>(open_.size()) >= max_depth_;
  json* kept = Put(std::move(container));
  if (!kept) return false;
  // Only the container itself is added to; its parent is not, while it is open.
  if (deepest)
    skipping_ = 1;
  else
    open_.push_back(kept);
  return true;
}

bool KeptDocument::Close() {
  if (skipping_) {
    --skipping_;
    return true;
  }
  if (!open_.empty()) open_.pop_back();
  return true;
}

ParsedJson KeptDocument::Result(bool parsed) {
  ParsedJson r;
  if (!parsed) {
    // Put's null also stops the parse; too_long_ tells that apart from a syntax error.
    r.status = too_long_ ? ParsedJson::Status::kTooLong : ParsedJson::Status::kNotJson;
    r.error_byte = error_byte_;
    return r;
  }
  r.document = std::move(document_);
  return r;
}

std::string NotJsonReason(size_t error_byte) { return Format("not JSON (error at byte %zu)", error_byte); }
