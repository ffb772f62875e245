#include "foundation/runnable_files.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include "platform/paths.h"

namespace kv {

namespace {

// Types the desktop runs when it opens them, or hands to a program that runs
// them. Types derived from them count too.
const char* const kRunTypes[] = {
    "application/x-executable",       "application/x-pie-executable",
    "application/x-sharedlib",        "application/x-shellscript",
    "application/x-desktop",          "application/x-ms-dos-executable",
    "application/x-msdownload",       "application/vnd.microsoft.portable-executable",
    "application/x-ms-ne-executable", "application/x-msi",
    "application/x-ms-shortcut",      "application/x-bat",
    "application/x-java-archive",     "application/x-java-jnlp-file",
    "application/vnd.appimage",       "application/x-iso9660-appimage",
};

bool IsRunType(const QMimeType& type) {
  for (const char* name : kRunTypes)
    if (type.inherits(QLatin1String(name))) return true;
  return false;
}

}  // namespace

TRunnable RunnableKind(const std::string& file) {
  const QFileInfo info(QString::fromStdString(FindExistingPath(file).string()));
  if (!info.isFile()) return TRunnable::Document;  // follows links; missing or a folder
  QByteArray head;
  {
    QFile f(info.absoluteFilePath());
    if (f.open(QIODevice::ReadOnly)) head = f.read(4);
  }
  // What the kernel starts itself: ELF programs and "#!" scripts.
  const bool startable = head.startsWith("\x7f" "ELF") || head.startsWith("#!");
  if (info.isExecutable() && startable) return TRunnable::Executable;
  const QMimeDatabase types;
  if (startable || IsRunType(types.mimeTypeForFile(info, QMimeDatabase::MatchExtension)) ||
      IsRunType(types.mimeTypeForFile(info, QMimeDatabase::MatchContent)))
    return TRunnable::Launcher;
  return TRunnable::Document;
}

}  // namespace kv
