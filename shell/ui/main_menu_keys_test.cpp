// ctest: one entry per test
// The main menu's keys pressed where a person works, in the element window
// and the knowledge tree: each acts as it does on the main window's strip,
// except where the window has an item of its own with that key, which acts
// instead.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include "analysis/ui/planner_window.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/contents_windows.h"
#include "contents/ui/find_elements_dialog.h"
#include "contents/ui/task_manager_form.h"
#include "element_window/ui/el_wind_form.h"
#include "registries/ui/registry_form.h"
#include "scheduling/ui/mercy_window.h"
#include "scheduling/ui/workload_window.h"
#include "shell/main_commands.h"
#include "shell/ui/main_window_fixture.h"
#include "shell/ui/options_dialog.h"
#include "testing/answering_dialogs.h"
#include "testing/recording_desktop.h"
#include "testing/recording_mail.h"

namespace kv {
namespace {

using testing::MainWindow;
using testing::TAnsweringBox;
using testing::TAnsweringFiles;
using testing::TProgram;

std::string ActionName(const QAction* a) {
  const QVariant command = a->property("command");
  return (command.isValid() ? command.toString() : a->objectName()).toStdString();
}

// What the keys led to: the actions that ran, in "Main:" and "Element:"
// and "Contents:" names, and the windows that came up, modal ones closed at
// once (Cancel), as a person would.
class TKeyEffects {
 public:
  explicit TKeyEffects(TProgram& p) : p_(p) {
    Watch(p.Main, "Main:");
    Watch(*p.Window, "Element:");
    Watch(p.Main.ContentsWindows().Contents(), "Contents:");
    closer_.setInterval(10);
    QObject::connect(&closer_, &QTimer::timeout, [this] { CloseWhatCameUp(); });
    closer_.start();
  }
  ~TKeyEffects() { closer_.stop(); }

  // Presses the key where the keyboard focus is in window, made the
  // active window first.
  void Press(QWidget& window, QKeyCombination key) {
    Ran.clear();
    Came.clear();
    before_.clear();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) before_.insert(w);
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget* to = QApplication::focusWidget();
    if (!to || to->window() != &window) to = &window;
    Focus = std::string(to->metaObject()->className()) + " " + to->objectName().toStdString();
    QTest::keyClick(to, key.key(), key.keyboardModifiers());
    QApplication::processEvents();
    CloseWhatCameUp();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && !before_.count(w) && w != &p_.Main) Came.insert(std::type_index(typeid(*w)));
  }
  bool RanAny(const std::string& prefix, const std::set<std::string>& names) const {
    for (const std::string& r : Ran)
      if (r.rfind(prefix, 0) == 0 && names.count(r.substr(prefix.size()))) return true;
    return false;
  }
  template <class W>
  bool CameUp() const {
    return Came.count(std::type_index(typeid(W))) > 0;
  }

  std::vector<std::string> Ran;
  std::set<std::type_index> Came;
  std::string Focus;  // where the key went in

 private:
  void Watch(QWidget& window, const std::string& prefix) {
    for (QAction* a : window.findChildren<QAction*>())
      QObject::connect(a, &QAction::triggered, [this, a, prefix] { Ran.push_back(prefix + ActionName(a)); });
  }
  void CloseWhatCameUp() {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    if (QWidget* modal = QApplication::activeModalWidget()) {
      Came.insert(std::type_index(typeid(*modal)));
      if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
      else modal->close();
    }
  }

  TProgram& p_;
  QTimer closer_;
  std::set<QWidget*> before_;
};

class MainMenuKeys : public MainWindow {
 protected:
  // The professional level, with an item of two text components shown.
  void Start(TProgram& p) {
    p.Start();
    ASSERT_TRUE(p.Db().CollectionOpen);
    p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
    p.Key(Qt::Key_A, Qt::AltModifier);
    p.WriteQuestionAndAnswer("Capital of Peru", "Lima");
    ASSERT_GT(p.Window->Engine().ElementNo, 1);
  }
  // Back at the professional level after a key changed it (by the strip's
  // key for the next level: the Level menu may be hidden below it).
  void ToProfessional(TProgram& p) {
    for (int i = 0; i < 4 && UserLevel != ulProfessional; ++i)
      p.Key(Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(UserLevel, ulProfessional);
  }

  testing::TRecordingDesktop desktop_;
  testing::TRecordingMail mail_;
  TAnsweringBox Answers;
  TAnsweringFiles Picks;
};

// Every key of the main menu's table, pressed in the element window: the
// element window's own item of that key acts where it has one enabled (the
// pairs of the global shortcut table among them); else the main menu's
// command acts, where it is enabled now.
TEST_F(MainMenuKeys, EveryMainMenuKeyActsFromTheElementWindow) {
  TProgram p(Settings(), Bus);
  Start(p);
  Picks.Out = Folder.Path();
  TKeyEffects effects(p);
  std::map<std::string, std::set<std::string>> rowsOfKey;
  for (const TMainCommandRow& row : MainCommandRows())
    if (row.Shortcut) rowsOfKey[row.Shortcut].insert(row.Name);
  std::set<std::string> ownItems, mainCommands, neither;
  const int32_t item = p.Window->Engine().ElementNo;
  for (const auto& [text, rows] : rowsOfKey) {
    SCOPED_TRACE(text);
    ToProfessional(p);
    // Each key on the item (the keys before went elsewhere, to the root too).
    if (p.Window->Engine().ElementNo != item && !p.Db().IsDeleted(item)) p.Window->Engine().GoToElement(item);
    const QKeySequence key = QKeySequence::fromString(QString::fromLatin1(text), QKeySequence::PortableText);
    ASSERT_EQ(key.count(), 1);
    // The states of this moment, as the strip's menus show them.
    emit p.Main.Menu("MIEdit")->aboutToShow();
    std::set<std::string> own, menu;
    for (QAction* a : p.Window->findChildren<QAction*>())
      if (a->shortcut() == key && a->isEnabled()) own.insert(ActionName(a));
    for (QAction* a : p.Main.findChildren<QAction*>())
      if (a->shortcut() == key && a->isEnabled() && rows.count(ActionName(a))) menu.insert(ActionName(a));
    // Where the focus is while a person learns: not in a text being edited,
    // which keeps the editing keys it claims.
    p.Window->findChild<QWidget*>("Learn")->setFocus();
    const size_t errors = Answers.Errors.size();
    effects.Press(*p.Window, key[0]);
    EXPECT_EQ(Answers.Errors.size(), errors) << testing::JoinedLines(Answers.Errors);
    if (!own.empty()) {
      EXPECT_TRUE(effects.RanAny("Element:", own)) << testing::JoinedLines(effects.Ran);
      EXPECT_FALSE(effects.RanAny("Main:", rows)) << "the element window's own item goes first";
      ownItems.insert(text);
    } else if (!menu.empty()) {
      EXPECT_TRUE(effects.RanAny("Main:", menu)) << effects.Focus << ": " << testing::JoinedLines(effects.Ran);
      mainCommands.insert(text);
    } else {
      EXPECT_FALSE(effects.RanAny("Main:", rows)) << "a disabled command does not act";
      neither.insert(text);
    }
  }
  // The keys the tester found dead act now, and the pairs of the global
  // shortcut table are the element window's own.
  for (const char* key : {"Ctrl+L", "Alt+C", "Ctrl+G", "F4", "Ctrl+W", "F8", "Ctrl+Alt+O", "F11", "Ctrl+P", "Ctrl+Y",
                          "Ctrl+T"})
    EXPECT_TRUE(mainCommands.count(key)) << key;
  for (const char* key : {"Ctrl+F", "Ctrl+Alt+X", "Ctrl+Alt+D"}) EXPECT_TRUE(ownItems.count(key)) << key;
  for (const char* key : {"Ctrl+Alt+L", "Ctrl+Alt+M", "Ctrl+Alt+S", "Ctrl+Alt+P"})
    EXPECT_FALSE(mainCommands.count(key)) << key << " is the element window's";
  EXPECT_GT(mainCommands.size(), 40u) << testing::JoinedLines({neither.begin(), neither.end()});
  EXPECT_TRUE(Answers.Errors.empty()) << testing::JoinedLines(Answers.Errors);
}

// The keys a person missed in the element window do there what they do on
// the strip: the window, dialog, question or change each brings.
TEST_F(MainMenuKeys, TheKeysMissedInTheElementWindowBringWhatTheyBringOnTheStrip) {
  TProgram p(Settings(), Bus);
  Start(p);
  TElWind& w = p.Window->Engine();
  TKeyEffects effects(p);
  struct {
    QKeyCombination Key;
    const char* What;
    std::function<bool()> Done;
  } cases[] = {
      {Qt::Key_L | Qt::ControlModifier, "learning starts", [&] { return w.LearningMode != lnNone; }},
      {Qt::Key_C | Qt::AltModifier, "the knowledge tree",
       [&] { return p.Main.ContentsWindows().Contents().isVisible(); }},
      {Qt::Key_F | Qt::ControlModifier, "Find elements", [&] { return effects.CameUp<TFindElementsDialog>(); }},
      {Qt::Key_F4, "the task manager", [&] { return effects.CameUp<TTaskManagerForm>(); }},
      {Qt::Key_W | Qt::ControlModifier, "the workload",
       [&] { return TWorkloadForm::Instance() && TWorkloadForm::Instance()->isVisible(); }},
      {QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_O), "the options", [&] { return effects.CameUp<TOptionsDialog>(); }},
      {QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_X), "the text registry",
       [&] { return effects.CameUp<TRegistryForm>(); }},
      {Qt::Key_P | Qt::ControlModifier, "the plan", [&] { return effects.CameUp<TPlanDlg>(); }},
      {Qt::Key_Y | Qt::ControlModifier, "Mercy", [&] { return effects.CameUp<TMercyForm>(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    effects.Press(*p.Window, c.Key);
    EXPECT_TRUE(c.Done()) << testing::JoinedLines(effects.Ran);
  }
  // Go to element (Ctrl+G) asks the number; Q&A text (F8) asks the file.
  const int asked = Answers.Questions, picked = Picks.Requests;
  effects.Press(*p.Window, Qt::Key_G | Qt::ControlModifier);
  EXPECT_EQ(Answers.Questions, asked + 1);
  effects.Press(*p.Window, QKeyCombination(Qt::Key_F8));
  EXPECT_EQ(Picks.Requests, picked + 1);
  // Next component (Ctrl+T) edits the current one, then the next.
  p.Window->Engine().SetCurrentComponent(1);
  effects.Press(*p.Window, Qt::Key_T | Qt::ControlModifier);
  effects.Press(*p.Window, Qt::Key_T | Qt::ControlModifier);
  EXPECT_EQ(w.CurrentComponent, 2);
  EXPECT_TRUE(Answers.Errors.empty()) << testing::JoinedLines(Answers.Errors);
}

// In the knowledge tree too: Ctrl+W opens the workload, while its own
// "Learn" (Ctrl+Alt+L) acts rather than the main menu's.
TEST_F(MainMenuKeys, TheKnowledgeTreeGivesTheMainMenuTheKeysItHasNoItemFor) {
  TProgram p(Settings(), Bus);
  Start(p);
  TKeyEffects effects(p);
  TContentsForm& tree = p.Main.ContentsWindows().Contents();
  tree.show();
  effects.Press(tree, Qt::Key_W | Qt::ControlModifier);
  EXPECT_TRUE(effects.RanAny("Main:", {"MIWorkload"})) << testing::JoinedLines(effects.Ran);
  ASSERT_NE(TWorkloadForm::Instance(), nullptr);
  EXPECT_TRUE(TWorkloadForm::Instance()->isVisible());
  TWorkloadForm::Instance()->close();
  effects.Press(tree, QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_L));
  EXPECT_FALSE(effects.RanAny("Main:", {"MILearnBranch"})) << testing::JoinedLines(effects.Ran);
  ASSERT_FALSE(effects.Ran.empty());
  EXPECT_EQ(effects.Ran.front().rfind("Contents:", 0), 0u) << "the tree's own Learn: " << effects.Ran.front();
}

}  // namespace
}  // namespace kv
