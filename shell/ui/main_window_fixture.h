#pragma once
// The real program for window tests, offscreen: the main window and the
// element window on a program folder of the test's own, with scripted
// message boxes, file dialogs and password prompts and a clock that starts
// at the system's time (the collection files get the system's times).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTest>
#include <QSignalBlocker>
#include <QTimer>
#include <thread>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "element_window/ui/el_wind_form.h"
#include "exchange/registry_text_exchange.h"
#include "foundation/ui/qt_message_bus.h"
#include "registries/registry_factory.h"
#include "scheduling/scheduling_install.h"
#include "shell/shell_fixture.h"
#include "shell/ui/main_window.h"
#include "testing/modal_dialogs.h"

namespace kv::testing {

inline TDateTime SystemNow() {
  TSeamGuard<IClock> system(ClockSeam, nullptr);
  return Now();
}

// Saves a picture of the window when KV_SCREENSHOTS names a folder.
inline void Screenshot(QWidget& w, const char* name) {
  if (const char* folder = std::getenv("KV_SCREENSHOTS"))
    w.grab().save(QString(folder) + "/" + name + ".png");
}

// The help pages shipped beside the test program, put into the test's own
// program folder; the path the desktop is asked to open for a topic.
inline std::string InstallShippedHelp() {
  const std::filesystem::path pages = ProgramFolder() / "help" / "help";
  std::filesystem::create_directories(pages);
  std::filesystem::copy(DefaultProgramFolder() / "help" / "help", pages,
                        std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
  return pages.string() + "/";
}

// The program as the test runs it: the main window and the element window.
class TProgram {
 public:
  explicit TProgram(const std::filesystem::path& settingsFolder, TQtMessageBus& bus)
      : bus_(bus), Main(settingsFolder.string()) {
    Main.OnHalt = [this] { ++Halts; };
    bus_.Register(TWindowId::MainWindow, &Main);
    Window = std::make_unique<TElWindForm>(Main.Shell().Db());
    Window->resize(700, 450);
    Main.show();
    Window->show();
    Activate();
  }
  ~TProgram() {
    Window.reset();
    bus_.Unregister(TWindowId::MainWindow);
  }
  void Start() {
    Main.StartUp({});
    QApplication::processEvents();  // the posted messages of the opening
  }
  // Closes the main window as its close box would.
  bool Close() {
    const bool closed = Main.close();
    QApplication::processEvents();
    return closed;
  }
  TDatabase& Db() { return Main.Shell().Db(); }

  // Clicks through the menu bar: the top menu, submenus, then the item.
  void ClickMenu(std::initializer_list<const char*> path) {
    auto it = path.begin();
    QMenu* menu = Main.Menu(*it);
    ASSERT_NE(menu, nullptr) << *it;
    QMenuBar* bar = Main.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); })) << *it;
    for (++it; it != path.end(); ++it) {
      const bool last = it + 1 == path.end();
      QAction* action = last ? Main.Action(*it) : Main.Menu(*it)->menuAction();
      ASSERT_NE(action, nullptr) << *it;
      ASSERT_TRUE(action->isVisible() && action->isEnabled()) << *it << " is not available";
      const QPoint at = menu->actionGeometry(action).center();
      QTest::mouseMove(menu, at);
      QTest::mouseClick(menu, Qt::LeftButton, {}, at);
      if (!last) {
        menu = Main.Menu(*it);
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); })) << *it;
      }
    }
    QApplication::processEvents();
  }
  // Opens a menu to read its states, and closes it again.
  template <class F>
  void WithMenuOpen(const char* name, F read) {
    QMenu* menu = Main.Menu(name);
    QMenuBar* bar = Main.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    read();
    menu->close();
    QApplication::processEvents();
    // The offscreen platform leaves the closed popup the active window where
    // a window system gives activation back to the window below it; the main
    // window's keys would then find no window of theirs.
    if (QApplication::activeWindow() != &Main) QApplication::setActiveWindow(&Main);
  }
  // The user turns to the main window.
  void Activate() {
    Main.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Main));
  }
  void Key(int key, Qt::KeyboardModifiers modifiers) {
    Activate();
    QTest::keyClick(&Main, static_cast<Qt::Key>(key), modifiers);
    QApplication::processEvents();
  }
  // Two text components on the shown element, the second shown only with
  // the answer.
  void WriteQuestionAndAnswer(const std::string& question, const std::string& answer) {
    TElWind& w = Window->Engine();
    ASSERT_TRUE(w.AddComponent(ctText, emPresentation, 0.3));
    ASSERT_TRUE(w.SetComponentText(w.GetComponentNo(), question));
    ASSERT_TRUE(w.AddComponent(ctText, emPresentation, 0.3));
    ASSERT_TRUE(w.SetComponentText(w.GetComponentNo(), answer));
    w.ComponentData->SetAnswerOnly(w.GetComponentNo());
  }
  // A key pressed where the keyboard focus is in the element window.
  void LearnKey(int key) {
    EXPECT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    QWidget* to = QApplication::focusWidget();
    QTest::keyClick(to ? to : Window.get(), static_cast<Qt::Key>(key));
    QApplication::processEvents();
  }
  // The bottom page of the element window: "Display", "Show Answer", "Grade"
  // or "Next Repetition".
  std::string Page() {
    return Window->findChild<QStackedWidget*>("BottomNotebook")->currentWidget()->objectName().toStdString();
  }

  TQtMessageBus& bus_;
  TKV8Main Main;
  std::unique_ptr<TElWindForm> Window;
  int Halts = 0;
};

// The upkeep's timer as the event loop fires it once its time has come on
// the test's clock: what other threads posted (a file changed) is
// delivered first, and a sync the upkeep started on its thread is waited
// for before the timer fires again.
class TUpkeepTimer {
 public:
  explicit TUpkeepTimer(TProgram& p) : p_(p), timer_(p.Main.findChild<QTimer*>("UpkeepTimer")) {}
  bool Found() const { return timer_ != nullptr; }
  // The sync the upkeep started has ended.
  void WaitForSync() {
    while (p_.Db().Sync.Syncing()) std::this_thread::yield();
  }
  // Something waits for the upkeep: its timer is set.
  bool Waiting() {
    WaitForSync();
    QCoreApplication::processEvents();
    return timer_->isActive();
  }
  void Fire() {
    WaitForSync();
    QCoreApplication::processEvents();
    QMetaObject::invokeMethod(timer_, "timeout", Qt::DirectConnection);
    WaitForSync();
  }
  // The clock moved on until nothing waits; false when the upkeep still
  // waits after many firings.
  bool Settle(TFixedClock& clock) {
    for (int i = 0; i < 50; ++i) {
      if (!Waiting()) return true;
      clock.AdvanceMs(timer_->interval());
      Fire();
    }
    return false;
  }
  // The upkeep held off while a change runs, so that what the change
  // writes does not hang on when a box's event loop lets the timer fire;
  // Release runs what waits once the blocker is gone.
  [[nodiscard]] QSignalBlocker Hold() { return QSignalBlocker(timer_); }
  bool Release(TFixedClock& clock) {
    Fire();  // a firing held off set no timer again
    return Settle(clock);
  }

 private:
  TProgram& p_;
  QTimer* timer_;
};

class MainWindow : public ::testing::Test {
 public:
  MainWindow() {
    SetProgramFolder(Folder.Path() / "program");
    InstallSchedulingServices();
    InstallRegistryExchange();
    CollectionAccess = amFullAccess;
    UserLevel = ulBeginner;
  }
  ~MainWindow() override {
    RegistryFactorySeam.Install(previousFactory_);
    ClockSeam.Install(previousClock_);
    SetProgramFolder({});
    UserLevel = ulBeginner;
  }
  std::filesystem::path Settings() const { return Folder.Path() / "program" / "bin"; }
  std::string Base(const char* name) const { return (Folder.Path() / name).string(); }

  TTempFolder Folder;
  // The collection files get the system's times: the clock starts there.
  TFixedClock Clock{SystemNow()};
  IClock* previousClock_ = ClockSeam.Install(&Clock);
  TRegistryFactory Registries;
  IRegistryFactory* previousFactory_ = RegistryFactorySeam.Install(&Registries);
  TScriptedMessageBox Box;
  TScriptedFileDialogs Files;
  TScriptedPasswordPrompt Passwords;
  TQtMessageBus Bus;
  TSeamGuard<IMessageBus> busGuard_{MessageBusSeam, &Bus};
};

}  // namespace kv::testing
