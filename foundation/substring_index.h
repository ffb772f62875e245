#pragma once
// Whether a text occurs in what was appended so far, in time linear in the
// text, however long and repetitive both are (std::string::find compares
// anew at every position: a text of n letters looked for in m of them can
// cost n x m). A suffix automaton of the appended bytes: at most two states
// and three transitions a byte.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace kv {

class TSubstringIndex {
 public:
  TSubstringIndex();
  void Append(std::string_view text);
  // The empty text occurs in anything.
  bool Contains(std::string_view text) const;

 private:
  struct TState {
    int32_t Link = -1;
    int32_t Length = 0;
    std::vector<std::pair<uint8_t, int32_t>> Next;  // sorted by byte
  };
  int32_t Next(int32_t state, uint8_t c) const;
  void SetNext(int32_t state, uint8_t c, int32_t to);
  void Extend(uint8_t c);

  std::vector<TState> states_;
  int32_t last_ = 0;
};

}  // namespace kv
