/*
 * Starts the program in one of two modes, chosen by the first argument, and undoes the start when
 * it ends. RunProgram makes the application and the error path, then hands over to StartProgram.
 * For the learning program, TProgramWindows puts the services into their seams, builds both
 * windows and runs the start-up before the message loop begins. For the sleep chart, RunProgram
 * installs the few services needed and RunSleepChart adds the date dialog.
 */
#include "shell/ui/start_up.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <algorithm>
#include <memory>
#include <optional>
#include <QSessionManager>
#include <string>
#include <vector>

#include "analysis/standalone_sleep_chart.h"
#include "analysis/timeline.h"
#include "analysis/ui/timeline_chart_window.h"
#include "collection/collection_file_inspection.h"
#include "collection/contents_services.h"
#include "contents/ui/interval_dialog_form.h"
#include "foundation/desktop_integration.h"
#include "foundation/errors.h"
#include "foundation/ui/desktop_shell.h"
#include "foundation/ui/file_browser.h"
#include "foundation/ui/msg_dialog.h"
#include "foundation/ui/progress_window.h"
#include "foundation/ui/qt_message_bus.h"
#include "gui/qt_gui_services.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "element_window/ui/el_wind_form.h"
#include "exchange/exchange_install.h"
#include "exchange/registry_text_exchange.h"
#include "registries/registry_factory.h"
#include "scheduling/scheduling_install.h"
#include "shell/ui/qt_library_calls.h"
#include "shell/ui/about_box.h"
#include "shell/ui/main_window.h"
#include "shell/ui/qt_password_prompt.h"
#include "shell/ui/qt_registry_dialogs.h"

namespace kv {

namespace {

// The chart's Go to day without a collection.
class TSleepChartDates final : public TNoContents {
 public:
  // The qualifier is needed: the bare name would find this one-argument member and not compile.
  bool AskForDate(TDateTime& date) override { return kv::AskForDate(nullptr, date); }
};

// No message loop follows this call, so the chart has to run to its end inside
// ShowStandaloneSleepChart. An empty file means that no log was named.
int RunSleepChart(const std::string& file) {
  QApplication::setApplicationName("Kelvandor Sleep Chart");
  QApplication::setApplicationDisplayName("Kelvandor Sleep Chart");
  RegisterTimelineFileType();
  TSleepChartDates dates;
  // Declared after the object it points to, so the guard goes first when the function ends.
  TSeamGuard<IContentsServices> datesGuard(ContentsSeam, &dates);
  TStandaloneSleepChart standalone((UserSettingsFolder() / "sleepchart.ini").string());
  standalone.Begin(Timeline, file);
  ShowStandaloneSleepChart(standalone);
  return 0;
}

}  // namespace

// The order of the members is the order of the start, and they are destroyed in reverse. Each
// guard follows its service, and the element window follows the main window whose database it
// uses. The optional ones stay empty until the constructor reaches their step.
struct TProgramWindows::TParts {
  TQtMessageBox messageBox;
  std::optional<TSeamGuard<IMessageBox>> messageBoxGuard;
  TQtMessageBus messageBus;
  std::optional<TSeamGuard<IMessageBus>> messageBusGuard;
  TQtPasswordPrompt passwordPrompt;
  std::optional<TSeamGuard<IPasswordPrompt>> passwordGuard;
  TQtLibraryCalls libraryCalls;
  std::optional<TSeamGuard<ILibraryCalls>> libraryCallsGuard;
  std::optional<TKV8Main> main;
  std::optional<TQtRegistryDialogs> registryDialogs;
  std::optional<TSeamGuard<IRegistryDialogs>> registryDialogsGuard;
  std::optional<TElWindForm> elementWindow;

  // Runs before any member is destroyed, so the bus and the main window still stand. It also runs
  // when the constructor of TProgramWindows throws, and then main may still be empty. The write
  // error handler is static and has no guard, so it is cleared by hand.
  ~TParts() {
    if (main) messageBus.Unregister(TWindowId::MainWindow);
    TIniFile::SetWriteErrorHandler(nullptr);
  }
};

TProgramWindows::TProgramWindows(const TProgramStart& start) : parts_(std::make_unique<TParts>()) {
  TParts& p = *parts_;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QApplication::setApplicationName("Kelvandor 2004");
  QApplication::setApplicationDisplayName("Kelvandor 2004");
  ReadSystemMetrics();

  // Only the pointer is kept, so a message box given by the caller must outlive these windows.
  p.messageBoxGuard.emplace(MessageBoxSeam, start.MessageBox ? start.MessageBox : &p.messageBox);
  p.messageBusGuard.emplace(MessageBusSeam, &p.messageBus);
  p.passwordGuard.emplace(PasswordPromptSeam, &p.passwordPrompt);
  TIniFile::SetWriteErrorHandler([](const std::string& message) { ShowError(message); });
  InstallDesktopShell();
  InstallFileDialogs();
  InstallCollectionFileInspection();
  InstallProgressWindow();
  InstallRegistryFactory();
  InstallSchedulingServices();
  InstallRegistryExchange();
  InstallExchangeServices();
  p.libraryCallsGuard.emplace(LibraryCallsSeam, &p.libraryCalls);

  // The splash screen stands until the start is over.
  auto splash = std::make_unique<TAboutBox>(true);
  splash->show();
  // Lets the splash screen paint before the main window's construction holds up the event loop.
  QApplication::processEvents();
  TKV8Main& main = p.main.emplace(UserSettingsFolder().string());
  p.messageBus.Register(TWindowId::MainWindow, &main);
  // The registries' font dialog and the lexicon's browser, over the main
  // window's browsers.
  p.registryDialogsGuard.emplace(RegistryDialogsSeam, &p.registryDialogs.emplace(main.Browsers(), &main));
  // The desktop's session manager asks the program to save before the
  // session ends: the collection is closed cleanly then (and opened again
  // when the session goes on), and the program asks to be started again
  // with the next session.
  QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, &main, [&main](QSessionManager& manager) {
    manager.setRestartHint(QSessionManager::RestartIfRunning);
    main.CommitSessionData();
  });
  // The element window stands beside the main window; it goes when the
  // main window has closed, and the program with them.
  TElWindForm& elementWindow = p.elementWindow.emplace(main.Shell().Db());
  // The captured reference stays good because TParts holds both windows. Quitting ends the loop
  // that StartProgram runs.
  main.OnClosed = [&elementWindow] {
    elementWindow.hide();
    QApplication::quit();
  };
  // Shown before the placing below, since the frame's size is known only once the window is on
  // screen.
  main.show();
  // Below the main window's strip until a layout places it.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    const int top = main.frameGeometry().bottom() + 1;
    // On a 1920 by 1080 area at the origin, with the main window's frame ending at 99, top is 100,
    // the width 900 and the height 1079 - 100 - 40 = 939. The height never falls below 300.
    elementWindow.setGeometry(area.left(), top, std::min(area.width(), 900), std::max(area.bottom() - top - 40, 300));
  }
  elementWindow.show();
  QApplication::restoreOverrideCursor();

  main.StartUp(start.Args);
}

// Defaulted here because the unique_ptr needs the complete TParts to delete it.
TProgramWindows::~TProgramWindows() = default;

TKV8Main& TProgramWindows::Main() { return *parts_->main; }
TElWindForm& TProgramWindows::ElementWindow() { return *parts_->elementWindow; }

int StartProgram(const std::vector<std::string>& args) {
  // The option counts only as the first argument. One argument after it names the log, and further
  // ones are ignored.
  if (!args.empty() && args.front() == SleepChartOption) return RunSleepChart(args.size() > 1 ? args[1] : std::string());
  TProgramStart start;
  start.Args = args;
  TProgramWindows program(start);
  return QApplication::exec();
}

int RunProgram(int argc, char* argv[]) {
  QApplication app(argc, argv);
  InstallGuiServices();
  StartErrorPath();
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Leaves before the installs below, which would otherwise be made twice for the learning
    // program.
    if (args.empty() || args.front() != SleepChartOption) return StartProgram(args);
    // The learning program's windows install these services themselves.
    TQtMessageBox messageBox;
    TSeamGuard<IMessageBox> messageBoxGuard(MessageBoxSeam, &messageBox);
    TIniFile::SetWriteErrorHandler([](const std::string& message) { ShowError(message); });
    InstallDesktopShell();
    InstallFileDialogs();
    InstallProgressWindow();
    const int code = StartProgram(args);
    TIniFile::SetWriteErrorHandler(nullptr);
    return code;
  } catch (const std::exception& e) {
    // The windows and guards made inside the try block are already gone here, while the
    // application object still stands.
    ShowExceptionError("Error running Kelvandor", e);
    return 1;
  }
}

}  // namespace kv
