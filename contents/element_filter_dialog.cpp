/*
 * Turns a filter record into the texts and box states of a dialog, and turns these back into a
 * record. Show takes the run's filter for the mode, lays the stored section over it and fills the
 * controls. Saving goes the other way: the controls are read into Record first, and Record is then
 * written as a section. Ok also copies Record into the run's current or leech filter. Typed
 * changes do not reach Record until ReadControls runs, so anything that refills the controls
 * before that discards them.
 */
#include "contents/element_filter_dialog.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "collection/contents_services.h"
#include "collection/database.h"
#include "foundation/conversions.h"
#include "foundation/day_numbers.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/number_format.h"
#include "foundation/text_utils.h"
#include "platform/ini_file.h"

namespace kv {

// Indexed by TFilterCriterion, so the order must follow that enum.
const std::array<const char*, FilterCriterionCount> FilterCriterionCaptions = {
    "&Repetitions", "&Lapses",   "&Interval",         "La&st repetition", "Ne&xt repetition",
    "&A-Factor",    "&U-Factor", "&Forgetting Index", "&Postpones",       "&Ordinal number"};

const std::array<const char*, FilterBoxCount> FilterBoxCaptions = {"It&em",      "&Topic",   "Tas&k",
                                                                   "&Memorized", "&Pending", "&Dismissed"};

bool IsDateCriterion(TFilterCriterion c) { return c == fcLastRepetition || c == fcNextRepetition; }

namespace {

// The bit of each box in the record's sets.
struct TBoxBit {
  bool IsType;
  // A bit position, not a mask; users shift 1 by it.
  uint8_t Bit;
};
// Rows follow TFilterBox, not the bit order: the item box comes first although the topic bit is
// the lower one.
constexpr TBoxBit BoxBits[FilterBoxCount] = {{true, etItem},        {true, etTopic},     {true, etTask},
                                             {false, esMemorized}, {false, esPending}, {false, esDismissed}};

// What an edit that does not hold a number stands for: maximum, minimum.
struct TFixedRange {
  double Max, Min;
};
// Rows follow TFilterCriterion and hold the maximum first. These values are not the record's
// defaults: an unreadable interval maximum becomes 10000, while a new record has 1000. The two
// date rows are not used, since ReadControls converts dates on its own path.
constexpr TFixedRange WrongEntry[FilterCriterionCount] = {
    {100, 0}, {100, 0}, {10000, 0}, {0, 0}, {0, 0}, {10.0, 1.2}, {60.0, 1.0}, {20, 3}, {250, 0}, {1000000, 0}};

std::string Trimmed(const std::string& text) {
  std::string t = text;
  // std::from_chars does not skip leading blanks, so the number readers trim the text first; " 4 "
  // then reads as 4.
  TrimCharSet(t, MakeCharSet(" \t"), true, true);
  return t;
}

// A whole number within [lo, hi], or nothing.
bool ReadWholeNumber(const std::string& text, long long lo, long long hi, double& value) {
  const std::string t = Trimmed(text);
  long long v = 0;
  const char* end = t.data() + t.size();
  // std::from_chars does not accept a leading plus sign, so it is stepped over here.
  const char* begin = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
  auto [p, ec] = std::from_chars(begin, end, v);
  // The whole text must be used up: "1.5" stops at the point and fails. On failure value is left
  // untouched, and the caller puts in its own.
  if (t.empty() || ec != std::errc() || p != end || v < lo || v > hi) return false;
  value = static_cast<double>(v);
  return true;
}

// A real written with a decimal point.
bool ReadReal(const std::string& text, double& value) {
  const std::string t = Trimmed(text);
  double v = 0;
  const char* end = t.data() + t.size();
  auto [p, ec] = std::from_chars(t.data(), end, v);
  // std::from_chars also reads "inf" and "nan", which the finiteness test turns away. A comma ends
  // the number early, so "2,5" fails here, unlike in ReadDecimal.
  if (t.empty() || ec != std::errc() || p != end || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// A real with a decimal point or a comma.
bool ReadDecimal(const std::string& text, double& value) {
  double v = 0;
  int code = 0;
  ValDecimal(Trimmed(text), v, code);
  if (code != 0 || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// The stored range of a criterion as reals (dates excepted).
void GetRange(const TFilterRecord& f, TFilterCriterion c, double& min, double& max) {
  // Date criteria come out as day numbers; ShowRange turns them into date texts.
  switch (c) {
    case fcRepetitions: min = f.RepMin, max = f.RepMax; break;
    case fcLapses: min = f.LapMin, max = f.LapMax; break;
    case fcInterval: min = f.IntMin, max = f.IntMax; break;
    case fcLastRepetition: min = f.LastRepMin, max = f.LastRepMax; break;
    case fcNextRepetition: min = f.NextRepMin, max = f.NextRepMax; break;
    case fcAFactor: min = f.AFMin, max = f.AFMax; break;
    case fcUFactor: min = f.UFMin, max = f.UFMax; break;
    case fcForgettingIndex: min = f.FIMin, max = f.FIMax; break;
    case fcPostpones: min = f.PostMin, max = f.PostMax; break;
    case fcOrdinal: min = f.OrdMin, max = f.OrdMax; break;
    default: break;
  }
}

// Returns a reference into the record, so ShowFilter can read a flag and ReadControls can set it
// through the same switch. The default branch serves fcOrdinal.
bool& UseFlag(TFilterRecord& f, TFilterCriterion c) {
  switch (c) {
    case fcRepetitions: return f.UseRep;
    case fcLapses: return f.UseLap;
    case fcInterval: return f.UseInt;
    case fcLastRepetition: return f.UseLastRep;
    case fcNextRepetition: return f.UseNextRep;
    case fcAFactor: return f.UseAF;
    case fcUFactor: return f.UseUF;
    case fcForgettingIndex: return f.UseFI;
    case fcPostpones: return f.UsePost;
    default: return f.UseOrd;
  }
}

template <class T>
T Whole(double v) {
  // Converting a double outside the range of an integer type is undefined, so the value is clamped
  // first. A next repetition before day 0 is thus stored as 0.
  return static_cast<T>(std::clamp<double>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// Stores a range read from the edits.
void SetRange(TFilterRecord& f, TFilterCriterion c, double min, double max) {
  // The limits are stored as given, with no check that the minimum lies below the maximum.
  switch (c) {
    case fcRepetitions: f.RepMin = Whole<int32_t>(min), f.RepMax = Whole<int32_t>(max); break;
    case fcLapses: f.LapMin = Whole<int32_t>(min), f.LapMax = Whole<int32_t>(max); break;
    case fcInterval: f.IntMin = Whole<uint16_t>(min), f.IntMax = Whole<uint16_t>(max); break;
    case fcLastRepetition: f.LastRepMin = Whole<int32_t>(min), f.LastRepMax = Whole<int32_t>(max); break;
    case fcNextRepetition: f.NextRepMin = Whole<uint16_t>(min), f.NextRepMax = Whole<uint16_t>(max); break;
    case fcAFactor: f.AFMin = min, f.AFMax = max; break;
    case fcUFactor: f.UFMin = min, f.UFMax = max; break;
    case fcForgettingIndex: f.FIMin = Whole<uint8_t>(min), f.FIMax = Whole<uint8_t>(max); break;
    case fcPostpones: f.PostMin = Whole<uint8_t>(min), f.PostMax = Whole<uint8_t>(max); break;
    case fcOrdinal: f.OrdMin = min, f.OrdMax = max; break;
    default: break;
  }
}

// How an edit of a number criterion is read; false for a wrong entry.
bool ReadCriterionNumber(TFilterCriterion c, const std::string& text, double& value) {
  switch (c) {
    case fcRepetitions:
    // The bounds are those of the record's field. A number beyond them counts as a wrong entry
    // instead of being clamped: 300 postpones does not fit a byte, so ReadControls takes 250.
    case fcLapses: return ReadWholeNumber(text, INT32_MIN, INT32_MAX, value);
    case fcInterval: return ReadWholeNumber(text, 0, UINT16_MAX, value);
    case fcForgettingIndex:
    case fcPostpones: return ReadWholeNumber(text, 0, UINT8_MAX, value);
    case fcAFactor:
    case fcUFactor: return ReadDecimal(text, value);
    case fcOrdinal: return ReadReal(text, value);
    default: return false;
  }
}

std::string NumberText(TFilterCriterion c, double value) {
  switch (c) {
    case fcAFactor:
    case fcUFactor: return FormatFloat("0.00", value);
    default: return FormatFloat("0", value);
  }
}

}  // namespace

TElementFilter::TElementFilter(TDatabase& db, TFilterMode mode) : db_(db), mode_(mode) {}

std::string TElementFilter::IniPath() const { return db_.CollectionFile("filter.ini"); }

std::string TElementFilter::DateText(int32_t day) const { return EnglishDateText(db_.DayToDate(day)); }

int32_t TElementFilter::TextToDay(const std::string& text) const { return db_.WordDate(ExtractDateFromText(text)); }

void TElementFilter::Show() {
  try {
    FilterNames.clear();
    // A failure here costs only the list of names; the filter itself is still loaded and shown
    // below.
    TIniFile(IniPath()).ReadSections(FilterNames);
    std::sort(FilterNames.begin(), FilterNames.end());
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot read filter.ini", e);
  }
  if (mode_ == TFilterMode::Leech) {
    // The run's filter goes in first because LoadFilter keeps the present value for each missing
    // key. Without a stored section, the dialog therefore shows the filter in use.
    Record = LeechFilter;
    Caption = "Leech Catcher";
    LoadFilter(LeechFilterSection);
  } else {
    Record = CurrentFilter;
    LoadFilter(LastUsedFilter);
  }
  ShowFilter();
}

void TElementFilter::ShowRange(TFilterCriterion c) {
  TFilterRange& r = Ranges[c];
  // Cleared before the test of Checked, so an unchecked range ends up with empty edits.
  r.Min.clear();
  r.Max.clear();
  if (!r.Checked) return;
  double min = 0, max = 0;
  GetRange(Record, c, min, max);
  if (IsDateCriterion(c)) {
    r.Min = DateText(static_cast<int32_t>(min));
    r.Max = DateText(static_cast<int32_t>(max));
  } else {
    r.Min = NumberText(c, min);
    r.Max = NumberText(c, max);
  }
}

void TElementFilter::ShowFilter() {
  try {
    for (int i = 0; i < FilterCriterionCount; ++i) {
      const auto c = static_cast<TFilterCriterion>(i);
      Ranges[c].Checked = UseFlag(Record, c);
      ShowRange(c);
    }
    if (mode_ == TFilterMode::Leech) {
      // A leech is always a memorized item.
      Boxes.fill(false);
      // Set whatever the record says. The next ReadControls then reduces the record's sets to
      // items and memorized as well.
      Boxes[fbItem] = Boxes[fbMemorized] = true;
      BoxesEnabled = false;
    } else {
      for (int b = 0; b < FilterBoxCount; ++b) {
        const uint8_t set = BoxBits[b].IsType ? Record.Types : Record.Statuses;
        Boxes[b] = (set & (1u << BoxBits[b].Bit)) != 0;
      }
      BoxesEnabled = true;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set filter parameters", e);
  }
}

void TElementFilter::SetChecked(TFilterCriterion c, bool checked) {
  // Checking refills the edits from Record, not from what was typed before the box was unchecked.
  Ranges[c].Checked = checked;
  ShowRange(c);
}

void TElementFilter::ReadControls() {
  try {
    // Works on a copy, so an exception from a date conversion leaves Record as it was.
    TFilterRecord f = Record;
    for (int i = 0; i < FilterCriterionCount; ++i) {
      const auto c = static_cast<TFilterCriterion>(i);
      UseFlag(f, c) = Ranges[c].Checked;
      // Only the flag of an unchecked range is stored. Its edits are empty, and reading them would
      // replace the record's limits with the fixed values.
      if (!Ranges[c].Checked) continue;
      double min = 0, max = 0;
      if (IsDateCriterion(c)) {
        min = TextToDay(Ranges[c].Min);
        max = TextToDay(Ranges[c].Max);
      } else {
        // Each edit is judged by itself: postpones "x" and "12" give the range 0 to 12.
        if (!ReadCriterionNumber(c, Ranges[c].Min, min)) min = WrongEntry[c].Min;
        if (!ReadCriterionNumber(c, Ranges[c].Max, max)) max = WrongEntry[c].Max;
      }
      SetRange(f, c, min, max);
    }
    // The sets are rebuilt from the boxes alone, so a bit without a box does not survive.
    f.Types = f.Statuses = 0;
    for (int b = 0; b < FilterBoxCount; ++b) {
      if (!Boxes[b]) continue;
      (BoxBits[b].IsType ? f.Types : f.Statuses) |= static_cast<uint8_t>(1u << BoxBits[b].Bit);
    }
    Record = f;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot compute filter data", e);
  }
}

bool TElementFilter::SaveFilter(const std::string& name) {
  // Comes before the read-only test, so Record takes up the controls even when nothing is written.
  ReadControls();
  try {
    // A read-only collection keeps its files as they are; the filter still
    // serves this run.
    if (db_.IsReadOnly()) return true;
    TIniFile ini(IniPath());
    WriteFilterSection(ini, name, Record);
    ini.UpdateFile();
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot save filter data as \"" + name + "\"", e);
    return false;
  }
}

bool TElementFilter::LoadFilter(const std::string& name) {
  try {
    // Read into a copy that replaces Record only after the whole section was read.
    TFilterRecord f = Record;
    ReadFilterSection(TIniFile(IniPath()), name, f);
    Record = f;
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot read filter from \"" + name + "\"", e);
    return false;
  }
}

bool TElementFilter::Ok() {
  const std::string name =
      mode_ == TFilterMode::Leech ? LeechFilterSection : FilterName.empty() ? LastUsedFilter : FilterName;
  // The result is not looked at: a filter that could not be saved still takes effect for this run.
  SaveFilter(name);
  // The second save makes the next dialog start from this filter. The comparison avoids writing
  // the same section twice. In leech mode the name is "Leech", so "Last used" receives the leech
  // filter too.
  if (name != LastUsedFilter) SaveFilter(LastUsedFilter);
  (mode_ == TFilterMode::Leech ? LeechFilter : CurrentFilter) = Record;

  // The box sets are checked after the filter was saved and put in force. The boxes checked below
  // therefore reach the record only when Ok runs again.
  bool close = true;
  // Relies on the order of TFilterBox: three type boxes, then three status boxes, each group
  // without gaps.
  auto none = [this](int first) { return !Boxes[first] && !Boxes[first + 1] && !Boxes[first + 2]; };
  if (none(fbMemorized)) {
    ShowInformation("You did not check Status\r\nKelvandor will ignore the Status field");
    Boxes[fbMemorized] = Boxes[fbPending] = Boxes[fbDismissed] = true;
    close = false;
  }
  if (none(fbItem)) {
    ShowInformation("You did not check Type\r\nKelvandor will ignore the Type field");
    Boxes[fbItem] = Boxes[fbTopic] = Boxes[fbTask] = true;
    close = false;
  }
  return close;
}

void TElementFilter::ChooseFilter(const std::string& name) {
  // The name is taken even when loading fails; the controls are refilled only on success.
  FilterName = name;
  if (LoadFilter(name)) ShowFilter();
}

void TElementFilter::SaveAs() {
  std::string name = FilterName;
  if (!MessageBoxSeam->InputQuery("New filter definition", "Save as:", name)) return;
  // After a failed save, the combo's text and the list stay as they were.
  if (!SaveFilter(name)) return;
  FilterName = name;
  if (std::find(FilterNames.begin(), FilterNames.end(), name) == FilterNames.end()) {
    FilterNames.push_back(name);
    std::sort(FilterNames.begin(), FilterNames.end());
  }
}

void TElementFilter::DeleteFilter() {
  try {
    if (!db_.IsReadOnly()) {
      TIniFile ini(IniPath());
      ini.EraseSection(FilterName);
      ini.UpdateFile();
    }
    // Runs only after the file was updated, so the name stays listed if that throws. Record and
    // the controls are not changed by a deletion.
    std::erase(FilterNames, FilterName);
    FilterName = LastUsedFilter;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot delete filter \"" + FilterName + "\"", e);
  }
}

bool TElementFilter::PickDate(TFilterCriterion c, bool maximum) {
  // A reference, so the chosen date lands in the edit itself. Record takes it over at the next
  // ReadControls, and a cancelled choice leaves the edit alone.
  std::string& edit = maximum ? Ranges[c].Max : Ranges[c].Min;
  TDateTime date = ExtractDateFromText(edit);
  if (!ContentsSeam->AskForDate(date)) return false;
  edit = EnglishDateText(date);
  return true;
}

}  // namespace kv
