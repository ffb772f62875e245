// The main window's commands as a person reaches them: random learning and
// random tests from the Learn and Tools menus and their keys, the next-window
// key, what the window shows after a title or an element changed, and the
// tag button beside the element window's own tags.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include "collection/database.h"
#include "collection/ui/rep_history_form.h"
#include "collection/element_links.h"
#include "contents/contents_tree.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/contents_windows.h"
#include "contents/ui/element_pars_dialog.h"
#include "contents/ui/params_form.h"
#include "contents/ui/task_manager_form.h"
#include "registries/phonetic_registries.h"
#include "registries/ui/pronunciation_dialogs.h"
#include "registries/ui/registry_form.h"
#include "contents/tasklist_store.h"
#include "element_window/ui/el_wind_form.h"
#include "shell/ui/main_window_fixture.h"
#include "testing/widget_input.h"

namespace kv {
namespace {

using testing::MainWindow;
using testing::Screenshot;
using testing::TProgram;

// At the professional level, a new item added with Alt+A and given a
// question and an answer, shown in the element window.
void ShowNewItemAtProfessionalLevel(TProgram& p) {
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  p.Key(Qt::Key_A, Qt::AltModifier);
  p.WriteQuestionAndAnswer("Capital of Peru", "Lima");
}

// A new item waiting in the pending queue, made as the collection makes one.
int32_t AddPendingItem(TDatabase& db) {
  int32_t e = 0;
  db.AddNewElementRecord(e, etItem, 0);
  db.AddHierarchyElement(e, 1, lmLastChild);
  ++db.DataRecord.TotalElements;
  ++db.DataRecord.TotalItems;
  db.PendingQueue->Add(e, false);
  return e;
}

TEST_F(MainWindow, RandomLearningAndRandomTestsRunFromTheirMenusAndKeys) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  TElWind& w = p.Window->Engine();
  TDatabase& db = p.Db();

  // One pending item gives nothing to choose from: the key does nothing.
  AddPendingItem(db);
  p.Key(Qt::Key_F11, Qt::ControlModifier);
  EXPECT_EQ(db.LearningSet, nullptr);
  EXPECT_FALSE(p.Main.Action("MIRandomLearning")->isEnabled());

  // Ctrl+F11 learns the pending queue in a random order.
  const int32_t second = AddPendingItem(db);
  const int32_t third = AddPendingItem(db);
  p.Key(Qt::Key_F11, Qt::ControlModifier);
  ASSERT_NE(db.LearningSet, nullptr);
  EXPECT_EQ(db.LearningSetSize, 3);
  EXPECT_EQ(w.LearningMode, lnRandomLearning);
  EXPECT_GE(w.ElementNo, second - 1);
  EXPECT_LE(w.ElementNo, third);

  // Alt+F11 resumes the set as a test, however it was started.
  const TItems* set = db.LearningSet.get();
  p.Key(Qt::Key_F11, Qt::AltModifier);
  EXPECT_EQ(db.LearningSet.get(), set) << "the same set, resumed";
  EXPECT_EQ(w.LearningMode, lnRandomTest);
  p.ClickMenu({"MITools", "MIRandomTests", "MIResumeTest"});
  EXPECT_EQ(db.LearningSet.get(), set);
  EXPECT_EQ(w.LearningMode, lnRandomTest);

  // "All" builds a new set of every element.
  p.ClickMenu({"MITools", "MIRandomTests", "MIRandomAll"});
  ASSERT_NE(db.LearningSet, nullptr);
  EXPECT_EQ(db.LearningSetSize, db.GetElementCount());
  EXPECT_EQ(w.LearningMode, lnRandomTest);
  // Without a set Alt+F11 goes to "All".
  db.ClearRandomTest();
  p.Key(Qt::Key_F11, Qt::AltModifier);
  ASSERT_NE(db.LearningSet, nullptr);
  EXPECT_EQ(db.LearningSetSize, db.GetElementCount());

  // Nothing is due today.
  p.Key(Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_FALSE(Box.Informations().empty());
  EXPECT_EQ(Box.Informations().back(), "Nothing to randomize");

  // Read-only: the learning keys do nothing and the Learn menu is gone.
  db.ClearRandomTest();
  CollectionAccess = amReadOnly;
  p.Main.ApplyAccess();
  p.Key(Qt::Key_F11, Qt::ControlModifier);
  p.Key(Qt::Key_F11, Qt::AltModifier);
  EXPECT_EQ(db.LearningSet, nullptr);
  EXPECT_FALSE(p.Main.Menu("MILearn")->menuAction()->isVisible());
  CollectionAccess = amFullAccess;
  p.ClickMenu({"MITools", "MIRandomTests", "MIRandomAll"});
  // The random test submenu as it opens: "Resume test" only while a set
  // exists, Alt+F11 shown on the entry it goes to.
  p.WithMenuOpen("MITools", [&] {
    QMenu* tools = p.Main.Menu("MITools");
    QMenu* tests = p.Main.Menu("MIRandomTests");
    tests->popup(tools->mapToGlobal(tools->actionGeometry(tests->menuAction()).topRight()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tests->isVisible(); }));
    EXPECT_TRUE(p.Main.Action("MIResumeTest")->isEnabled());
    EXPECT_EQ(p.Main.Action("MIResumeTest")->shortcut().toString().toStdString(), "Alt+F11");
    EXPECT_TRUE(p.Main.Action("MIRandomAll")->shortcut().isEmpty());
    Screenshot(*tools, "tools-menu");
    Screenshot(*tests, "random-test-menu");
    tests->close();
  });

  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

// F4 opens the task manager over the program: it holds the input until it
// is closed (a modal loop over a window that is not modal leaves the rest of
// the program usable behind it and the loop waiting).
TEST_F(MainWindow, TasklistKeyOpensTheTaskManagerAsAModalWindow) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  ASSERT_TRUE(p.Main.Action("MITasklist")->isEnabled());
  bool opened = false, modal = false;
  std::string caption;
  // Looks until the window is there (F4 may come after the first looks).
  QTimer look;
  look.setInterval(10);
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (!TaskManager || opened) return;
    opened = true;
    modal = QApplication::activeModalWidget() == TaskManager;
    caption = TaskManager->windowTitle().toStdString();
    TaskManager->reject();
  });
  look.start();
  p.Key(Qt::Key_F4, Qt::NoModifier);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(modal);
  EXPECT_EQ(TaskManager, nullptr) << "closed and freed";
  EXPECT_EQ(caption.rfind("Tasklist: " + GetCurrentTasklistName() + " (", 0), 0u) << caption;
}

// The Search menu opens the registry windows of the registries the
// collection has, empty ones too.
TEST_F(MainWindow, SearchMenuOpensTheRegistryWindows) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  p.Db().Registries.TextRegistry->AddMember("Osmosis");
  p.WithMenuOpen("MISearch", [&] {
    EXPECT_TRUE(p.Main.Action("MITextRegistry")->isEnabled());
    EXPECT_TRUE(p.Main.Action("MISounds")->isEnabled()) << "the sound registry is empty, but there";
  });
  p.ClickMenu({"MISearch", "MITextRegistry"});
  TRegistryForm* texts = RegistryWindow(rkText);
  ASSERT_NE(texts, nullptr);
  EXPECT_TRUE(texts->isVisible());
  EXPECT_EQ(texts->windowTitle().toStdString().rfind("Text Registry (", 0), 0u);
  p.ClickMenu({"MISearch", "MITemplates"});
  ASSERT_NE(RegistryWindow(rkTemplate), nullptr);
  EXPECT_EQ(RegistryWindow(rkTemplate)->windowTitle().toStdString().rfind("Template registry (", 0), 0u);
  // Esc in the element window closes the registry windows first.
  p.Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(p.Window.get()));
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : p.Window.get(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(RegistryWindow(rkText), nullptr);
  EXPECT_EQ(RegistryWindow(rkTemplate), nullptr);
  // No registry window outlives its collection.
  p.ClickMenu({"MISearch", "MITextRegistry"});
  ASSERT_NE(RegistryWindow(rkText), nullptr);
  p.Main.Shell().Collections().CloseCollection();
  EXPECT_FALSE(p.Db().CollectionOpen);
  EXPECT_EQ(RegistryWindow(rkText), nullptr);
  EXPECT_EQ(RegistryWindow(rkTemplate), nullptr);
  EXPECT_TRUE(p.Close());
}

// Import files is in the registry window: an empty registry's window opens
// from the menu, and Import files there fills it, the scripts with a picked
// file, the lexicon with the word typed into its find box.
TEST_F(MainWindow, ImportFilesFillsAnEmptyRegistryOpenedFromTheMenu) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  IRegistry& scripts = *p.Db().Registries.Get(rkScript);
  IRegistry& lexicon = *p.Db().Registries.Get(rkLexicon);
  ASSERT_EQ(scripts.IndexCount(), 0);
  ASSERT_EQ(lexicon.IndexCount(), 0);
  auto importFiles = [](TRegistryForm& form) {
    return testing::ClickMenuPath(form.PopupMenu1, form.mapToGlobal(QPoint(40, 40)), {"&Tools", "&Import files"});
  };

  p.ClickMenu({"MISearch", "MIOtherRegistries", "MIScript"});
  TRegistryForm* form = RegistryWindow(rkScript);
  ASSERT_NE(form, nullptr) << testing::JoinedLines(Box.Texts());
  EXPECT_EQ(form->Engine().Count(), 0);
  const std::string file = (Folder.Path() / "greet.scr").string();
  TTempFolder::Write(file, "a script of its own");
  Files.Accept(file, {file});
  ASSERT_EQ(importFiles(*form), "");
  EXPECT_EQ(scripts.IndexCount(), 1);
  ASSERT_EQ(form->Engine().Count(), 1);
  EXPECT_NE(form->Engine().TitleAt(1).find("greet"), std::string::npos) << form->Engine().TitleAt(1);
  Screenshot(*form, "script-registry-imported");

  p.ClickMenu({"MISearch", "MIOtherRegistries", "MIFindWord"});
  form = RegistryWindow(rkLexicon);
  ASSERT_NE(form, nullptr) << testing::JoinedLines(Box.Texts());
  EXPECT_EQ(form->Engine().Count(), 0);
  QTest::keyClicks(form->ComboBox1->lineEdit(), "zephyr");
  ASSERT_EQ(importFiles(*form), "");
  EXPECT_EQ(lexicon.IndexCount(), 1);
  ASSERT_EQ(form->Engine().Count(), 1);
  EXPECT_EQ(form->Engine().TitleAt(1), "zephyr");
  EXPECT_TRUE(Box.Errors().empty()) << testing::JoinedLines(Box.Errors());
  EXPECT_TRUE(p.Close());
}

// The lexicon, translation and pronunciation windows open from "&Other
// registries" under their own titles.
TEST_F(MainWindow, OtherRegistriesOpenTheLanguageRegistries) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  TDatabase& db = p.Db();
  p.WithMenuOpen("MISearch", [&] {
    EXPECT_EQ(p.Main.Action("MITranslation")->text(), "Translation");
    EXPECT_FALSE(p.Main.Action("MITranslation")->isEnabled()) << "no translation registry";
    EXPECT_FALSE(p.Main.Action("MIPronunciationByWord")->isEnabled()) << "no pronunciation registries";
  });
  db.Settings.TranslationLanguage = "GERMAN";
  db.CreateTranslationRegistry();
  ASSERT_NE(db.Registries.TranslationRegistry, nullptr);
  db.Registries.TranslationRegistry->AddMember("Haus");
  {
    // The pronunciation registries of a language, as a user's own.
    TTwinRegistries polish(ProgramFolder().string(), "Polish");
    polish.AddPair("dom", "dOm");
  }
  db.Settings.PhoneticLanguage = "Polish";
  db.CreatePhoneticRegistries();
  ASSERT_NE(db.Registries.PhoneticRegistries, nullptr);
  db.Registries.LexiconRegistry->AddMember("house");
  p.WithMenuOpen("MISearch", [&] { EXPECT_EQ(p.Main.Action("MITranslation")->text(), "German tra&nslation"); });

  struct TCase {
    const char* Item;
    TRegistryKind Kind;
    const char* Title;
  } cases[] = {
      {"MIFindWord", rkLexicon, "Search (1 members)"},
      {"MITranslation", rkTranslation, "Translation registry ("},
      {"MIPronunciationByWord", rkPhoneticWord, "Phonetic Transcription for Polish ("},
      {"MIPronunciationBySound", rkPhoneticTranscription, "Phonetic Transcription for Polish ("},
  };
  for (const TCase& c : cases) {
    p.ClickMenu({"MISearch", "MIOtherRegistries", c.Item});
    TRegistryForm* form = RegistryWindow(c.Kind);
    ASSERT_NE(form, nullptr) << c.Item;
    EXPECT_EQ(form->windowTitle().toStdString().rfind(c.Title, 0), 0u) << form->windowTitle().toStdString();
    EXPECT_FALSE(form->Action(TRegistryCommand::ViewElement)->isEnabled() && c.Kind >= rkPhoneticWord)
        << "pronunciation users are not elements";
  }
  EXPECT_FALSE(RegistryWindow(rkTranslation)->Action(TRegistryCommand::Add)->isEnabled())
      << "translations come with their texts";
  Screenshot(*RegistryWindow(rkTranslation), "translation-registry");
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

// Edit > Edit text > "Add pronunciation": the element window's dialog,
// starting from the first word of the text being edited, adds the pair to
// the phonetic registries.
TEST_F(MainWindow, AddPronunciationAddsTheWordOfTheEditedText) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  TDatabase& db = p.Db();
  { TTwinRegistries polish(ProgramFolder().string(), "Polish"); }
  db.Settings.PhoneticLanguage = "Polish";
  db.CreatePhoneticRegistries();
  auto* twins = dynamic_cast<TTwinRegistries*>(db.Registries.PhoneticRegistries.get());
  ASSERT_NE(twins, nullptr);
  TElWind& w = p.Window->Engine();
  ASSERT_TRUE(w.AddComponent(ctText, emPresentation, 0.3));
  const int n = w.GetComponentNo();
  ASSERT_TRUE(w.SetComponentText(n, "house of cards"));
  w.SetCurrentComponent(n);
  w.SetComponentState(n, emEditing);
  w.Select(n, 0, 14);
  const bool shown = testing::WithModalDialog<TAddTranscription>(
      [&] { p.ClickMenu({"MIEdit", "MIEditText", "MIAddPronunciation"}); },
      [&](TAddTranscription& dialog) {
        EXPECT_EQ(dialog.Word->text(), "house");
        dialog.Transcription->setText("haUs");
        Screenshot(dialog, "add-pronunciation");
        QTest::mouseClick(dialog.Button(TPronunciationCommand::Ok), Qt::LeftButton);
      });
  ASSERT_TRUE(shown);
  EXPECT_EQ(twins->GetWordTranscription("house"), "haUs");
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

TEST_F(MainWindow, MenusFollowTheLevelAndTheShownElement) {
  TProgram p(Settings(), Bus);
  p.Start();
  // A beginner has the File menu and the keys; the level menu cycles.
  EXPECT_FALSE(p.Main.Menu("MITools")->menuAction()->isVisible());
  EXPECT_FALSE(p.Main.Action("MINextLevel")->isVisible());
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  EXPECT_TRUE(p.Main.Action("ActProfessional")->isChecked());
  EXPECT_FALSE(p.Main.Action("ActProfessional")->isEnabled());
  EXPECT_TRUE(p.Main.Menu("MITools")->menuAction()->isVisible());
  p.Key(Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier);  // next level
  EXPECT_EQ(UserLevel, ulBeginner);
  p.Key(Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);  // previous level
  EXPECT_EQ(UserLevel, ulProfessional);

  // Without an element shown the element's commands are off; an added item
  // turns them on as soon as the person comes back to the main window.
  p.Window->Engine().EmptyWindow();
  p.Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(p.Window.get()));
  p.Activate();
  auto* ancestors = p.Main.findChild<QToolButton*>("PathListButton");
  EXPECT_FALSE(ancestors->isEnabled());
  EXPECT_FALSE(p.Main.Action("MIDuplicate")->isEnabled());
  p.Key(Qt::Key_A, Qt::AltModifier);
  ASSERT_NE(p.Window->Engine().ElementNo, 0);
  EXPECT_TRUE(ancestors->isEnabled());
  EXPECT_TRUE(p.Main.Action("MIDuplicate")->isEnabled());
  // "Add a new task" makes a task of the current tasklist and asks its
  // parameters.
  const int32_t count = p.Db().GetElementCount();
  testing::WhenModalDialog<TElementParsDlg>([](TElementParsDlg& dlg) { QTest::mouseClick(dlg.OkButton, Qt::LeftButton); });
  p.Key(Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
  ASSERT_EQ(p.Db().GetElementCount(), count + 1);
  EXPECT_EQ(p.Db().GetItemInfo(count + 1).ElementType, etTask);
  EXPECT_EQ(p.Window->Engine().ElementNo, count + 1);
  // A beginner has no Edit menu, but its keys stay.
  p.ClickMenu({"MIFile", "MILevel", "ActBeginner"});
  EXPECT_FALSE(p.Main.Menu("MIEdit")->menuAction()->isVisible());
  p.Key(Qt::Key_A, Qt::AltModifier);
  EXPECT_EQ(p.Db().GetElementCount(), count + 2);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  p.WithMenuOpen("MIEdit", [&] { EXPECT_TRUE(p.Main.Action("ActAddTask")->isVisible()); });
  Screenshot(p.Main, "main-window-professional");
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

// The commands the main window forwards take their states from one look at
// the element window per refresh: each refresh (here the one of a menu
// opening) shows what the element window and the clipboard hold then.
TEST_F(MainWindow, ForwardedCommandsFollowTheShownElementAndTheClipboard) {
  TProgram p(Settings(), Bus);
  p.Start();
  ShowNewItemAtProfessionalLevel(p);
  QAction* deleteComponents = p.Main.Action("MIDeleteComponents");
  QAction* nextComponent = p.Main.Action("MINextComponent");
  QAction* pasteElement = p.Main.Action("PasteElementButton");
  QApplication::clipboard()->setText("Plain words");
  p.WithMenuOpen("MIEdit", [&] {
    EXPECT_TRUE(deleteComponents->isEnabled());
    EXPECT_TRUE(nextComponent->isEnabled());
    EXPECT_FALSE(pasteElement->isEnabled()) << "plain words are no element";
  });
  // The element's copy through the main window's button: now it pastes.
  p.Main.Action("CopyElementButton")->trigger();
  ASSERT_TRUE(QApplication::clipboard()->text().contains("Begin ElementInfo #"));
  p.WithMenuOpen("MIEdit", [&] { EXPECT_TRUE(pasteElement->isEnabled()); });
  // Another program's words, and an element without components.
  QApplication::clipboard()->setText("Other words");
  p.Window->Engine().DeleteAllComponents();
  p.WithMenuOpen("MIEdit", [&] {
    EXPECT_FALSE(pasteElement->isEnabled());
    EXPECT_FALSE(deleteComponents->isEnabled());
    EXPECT_FALSE(nextComponent->isEnabled());
  });
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

TEST_F(MainWindow, NextWindowKeyGoesRoundTheWindows) {
  TProgram p(Settings(), Bus);
  p.Start();
  TContentsForm& tree = p.Main.ContentsWindows().Contents();
  TParamsForm& data = p.Main.ContentsWindows().Params();
  auto press = [](QWidget* in) {
    QTest::keyClick(in, Qt::Key_F6, Qt::ControlModifier);
    QApplication::processEvents();
  };
  // From the element window to the tree, from the tree back to the element
  // window at the level Beginner.
  p.Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(p.Window.get()));
  press(p.Window.get());
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &tree; }));
  press(&tree);
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == p.Window.get(); }));
  // From the element data window to the element window.
  data.show();
  data.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&data));
  press(&data);
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == p.Window.get(); }));
  EXPECT_TRUE(p.Close());
}

TEST_F(MainWindow, ANewTitleShowsInTheTree) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  p.Key(Qt::Key_A, Qt::AltModifier);  // item 2
  p.ClickMenu({"MIWindow", "MIOpenContents"});
  TContentsForm& tree = p.Main.ContentsWindows().Contents();
  QAbstractItemModel& model = *tree.Outline1->model();
  const QModelIndex root = model.index(0, 0);
  tree.Outline1->expand(root);
  ASSERT_EQ(model.rowCount(root), 1);
  // Another element is shown; the title of item 2 changes elsewhere.
  p.Window->Engine().GoToElement(1);
  EXPECT_NE(p.Main.Shell().SetElementTitle(2, "Rivers of Europe"), 0);
  EXPECT_EQ(model.index(0, 0, root).data().toString().toStdString(), "Rivers of Europe");
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

TEST_F(MainWindow, ElementDataDoubleClickOpensTheHistoryOfTheShownElement) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  p.Key(Qt::Key_A, Qt::AltModifier);
  TParamsForm& data = p.Main.ContentsWindows().Params();
  data.showNormal();
  data.ShowElementData(p.Window->Engine().ElementNo);
  QTableWidget* grid = data.StringGrid1;
  const QPoint at = grid->visualItemRect(grid->item(0, 1)).center();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
  ASSERT_NE(TRepHistoryForm::Instance(), nullptr) << testing::JoinedLines(Box.Informations());
  TRepHistoryForm::Instance()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(p.Close());
}

TEST_F(MainWindow, TheTagButtonFollowsTheElementWindow) {
  TProgram p(Settings(), Bus);
  p.Start();
  ShowNewItemAtProfessionalLevel(p);
  QAction* button = p.Main.Action("NumberButton");
  QAction* own = p.Window->CommandAction(TElementCommand::NumberTags);
  ASSERT_TRUE(own->isEnabled());
  // The element window's own item puts the tags on: the button goes down,
  // and its click takes them off again.
  own->trigger();
  ASSERT_TRUE(p.Window->Engine().TagsShown);
  EXPECT_TRUE(button->isChecked());
  Screenshot(p.Main, "main-window-tags-down");
  button->trigger();
  EXPECT_FALSE(p.Window->Engine().TagsShown);
  EXPECT_FALSE(button->isChecked());
  // And the other way: on from the button, off from the element window.
  button->trigger();
  ASSERT_TRUE(p.Window->Engine().TagsShown);
  own->trigger();
  EXPECT_FALSE(p.Window->Engine().TagsShown);
  EXPECT_FALSE(button->isChecked());
  button->trigger();
  EXPECT_TRUE(p.Window->Engine().TagsShown);
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

}  // namespace
}  // namespace kv
