/*
 * Turns the settings of a postpone run into box texts and back, and carries out the commands of
 * the dialog above them. ShowSettings formats the record Data, and ReadControls parses the texts
 * into it again; both walk the number fields through VisitNumberBoxes, so showing and reading keep
 * the same pairing of box and field. Commands that depend on what was typed call ReadBoxes first,
 * and those that save or run stop when it refuses a box. Named settings go through a
 * TPostponeSettingsFile built for the one call, so the file is consulted afresh each time.
 */
#include "scheduling/postpone_editor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

#include "collection/database.h"
#include "foundation/conversions.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/number_format.h"
#include "foundation/rounding.h"
#include "scheduling/postpone.h"
#include "scheduling/postpone_settings.h"

namespace kv {

namespace {

std::string Whole(long long n) { return std::to_string(n); }

// The number in a box; false when it holds none. A trailing "%" is allowed.
bool BoxNumber(std::string text, double& value) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // One sign is dropped, so "50%" reads as 50. The texts ShowSettings writes for percent fields
  // can thus be read back unchanged.
  if (!text.empty() && text.back() == '%') text.pop_back();
  if (text.empty()) return false;
  int code = 0;
  // The parser reports through code, where 0 means the whole text was a number. The isfinite test
  // then keeps infinities and NaN from reaching the range check and the conversions to whole
  // fields.
  ValDecimal(text, value, code);
  return code == 0 && std::isfinite(value);
}

// A delay is kept in percent and typed as a factor.
double AsTyped(TPostponeUnit unit, double kept) { return unit == TPostponeUnit::Delay ? kept / 100 + 1 : kept; }

// The number boxes with their fields, in the order of VisitPostponeNumbers:
// f(name, box, field, unit, low, high), the range in the unit typed.
template <class B, class D, class F>
void VisitNumberBoxes(B& b, D& d, F&& f) {
  // The pairing is by position alone: the first field visited gets the first box, and so on. A
  // number added to VisitPostponeNumbers needs its box at the same place here, or later fields
  // would read their neighbours' boxes and the index would run past the array.
  const std::array boxes{&b.ItemDelay,         &b.TopicDelay,        &b.ItemMaxInterval, &b.TopicMaxInterval,
                         &b.ItemMinInterval,   &b.TopicMinInterval,  &b.ItemSkipInterval, &b.TopicSkipInterval,
                         &b.ItemSkipFI,        &b.TopicSkipAF,       &b.ItemSkipPostpone, &b.TopicSkipPostpone,
                         &b.ItemMaxDelay,      &b.TopicMaxDelay};
  size_t i = 0;
  VisitPostponeNumbers(d, [&](const char* name, auto& field, TPostponeUnit unit, double low, double high) {
    // The limits are converted along with the field, so a stored delay range of 1 to 100 percent
    // reaches f as 1.01 to 2, the unit the person types.
    f(name, *boxes[i++], field, unit, AsTyped(unit, low), AsTyped(unit, high));
  });
}

// The check boxes and the sub-branch group with their fields.
template <class F>
void VisitChoiceBoxes(TPostponeBoxes& b, TPostponeData& d, F&& f) {
  f(b.SkipItems, d.SkipItems);
  f(b.SkipTopics, d.SkipTopics);
  f(b.ItemModifyByFI, d.ItemModifyByFI);
  f(b.TopicModifyByAF, d.TopicModifyByAF);
  f(b.DelayAll, d.Dilute);
  f(b.SubBranchUse, d.SubBranchUse);
}

}  // namespace

TPostponeView ShowSettings(TPostponeData& d) {
  // This changes the caller's record, not just the view. Without it both groups would be disabled
  // below, and both boxes would be shown ticked.
  if (d.SkipTopics) d.SkipItems = false;
  TPostponeView v;
  TPostponeBoxes& b = v.Boxes;
  VisitNumberBoxes(b, d, [](const char*, std::string& box, const auto& field, TPostponeUnit unit, double, double) {
    switch (unit) {
      case TPostponeUnit::Delay:
        // A stored delay of 25 is shown as 25 / 100 + 1, which is "1.25"; the same delay also
        // appears as "25%" in ItemDelayPercent or TopicDelayPercent.
        box = FormatFloat("0.##", AsTyped(unit, field));
        break;
      case TPostponeUnit::Whole:
        box = Whole(field);
        break;
      case TPostponeUnit::Percent:
        box = Whole(field) + "%";
        break;
      case TPostponeUnit::AFactor:
        box = FormatFloat("0.###", field);
        break;
    }
  });
  v.ItemDelayPercent = Whole(d.ItemDelay) + "%";
  v.TopicDelayPercent = Whole(d.TopicDelay) + "%";
  VisitChoiceBoxes(b, d, [](auto& box, auto& field) { box = field; });
  v.ItemsEnabled = !d.SkipItems;
  v.TopicsEnabled = !d.SkipTopics;
  if (d.Dilute) {
    v.Caption = "Dilute the learning process";
    v.PostponeCaption = "Dilute";
    v.PostponeHint = "Increase the current interval for all memorized elements";
  } else {
    v.Caption = "Postpone outstanding elements";
    v.PostponeCaption = "Postpone";
    v.PostponeHint = "Delay all outstanding repetitions";
  }
  return v;
}

std::vector<std::string> ReadControls(const TPostponeBoxes& b, TPostponeData& d) {
  std::vector<std::string> problems;
  VisitNumberBoxes(b, d, [&](const char* name, const std::string& box, auto& field, TPostponeUnit unit, double low,
                             double high) {
    // The ends of a range typed as they are shown count as inside it.
    constexpr double tolerance = 1e-9;
    double v;
    // When this fails v may hold nothing usable, so the message quotes the raw text, and the range
    // test is reached only with a parsed number.
    if (!BoxNumber(box, v)) {
      problems.push_back(std::string(name) + ": \"" + box + "\" is not a number");
    } else if (v < low - tolerance || v > high + tolerance) {
      problems.push_back(std::string(name) + ": " + FormatFloat("0.###", v) + " is not between " +
                         FormatFloat("0.##", low) + " and " + FormatFloat("0.##", high));
    } else {
      // A value let through by the tolerance may lie a hair outside the range, so it is pulled to
      // the exact end before it is stored.
      v = std::clamp(v, low, high);
      switch (unit) {
        case TPostponeUnit::Delay:
          // Rounding is needed because factors are not exact in binary: (1.2 - 1) * 100 comes out
          // just under 20, and a plain cast would store 19.
          field = static_cast<std::remove_reference_t<decltype(field)>>(RoundHalfEven((v - 1) * 100));
          break;
        case TPostponeUnit::Whole:
        case TPostponeUnit::Percent:
          // Halves go to the even neighbour, so 6.5 is stored as 6 and 7.5 as 8. The range was
          // tested before rounding, so 20.4 is refused where the limit is 20.
          field = static_cast<std::remove_reference_t<decltype(field)>>(RoundHalfEven(v));
          break;
        case TPostponeUnit::AFactor:
          field = static_cast<std::remove_reference_t<decltype(field)>>(v);
          break;
      }
    }
  });
  // VisitChoiceBoxes takes its boxes by non-const reference because ShowSettings writes through
  // it, so the const boxes are copied for reading. The choices are stored even when number boxes
  // were refused.
  TPostponeBoxes texts = b;
  VisitChoiceBoxes(texts, d, [](auto& box, auto& field) { field = box; });
  return problems;
}

// A scope beyond psBrowser has no entry in the group, so entry 0 is selected for it while
// Data.Scope keeps its value. The names are filled in last, since that needs both Data.Branch and
// db_.
TPostponeEditor::TPostponeEditor(TDatabase& db, const TPostponeData& data, bool browserOpen)
    : Data(data), db_(db), browserOpen_(browserOpen), scopeIndex_(data.Scope <= psBrowser ? data.Scope : 0) {
  ResetPostponeStatistics();
  FillSettingNames();
}

void TPostponeEditor::FillSettingNames() { SettingNames = TPostponeSettingsFile(db_).SettingNames(Data.Branch); }

std::string TPostponeEditor::BranchScope() const {
  switch (Data.Scope) {
    case psAllOutstanding:
      return "Global scope";
    case psBranch:
      return db_.GetTitleText(Data.Branch);
    case psSubset:
      return "Subset: " + Data.SubsetName;
    case psBrowser:
      return "Current browser";
    default:
      return {};
  }
}

// Moves the selection only; Data.Scope, which BranchScope describes and the run receives, is left
// alone. Without an open browser the selection falls back to entry 0, not to the entry selected
// before.
void TPostponeEditor::ScopeClick(uint8_t index) {
  scopeIndex_ = index;
  if (index == psBrowser && !browserOpen_) {
    scopeIndex_ = 0;
    ShowInformation("No open browser in use");
  }
}

// Refusal is not all or nothing: boxes that could be read are already in Data when false is
// returned. BoxesRefused is set anew at each reading, so a good reading clears an earlier refusal.
bool TPostponeEditor::ReadBoxes(const TPostponeBoxes& boxes) {
  const std::vector<std::string> problems = ReadControls(boxes, Data);
  BoxesRefused = !problems.empty();
  if (BoxesRefused) {
    // A value out of its range is the person's to mend, not a fault.
    std::string text = "Correct the postpone settings";
    for (const std::string& p : problems) text += "\r\n" + p;
    ShowInformation(text);
  }
  return !BoxesRefused;
}

// The result of ReadBoxes can be ignored here, because the check boxes are stored even when a
// number is refused. The box just clicked wins, so ticking items clears topics; this must happen
// before the next ShowSettings, which would settle a tie in favour of topics.
void TPostponeEditor::SkipItemsClick(const TPostponeBoxes& boxes) {
  ReadBoxes(boxes);
  if (Data.SkipItems) Data.SkipTopics = false;
}

void TPostponeEditor::SkipTopicsClick(const TPostponeBoxes& boxes) {
  ReadBoxes(boxes);
  if (Data.SkipTopics) Data.SkipItems = false;
}

void TPostponeEditor::DelayAllClick(const TPostponeBoxes& boxes) {
  ReadBoxes(boxes);
  if (Data.Dilute) ShowInformation("Warning! This will dilute the learning process!");
}

void TPostponeEditor::ChooseSetting(const std::string& name) {
  ComboText = name;
  // The branch is passed by value, so it survives the reset that Load makes of the same record
  // before filling it.
  TPostponeSettingsFile(db_).Load(Data, Data.Branch, name);
}

bool TPostponeEditor::SaveSettings(const TPostponeBoxes& boxes, const std::string& name, bool setComboText) {
  if (!ReadBoxes(boxes)) return false;
  const bool saved = TPostponeSettingsFile(db_).Save(Data, name);
  if (saved) {
    FillSettingNames();
    // The combo box takes the cleaned name, as it stands in the list: "a]" becomes "a)".
    if (setComboText) ComboText = CleanSettingName(name);
  }
  return saved;
}

void TPostponeEditor::SaveClick(const TPostponeBoxes& boxes) {
  // Reading first means a bad box is reported before a name is asked for. SaveSettings reads the
  // same texts again, which gives the same Data.
  if (!ReadBoxes(boxes)) return;
  std::string name = ComboText;
  if (!MessageBoxSeam->InputQuery("Postpone branch settings", "Name", name)) return;
  SaveSettings(boxes, name, true);
}

void TPostponeEditor::DefaultClick(const TPostponeBoxes& boxes) {
  if (SaveSettings(boxes, DefaultSettingName, true))
    ShowInformation("Current settings saved as default settings");
}

void TPostponeEditor::DeleteClick() {
  if (AskYesNo("Delete setting \"" + ComboText + "\"?") != mrYes) return;
  if (TPostponeSettingsFile(db_).Delete(Data.Branch, ComboText)) FillSettingNames();
}

void TPostponeEditor::RestoreDefaults() { ResetPostponeSettings(Data); }

void TPostponeEditor::ListClick() {
  const std::vector<std::string> lines = TPostponeSettingsFile(db_).Branches();
  if (lines.empty()) {
    ShowInformation("No settings defined");
    return;
  }
  std::string text = "Settings found for branches:\r\n";
  for (const std::string& line : lines) text += "\r\n" + line;
  ShowInformation(text);
}

// The order matters: boxes are read, a real run is confirmed, the settings are remembered, the
// current repetition is committed, and then the run starts. Refusing a box or declining a question
// returns before anything is saved or postponed. Diluting takes two confirmations, a simulation
// none.
void TPostponeEditor::Execute(const TPostponeBoxes& boxes, bool simulate) {
  if (!ReadBoxes(boxes)) return;
  Data.Simulate = simulate;
  if (!simulate) {
    if (Data.Dilute) {
      if (AskYesNo("Are you sure you want to dilute the learning process?") != mrYes) return;
      if (AskYesNo("Sure?") != mrYes) return;
    } else if (AskYesNo("Postpone outstanding elements?") != mrYes) {
      return;
    }
  }
  // Save reports an error in a read-only collection, so it is skipped there and a simulation can
  // go on without that message. Simulations are remembered as well as real runs.
  if (!db_.IsReadOnly()) TPostponeSettingsFile(db_).Save(Data, LastUsedSettingName);
  ElementWindowSeam->CommitRepetition(false);
  RunPostpone(db_, Data);
  if (!simulate) Closed = true;
}

}  // namespace kv
