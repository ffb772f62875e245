#include "shell/ui/start_up.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "foundation/shell_services.h"
#include "foundation/ui/desktop_shell.h"
#include "foundation/ui/msg_dialog.h"
#include "foundation/ui/program_windows.h"
#include "foundation/ui/progress_window.h"
#include "foundation/ui/qt_message_bus.h"
#include "registries/registry_factory.h"
#include "scheduling/scheduling_install.h"
#include "shell/termination_report.h"

namespace kv {

namespace {

// The shell services as far as the program has them: the halt. The rest
// keeps the headless behaviour until the shell proper lands.
class TProgramShell final : public TNoShell {
 public:
  void HaltProgram() override {
    // Ends the program at once; the termination record is on disk already.
    std::fflush(nullptr);
    std::_Exit(0);
  }
};

}  // namespace

int RunProgram(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Kelvandor 2004");
  ReadSystemMetrics();

  TQtMessageBox messageBox;
  TSeamGuard<IMessageBox> messageBoxGuard(MessageBoxSeam, &messageBox);
  TQtMessageBus messageBus;
  TSeamGuard<IMessageBus> messageBusGuard(MessageBusSeam, &messageBus);
  InstallDesktopShell();
  InstallProgressWindow();
  InstallRegistryFactory();
  InstallSchedulingServices();

  QMainWindow main;
  main.setWindowTitle("Kelvandor 2004");
  main.resize(800, 600);
  KV8Main = &main;
  TProgramShell shell;
  TSeamGuard<IShellServices> shellGuard(ShellSeam, &shell);
  messageBus.Register(TWindowId::MainWindow, &main);
  main.show();

  // Report a failed end of the previous run once the window stands. The
  // collection to open next is the one named on the command line, if any.
  const std::string next = argc > 1 ? std::string(argv[1]) : std::string();
  QTimer::singleShot(0, [next] { ReportPreviousTermination(next); });
  return app.exec();
}

}  // namespace kv
