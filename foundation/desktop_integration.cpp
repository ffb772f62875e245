// The program registered with the desktop: the collection file type and
// fonts installed for the user.
#include "foundation/desktop_integration.h"

#include <sys/stat.h>

#include <QProcess>
#include <fstream>

#include "foundation/desktop_entries.h"
#include "foundation/errors.h"
#include "foundation/file_copy.h"
#include "foundation/file_entries.h"
#include "foundation/message_box.h"
#include "foundation/shell_services.h"
#include "foundation/shell_words.h"
#include "foundation/text_utils.h"

namespace kv {

namespace fs = std::filesystem;
using namespace file_entries;

std::string ProgramFilePath() {
  std::error_code ec;
  auto p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

std::string UserDataFolder() {
  const char* xdg = getenv("XDG_DATA_HOME");
  if (xdg && *xdg && xdg[0] == '/') return xdg;
  const char* home = getenv("HOME");
  return std::string(home ? home : "") + "/.local/share";
}

namespace {

const char* const kDesktopFile = "applications/kelvandor.desktop";
const char* const kMimeFile = "mime/packages/kelvandor.xml";
const char* const kMimeType = "application/x-kelvandor-collection";

// One argument of an Exec line of a desktop entry.
std::string DesktopQuoted(const std::string& arg) {
  std::string out = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

// The program the entry starts: the first word of its Exec line, where a
// '%' is written twice.
std::string ExecProgram(const std::string& desktopPath) {
  const std::optional<TDesktopEntry> entry = ReadDesktopEntry(desktopPath);
  const std::optional<std::vector<std::string>> words = entry ? SplitShellWords(entry->Exec) : std::nullopt;
  if (!words || words->empty()) return {};
  std::string program = words->front();
  ReplaceAll(program, "%%", "%");
  return program;
}

void RunQuietly(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (p.waitForStarted(5000)) p.waitForFinished(30000);
}

}  // namespace

bool ConfirmAssociationChange(const std::string& registeredProgram) {
  try {
    if (registeredProgram.empty()) return true;
    std::string self = ProgramFilePath();
    if (Upper(registeredProgram) == Upper(self)) return false;
    struct stat st {};
    if (stat(registeredProgram.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
    return AskYesNoCancel(std::string("Do you want to change your default Kelvandor?") + CRLF +
                          "   From: " + registeredProgram + CRLF + "   To: " + self + CRLF +
                          "   Version: " + ShellSeam->GetProgramVersion()) == mrYes;
  } catch (const std::exception& e) {
    ShowExceptionError("Error changing default Kelvandor path", e);
    return false;
  }
}

void RegisterCollectionFileType() {
  // Failures are silent, as a registration without rights is no error.
  try {
    std::string base = UserDataFolder();
    std::string desktopPath = base + "/" + kDesktopFile;
    std::string old;
    {
      std::ifstream in(desktopPath, std::ios::binary);
      if (in) old.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string registered = ExecProgram(desktopPath);
    bool changeProgram = old.empty() || ConfirmAssociationChange(registered);
    std::string program = changeProgram ? ProgramFilePath() : registered;
    if (!old.empty() && !changeProgram && registered == ProgramFilePath()) {
      // already ours: the entry is rewritten only when missing pieces
    }
    std::error_code ec;
    fs::create_directories(base + "/applications", ec);
    fs::create_directories(base + "/mime/packages", ec);
    std::string desktop = "[Desktop Entry]\nType=Application\nName=Kelvandor\nExec=" + DesktopQuoted(program) +
                          " %f\nIcon=" + program + "\nMimeType=" + kMimeType + ";\nTerminal=false\nCategories=Education;\n";
    if (desktop != old) ReplaceFileContents(desktopPath, desktop);
    std::string mime =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"" + std::string(kMimeType) + "\">\n"
        "    <comment>Kelvandor</comment>\n"
        "    <glob pattern=\"*.kno\" case-sensitive=\"false\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n";
    std::string mimePath = base + "/" + kMimeFile;
    std::ifstream oldMime(mimePath, std::ios::binary);
    std::string current((std::istreambuf_iterator<char>(oldMime)), {});
    if (current != mime) {
      ReplaceFileContents(mimePath, mime);
      RunQuietly("update-mime-database", {QString::fromStdString(base + "/mime")});
    }
    if (desktop != old) RunQuietly("update-desktop-database", {QString::fromStdString(base + "/applications")});
  } catch (const std::exception&) {
  }
}

void InstallFontFile(const std::string& fontFile) {
  std::string folder = UserDataFolder() + "/fonts";
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::string target = folder + "/" + fontFile.substr(NameStart(fontFile));
  struct stat st {};
  if (stat(target.c_str(), &st) == 0 || !CopyFileChecked(fontFile, target)) {
    ShowError(std::string("Font file already exists. If necessary, use:") + CRLF +
              "Control Panel : Fonts : File : Install New Font");
    return;
  }
  RunQuietly("fc-cache", {QString::fromStdString(folder)});
}

}  // namespace kv
