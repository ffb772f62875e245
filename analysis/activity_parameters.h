#pragma once
// One planner activity as the activity parameters dialog edits it: its
// maximum length and either a single name or up to seven sub-activities
// with lengths of their own, one of which is chosen each day at random or
// by weekday (the form "{#R: 20 Reading | 30 Writing}", or "#D:").
#include <array>
#include <cstdint>
#include <string>

namespace kv {

struct TActivityChoice {
  std::string Name;
  std::string Length;  // as typed
};

struct TActivityParameters {
  uint16_t Length = 60;        // the activity's maximum, minutes
  std::string ActivityText;    // empty after closing: no change
  std::string LengthText = "60";
  bool ByDay = false;
  std::array<TActivityChoice, 7> Rows;

  // Fills the rows and the boxes from Length and ActivityText.
  void Load();
  // Length and ActivityText from the rows and the boxes (OK).
  void Accept();
  // The rows below row (0-based) move up; the last is emptied.
  void DeleteRow(size_t row);
};

}  // namespace kv
