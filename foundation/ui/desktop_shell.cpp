#include "foundation/ui/desktop_shell.h"

#include "platform/paths.h"

#include <unistd.h>

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>
#include <cstdlib>

namespace kv {

namespace {

constexpr int kStarted = 42;  // any code above 32 means started

// Only real programs are started as programs: files from Windows volumes
// often carry the execute bit, and a document must never run as one.
bool IsProgram(const QString& path) {
  QFileInfo info(path);
  if (!info.isFile() || !info.isExecutable()) return false;
  const QString type = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchContent).name();
  return type == "application/x-executable" || type == "application/x-pie-executable" ||
         type == "application/x-sharedlib" || type == "application/x-shellscript";
}

QString Native(const std::string& stored) { return QString::fromStdString(FindExistingPath(stored).string()); }

int Started(bool ok) { return ok ? kStarted : SE_ERR_NOASSOC; }

}  // namespace

int TDesktopShell::Execute(const std::string& file, const std::string& parameters, const std::string& folder,
                           const std::string& verb) {
  const QString path = Native(file);
  if (!QFileInfo::exists(path)) return SE_ERR_FNF;
  const QString workDir = folder.empty() ? QString() : Native(folder);
  if (QString::fromStdString(verb).compare("Edit", Qt::CaseInsensitive) == 0) {
    const char* editor = std::getenv("VISUAL");
    if (!editor || !*editor) editor = std::getenv("EDITOR");
    if (!editor || !*editor) return SE_ERR_NOASSOC;
    QStringList command = QProcess::splitCommand(QString::fromLocal8Bit(editor));
    if (command.isEmpty()) return SE_ERR_NOASSOC;
    const QString program = command.takeFirst();
    return Started(QProcess::startDetached(program, command << path, workDir));
  }
  if (IsProgram(path))
    return Started(QProcess::startDetached(path, QProcess::splitCommand(QString::fromStdString(parameters)), workDir));
  return Started(QDesktopServices::openUrl(QUrl::fromLocalFile(path)));
}

void InstallDesktopShell() {
  static TDesktopShell shell;
  DesktopShellSeam.Install(&shell);
}

}  // namespace kv
