// The program registered with the desktop: the collection file type, the
// sleep chart's entry and its file type, and fonts installed for the user.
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
// The sleep chart run on its own: a second entry of the same program.
const char* const kSleepChartDesktopFile = "applications/kelvandor-sleep-chart.desktop";
const char* const kSleepLogMimeFile = "mime/packages/kelvandor-sleep-log.xml";
const char* const kSleepLogMimeType = "application/x-kelvandor-sleep-log";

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

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

// What the desktop offers of the program, under the user's data folder.
struct TDesktopEntryFile {
  const char* File;       // below the data folder
  const char* Name;       // shown in the desktop's menus
  const char* Option;     // before the file argument; "" for none
  const char* MimeType;
};

// Writes the entry for the program when it differs from the one there; true
// when it was written.
bool WriteDesktopEntryFile(const std::string& base, const TDesktopEntryFile& entry, const std::string& program) {
  const std::string path = base + "/" + entry.File;
  std::string exec = DesktopQuoted(program);
  if (*entry.Option) exec += std::string(" ") + entry.Option;
  const std::string text = std::string("[Desktop Entry]\nType=Application\nName=") + entry.Name + "\nExec=" + exec +
                           " %f\nIcon=" + program + "\nMimeType=" + entry.MimeType +
                           ";\nTerminal=false\nCategories=Education;\n";
  if (text == FileText(path)) return false;
  std::error_code ec;
  fs::create_directories(base + "/applications", ec);
  ReplaceFileContents(path, text);
  return true;
}

// Writes the file type's MIME package when it differs from the one there,
// and refreshes the user's MIME database then.
void WriteMimePackage(const std::string& base, const char* file, const char* type, const char* comment,
                      const char* glob) {
  const std::string mime =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"" + std::string(type) + "\">\n"
      "    <comment>" + comment + "</comment>\n"
      "    <glob pattern=\"" + glob + "\" case-sensitive=\"false\"/>\n"
      "  </mime-type>\n"
      "</mime-info>\n";
  const std::string path = base + "/" + file;
  if (FileText(path) == mime) return;
  std::error_code ec;
  fs::create_directories(base + "/mime/packages", ec);
  ReplaceFileContents(path, mime);
  RunQuietly("update-mime-database", {QString::fromStdString(base + "/mime")});
}

const TDesktopEntryFile kCollectionEntry{kDesktopFile, "Kelvandor", "", kMimeType};
const TDesktopEntryFile kSleepChartEntry{kSleepChartDesktopFile, "Kelvandor Sleep Chart", SleepChartOption,
                                         kSleepLogMimeType};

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
    const std::string base = UserDataFolder();
    const std::string desktopPath = base + "/" + kDesktopFile;
    const bool registeredBefore = !FileText(desktopPath).empty();
    const std::string registered = ExecProgram(desktopPath);
    const bool changeProgram = !registeredBefore || ConfirmAssociationChange(registered);
    const std::string program = changeProgram ? ProgramFilePath() : registered;
    // The sleep chart is offered beside the program, by the same program.
    bool changed = WriteDesktopEntryFile(base, kCollectionEntry, program);
    changed = WriteDesktopEntryFile(base, kSleepChartEntry, program) || changed;
    WriteMimePackage(base, kMimeFile, kMimeType, "Kelvandor", "*.kno");
    if (changed) RunQuietly("update-desktop-database", {QString::fromStdString(base + "/applications")});
  } catch (const std::exception&) {
  }
}

void RegisterTimelineFileType() {
  // As silent as the collection's registration.
  try {
    const std::string base = UserDataFolder();
    const bool changed = WriteDesktopEntryFile(base, kSleepChartEntry, ProgramFilePath());
    WriteMimePackage(base, kSleepLogMimeFile, kSleepLogMimeType, "Kelvandor sleep log", "*.tim");
    if (changed) RunQuietly("update-desktop-database", {QString::fromStdString(base + "/applications")});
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
