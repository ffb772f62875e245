// The category and tasklist editors in their registry windows, driven as a
// person drives them: fields typed and left, "Auto-Apply" clicked, and the
// link buttons that ask the template and category registry windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>
#include <QPushButton>
#include <QTest>

#include "collection/database.h"
#include "collection/element_links.h"
#include "collection/element_state.h"
#include "registries/registry_factory.h"
#include "registries/ui/category_editor_form.h"
#include "registries/ui/registry_form.h"
#include "registries/ui/tasklist_editor_form.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

// Does nothing unless KV_SCREENSHOTS names a folder for the pictures.
void SaveShot(QWidget& w, const char* name) {
  if (const char* folder = std::getenv("KV_SCREENSHOTS")) w.grab().save(QString(folder) + "/" + name + ".png");
}

// The fields of the packed record, read by value.
double TimeOf(const TTasklistRecord& r) { return r.Time; }
double ValueOf(const TTasklistRecord& r) { return r.Value; }

// Types the text into the field over what it holds, and leaves it.
void TypeAndLeave(QLineEdit* edit, const char* text) {
  // With everything selected the first key replaces the old text. Return makes the line edit
  // report that editing is finished without moving the focus, and the events are then run so that
  // queued work is done before the caller checks.
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
  QApplication::processEvents();
}

class RecordEditorFormTest : public ::testing::Test {
 protected:
  RecordEditorFormTest() : s_(0, &factory_) {}
  void SetUp() override { ASSERT_TRUE(s_.Open()); }
  void TearDown() override {
    CloseRegistryWindows();
    QApplication::processEvents();
    // processEvents outside an event loop leaves deferred deletes waiting, so they are sent
    // explicitly. This has to happen here, while s_ and its registries still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  TRegistryForm& OpenWindow(TRegistryKind kind) {
    // EXPECT and not ASSERT, because an ASSERT returns without a value and so works only in
    // functions returning void.
    EXPECT_TRUE(OpenRegistryWindow(kind, nullptr));
    TRegistryForm* form = RegistryWindow(kind);
    form->resize(760, 420);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
    return *form;
  }
  // A cast to a reference throws when the registry is of another type, so a wrong set-up cannot
  // pass unnoticed as a null pointer.
  ICategoryRegistry& Categories() { return dynamic_cast<ICategoryRegistry&>(*s_.Db.Registries.CategoryRegistry); }
  ITasklistRegistry& Tasklists() { return dynamic_cast<ITasklistRegistry&>(*s_.Db.Registries.TasklistRegistry); }
  TCategoryRecord Category(int32_t position) {
    // Filled afresh on each call and returned by value, so a check sees what is stored now and not
    // an earlier copy.
    TCategoryRecord r{};
    Categories().GetCategory(position, r);
    return r;
  }
  TTasklistRecord Tasklist(int32_t position) {
    TTasklistRecord r{};
    Tasklists().GetTasklist(position, r);
    return r;
  }
  TRegistryFactory factory_;
  testing::TScratchCollection s_;
};

TEST_F(RecordEditorFormTest, TheCategoryEditorWritesEachFieldAsItIsLeft) {
  TRegistryForm& window = OpenWindow(rkCategory);
  auto* editor = dynamic_cast<TCategoryEditorForm*>(window.RecordEditor());
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->isVisible());
  // Position 0 stands for no member, and the checks below need a real one to write to.
  const int32_t category = editor->Engine().Position();
  ASSERT_NE(category, 0) << "the current member is shown";
  EXPECT_EQ(editor->TemplateEdit->text(), QString::fromStdString(editor->Engine().TemplateText()));

  // The index is kept within 3 to 20: 1 is raised to 3, 25 is cut to 20, and text that is no
  // number turns the field to "Default".
  TypeAndLeave(editor->ForgettingIndexEdit, "1");
  // The unary plus makes a copy. EXPECT_EQ binds its arguments by reference, which a field of a
  // packed record does not allow.
  EXPECT_EQ(+Category(category).ForgettingIndex, 3);
  EXPECT_EQ(editor->ForgettingIndexEdit->text(), "3");
  TypeAndLeave(editor->ForgettingIndexEdit, "25");
  EXPECT_EQ(+Category(category).ForgettingIndex, 20);
  TypeAndLeave(editor->ForgettingIndexEdit, "none");
  EXPECT_EQ(editor->ForgettingIndexEdit->text(), "Default");
  // The ordinal is kept within 0 to 1000000, and the field is rewritten with the value that was
  // stored.
  TypeAndLeave(editor->OrdinalEdit, "-5");
  EXPECT_EQ(+Category(category).Ordinal, 0);
  TypeAndLeave(editor->OrdinalEdit, "2000000");
  EXPECT_EQ(+Category(category).Ordinal, 1000000);
  EXPECT_EQ(editor->OrdinalEdit->text(), "1000000");

  // Clicks cycle unchecked, checked, grayed.
  editor->AutoApplyBox->setCheckState(Qt::Unchecked);
  ASSERT_EQ(Category(category).AutoMerge, 0);
  // From 0, the three clicks store 2 for checked, 1 for grayed and 0 for unchecked again.
  for (int stored : {2, 1, 0}) {
    // Four pixels from the left edge lies on the box itself; the middle of a widget wider than its
    // text could miss the part that reacts.
    QTest::mouseClick(editor->AutoApplyBox, Qt::LeftButton, {}, QPoint(4, editor->AutoApplyBox->height() / 2));
    EXPECT_EQ(+Category(category).AutoMerge, stored);
  }
  SaveShot(window, "category-editor");

  // Esc in the editor's fields gives the focus back to the member list.
  window.activateWindow();
  // hasFocus is true only in the active window, so without this wait the focus check below could
  // fail for no fault of the editor.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  editor->OrdinalEdit->setFocus();
  QTest::keyClick(editor->OrdinalEdit, Qt::Key_Escape);
  EXPECT_TRUE(window.MemberListBox->hasFocus());
  EXPECT_TRUE(s_.Box.Errors().empty());
}

TEST_F(RecordEditorFormTest, ATemplateAcceptedInTheTemplateRegistryReachesTheCategory) {
  IRegistry& templates = *s_.Db.Registries.TemplateRegistry;
  // Added before the window opens, so that the template registry has a known member to accept.
  const int32_t cloze = templates.AddMember("Cloze");
  TRegistryForm& window = OpenWindow(rkCategory);
  auto* editor = dynamic_cast<TCategoryEditorForm*>(window.RecordEditor());
  ASSERT_NE(editor, nullptr);
  const int32_t category = editor->Engine().Position();

  // The fields of the packed record are read by value.
  using TField = int32_t (*)(const TCategoryRecord&);
  // Each button is paired with the field it should change. The lambdas capture nothing, so they
  // convert to the plain function pointer.
  const std::pair<const char*, TField> links[] = {
      {"TopictemplateButton", [](const TCategoryRecord& r) -> int32_t { return r.TopicTemplate; }},
      {"TemplateButton", [](const TCategoryRecord& r) -> int32_t { return r.ItemTemplate; }}};
  for (auto [button, field] : links) {
    SCOPED_TRACE(button);
    QTest::mouseClick(editor->findChild<QPushButton*>(button), Qt::LeftButton);
    TRegistryForm* picker = RegistryWindow(rkTemplate);
    ASSERT_NE(picker, nullptr) << "the template registry opens";
    ASSERT_TRUE(picker->Engine().Linking());
    // Chooses the member in the picker's own list; Accept then hands that position to the editor
    // that asked.
    picker->Engine().GoToPosition(cloze);
    QTest::mouseClick(picker->findChild<QPushButton*>("AcceptButton"), Qt::LeftButton);
    // Queued events are run before the record is read, and the next pass of the loop must start
    // with no template window open.
    QApplication::processEvents();
    EXPECT_EQ(field(Category(category)), cloze);
    EXPECT_EQ(RegistryWindow(rkTemplate), nullptr) << "Accept closes the template window";
  }
  EXPECT_EQ(editor->TemplateEdit->text(), "Cloze");

  // A request still waiting when the category window closes reaches no one.
  QTest::mouseClick(editor->findChild<QPushButton*>("TasktemplateButton"), Qt::LeftButton);
  TRegistryForm* picker = RegistryWindow(rkTemplate);
  ASSERT_NE(picker, nullptr);
  window.close();
  // The editor's destructor withdraws the request, and it runs only when the window's deferred
  // delete is delivered. Neither window nor editor may be used after this.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(RegistryWindow(rkTemplate), picker);
  EXPECT_FALSE(picker->Engine().Linking()) << "the request went with its editor";
  EXPECT_TRUE(s_.Box.Errors().empty());
}

TEST_F(RecordEditorFormTest, TheTasklistEditorLimitsTimeAndValueAndTakesItsCategories) {
  TTasklistRecord start{};
  Tasklists().InitTasklist(start);
  // Value 100 with time 1 shows as priority 100. The cases below leave 100 and 4, which show as
  // 100 / 4 = 25 at the end.
  start.Value = 100;
  start.Time = 1;
  const int32_t reading = Tasklists().AddTasklist(start, "Reading", false);
  ASSERT_NE(reading, 0);
  TRegistryForm& window = OpenWindow(rkTasklist);
  window.Engine().GoToPosition(reading);
  auto* editor = dynamic_cast<TTasklistEditorForm*>(window.RecordEditor());
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(editor->Engine().Position(), reading);
  EXPECT_EQ(editor->PriorityEdit->text(), "100");

  // The rows run in order and build on each other: "later" is no number, so the 1000 from the row
  // before stays. Time is kept within 0.1 to 1000 and value within 0 to 10000. The pointer to
  // member lets one loop drive both fields.
  const struct {
    QLineEdit* TTasklistEditorForm::*Field;
    const char* Typed;
    const char* Shown;
    double (*Stored)(const TTasklistRecord&);
    double Expected;
  } cases[] = {
      {&TTasklistEditorForm::TimeEdit, "0,05", "0.1", TimeOf, 0.1},
      {&TTasklistEditorForm::TimeEdit, "5000", "1000", TimeOf, 1000},
      {&TTasklistEditorForm::TimeEdit, "later", "1000", TimeOf, 1000},
      {&TTasklistEditorForm::TimeEdit, "4", "4", TimeOf, 4},
      {&TTasklistEditorForm::ValueEdit, "-3", "0", ValueOf, 0},
      {&TTasklistEditorForm::ValueEdit, "20000", "10000", ValueOf, 10000},
      {&TTasklistEditorForm::ValueEdit, "100", "100", ValueOf, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    TypeAndLeave(editor->*c.Field, c.Typed);
    EXPECT_EQ((editor->*c.Field)->text(), c.Shown);
    EXPECT_DOUBLE_EQ(c.Stored(Tasklist(reading)), c.Expected);
  }
  EXPECT_EQ(editor->PriorityEdit->text(), "100") << "the priority waits for the tasklist to be shown again";
  // Going to another tasklist and back makes the editor show the record again, and only then does
  // the priority follow the new time.
  window.Engine().GoToPosition(CurrentTasklist);
  window.Engine().GoToPosition(reading);
  EXPECT_EQ(editor->PriorityEdit->text(), "25");
  QTest::mouseClick(editor->AutoEvaluateBox, Qt::LeftButton, {}, QPoint(4, editor->AutoEvaluateBox->height() / 2));
  EXPECT_EQ(+Tasklist(reading).AutoEvaluate, 1);
  SaveShot(window, "tasklist-editor");

  // "Archive" asks the category registry; Accept there sets the archive.
  TCategoryRecord record{};
  Categories().InitCategory(record);
  // Added while the tasklist editor is already open; the picker opened by the next click can still
  // go to it.
  const int32_t archive = Categories().AddCategory(record, "Archive", false);
  QTest::mouseClick(editor->findChild<QPushButton*>("ArchiveButton"), Qt::LeftButton);
  TRegistryForm* picker = RegistryWindow(rkCategory);
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(picker->Engine().Linking());
  // The code travels with the request, so that the answer reaches the archive field and not
  // another link of the same editor.
  EXPECT_EQ(picker->Engine().Link().Request, ArchiveCategoryRequest);
  picker->Engine().GoToPosition(archive);
  QTest::mouseClick(picker->findChild<QPushButton*>("AcceptButton"), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(+Tasklist(reading).ArchiveCategory, archive);
  EXPECT_EQ(editor->ArchiveEdit->text(), "Archive");
  EXPECT_EQ(RegistryWindow(rkCategory), nullptr);
  EXPECT_TRUE(s_.Box.Errors().empty());
}

TEST_F(RecordEditorFormTest, WithoutFullAccessTheEditorsOfferNoChange) {
  // Set before the window opens, so the editor is built under the restricted access and needs no
  // later refresh.
  TAccessModeGuard access(amLearnOnly);
  TRegistryForm& window = OpenWindow(rkCategory);
  auto* editor = dynamic_cast<TCategoryEditorForm*>(window.RecordEditor());
  ASSERT_NE(editor, nullptr);
  EXPECT_FALSE(editor->Button(TCategoryEditorCommand::Root)->isEnabled());
  EXPECT_FALSE(editor->Button(TCategoryEditorCommand::Template)->isEnabled());
  EXPECT_TRUE(editor->OrdinalEdit->isReadOnly());
  EXPECT_FALSE(editor->AutoApplyBox->isEnabled());
  // Quit stays enabled here, so the editor can still be left from its menu when changes are
  // barred.
  EXPECT_TRUE(editor->Action(TCategoryEditorCommand::Quit)->isEnabled());
}

}  // namespace
}  // namespace kv
