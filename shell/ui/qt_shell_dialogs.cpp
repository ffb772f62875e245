/*
 * Shows the file dialogs and the password prompt over the main window, converting between
 * std::string and QString on the way in and out. A cancelled file dialog gives an empty string,
 * which callers must take as no choice.
 */
#include "shell/ui/qt_shell_dialogs.h"

#include <QFileDialog>
#include <QStringList>

#include "foundation/shell_services.h"
#include "foundation/ui/program_windows.h"
#include "shell/ui/password_dialog.h"

namespace kv {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

QString FileDialogFilter(const std::string& filter) {
  const QStringList parts = Q(filter).split('|');
  QStringList filters;
  // Parts are read in pairs of label and patterns: "Text|*.txt;*.md|All|*.*" gives "Text (*.txt
  // *.md);;All (*.*)". A last label without patterns is dropped, and an empty filter gives an
  // empty string.
  for (int i = 0; i + 1 < parts.size(); i += 2) filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
  return filters.join(";;");
}

std::string TQtShellDialogs::BrowseForCollection(const std::string& folder, const std::string& defaultName,
                                                 bool mustExist) {
  const QString filter = "Collections (*.kno *.Kno *.KNO)";
  // Without a default name the dialog starts in the folder itself, with no file preselected.
  const QString start = Q(defaultName.empty() ? folder : folder + "/" + defaultName);
  // The overwrite of an existing collection is confirmed by the caller.
  const QString chosen =
      mustExist ? QFileDialog::getOpenFileName(KV8Main, "Open collection", start, filter)
                : QFileDialog::getSaveFileName(KV8Main, "New collection", start, filter, nullptr,
                                               QFileDialog::DontConfirmOverwrite);
  return chosen.toStdString();
}

std::string TQtShellDialogs::AskNewFileName(const std::string& folder, const std::string& defaultName,
                                            const std::string& filter, const std::string& title) {
  // No option turns the overwrite question off here, so the dialog itself asks before it returns
  // an existing file.
  return QFileDialog::getSaveFileName(KV8Main, Q(title), Q(folder + "/" + defaultName), FileDialogFilter(filter))
      .toStdString();
}

bool TQtShellDialogs::PasswordPrompt(const std::string& request,
                                     const std::function<bool(const std::string&)>& accept) {
  TPasswordDlg dialog(request, accept, KV8Main);
  const bool ok = dialog.exec() == QDialog::Accepted;
  ShellSeam->UpdateAboutBox();
  return ok;
}

}  // namespace kv
