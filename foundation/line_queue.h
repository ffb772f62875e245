#pragma once
// Lines read one at a time from the front of a list (an element text, the
// components of a template). Erasing each line read from the front of a
// vector cost the square of the list's length (a megabyte of element text
// took minutes under the sanitizers); the queue keeps its place instead,
// and the lines it read leave the list at once when it goes.
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace kv {

class TLineQueue {
 public:
  explicit TLineQueue(std::vector<std::string>& lines) : lines_(lines) {}
  ~TLineQueue() { lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(at_)); }
  TLineQueue(const TLineQueue&) = delete;
  TLineQueue& operator=(const TLineQueue&) = delete;

  bool Empty() const { return at_ >= lines_.size(); }
  // The first line not read yet; the queue must not be empty.
  const std::string& Front() const { return lines_[at_]; }
  // The first line, taken (empty at the end).
  std::string Pop() { return Empty() ? std::string() : std::move(lines_[at_++]); }
  void Drop() {
    if (!Empty()) ++at_;
  }
  // The first line split at its first '=' (see SplitKeyValueLine); both
  // empty at the end.
  void PopKeyValue(std::string& key, std::string& value);
  // The lines not read yet.
  std::span<const std::string> Rest() const { return {lines_.data() + at_, lines_.size() - at_}; }

 private:
  std::vector<std::string>& lines_;
  size_t at_ = 0;
};

}  // namespace kv
