#pragma once
// The shared behaviour of the category, task, template and schedule combo
// boxes of the main window, the tasklist window, the element parameters
// dialog and the plan dialog: typing, completing, choosing and leaving such a
// combo applies the chosen registry member to the collection and to the
// windows that show it.
//
// The helpers see a combo through IComboBox (the window binds its widget,
// see foundation/ui/combo_binding.h) and apply a choice through the combo
// services, which the collection and the windows implement.
#include <cstdint>
#include <string>

#include "foundation/seam.h"

namespace kv {

// Which of the shared combos a combo is.
enum class TComboRole : uint8_t {
  Other,
  MainCategory,     // the main window's category combo
  ElementCategory,  // the element parameters dialog's category combo
  MainTask,         // the main window's task combo
  TasklistTask,     // the tasklist window's task combo
  ElementTask,      // the element parameters dialog's task combo
  ElementTemplate,  // the element parameters dialog's template combo
  PlanSchedule,     // the plan dialog's schedule combo
};

bool IsMainCategoryCombo(TComboRole role);
bool IsCategoryCombo(TComboRole role);
bool IsElementCategoryCombo(TComboRole role);
bool IsTaskCombo(TComboRole role);
bool IsTasklistSelector(TComboRole role);
bool IsTemplateCombo(TComboRole role);
bool IsPlanCombo(TComboRole role);

// A combo as the helpers see it. Each item carries the member number of its
// entry; the tag holds the member last applied.
class IComboBox {
 public:
  virtual ~IComboBox() = default;
  virtual TComboRole Role() const = 0;
  virtual std::string Text() const = 0;  // the edit field's text
  virtual void SetText(const std::string& text) = 0;
  virtual int Count() const = 0;
  virtual std::string ItemText(int index) const = 0;
  virtual int32_t ItemId(int index) const = 0;
  virtual int32_t Tag() const = 0;
  virtual void SetTag(int32_t id) = 0;
  virtual bool DroppedDown() const = 0;
  virtual void CloseUp() = 0;
  virtual void SetDrawing(bool on) = 0;
  virtual void ClearEditSelection() = 0;
};

// Set while the helpers change a combo themselves: the combos' change and
// click handlers then do nothing.
extern bool ComboUpdating;
enum class TComboLock { Lock, Unlock };
// Lock saves the old value and sets the lock; Unlock puts the saved value
// back, so that nested uses restore correctly.
void MyComboLock(TComboLock operation, bool& saved);

// What applying a choice does outside the combo.
class IComboServices {
 public:
  virtual ~IComboServices() = default;
  // The tasklist id becomes current; a deleted one may be replaced by
  // another, which id then holds.
  virtual void SetCurrentTasklist(int32_t& id) = 0;
  // Reloads the tasklist window and shows the current tasklist's first task.
  virtual void ApplyCurrentTasklist() = 0;
  virtual std::string CurrentTasklistName() = 0;
  // Reads and caches category id as the current one; a deleted category
  // turns id into 0.
  virtual void SelectCategory(int32_t& id) = 0;
  // Verifies the current category and shows the last element of its branch.
  virtual void ApplyCurrentCategory() = 0;
  virtual std::string CurrentCategoryName() = 0;
  // The element parameters dialog takes the category (and its template for
  // the element type chosen there), or the template.
  virtual void SetElementCategory(int32_t id) = 0;
  virtual void SetElementTemplate(int32_t id) = 0;
  virtual void LoadSelectedSchedule() = 0;  // the plan dialog
  // The task combos of the main window and the tasklist window show text.
  virtual void SetTaskSelectorTexts(const std::string& text) = 0;
  // Moves the focus on from a combo being left (tasklist window and element
  // parameters dialog).
  virtual void FocusAfterExit(TComboRole role) = 0;
};

// Without the windows nothing is applied: tasklists and categories keep 0
// and have no names.
extern TSeam<IComboServices> ComboServicesSeam;

// The handlers of the shared combos.
void MyComboChange(IComboBox& combo);  // the text changed
void MyComboClick(IComboBox& combo);   // an item was chosen
// The number of items the dropped list shows: as many as fit below the combo
// on the screen, at least 5.
int MyComboDropDownCount(int screenHeight, int comboScreenBottom, int itemHeight);
// Tab, Enter and Esc; true when the key was consumed.
bool MyComboKeyPress(IComboBox& combo, char key);
void MyComboExit(IComboBox& combo);
// Settles on the item the text names (ignoring case); with allowPrefix the
// first item the text begins, else the first item. True when it settled.
bool MyComboFindItem(IComboBox& combo, bool allowPrefix, int32_t& id);
void MyComboApply(IComboBox& combo, int32_t id, bool apply);
void MyComboSetText(IComboBox& combo, const std::string& text);

}  // namespace kv
