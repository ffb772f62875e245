// The category and tasklist editors without their windows: the values typed
// into their fields, what each change writes, and the answers of the windows
// they ask (the knowledge tree, the template and category registries).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "collection/database.h"
#include "collection/element_links.h"
#include "collection/element_state.h"
#include "registries/category_editor.h"
#include "registries/registry_factory.h"
#include "registries/tasklist_editor.h"
#include "registries/template_registry.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

// An index is either 0, which shows as Default, or lies from 3 to 20: 1 becomes 3 and 25 becomes
// 20. Text that is not a whole number, such as 7x, gives 0, and so does -5.
TEST(CategoryEditorRulesTest, TypedValuesAreLimited) {
  struct Case {
    const char* text;
    uint8_t index;
  } indexes[] = {{"1", 3}, {"2", 3}, {"3", 3}, {"10", 10}, {"20", 20}, {"25", 20}, {"", 0}, {"abc", 0},
                 {"0", 0}, {" 7 ", 7}, {"-5", 0}, {"7x", 0}, {"300", 20}};
  for (const Case& c : indexes) EXPECT_EQ(CategoryForgettingIndex(c.text), c.index) << c.text;
  EXPECT_EQ(ForgettingIndexText(0), "Default");
  EXPECT_EQ(ForgettingIndexText(12), "12");

  // Ordinals are held between 0 and 1,000,000, and a decimal comma counts as a point. Text that is
  // not a number gives nullopt rather than 0, so a caller can tell it from a typed 0.
  struct OrdinalCase {
    const char* text;
    std::optional<double> ordinal;
  } ordinals[] = {{"-5", 0.0}, {"2000000", 1000000.0}, {"12.5", 12.5}, {"12,5", 12.5}, {"x", std::nullopt},
                  {"", std::nullopt}, {"1000000", 1000000.0}, {"0", 0.0}};
  for (const OrdinalCase& c : ordinals) EXPECT_EQ(CategoryOrdinal(c.text), c.ordinal) << c.text;
}

// The same text goes through both rules: a time is held from 0.1 to 1000 and a value from 0 to
// 10000, so "0,05" becomes 0.1 as a time but stays 0.05 as a value.
TEST(TasklistEditorRulesTest, TypedValuesAreLimited) {
  struct Case {
    const char* text;
    std::optional<double> time, value;
  } cases[] = {
      {"0,05", 0.1, 0.05},  {"5000", 1000.0, 5000.0}, {"-3", 0.1, 0.0},           {"20000", 1000.0, 10000.0},
      {"2.5", 2.5, 2.5},    {"2,5", 2.5, 2.5},        {"abc", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},               {"0", 0.1, 0.0},            {" 4 ", 4.0, 4.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TasklistTime(c.text), c.time) << c.text;
    EXPECT_EQ(TasklistValue(c.text), c.value) << c.text;
  }
}

// Stands for the windows of both editors and writes each call into one log, so a test can check
// the order and the arguments. Nothing is answered here: the tests pass a choice back through
// SetTemplate or SetCategory.
class TEditorViewLog final : public ICategoryEditorView, public ITasklistEditorView {
 public:
  void ShowCategoryFields() override { log.push_back("show"); }
  void ShowTasklistFields() override { log.push_back("show"); }
  void RequestTemplate(uint8_t code, int32_t preset) override {
    log.push_back("template " + std::to_string(code) + " " + std::to_string(preset));
  }
  void RequestCategory(uint8_t code, int32_t preset) override {
    log.push_back("category " + std::to_string(code) + " " + std::to_string(preset));
  }
  void BringToFront() override { log.push_back("front"); }
  void FocusMemberList() override { log.push_back("list"); }
  std::vector<std::string> log;
};

// Records the element choices the editor starts and ends.
class TChoiceLog final : public TNoContents {
 public:
  // The choice is kept with its Caller, so a test can answer it later as the tree would.
  void StartElementChoice(const TElementChoice& choice) override { started.push_back(choice); }
  void EndElementChoiceOf(IElementChoiceCaller* caller) override { ended.push_back(caller); }
  std::vector<TElementChoice> started;
  std::vector<IElementChoiceCaller*> ended;
};

class RecordEditorTest : public ::testing::Test {
 protected:
  // s_ takes the address of factory_, which is declared before it and so is built earlier and
  // destroyed later.
  RecordEditorTest() : s_(0, &factory_) {}
  void SetUp() override { ASSERT_TRUE(s_.Open()); }
  ICategoryRegistry& Categories() { return dynamic_cast<ICategoryRegistry&>(*s_.Db.Registries.CategoryRegistry); }
  ITasklistRegistry& Tasklists() { return dynamic_cast<ITasklistRegistry&>(*s_.Db.Registries.TasklistRegistry); }
  // Reads the record from the registry, not from the editor's copy, so the checks see what was
  // written.
  TCategoryRecord StoredCategory(int32_t position) {
    TCategoryRecord r{};
    Categories().GetCategory(position, r);
    return r;
  }
  TTasklistRecord StoredTasklist(int32_t position) {
    TTasklistRecord r{};
    Tasklists().GetTasklist(position, r);
    return r;
  }
  TRegistryFactory factory_;
  testing::TScratchCollection s_;
  TEditorViewLog view_;
};

TEST_F(RecordEditorTest, EachFieldOfTheCategoryIsWrittenAsItIsLeft) {
  const int32_t branch = s_.AddElement(etTopic, 1, "Cell biology");
  TCategoryRecord start{};
  Categories().InitCategory(start);
  start.Root = start.Hook = branch;
  const int32_t category = Categories().AddCategory(start, "Biology", false);
  ASSERT_NE(category, 0);
  TCategoryEditor editor(view_);
  editor.ShowCategoryMember(category);
  EXPECT_EQ(editor.RootText(), "Cell biology");
  EXPECT_EQ(editor.HookText(), "Cell biology");

  editor.LeaveForgettingIndex("1");
  EXPECT_EQ(+StoredCategory(category).ForgettingIndex, 3);
  editor.LeaveForgettingIndex("25");
  EXPECT_EQ(+StoredCategory(category).ForgettingIndex, 20);
  editor.LeaveForgettingIndex("");
  EXPECT_EQ(+StoredCategory(category).ForgettingIndex, 0);
  EXPECT_EQ(editor.ForgettingIndexField(), "Default");

  EXPECT_EQ(editor.LeaveOrdinal("-5"), "0");
  EXPECT_EQ(+StoredCategory(category).Ordinal, 0);
  EXPECT_EQ(editor.LeaveOrdinal("2000000"), "1000000");
  EXPECT_EQ(editor.LeaveOrdinal("12.3456"), "12.346");
  // Text that is not a number keeps the stored ordinal.
  EXPECT_EQ(editor.LeaveOrdinal("soon"), "12.346");
  // The field shows three decimals while the record keeps 12.3456. Leaving the field with "soon"
  // must not write the rounded 12.346 back.
  EXPECT_DOUBLE_EQ(+StoredCategory(category).Ordinal, 12.3456);

  // The three states of the box are stored as 2, 1 and 0, with the grayed one in between.
  for (auto [state, stored] : {std::pair{TAutoApply::Checked, 2}, std::pair{TAutoApply::Grayed, 1},
                               std::pair{TAutoApply::Unchecked, 0}}) {
    editor.SetAutoApply(state);
    EXPECT_EQ(+StoredCategory(category).AutoMerge, stored);
  }
  EXPECT_TRUE(s_.Box.Errors().empty());
}

TEST_F(RecordEditorTest, TemplatesAreTakenByNameOrFromTheTemplateRegistry) {
  auto& templates = *s_.Db.Registries.TemplateRegistry;
  const int32_t cloze = templates.AddMember("Cloze");
  const int32_t article = templates.AddMember("Article");
  const int32_t category = CurrentCategory;
  TCategoryEditor editor(view_);
  editor.ShowCategoryMember(category);

  editor.LeaveTemplate(" Cloze ");
  EXPECT_EQ(+StoredCategory(category).ItemTemplate, cloze);
  EXPECT_EQ(editor.TemplateText(), "Cloze");
  // An unknown name does not keep the former template: besides the message, the stored one goes
  // from cloze to 0, which shows as Classic.
  editor.LeaveTemplate("Nothing like it");
  EXPECT_EQ(s_.Box.Errors(), std::vector<std::string>{"No template found: Nothing like it"});
  EXPECT_EQ(+StoredCategory(category).ItemTemplate, 0);
  EXPECT_EQ(editor.TemplateText(), "Classic");

  view_.log.clear();
  // Run only asks: the request carries a code and the present template as preset. The answer comes
  // through SetTemplate, where the code picks the field to write.
  editor.Run(TCategoryEditorCommand::TopicTemplate);
  EXPECT_EQ(view_.log, std::vector<std::string>{"template 20 " + std::to_string(StoredCategory(category).TopicTemplate)});
  editor.SetTemplate(article, TopicTemplateRequest);
  editor.SetTemplate(cloze, TaskTemplateRequest);
  EXPECT_EQ(+StoredCategory(category).TopicTemplate, article);
  EXPECT_EQ(+StoredCategory(category).TaskTemplate, cloze);
  // A code that belongs to no template field is a logic_error and not a message to the user.
  EXPECT_THROW(editor.SetTemplate(cloze, 17), std::logic_error);
}

TEST_F(RecordEditorTest, RootAndHookComeFromTheKnowledgeTree) {
  TChoiceLog tree;
  TSeamGuard<IContentsServices> guard(ContentsSeam, &tree);
  const int32_t root = s_.AddElement(etTopic, 1, "Chemistry");
  const int32_t hook = s_.AddElement(etTopic, root, "Acids");
  const int32_t category = CurrentCategory;
  {
    // The inner block ends the editor before the check on tree.ended. Two choices were started,
    // but the editor makes a single call to end them as it goes.
    TCategoryEditor editor(view_);
    editor.ShowCategoryMember(category);
    const int32_t presentRoot = editor.Record().Root;
    editor.Run(TCategoryEditorCommand::Root);
    ASSERT_EQ(tree.started.size(), 1u);
    EXPECT_EQ(tree.started[0].Kind, TElementChoiceKind::CategoryRoot);
    // Checked by number as well as by name, so that reordering the enumeration fails here.
    EXPECT_EQ(static_cast<int>(tree.started[0].Kind), 22);
    EXPECT_EQ(tree.started[0].Preset, presentRoot);
    // Plays the tree's part: the choice goes back to its Caller with the element picked.
    tree.started[0].Caller->ElementChosen(tree.started[0], root);
    editor.Run(TCategoryEditorCommand::Hook);
    ASSERT_EQ(tree.started.size(), 2u);
    EXPECT_EQ(static_cast<int>(tree.started[1].Kind), 23);
    tree.started[1].Caller->ElementChosen(tree.started[1], hook);
    EXPECT_EQ(+StoredCategory(category).Root, root);
    EXPECT_EQ(+StoredCategory(category).Hook, hook);
    EXPECT_EQ(editor.HookText(), "Acids");
    EXPECT_EQ(view_.log.back(), "front");
    // An element that is not there is refused with the reason.
    editor.SetBranch(0, TElementChoiceKind::CategoryHook);
    ASSERT_EQ(s_.Box.Errors().size(), 1u);
    // rfind from place 0 can match only at the very start, so this checks the prefix and leaves
    // the reason after it open.
    EXPECT_EQ(s_.Box.Errors()[0].rfind("Cannot select a new branch into a category", 0), 0u);
    EXPECT_EQ(+StoredCategory(category).Hook, hook);
  }
  // The editor that goes ends its choice in the tree.
  ASSERT_EQ(tree.ended.size(), 1u);
}

TEST_F(RecordEditorTest, ACategoryIsMendedQuietlyAsItIsShown) {
  const int32_t category = CurrentCategory;
  TCategoryRecord broken = StoredCategory(category);
  broken.Root = broken.Hook = 999;  // no such element
  Categories().WriteCategory(category, broken);
  TCategoryEditor editor(view_);
  editor.ShowCategoryMember(category);
  // Showing the category is enough to write the repair: both branches fall back to element 1 in
  // the registry, not just in the editor.
  EXPECT_EQ(+StoredCategory(category).Root, 1);
  EXPECT_EQ(+StoredCategory(category).Hook, 1);
  EXPECT_TRUE(s_.Box.Texts().empty());
}

TEST_F(RecordEditorTest, NothingIsWrittenWithoutFullAccess) {
  const int32_t category = CurrentCategory;
  const TCategoryRecord before = StoredCategory(category);
  TCategoryEditor categoryEditor(view_);
  categoryEditor.ShowCategoryMember(category);
  TTasklistEditor tasklistEditor(view_);
  tasklistEditor.ShowTasklistMember(CurrentTasklist);
  // Taken after the tasklist is shown and before access is lowered, so a difference found below
  // could come only from the refused calls.
  const TTasklistRecord tasklistBefore = StoredTasklist(CurrentTasklist);
  TAccessModeGuard access(amLearnOnly);
  categoryEditor.LeaveForgettingIndex("7");
  EXPECT_EQ(tasklistEditor.LeaveTime("9"), tasklistEditor.TimeText());
  tasklistEditor.SetAutoEvaluate(!tasklistEditor.AutoEvaluate());
  EXPECT_EQ(+StoredCategory(category).ForgettingIndex, +before.ForgettingIndex);
  // The editor's own copy must stay as it was too, or a later change made with full access could
  // write the refused value.
  EXPECT_EQ(+categoryEditor.Record().ForgettingIndex, +before.ForgettingIndex);
  EXPECT_EQ(+StoredTasklist(CurrentTasklist).Time, +tasklistBefore.Time);
  EXPECT_EQ(+StoredTasklist(CurrentTasklist).AutoEvaluate, +tasklistBefore.AutoEvaluate);
  // One message for each of the three refused changes.
  EXPECT_EQ(s_.Box.Errors().size(), 3u);
}

TEST_F(RecordEditorTest, TheTasklistIsWrittenAsItsFieldsAreLeft) {
  TTasklistRecord start{};
  Tasklists().InitTasklist(start);
  start.Value = 100;
  start.Time = 1;
  const int32_t tasklist = Tasklists().AddTasklist(start, "Reading", false);
  ASSERT_NE(tasklist, 0);
  TTasklistEditor editor(view_);
  editor.ShowTasklistMember(tasklist);
  // The priority is value over time: 100 / 1 here, and 100 / 4 = 25 once the time is 4.
  EXPECT_EQ(editor.PriorityText(), "100");

  EXPECT_EQ(editor.LeaveTime("0,05"), "0.1");
  EXPECT_EQ(+StoredTasklist(tasklist).Time, 0.1);
  EXPECT_EQ(editor.LeaveTime("5000"), "1000");
  EXPECT_EQ(editor.LeaveTime("4"), "4");
  // Text that is not a number gives the present time back and leaves the record alone.
  EXPECT_EQ(editor.LeaveTime("four"), "4");
  EXPECT_EQ(+StoredTasklist(tasklist).Time, 4);
  // The priority follows only when the tasklist is shown again.
  EXPECT_EQ(editor.PriorityText(), "25");
  EXPECT_EQ(editor.LeaveValue("-3"), "0");
  EXPECT_EQ(editor.LeaveValue("20000"), "10000");
  EXPECT_EQ(+StoredTasklist(tasklist).Value, 10000);
  editor.SetAutoEvaluate(true);
  EXPECT_EQ(+StoredTasklist(tasklist).AutoEvaluate, 1);

  view_.log.clear();
  editor.Run(TTasklistEditorCommand::Archive);
  EXPECT_EQ(view_.log, std::vector<std::string>{"category 18 " + std::to_string(start.ArchiveCategory)});
  // The answer to the request: its code sends the category to ArchiveCategory, and the window
  // comes to the front.
  editor.SetCategory(CurrentCategory, ArchiveCategoryRequest);
  EXPECT_EQ(+StoredTasklist(tasklist).ArchiveCategory, CurrentCategory);
  EXPECT_EQ(view_.log.back(), "front");
  EXPECT_TRUE(s_.Box.Errors().empty());
}

TEST_F(RecordEditorTest, AZeroTimeFromTheFileIsShownAsATenthAndWrittenWithTheNextChange) {
  TTasklistRecord start{};
  Tasklists().InitTasklist(start);
  start.Value = 5;
  start.Time = 0;
  const int32_t tasklist = Tasklists().AddTasklist(start, "Zero", false);
  TTasklistEditor editor(view_);
  editor.ShowTasklistMember(tasklist);
  // A stored 0 is taken as 0.1 for showing, so the priority is 5 / 0.1 = 50 and not a division by
  // zero.
  EXPECT_EQ(editor.TimeText(), "0.1");
  EXPECT_EQ(editor.PriorityText(), "50");
  // Showing leaves the stored 0 alone, unlike the repair of a category's missing branches.
  EXPECT_EQ(+StoredTasklist(tasklist).Time, 0);
  // Leaving the value writes the time along with it, so the 0.1 reaches the registry without the
  // time field being touched.
  editor.LeaveValue("6");
  EXPECT_EQ(+StoredTasklist(tasklist).Time, 0.1);
}

}  // namespace
}  // namespace kv
