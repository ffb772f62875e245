#pragma once
// The element filter dialog ("Element filter", or "Leech Catcher" for the
// leech filter): the state of its controls and the rules behind them. The
// window shows these fields and hands the user's changes back before each
// operation.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "contents/element_filter.h"

namespace kv {

class TDatabase;

enum class TFilterMode : uint8_t { Current = 0, Leech = 1 };

// The ranges of the dialog, in the order of its check boxes.
enum TFilterCriterion : uint8_t {
  fcRepetitions,
  fcLapses,
  fcInterval,
  fcLastRepetition,
  fcNextRepetition,
  fcAFactor,
  fcUFactor,
  fcForgettingIndex,
  fcPostpones,
  fcOrdinal,
  FilterCriterionCount
};

// Check box captions, in criterion order.
extern const std::array<const char*, FilterCriterionCount> FilterCriterionCaptions;
// The two date ranges take dates; the others numbers.
bool IsDateCriterion(TFilterCriterion criterion);

// A check box with its minimum and maximum edits; the edits are enabled
// exactly while the box is checked.
struct TFilterRange {
  bool Checked = false;
  std::string Min, Max;
};

// The type boxes "It&em", "&Topic", "Tas&k" and status boxes "&Memorized",
// "&Pending", "&Dismissed".
enum TFilterBox : uint8_t { fbItem, fbTopic, fbTask, fbMemorized, fbPending, fbDismissed, FilterBoxCount };
extern const std::array<const char*, FilterBoxCount> FilterBoxCaptions;

class TElementFilter {
 public:
  TElementFilter(TDatabase& db, TFilterMode mode);

  // --- What the controls show ---
  std::string Caption = "Element filter";
  std::array<TFilterRange, FilterCriterionCount> Ranges;
  std::array<bool, FilterBoxCount> Boxes{};
  bool BoxesEnabled = true;
  std::vector<std::string> FilterNames;  // FilterCombo's list, sorted
  std::string FilterName = LastUsedFilter;  // FilterCombo's text
  // The record the dialog edits.
  TFilterRecord Record;

  TFilterMode Mode() const { return mode_; }

  // Lists the saved filters, takes the filter of the mode with its section
  // of filter.ini and shows it.
  void Show();
  // Writes the record into the controls.
  void ShowFilter();
  // Checking a box fills its edits with the record's range; unchecking
  // empties them.
  void SetChecked(TFilterCriterion criterion, bool checked);
  // Reads the controls into the record: a number that cannot be read takes
  // the criterion's fixed value, an unchecked range keeps the record's.
  void ReadControls();
  // Reads the controls and writes the record under the name; false when it
  // could not be saved (reported).
  bool SaveFilter(const std::string& name);
  // Reads the section into the record; false when it could not (reported).
  bool LoadFilter(const std::string& name);

  // "O&K": saves the filter (also as "Last used") and makes it the current
  // or the leech filter. True when the dialog may close; false when a set of
  // boxes was left empty (reported, and all of its boxes checked).
  bool Ok();
  // FilterCombo changed to a saved filter.
  void ChooseFilter(const std::string& name);
  // The save button: asks for a name, preset with the combo's text.
  void SaveAs();
  // The delete button: erases the filter named in the combo.
  void DeleteFilter();
  // A date button: asks for a date, preset with the edit's date; true when
  // one was chosen and written into the edit.
  bool PickDate(TFilterCriterion criterion, bool maximum);

 private:
  std::string IniPath() const;
  void ShowRange(TFilterCriterion criterion);
  std::string DateText(int32_t day) const;
  int32_t TextToDay(const std::string& text) const;

  TDatabase& db_;
  TFilterMode mode_;
};

}  // namespace kv
