#pragma once
// The engine of the "Postpone Repetitions" dialog: its own copy of the
// settings, what its boxes show, how their texts are read back, and its
// commands (saving, deleting and loading named settings, running). The
// window on top only copies texts to and from its controls.
#include <cstdint>
#include <string>
#include <vector>

#include "scheduling/postpone_data.h"

namespace kv {

class TDatabase;

// The texts of the number boxes and the states of the check boxes and the
// sub-branch group, as the dialog shows them or the user left them.
struct TPostponeBoxes {
  std::string ItemDelay, TopicDelay;  // factors: "1.01" is a delay of 1%
  std::string ItemMaxInterval, TopicMaxInterval, ItemMinInterval, TopicMinInterval;
  std::string ItemSkipInterval, TopicSkipInterval, ItemSkipFI, TopicSkipAF;
  std::string ItemSkipPostpone, TopicSkipPostpone;
  std::string ItemMaxDelay, TopicMaxDelay;  // "50%"
  bool SkipItems = false, SkipTopics = false;
  bool ItemModifyByFI = true, TopicModifyByAF = true;
  bool DelayAll = false;  // dilute
  uint8_t SubBranchUse = sbIgnore;
};

// Everything the dialog shows of its settings.
struct TPostponeView {
  TPostponeBoxes Boxes;
  std::string ItemDelayPercent, TopicDelayPercent;  // "1%"
  bool ItemsEnabled = true, TopicsEnabled = true;
  std::string Caption;        // of the window
  std::string PostponeCaption, PostponeHint;  // of the Postpone button
};

// The view of data. With both skip flags set, topics win: SkipItems is cleared.
TPostponeView ShowSettings(TPostponeData& data);
// Reads every box that holds a number within its range; a box that holds
// none, or one outside the range, leaves its field as it was and is named
// in the result, one line each ("Item delay: \"abc\" is not a number").
// Check boxes are read as they stand.
std::vector<std::string> ReadControls(const TPostponeBoxes& boxes, TPostponeData& data);

// The texts of the scope group.
inline constexpr const char* PostponeScopeNames[] = {"All outstanding repetitions", "Selected branch or category",
                                                     "Selected subset", "Current browser"};
inline constexpr const char* SubBranchUseNames[] = {"Respect settings", "Ignore settings",
                                                    "Always choose most conservative settings",
                                                    "Always choose most liberal settings"};

class TPostponeEditor {
 public:
  // Opening: the statistics start from zero and the combo box lists the
  // settings saved for the branch. browserOpen: the "Current browser"
  // scope can be chosen.
  TPostponeEditor(TDatabase& db, const TPostponeData& data, bool browserOpen);

  TPostponeData Data;
  std::vector<std::string> SettingNames;
  std::string ComboText = "Default";
  bool Closed = false;  // a real run ends the dialog
  // The last command found a box it could not read (reported): the boxes
  // keep what was typed, to be mended.
  bool BoxesRefused = false;

  TPostponeView View() { return ShowSettings(Data); }
  // "Global scope", the branch's title, "Subset: " + file or "Current browser".
  std::string BranchScope() const;
  // The entry of the scope group that stands selected.
  uint8_t ScopeIndex() const { return scopeIndex_; }
  bool SubsetBoxEnabled() const { return scopeIndex_ == psSubset; }
  bool BranchBoxEnabled() const { return scopeIndex_ == psBranch; }

  // The commands; each first takes the boxes as the user left them where
  // the dialog reads them.
  void ScopeClick(uint8_t index);
  void SkipItemsClick(const TPostponeBoxes& boxes);
  void SkipTopicsClick(const TPostponeBoxes& boxes);
  void DelayAllClick(const TPostponeBoxes& boxes);
  void ChooseSetting(const std::string& name);
  void SaveClick(const TPostponeBoxes& boxes);
  void DefaultClick(const TPostponeBoxes& boxes);
  void DeleteClick();
  void RestoreDefaults();
  void ListClick();
  // Postpone (simulate false) or Simulate; a real run asks first.
  void Execute(const TPostponeBoxes& boxes, bool simulate);

 private:
  // Reads the boxes into Data; a box that cannot be read is reported and
  // false returned.
  bool ReadBoxes(const TPostponeBoxes& boxes);
  bool SaveSettings(const TPostponeBoxes& boxes, const std::string& name, bool setComboText);
  void FillSettingNames();

  TDatabase& db_;
  bool browserOpen_;
  uint8_t scopeIndex_;
};

}  // namespace kv
