#include "scheduling/postpone_editor.h"

#include <algorithm>
#include <cmath>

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
  if (!text.empty() && text.back() == '%') text.pop_back();
  if (text.empty()) return false;
  int code = 0;
  ValDecimal(text, value, code);
  return code == 0 && std::isfinite(value);
}

template <typename T>
void ReadRounded(const std::string& text, T& field, double low, double high) {
  double v;
  if (BoxNumber(text, v)) field = static_cast<T>(RoundHalfEven(std::clamp(v, low, high)));
}

void ReadDelay(const std::string& text, uint16_t& percent) {
  double v;
  if (BoxNumber(text, v)) percent = static_cast<uint16_t>(RoundHalfEven((std::clamp(v, 1.01, 2.0) - 1) * 100));
}

// The boxes of whole numbers with their fields, ranges and suffixes.
template <class F>
void VisitWholeNumberBoxes(TPostponeBoxes& b, TPostponeData& d, F&& f) {
  f(b.ItemMaxInterval, d.ItemMaxInterval, 1, 100, "");
  f(b.TopicMaxInterval, d.TopicMaxInterval, 1, 100, "");
  f(b.ItemMinInterval, d.ItemMinInterval, 1, 10, "");
  f(b.TopicMinInterval, d.TopicMinInterval, 1, 10, "");
  f(b.ItemSkipInterval, d.ItemSkipInterval, 2, 4000, "");
  f(b.TopicSkipInterval, d.TopicSkipInterval, 2, 2000, "");
  f(b.ItemSkipFI, d.ItemSkipFI, 3, 20, "");
  f(b.ItemSkipPostpone, d.ItemSkipPostpone, 0, 200, "");
  f(b.TopicSkipPostpone, d.TopicSkipPostpone, 0, 200, "");
  f(b.ItemMaxDelay, d.ItemMaxDelay, 1, 100, "%");
  f(b.TopicMaxDelay, d.TopicMaxDelay, 1, 200, "%");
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
  if (d.SkipTopics) d.SkipItems = false;
  TPostponeView v;
  TPostponeBoxes& b = v.Boxes;
  b.ItemDelay = FormatFloat("0.##", d.ItemDelay / 100.0 + 1);
  b.TopicDelay = FormatFloat("0.##", d.TopicDelay / 100.0 + 1);
  v.ItemDelayPercent = Whole(d.ItemDelay) + "%";
  v.TopicDelayPercent = Whole(d.TopicDelay) + "%";
  VisitWholeNumberBoxes(b, d, [](std::string& box, auto& field, double, double, const char* suffix) {
    box = Whole(field) + suffix;
  });
  b.TopicSkipAF = FormatFloat("0.###", d.TopicSkipAF);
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

void ReadControls(const TPostponeBoxes& b, TPostponeData& d) {
  ReadDelay(b.ItemDelay, d.ItemDelay);
  ReadDelay(b.TopicDelay, d.TopicDelay);
  TPostponeBoxes texts = b;
  VisitWholeNumberBoxes(texts, d, [](std::string& box, auto& field, double low, double high, const char*) {
    ReadRounded(box, field, low, high);
  });
  double af;
  if (BoxNumber(b.TopicSkipAF, af)) d.TopicSkipAF = std::clamp(af, 1.01, 6.0);
  VisitChoiceBoxes(texts, d, [](auto& box, auto& field) { field = box; });
}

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

void TPostponeEditor::ScopeClick(uint8_t index) {
  scopeIndex_ = index;
  if (index == psBrowser && !browserOpen_) {
    scopeIndex_ = 0;
    ShowInformation("No open browser in use");
  }
}

void TPostponeEditor::SkipItemsClick(const TPostponeBoxes& boxes) {
  ReadControls(boxes, Data);
  if (Data.SkipItems) Data.SkipTopics = false;
}

void TPostponeEditor::SkipTopicsClick(const TPostponeBoxes& boxes) {
  ReadControls(boxes, Data);
  if (Data.SkipTopics) Data.SkipItems = false;
}

void TPostponeEditor::DelayAllClick(const TPostponeBoxes& boxes) {
  ReadControls(boxes, Data);
  if (Data.Dilute) ShowInformation("Warning! This will dilute the learning process!");
}

void TPostponeEditor::ChooseSetting(const std::string& name) {
  ComboText = name;
  TPostponeSettingsFile(db_).Load(Data, Data.Branch, name);
}

bool TPostponeEditor::SaveSettings(const TPostponeBoxes& boxes, const std::string& name, bool setComboText) {
  ReadControls(boxes, Data);
  const bool saved = TPostponeSettingsFile(db_).Save(Data, name);
  if (saved) {
    FillSettingNames();
    if (setComboText) ComboText = CleanSettingName(name);
  }
  return saved;
}

void TPostponeEditor::SaveClick(const TPostponeBoxes& boxes) {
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

void TPostponeEditor::Execute(const TPostponeBoxes& boxes, bool simulate) {
  ReadControls(boxes, Data);
  Data.Simulate = simulate;
  if (!simulate) {
    if (Data.Dilute) {
      if (AskYesNo("Are you sure you want to dilute the learning process?") != mrYes) return;
      if (AskYesNo("Sure?") != mrYes) return;
    } else if (AskYesNo("Postpone outstanding elements?") != mrYes) {
      return;
    }
  }
  if (!db_.IsReadOnly()) TPostponeSettingsFile(db_).Save(Data, LastUsedSettingName);
  ElementWindowSeam->CommitRepetition(false);
  RunPostpone(db_, Data);
  if (!simulate) Closed = true;
}

}  // namespace kv
