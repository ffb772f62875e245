/*
 * Moves the installation's settings between kelvandor.ini, a TProgramSettings record and the
 * globals that other units use. TProgramIni opens the file, carrying an older one over first,
 * tests once whether it can be written and reads it into Settings. ApplyProgramSettings feeds the
 * globals from such a record, and CollectProgramSettings has to bring them back before Write, or
 * changes made to them do not reach the file. The recent-collections functions work on the Systems
 * section directly, not through the record; those that change it catch failures and report them.
 */
#include "shell/program_settings.h"

#include <unistd.h>

#include <QString>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "collection/database.h"
#include "contents/edit_settings.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "registries/library_calls.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"
#include "platform/ini_file.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// A learning date further from the system's than a century is a damaged value.
constexpr int MaxLearningDateOffset = 36525;
// So is a dialog position beyond the coordinates a display server takes.
constexpr int MaxWindowCoordinate = 32767;

// A value out of range gives the default, not the nearest bound: a midnight shift of 20 with
// default 0 reads as 0, not 16. The test is made on the long long, before the cast could cut a
// large number into the range.
int ReadIntIn(const TIniFile& ini, const char* section, const char* key, int defaultValue, int min, int max) {
  const long long v = ini.ReadInteger(section, key, defaultValue);
  return v < min || v > max ? defaultValue : static_cast<int>(v);
}

}  // namespace

// A 1920 x 1080 screen gives ChoiceX 384 and ChoiceY 216.
TProgramSettings DefaultProgramSettings(int screenWidth, int screenHeight, const TFont& mainFont) {
  TProgramSettings s;
  s.MainFont = mainFont;
  s.ChoiceX = static_cast<int>(std::lround(screenWidth * 0.2));
  s.ChoiceY = static_cast<int>(std::lround(screenHeight * 0.2));
  return s;
}

// What s holds on entry serves as the defaults, so a second read over a filled record keeps its
// values where keys are missing. The RTF filter is the exception: it falls back to
// DefaultRtfFilter, also when its length is not 8.
void ReadProgramSettings(const TIniFile& ini, TProgramSettings& s) {
  const TFont font = s.MainFont;
  ReadFontFromIni(ini, s.MainFont, "Application", "Font", font);
  s.InterfaceLanguage = ini.ReadString("Language", "Localization", s.InterfaceLanguage);
  s.RtfFilter = ini.ReadString("Reading", "RTF filter", DefaultRtfFilter);
  if (s.RtfFilter.size() != 8) s.RtfFilter = DefaultRtfFilter;
  s.Hints = ini.ReadBool("Windows", "Hints", s.Hints);
  s.ChoiceX = ReadIntIn(ini, "Windows", "ChoiceX", s.ChoiceX, -MaxWindowCoordinate, MaxWindowCoordinate);
  s.ChoiceY = ReadIntIn(ini, "Windows", "ChoiceY", s.ChoiceY, -MaxWindowCoordinate, MaxWindowCoordinate);
  s.DebugMode = ini.ReadBool("System", "Debugging version", s.DebugMode);
  s.ShowTips = ini.ReadBool("System", "Show tips", s.ShowTips);
  s.LibraryProcedures = ini.ReadBool("System", "Library procedures", s.LibraryProcedures);
  s.HelpMode = ReadIntIn(ini, "Help", "Mode", s.HelpMode, 0, 3);
  s.ReportPath = ini.ReadString("Statistics", "Report Path", s.ReportPath);
  s.MidnightShift = ReadIntIn(ini, "Learning", "Midnight shift", s.MidnightShift, 0, 16);
  s.LearningDateOffset =
      ReadIntIn(ini, "Learning", "Date offset", s.LearningDateOffset, -MaxLearningDateOffset, MaxLearningDateOffset);
  s.Level = ReadIntIn(ini, "Kelvandor", "Level", s.Level, ulBeginner, ulProfessional);
  s.TrimShortcuts = ini.ReadBool("Kelvandor", "Trim shortcuts", s.TrimShortcuts);
  s.RemoveFormatting = ini.ReadBool("Kelvandor", "Remove formatting", s.RemoveFormatting);
  s.Addressee = ini.ReadString("E-Mail", "Addressee", s.Addressee);
  // The tree offers two modes and two types, 0 and 1.
  s.DragDrop = ReadIntIn(ini, "Contents", "DragDrop", s.DragDrop, 0, 1);
  s.NewElementType = ReadIntIn(ini, "Contents", "Type", s.NewElementType, etTopic, etItem);
  s.AlarmTime = ini.ReadFloat("Alarm", "Time", s.AlarmTime);
  s.AlarmFile = ini.ReadString("Alarm", "File", s.AlarmFile);
}

// Leaves out the alarm time because TPlanAlarm::Store writes that key itself; a value read at
// start and written here at the end could bring back an alarm cleared since.
void WriteProgramSettings(TIniFile& ini, const TProgramSettings& s) {
  WriteFontToIni(ini, s.MainFont, "Application", "Font");
  ini.WriteString("Language", "Localization", s.InterfaceLanguage);
  ini.WriteString("Reading", "RTF filter", s.RtfFilter);
  ini.WriteInteger("Windows", "ChoiceX", s.ChoiceX);
  ini.WriteInteger("Windows", "ChoiceY", s.ChoiceY);
  ini.WriteBool("System", "Debugging version", s.DebugMode);
  ini.WriteBool("System", "Show tips", s.ShowTips);
  ini.WriteBool("System", "Library procedures", s.LibraryProcedures);
  ini.WriteInteger("Help", "Mode", s.HelpMode);
  ini.WriteString("Statistics", "Report Path", s.ReportPath);
  ini.WriteInteger("Learning", "Midnight shift", s.MidnightShift);
  ini.WriteInteger("Learning", "Date offset", s.LearningDateOffset);
  ini.WriteInteger("Kelvandor", "Level", s.Level);
  ini.WriteBool("Kelvandor", "Trim shortcuts", s.TrimShortcuts);
  ini.WriteBool("Kelvandor", "Remove formatting", s.RemoveFormatting);
  ini.WriteInteger("Contents", "DragDrop", s.DragDrop);
  ini.WriteInteger("Contents", "Type", s.NewElementType);
  ini.WriteString("E-Mail", "Addressee", s.Addressee);
  ini.WriteString("E-Mail", "FAQ file", s.FAQFile);
  ini.WriteString("Alarm", "File", s.AlarmFile);
  ini.UpdateFile();
}

void ApplyProgramSettings(const TProgramSettings& s) {
  DebugMode = s.DebugMode;
  LibraryProceduresAllowed = s.LibraryProcedures;
  RtfFilterOptions = s.RtfFilter;
  ChoiceX = s.ChoiceX;
  ChoiceY = s.ChoiceY;
  RemoveFormatting = s.RemoveFormatting;
  MidnightShift = static_cast<uint8_t>(s.MidnightShift);
  UserLevel = static_cast<TUserLevel>(s.Level);
  // A stored value the combo boxes do not offer reads as they would take it:
  // "Add as last child " for the mode, items for anything but topics.
  DragDropMode = s.DragDrop == 1 ? 1 : 0;
  NewElementType = s.NewElementType == 0 ? etTopic : etItem;
}

// Takes over only what has a global; the font, the report path, the help mode and the like stay as
// they are in s.
void CollectProgramSettings(TProgramSettings& s) {
  s.DebugMode = DebugMode;
  s.LibraryProcedures = LibraryProceduresAllowed;
  s.RtfFilter = RtfFilterOptions;
  s.ChoiceX = ChoiceX;
  s.ChoiceY = ChoiceY;
  s.RemoveFormatting = RemoveFormatting;
  s.MidnightShift = MidnightShift;
  s.Level = UserLevel;
  s.DragDrop = DragDropMode;
  s.NewElementType = NewElementType;
}

// An existing file that access refuses is not touched. Otherwise a real write is tried, but its
// failure still gives false, so true comes only from the first test.
bool IsProgramIniReadOnly(TIniFile& ini) {
  std::error_code ec;
  if (fs::exists(ini.FileName(), ec) && ::access(ini.FileName().c_str(), W_OK) != 0) return true;
  try {
    ini.WriteInteger("Test", "Read-Only", 0);
    ini.UpdateFile();
  } catch (const std::exception&) {
    // The probe only tells; a file that cannot be written shows later.
  }
  return false;
}

// ---- the settings file ----------------------------------------------------------------

TProgramIni::TProgramIni(const std::string& folder, const TProgramSettings& defaults) : Settings(defaults) {
  const std::string path = (fs::path(folder) / ProgramIniName).string();
  const std::string oldPath = (fs::path(folder) / OldProgramIniName).string();
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    if (fs::is_regular_file(oldPath, ec))
      MigrateOldProgramIni(oldPath, path);
    else
      fs::create_directories(folder, ec);  // the file comes with its first write
  }
  ini_ = std::make_unique<TIniFile>(path);
  readOnly_ = IsProgramIniReadOnly(*ini_);
  // After a carry-over Settings already holds the old values and they act as defaults here, so
  // keys the new file lacks, such as the alarm time, keep them for this run.
  ReadProgramSettings(*ini_, Settings);
}

// Defined here, where TIniFile is complete; the header only declares it, and unique_ptr needs the
// full type to delete it.
TProgramIni::~TProgramIni() = default;

// The inner block ends the old TIniFile before the new file is written and the old one deleted. An
// exception at any step is reported and goes no further, so the constructor continues with
// whatever Settings holds by then.
void TProgramIni::MigrateOldProgramIni(const std::string& oldPath, const std::string& newPath) {
  try {
    {
      TIniFile old(oldPath);
      ReadProgramSettings(old, Settings);
    }
    TIniFile fresh(newPath);
    WriteProgramSettings(fresh, Settings);
    // Only once the new file stands is the old one given up.
    std::error_code ec;
    // remove gives false without an error when the file is already gone; only false with ec set
    // counts as a failure.
    if (!fs::remove(oldPath, ec) && ec) throw fs::filesystem_error("Cannot delete " + oldPath, ec);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot read from kv8.ini", e);
  }
}

bool TProgramIni::Write() {
  if (readOnly_) return false;
  try {
    WriteProgramSettings(*ini_, Settings);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write to kelvandor.ini", e);
    return false;
  }
}

// ---- recent collections ------------------------------------------------------------------

namespace {

std::string SystemKey(int n) { return "System" + std::to_string(n); }

// The stored form of a collection path: without its .kno extension (only
// that extension: a base path may hold dots of its own).
std::string WithoutKnoExtension(const std::string& path) {
  // /a/bio.v2.KNO becomes /a/bio.v2, while /a/bio.v2 stays whole, as its extension is .v2.
  fs::path p(path);
  return UpperCaseAscii(p.extension().string()) == ".KNO" ? (p.parent_path() / p.stem()).string() : path;
}

std::string Shortened(const std::string& utf8, size_t n) {
  const std::u16string text = QString::fromStdString(utf8).toStdU16String();
  return QString::fromStdU16String(ShortenString(text, n)).toStdString();
}

}  // namespace

TPickList ReadPickList(const TIniFile& ini) {
  TPickList list;
  for (int n = 1; n <= PickListSize; ++n) list[n - 1] = ini.ReadString("Systems", SystemKey(n), "");
  return list;
}

std::string GetLastCollectionName(const TIniFile& ini) { return ini.ReadString("Systems", SystemKey(1), ""); }

void AddToPickList(TIniFile& ini, bool readOnly, const std::string& path) {
  if (readOnly) return;
  const std::string entry = WithoutKnoExtension(path);
  try {
    const TPickList old = ReadPickList(ini);
    ini.WriteString("Systems", SystemKey(1), entry);
    int next = 2;
    // next runs apart from n, so a skipped entry leaves no gap: with A, B, C stored, adding B
    // writes B, A, C. If the entry stood among the first ten, the shift ends at its place and
    // System11 keeps its value.
    for (int n = 0; n < PickListSize - 1 && next <= PickListSize; ++n) {
      if (SameTextAscii(old[n], entry)) continue;
      ini.WriteString("Systems", SystemKey(next++), old[n]);
    }
    ini.UpdateFile();
  } catch (const std::exception& e) {
    ShowExceptionError("Error adding to file pick-list\r\nFilename=" + path, e);
  }
}

void RemoveFirstFromPickList(TIniFile& ini, bool readOnly) {
  if (readOnly) return;
  try {
    const TPickList old = ReadPickList(ini);
    // Erased first, since only non-empty entries are written back: with A, B, C the old System3
    // would otherwise still hold C beside the new System2.
    ini.EraseSection("Systems");
    for (int n = 2; n <= PickListSize; ++n)
      if (!old[n - 1].empty()) ini.WriteString("Systems", SystemKey(n - 1), old[n - 1]);
    ini.UpdateFile();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot delete last system used from file pick-list", e);
  }
}

void RemoveFromPickList(TIniFile& ini, bool readOnly, const std::function<bool(const std::string&)>& drop) {
  if (readOnly) return;
  try {
    const TPickList old = ReadPickList(ini);
    // Without a match the file is left unwritten. drop is asked here and again below, so it has to
    // give the same answer both times.
    if (std::none_of(old.begin(), old.end(), [&](const std::string& e) { return !e.empty() && drop(e); })) return;
    ini.EraseSection("Systems");
    // Unlike RemoveFirstFromPickList, this closes gaps: A, empty, B, C without B becomes A, C in
    // System1 and System2.
    int next = 1;
    for (const std::string& entry : old)
      if (!entry.empty() && !drop(entry)) ini.WriteString("Systems", SystemKey(next++), entry);
    ini.UpdateFile();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot remove collections from the file pick-list", e);
  }
}

TPickListItem PickListItem(int position, const std::string& entry, bool beginner) {
  TPickListItem item;
  fs::path p(entry);
  // Folders keep their case: on this system it is part of the name.
  item.Caption = (position <= 9 ? " &" + std::to_string(position) + " " : std::string("1&0 ")) +
                 Shortened(p.filename().string(), 38) + " \t " + Shortened(p.parent_path().string(), 20);
  // AddToPickList stores the path without its extension, so the hint puts it back.
  item.Hint = "Open collection " + entry + ".kno";
  item.Visible = !entry.empty() && !beginner;
  return item;
}

}  // namespace kv
