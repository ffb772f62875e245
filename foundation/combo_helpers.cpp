/*
 * Turns editing events of a combo box into an item id and applies that id to the rest of the
 * program. Change, click, Enter and Esc look the text up with MyComboFindItem and pass the id to
 * MyComboApply, which picks the service call by role and then writes the final text and tag back.
 * Writing the text can raise the combo's own change event, so this runs with ComboUpdating set,
 * and ApplyTypedItem returns at once while it is. MyComboExit falls back on the tag, which
 * therefore has to hold the id last applied.
 */
#include "foundation/combo_helpers.h"

#include <algorithm>

#include "foundation/element_window_services.h"
#include "foundation/text_search.h"

namespace kv {

bool ComboUpdating = false;

namespace {

// The default behind the seam, so that callers need no null test. It leaves ids unchanged and
// returns empty names, so applying a main category through it empties the combo's text.
class TNoComboServices final : public IComboServices {
 public:
  void SetCurrentTasklist(int32_t&) override {}
  void ApplyCurrentTasklist() override {}
  std::string CurrentTasklistName() override { return {}; }
  void SelectCategory(int32_t&) override {}
  void ApplyCurrentCategory() override {}
  std::string CurrentCategoryName() override { return {}; }
  void SetElementCategory(int32_t) override {}
  void SetElementTemplate(int32_t) override {}
  void LoadSelectedSchedule() override {}
  void SetTaskSelectorTexts(const std::string&) override {}
  void FocusAfterExit(TComboRole) override {}
};
TNoComboServices noComboServices;

// The lock for a scope.
class TLockScope {
 public:
  // The saved value belongs to this scope: in the chain MyComboExit, MyComboApply, MyComboSetText
  // the inner scopes put back true, and the lock ends with the outermost one.
  TLockScope() { MyComboLock(TComboLock::Lock, saved_); }
  ~TLockScope() { MyComboLock(TComboLock::Unlock, saved_); }
  TLockScope(const TLockScope&) = delete;
  TLockScope& operator=(const TLockScope&) = delete;

 private:
  bool saved_ = false;
};

std::string AnsiUpper(const std::string& s) {
  std::string r = s;
  for (char& c : r) c = static_cast<char>(AnsiUpperChar(static_cast<unsigned char>(c)));
  return r;
}

bool IsMainCategoryOrTask(TComboRole role) { return IsMainCategoryCombo(role) || role == TComboRole::MainTask; }

// Case counts here, unlike in MyComboFindItem: leaving with "biology" where the item is "Biology"
// applies the tag's entry again.
bool IsExactlyAnItem(const IComboBox& combo, const std::string& text) {
  for (int i = 0; i < combo.Count(); ++i)
    if (combo.ItemText(i) == text) return true;
  return false;
}

// The handlers of change and click: the typed text applied when it names an
// item, unless the helpers are at work or the list is still open.
void ApplyTypedItem(IComboBox& combo, bool apply) {
  if (ComboUpdating || combo.DroppedDown()) return;
  int32_t id = 0;
  if (MyComboFindItem(combo, false, id)) MyComboApply(combo, id, apply);
}

}  // namespace

TSeam<IComboServices> ComboServicesSeam(&noComboServices);

bool IsMainCategoryCombo(TComboRole role) { return role == TComboRole::MainCategory; }
bool IsCategoryCombo(TComboRole role) {
  return role == TComboRole::MainCategory || role == TComboRole::ElementCategory;
}
bool IsElementCategoryCombo(TComboRole role) { return role == TComboRole::ElementCategory; }
bool IsTaskCombo(TComboRole role) {
  return role == TComboRole::MainTask || role == TComboRole::TasklistTask || role == TComboRole::ElementTask;
}
bool IsTasklistSelector(TComboRole role) { return role == TComboRole::MainTask || role == TComboRole::TasklistTask; }
bool IsTemplateCombo(TComboRole role) { return role == TComboRole::ElementTemplate; }
bool IsPlanCombo(TComboRole role) { return role == TComboRole::PlanSchedule; }

void MyComboLock(TComboLock operation, bool& saved) {
  if (operation == TComboLock::Lock) {
    saved = ComboUpdating;
    ComboUpdating = true;
  } else {
    ComboUpdating = saved;
  }
}

void MyComboChange(IComboBox& combo) { ApplyTypedItem(combo, false); }
void MyComboClick(IComboBox& combo) { ApplyTypedItem(combo, true); }

int MyComboDropDownCount(int screenHeight, int comboScreenBottom, int itemHeight) {
  if (itemHeight <= 0) return 5;
  return std::max(5, (screenHeight - comboScreenBottom) / itemHeight);
}

bool MyComboKeyPress(IComboBox& combo, char key) {
  if (key == '\t') {
    MyComboExit(combo);
    return true;
  }
  if (key != '\r' && key != '\x1b') return false;
  TLockScope lock;
  combo.CloseUp();
  combo.SetDrawing(false);
  int32_t id = 0;
  if (MyComboFindItem(combo, true, id)) MyComboApply(combo, id, true);
  combo.SetDrawing(true);
  return true;
}

void MyComboExit(IComboBox& combo) {
  {
    TLockScope lock;
    const std::string text = combo.Text();
    if (IsMainCategoryOrTask(combo.Role())) {
      ElementWindowSeam->ShowElementWindow();
      ElementWindowSeam->SetDefaultFocus();
    } else {
      ComboServicesSeam->FocusAfterExit(combo.Role());
    }
    // Showing a window or moving the focus may have altered the text, so the one read at the start
    // goes back before it is tested.
    combo.SetText(text);
    // A text that names no entry gives way to the entry last applied.
    if (!IsExactlyAnItem(combo, text)) MyComboApply(combo, combo.Tag(), true);
  }
  combo.ClearEditSelection();
}

bool MyComboFindItem(IComboBox& combo, bool allowPrefix, int32_t& id) {
  const std::string typed = AnsiUpper(combo.Text());
  for (int i = 0; i < combo.Count(); ++i)
    if (AnsiUpper(combo.ItemText(i)) == typed) {
      id = combo.ItemId(i);
      return true;
    }
  id = 0;
  if (!allowPrefix || combo.Count() == 0) return false;
  // SetText below would otherwise raise a change that applies the item before the caller does.
  TLockScope lock;
  int chosen = 0;
  for (int i = 0; i < combo.Count(); ++i)
    if (AnsiUpper(combo.ItemText(i)).compare(0, typed.size(), typed) == 0) {
      // An entry with id 0 is not completed to: the search still ends there, and the first item is
      // taken instead.
      if (combo.ItemId(i) != 0) chosen = i;
      break;
    }
  combo.SetText(combo.ItemText(chosen));
  id = combo.ItemId(chosen);
  return true;
}

void MyComboApply(IComboBox& combo, int32_t id, bool apply) {
  const TComboRole role = combo.Role();
  {
    TLockScope lock;
    std::string text = combo.Text();
    IComboServices& services = *ComboServicesSeam;
    if (IsTasklistSelector(role)) {
      // The service may replace id, as for a deleted tasklist, so the name and the tag are taken
      // after this call.
      services.SetCurrentTasklist(id);
      if (apply) services.ApplyCurrentTasklist();
      text = services.CurrentTasklistName();
      MyComboSetText(combo, text);
    } else if (IsMainCategoryCombo(role)) {
      services.SelectCategory(id);
      if (apply) services.ApplyCurrentCategory();
      text = services.CurrentCategoryName();
      MyComboSetText(combo, text);
    } else if (IsElementCategoryCombo(role)) {
      services.SetElementCategory(id);
    } else if (IsTemplateCombo(role)) {
      services.SetElementTemplate(id);
    } else if (IsPlanCombo(role)) {
      // Gets no id, and the tag still holds the previous one at this point.
      services.LoadSelectedSchedule();
    }
    combo.SetText(text);
    combo.SetTag(id);
  }
  if (IsMainCategoryOrTask(role)) ElementWindowSeam->ShowElementWindow();
}

void MyComboSetText(IComboBox& combo, const std::string& text) {
  TLockScope lock;
  combo.SetText(text);
  // MyComboApply does not come here for an ElementTask combo; this serves direct callers.
  if (combo.Role() == TComboRole::ElementTask) ComboServicesSeam->SetTaskSelectorTexts(text);
}

}  // namespace kv
