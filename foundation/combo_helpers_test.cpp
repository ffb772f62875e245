/*
 * Drives the combo handlers through an in-memory combo and checks the resulting text, tag and
 * service calls. The fake raises the change handler from SetText as a real widget would, so a
 * missing lock in the helpers would show up as extra log entries. Recording services and a
 * counting element window are created in each test that applies a choice, and the expected logs
 * fix both which calls are made and their order.
 */
#include "foundation/combo_helpers.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/element_window_services.h"
#include "testing/combo_fixture.h"

namespace kv {
namespace {

// The state is public so that a test can set text or dropped directly, without raising a change,
// and then call the handler it wants to check.
class TFakeCombo final : public IComboBox {
 public:
  TFakeCombo(TComboRole role, std::vector<std::pair<std::string, int32_t>> items) : role_(role), items_(items) {}
  TComboRole Role() const override { return role_; }
  std::string Text() const override { return text; }
  void SetText(const std::string& t) override {
    text = t;
    if (!ComboUpdating) MyComboChange(*this);  // as the widget's change handler
  }
  int Count() const override { return int(items_.size()); }
  std::string ItemText(int i) const override { return items_[i].first; }
  int32_t ItemId(int i) const override { return items_[i].second; }
  int32_t Tag() const override { return tag; }
  void SetTag(int32_t id) override { tag = id; }
  bool DroppedDown() const override { return dropped; }
  void CloseUp() override { dropped = false; }
  // Counts the switches to off, so one key press that suspends drawing once gives 1.
  void SetDrawing(bool on) override { drawingOff += on ? 0 : 1; }
  void ClearEditSelection() override { ++selectionCleared; }

  std::string text;
  int32_t tag = 0;
  bool dropped = false;
  int drawingOff = 0, selectionCleared = 0;

 private:
  TComboRole role_;
  std::vector<std::pair<std::string, int32_t>> items_;
};

// The ids differ from the list positions, which start at 0, so mixing up an index and an id makes
// a test fail.
TFakeCombo Categories() {
  return TFakeCombo(TComboRole::MainCategory, {{"Biology", 1}, {"Botany", 2}, {"Chemistry", 3}});
}

using Log = std::vector<std::string>;

TEST(ComboHelpers, RolesAreToldApart) {
  using R = TComboRole;
  EXPECT_TRUE(IsCategoryCombo(R::MainCategory) && IsCategoryCombo(R::ElementCategory));
  EXPECT_TRUE(IsMainCategoryCombo(R::MainCategory) && !IsMainCategoryCombo(R::ElementCategory));
  EXPECT_TRUE(IsElementCategoryCombo(R::ElementCategory) && !IsElementCategoryCombo(R::MainCategory));
  EXPECT_TRUE(IsTaskCombo(R::MainTask) && IsTaskCombo(R::TasklistTask) && IsTaskCombo(R::ElementTask));
  EXPECT_TRUE(IsTasklistSelector(R::TasklistTask) && !IsTasklistSelector(R::ElementTask));
  EXPECT_TRUE(IsTemplateCombo(R::ElementTemplate) && IsPlanCombo(R::PlanSchedule));
  EXPECT_FALSE(IsTaskCombo(R::Other) || IsCategoryCombo(R::Other) || IsPlanCombo(R::Other));
}

TEST(ComboHelpers, LockRestoresNestedValues) {
  // Needs no initial values: Lock writes the saved value before Unlock reads it.
  bool outer, inner;
  MyComboLock(TComboLock::Lock, outer);
  MyComboLock(TComboLock::Lock, inner);
  MyComboLock(TComboLock::Unlock, inner);
  // The inner Lock saved true, so its Unlock must leave the lock set; the outer one saved false
  // and releases it.
  EXPECT_TRUE(ComboUpdating);
  MyComboLock(TComboLock::Unlock, outer);
  EXPECT_FALSE(ComboUpdating);
}

TEST(ComboHelpers, EnterCompletesAPrefixOrTakesTheFirstEntryAndApplies) {
  const struct {
    const char* Typed;
    const char* Text;
    int32_t Category;
  } cases[] = {
      {"bot", "Botany", 2},
      {"BIOLOGY", "Biology", 1},  // an entry whatever its case
      {"xyz", "Biology", 1},      // matches nothing: the first entry
      {"chem", "", 0},            // a deleted category leaves none current
  };
  for (const auto& c : cases) {
    testing::TRecordingComboServices services;
    testing::TCountingElementWindow window;
    TFakeCombo combo = Categories();
    ComboUpdating = true;  // typing without the change handler
    combo.text = c.Typed;
    ComboUpdating = false;
    EXPECT_TRUE(MyComboKeyPress(combo, '\r'));
    EXPECT_EQ(combo.text, c.Text) << c.Typed;
    EXPECT_EQ(combo.tag, c.Category) << c.Typed;
    // Selecting comes before applying, because the second call takes no id and works on the
    // current category. For "chem" the item found carries 3, so the 0 logged and tagged shows that
    // the service changed the id through its reference.
    EXPECT_EQ(services.log, (Log{"category " + std::to_string(c.Category), "apply category"})) << c.Typed;
    EXPECT_EQ(window.shown, 1) << "the main window's combo brings the element window forward";
    EXPECT_EQ(combo.drawingOff, 1);
    EXPECT_FALSE(ComboUpdating);
  }
  TFakeCombo combo = Categories();
  EXPECT_FALSE(MyComboKeyPress(combo, 'a'));
}

TEST(ComboHelpers, TypingAnEntrySelectsItWithoutApplyingAndClickApplies) {
  testing::TRecordingComboServices services;
  testing::TCountingElementWindow window;
  TFakeCombo combo = Categories();
  // A prefix is enough for Enter but not for the change handler, which asks MyComboFindItem for a
  // whole entry.
  combo.SetText("Bot");
  EXPECT_TRUE(services.log.empty()) << "not an entry yet";
  // Matches item 2 whatever its case; the capital B then comes from the category name the service
  // returns.
  combo.SetText("botany");
  EXPECT_EQ(services.log, (Log{"category 2"}));
  EXPECT_EQ(combo.text, "Botany");

  services.log.clear();
  combo.dropped = true;
  MyComboChange(combo);
  MyComboClick(combo);
  EXPECT_TRUE(services.log.empty()) << "nothing while the list is dropped down";
  combo.dropped = false;
  MyComboClick(combo);
  EXPECT_EQ(services.log, (Log{"category 2", "apply category"}));
}

TEST(ComboHelpers, LeavingWithAStrangeTextRestoresTheCurrentEntry) {
  testing::TRecordingComboServices services;
  testing::TCountingElementWindow window;
  TFakeCombo combo = Categories();
  // Leaves tag 1 behind, which is what MyComboExit falls back on when "Bio" names no entry.
  combo.SetText("Biology");
  services.log.clear();
  ComboUpdating = true;
  combo.text = "Bio";
  ComboUpdating = false;
  MyComboExit(combo);
  EXPECT_EQ(combo.text, "Biology");
  EXPECT_EQ(services.log, (Log{"category 1", "apply category"}));
  EXPECT_EQ(window.focused, 1);
  EXPECT_EQ(combo.selectionCleared, 1);

  services.log.clear();
  // The text now equals an item exactly, so the exit applies nothing.
  MyComboExit(combo);
  EXPECT_TRUE(services.log.empty()) << "an entry stays as it is";
}

// Checks the branch MyComboApply takes for each role listed. An ElementTask combo calls no
// service, yet its tag still moves to 2, and of these roles just MainTask shows the element
// window.
TEST(ComboHelpers, EachRoleAppliesItsOwnWay) {
  const struct {
    TComboRole Role;
    Log Expected;
    int Shown;
  } cases[] = {
      {TComboRole::MainTask, {"tasklist 2", "apply tasklist"}, 1},
      {TComboRole::TasklistTask, {"tasklist 2", "apply tasklist"}, 0},
      {TComboRole::ElementCategory, {"element category 2"}, 0},
      {TComboRole::ElementTemplate, {"element template 2"}, 0},
      {TComboRole::PlanSchedule, {"schedule"}, 0},
      {TComboRole::ElementTask, {}, 0},
  };
  for (const auto& c : cases) {
    testing::TRecordingComboServices services;
    testing::TCountingElementWindow window;
    TFakeCombo combo(c.Role, {{"One", 1}, {"Two", 2}});
    ComboUpdating = true;
    combo.text = "Two";
    ComboUpdating = false;
    MyComboClick(combo);
    EXPECT_EQ(services.log, c.Expected) << int(c.Role);
    EXPECT_EQ(combo.tag, 2);
    EXPECT_EQ(window.shown, c.Shown) << int(c.Role);
  }
  // The tasklist selector shows the name of the tasklist made current.
  testing::TRecordingComboServices services;
  TFakeCombo tasks(TComboRole::MainTask, {{"Two", 2}});
  // The item reads "Two", so "List 2" can only have come from the service's name for the current
  // tasklist.
  MyComboApply(tasks, 2, false);
  EXPECT_EQ(tasks.text, "List 2");
  // The dialog's task combo passes its text on to the other task combos.
  TFakeCombo element(TComboRole::ElementTask, {});
  MyComboSetText(element, "Errands");
  EXPECT_EQ(services.log.back(), "task texts Errands");
}

TEST(ComboHelpers, DroppedListFitsBelowTheCombo) {
  // 668 pixels below the combo hold 41 whole rows of 16; 28 pixels hold one row, which the minimum
  // raises to 5; a row height of 0 gives 5 without dividing.
  EXPECT_EQ(MyComboDropDownCount(768, 100, 16), 41);
  EXPECT_EQ(MyComboDropDownCount(768, 740, 16), 5);
  EXPECT_EQ(MyComboDropDownCount(768, 100, 0), 5);
}

}  // namespace
}  // namespace kv
