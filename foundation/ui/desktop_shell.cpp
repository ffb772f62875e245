/*
 * Turns requests to open, edit or start something into Qt calls and detached processes, and
 * answers with Windows-style codes, where a value above 32 means success. A file's stored path is
 * resolved and checked for existence before anything else happens to it. After that Execute opens
 * documents and StartProgram starts executables, each refusing the other's kind.
 */
#include "foundation/ui/desktop_shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>
#include <cstdlib>
#include <optional>

#include "foundation/desktop_entries.h"
#include "foundation/runnable_files.h"
#include "foundation/shell_words.h"
#include "platform/codepage.h"
#include "platform/paths.h"

namespace kv {

namespace {

constexpr int kStarted = 42;  // any code above 32 means started

QString Native(const std::string& stored) { return QString::fromStdString(FindExistingPath(stored).string()); }

int Started(bool ok) { return ok ? kStarted : SE_ERR_NOASSOC; }

// The first word is the program and the rest are passed as a list, so blanks and shell characters
// stay plain text. True means that the detached process started, not that it did its work.
bool Start(const std::vector<std::string>& command, const QString& workDir) {
  if (command.empty() || command.front().empty()) return false;
  QStringList arguments;
  for (size_t i = 1; i < command.size(); ++i) arguments << QString::fromStdString(command[i]);
  return QProcess::startDetached(QString::fromStdString(command.front()), arguments, workDir);
}

// The user's editor from the environment, as its words with the file last.
std::optional<std::vector<std::string>> EditorCommand(const char* variable, const std::string& file) {
  const char* value = std::getenv(variable);
  if (!value || !*value) return std::nullopt;
  std::optional<std::vector<std::string>> words = SplitShellWords(value);
  // A value that cannot be split, or that holds no words, counts as unset, so Edit goes on to its
  // next choice.
  if (!words || words->empty()) return std::nullopt;
  words->push_back(file);
  return words;
}

// Text goes to an editor only: an HTML page opened by its type would land in
// a browser, which shows the page and not its source.
int Edit(const QString& path, const QString& workDir) {
  const std::string file = path.toStdString();
  // A command that fails to start does not end the search: $EDITOR follows $VISUAL, and the
  // desktop's text application follows both.
  for (const char* variable : {"VISUAL", "EDITOR"})
    if (const auto command = EditorCommand(variable, file); command && Start(*command, workDir)) return kStarted;
  // The failure codes differ: SE_ERR_NOASSOC says the file is not text, SE_ERR_ASSOCINCOMPLETE
  // below that it is text but no application took it.
  if (!QMimeDatabase().mimeTypeForFile(path).inherits(QStringLiteral("text/plain"))) return SE_ERR_NOASSOC;
  if (const auto command = DefaultApplicationCommand("text/plain", file); command && Start(*command, workDir))
    return kStarted;
  return SE_ERR_ASSOCINCOMPLETE;
}

}  // namespace

int TDesktopShell::Execute(const std::string& file, const std::string& parameters, const std::string& folder,
                           const std::string& verb) {
  // Addresses are handled first because they would fail the existence check below.
  if (IsAddress(file)) return Started(QDesktopServices::openUrl(QUrl(StoredToQString(file))));
  const QString path = Native(file);
  if (!QFileInfo::exists(path)) return SE_ERR_FNF;
  const QString workDir = folder.empty() ? QString() : Native(folder);
  // Editing is decided before the kind check, so a script that opening refuses can still be
  // edited.
  if (QString::fromStdString(verb).compare("Edit", Qt::CaseInsensitive) == 0) return Edit(path, workDir);
  if (RunnableKind(path.toStdString()) != TRunnable::Document) return SE_ERR_ACCESSDENIED;
  return Started(QDesktopServices::openUrl(QUrl::fromLocalFile(path)));
}

int TDesktopShell::StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
  const QString path = Native(program);
  if (!QFileInfo::exists(path)) return SE_ERR_FNF;
  if (RunnableKind(path.toStdString()) != TRunnable::Executable) return SE_ERR_ACCESSDENIED;
  std::vector<std::string> command{path.toStdString()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return Started(Start(command, {}));
}

void InstallDesktopShell() {
  // Static, so the pointer given to the seam stays valid after this function returns.
  static TDesktopShell shell;
  DesktopShellSeam.Install(&shell);
}

}  // namespace kv
