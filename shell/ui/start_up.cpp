#include "shell/ui/start_up.h"

#include <QApplication>
#include <QMainWindow>

#include "foundation/ui/desktop_shell.h"
#include "foundation/ui/msg_dialog.h"
#include "foundation/ui/progress_window.h"

namespace kv {

int RunProgram(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Kelvandor 2004");
  ReadSystemMetrics();
  TQtMessageBox messageBox;
  TSeamGuard<IMessageBox> messageBoxGuard(MessageBoxSeam, &messageBox);
  InstallProgressWindow();
  InstallDesktopShell();
  QMainWindow main;
  main.setWindowTitle("Kelvandor 2004");
  main.resize(800, 600);
  main.show();
  return app.exec();
}

}  // namespace kv
