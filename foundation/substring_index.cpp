/*
 * Each state stands for a set of substrings that end at the same places, and Length is its
 * longest. Extend adds one byte: it follows Link from the last state through ever shorter suffixes
 * and gives them the new transition. Contains walks the transitions from state 0 and fails at the
 * first one absent.
 */
#include "foundation/substring_index.h"

#include <algorithm>

namespace kv {

TSubstringIndex::TSubstringIndex() : states_(1) {}

int32_t TSubstringIndex::Next(int32_t state, uint8_t c) const {
  const auto& next = states_[static_cast<size_t>(state)].Next;
  const auto it = std::lower_bound(next.begin(), next.end(), c, [](const auto& e, uint8_t b) { return e.first < b; });
  return it != next.end() && it->first == c ? it->second : -1;
}

void TSubstringIndex::SetNext(int32_t state, uint8_t c, int32_t to) {
  auto& next = states_[static_cast<size_t>(state)].Next;
  const auto it = std::lower_bound(next.begin(), next.end(), c, [](const auto& e, uint8_t b) { return e.first < b; });
  if (it != next.end() && it->first == c) it->second = to;
  else next.insert(it, {c, to});
}

void TSubstringIndex::Extend(uint8_t c) {
  const auto cur = static_cast<int32_t>(states_.size());
  states_.push_back({-1, states_[static_cast<size_t>(last_)].Length + 1, {}});
  int32_t p = last_;
  // Stops at the first suffix that c already followed somewhere; the shorter ones then have a
  // transition on c too.
  while (p != -1 && Next(p, c) == -1) {
    SetNext(p, c, cur);
    p = states_[static_cast<size_t>(p)].Link;
  }
  if (p == -1) {
    states_[static_cast<size_t>(cur)].Link = 0;
  } else {
    const int32_t q = Next(p, c);
    if (states_[static_cast<size_t>(p)].Length + 1 == states_[static_cast<size_t>(q)].Length) {
      states_[static_cast<size_t>(cur)].Link = q;
    } else {
      // q also holds longer strings that do not end here, so the short ones move to a clone. In
      // abb the second b finds q for ab with Length 2, and the clone takes b with Length 1.
      const auto clone = static_cast<int32_t>(states_.size());
      TState copy = states_[static_cast<size_t>(q)];
      copy.Length = states_[static_cast<size_t>(p)].Length + 1;
      states_.push_back(std::move(copy));
      while (p != -1 && Next(p, c) == q) {
        SetNext(p, c, clone);
        p = states_[static_cast<size_t>(p)].Link;
      }
      states_[static_cast<size_t>(q)].Link = clone;
      states_[static_cast<size_t>(cur)].Link = clone;
    }
  }
  last_ = cur;
}

void TSubstringIndex::Append(std::string_view text) {
  // Unsigned bytes keep the order that lower_bound relies on.
  for (const char c : text) Extend(static_cast<uint8_t>(c));
}

bool TSubstringIndex::Contains(std::string_view text) const {
  int32_t state = 0;
  for (const char c : text)
    if ((state = Next(state, static_cast<uint8_t>(c))) == -1) return false;
  return true;
}

}  // namespace kv
