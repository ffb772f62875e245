/*
 * Moves a collection's settings between its ini file and TCollectionSettings. Loading finds the
 * file, takes over an older one where the new one is absent, and fills the settings through a
 * reader that replaces unusable numbers by defaults and lists them in one message. What depends on
 * the day, the screen or the access rights comes in through TSettingsContext. Writing also changes
 * the settings: it adds the time since OpeningTime to the day's total, so the settings must have
 * been read before they are written.
 */
#include "collection/collection_ini.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>
#include <stdexcept>

#include "collection/subset_date.h"
#include "foundation/collection_access.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "platform/atomic_replace.h"
#include "platform/ini_file.h"
#include "platform/ini_read_batch.h"
#include "platform/paths.h"

namespace kv {

namespace fs = std::filesystem;

// The position ties a key to its slot in LastFolders, for reading and writing alike, so reordering
// the names would send stored folders to other slots. Position 9, OKV, is the one with a default
// folder that is not empty.
const char* const LastFolderKeys[13] = {"Text",  "HTML",   "XML",    "OLE",    "Image",  "Sound", "Video",
                                        "Script", "Program", "OKV", "Backup", "KV7 AV", "Transfer"};

namespace {

// Reads a settings file's values, each within the range its use allows: a
// value outside it or not a number (or not a plain name, for a language)
// gives the key's default and is listed, so that the keys set right are
// reported together, once.
class TSettingsReader {
 public:
  // Keeps a reference, so the ini object must outlive the reader.
  explicit TSettingsReader(const TIniFile& ini) : ini_(ini) {}
  TSettingsReader(const TSettingsReader&) = delete;
  TSettingsReader& operator=(const TSettingsReader&) = delete;

  // An integer within [min, max]; the type's whole range unless given.
  template <class T>
  T Int(const char* section, const char* key, T defaultValue, long long min = std::numeric_limits<T>::min(),
        long long max = std::numeric_limits<T>::max()) {
    // A result equal to the default is ambiguous: the key may be missing, hold that very number,
    // or hold text that is no number. Only then is Unreadable asked; any other result is held
    // against the range. With default 1 and range 0 to 3, a missing key gives 1 silently, while
    // "7" and "abc" both give 1 and are listed. The default itself is not checked against the
    // range.
    const long long v = ini_.ReadInteger(section, key, defaultValue);
    if (v == defaultValue ? !Unreadable(section, key, &TIniFile::ReadInteger) : v >= min && v <= max)
      return static_cast<T>(v);
    SetRight(section, key, std::to_string(defaultValue));
    return defaultValue;
  }
  double Real(const char* section, const char* key, double defaultValue, double min, double max) {
    const double v = ini_.ReadFloat(section, key, defaultValue);
    if (v == defaultValue ? !Unreadable(section, key, &TIniFile::ReadFloat) : std::isfinite(v) && v >= min && v <= max)
      return v;
    // to_chars writes the shortest text that reads back as the same double, whatever the locale,
    // so the message shows 0.5 and not a long tail of digits. 64 characters hold any double in
    // this form.
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, defaultValue);
    SetRight(section, key, std::string(text, written.ptr));
    return defaultValue;
  }
  // A language names files of its own: a plain file name, or the default.
  std::string PlainName(const char* key, const std::string& defaultValue) {
    const std::string name = ini_.ReadString("Language", key, defaultValue);
    // An empty value counts as not given and takes the default without a word; a name that is not
    // a plain file name takes it too, but is listed.
    if (name.empty()) return defaultValue;
    if (IsPlainFileName(name)) return name;
    SetRight("Language", key, defaultValue);
    return defaultValue;
  }
  // For values without a range to check, such as the Boolean in the registry section.
  const TIniFile& Ini() const { return ini_; }

  // One message for every key set right.
  void Report() const {
    if (setRight_.empty()) return;
    std::string text = "Wrong settings in " + ini_.FileName() + ", the defaults are used:";
    for (const std::string& line : setRight_) text += "\r\n" + line;
    ShowError(text);
  }

 private:
  // A value given but not a number: the reader falls back to whatever
  // default it is handed.
  template <class V>
  bool Unreadable(const char* section, const char* key,
                  V (TIniFile::*read)(const std::string&, const std::string&, V) const) const {
    // Reads the key twice with different defaults: "5" gives 5 and 5, while "abc" gives 0 and 1,
    // and the difference betrays it. An empty value counts as missing, not as unreadable.
    return !ini_.ReadString(section, key, "").empty() && (ini_.*read)(section, key, 0) != (ini_.*read)(section, key, 1);
  }
  // Builds one line of the report from the section, the key, the raw text of the file and the
  // value used instead, such as "Learning / Leech mode=7: 1".
  void SetRight(const char* section, const char* key, const std::string& used) {
    setRight_.push_back(std::string(section) + " / " + key + "=" + ini_.ReadString(section, key, "") + ": " + used);
  }
  const TIniFile& ini_;
  // Filled in the order of the reads; while it stays empty, Report shows nothing.
  std::vector<std::string> setRight_;
};

// Upper bound for int32_t settings that may not be negative.
constexpr long long MaxMember = std::numeric_limits<int32_t>::max();
// Window places and sizes in pixels.
constexpr long long MaxPixels = 32767;
// Every memorization of the day adds one to the day's largest outstanding
// count: half the range leaves room for more than any day holds.
constexpr long long MaxOutstandingSetting = std::numeric_limits<int32_t>::max() / 2;
// Burdens (repetitions a day) and times (days) of one learning day.
constexpr double MaxDayFigure = 1e9;

// Shared by the full read and by the one for the registry window alone, so that both apply the
// same defaults and ranges.
void ReadRegistrySection(TSettingsReader& r, TCollectionSettings& s, const TSettingsContext& c) {
  // Without a stored place the window starts 15% into the screen: 288 pixels on a width of 1920.
  // Negative places are allowed, as a monitor left of or above the main one has them; widths and
  // heights start at 0.
  s.RegistryX = r.Int<int>("Registry", "X", std::lround(c.ScreenWidth * 0.15), -MaxPixels, MaxPixels);
  s.RegistryY = r.Int<int>("Registry", "Y", std::lround(c.ScreenHeight * 0.15), -MaxPixels, MaxPixels);
  s.RegistryW = r.Int<int>("Registry", "W", 0, 0, MaxPixels);
  s.RegistryH = r.Int<int>("Registry", "H", 0, 0, MaxPixels);
  s.RegistryMaximized = r.Ini().ReadBool("Registry", "Maximized", false);
  s.RegistryMembersWidth = r.Int<int>("Registry", "MembersWidth", 200, 0, MaxPixels);
  s.RegistryElementsHeight = r.Int<int>("Registry", "ElementsHeight", 150, 0, MaxPixels);
}

}  // namespace

void ReadRegistryWindowSettings(const TIniFile& ini, TCollectionSettings& s, const TSettingsContext& c) {
  // Declared first, so the batch spans all the reads below and the report, which looks up the raw
  // texts again through the reader's own list.
  const TIniReadBatch batch(ini);
  TSettingsReader r(ini);
  ReadRegistrySection(r, s, c);
  r.Report();
}

// Leaves UpdateFile to its caller: WriteCollectionIni, which includes this section, calls it once
// after its last key.
void WriteRegistryWindowSettings(TIniFile& ini, const TCollectionSettings& s) {
  ini.WriteInteger("Registry", "X", s.RegistryX);
  ini.WriteInteger("Registry", "Y", s.RegistryY);
  ini.WriteInteger("Registry", "W", s.RegistryW);
  ini.WriteInteger("Registry", "H", s.RegistryH);
  ini.WriteBool("Registry", "Maximized", s.RegistryMaximized);
  ini.WriteInteger("Registry", "MembersWidth", s.RegistryMembersWidth);
  ini.WriteInteger("Registry", "ElementsHeight", s.RegistryElementsHeight);
}

// Fills s key by key. A bad number does not stop the read, but an exception does: the settings
// read until then stay, and the rest keep what s held on entry.
void ReadCollectionIni(const TIniFile& ini, TCollectionSettings& s, const TSettingsContext& c) {
  // Every key of the file is read here: the disk is looked at once.
  const TIniReadBatch batch(ini);
  TSettingsReader r(ini);
  try {
    ReadFontFromIni(ini, s.QuestionFont, "Defaults", "Question Font", c.MainFont);
    ReadFontFromIni(ini, s.AnswerFont, "Defaults", "Answer Font", c.MainFont);
    ReadFontFromIni(ini, s.ContentsFont, "Defaults", "Contents Font", c.MainFont);
    // A copy, so the red and bold default for the highlighter leaves the main font of the context
    // as it is.
    TFont highlighter = c.MainFont;
    highlighter.Color = clRed;
    highlighter.Style |= fsBold;
    ReadFontFromIni(ini, s.HighlighterFont, "Defaults", "Highlighter Font", highlighter);

    ReadRegistrySection(r, s, c);

    s.SoundFeedbackMode = r.Int<uint8_t>("Learning", "Sound Mode", 0, 0, 2);
    // The default is the value s already holds, so a missing key leaves the caller's setting
    // alone. The same goes for the failure sound and the user level, which therefore must be set
    // before this call.
    s.SuccessSound = r.Int<int32_t>("Learning", "Success Sound", s.SuccessSound, 0, MaxMember);
    s.FailureSound = r.Int<int32_t>("Learning", "Failure Sound", s.FailureSound, 0, MaxMember);
    s.RandomizeDrill = ini.ReadBool("Learning", "Randomize drill", true);
    s.SkipDrill = ini.ReadBool("Learning", "Skip drill", false);
    s.BranchRoot = r.Int<int32_t>("Learning", "Branch root", 0, 0, MaxMember);
    s.SubsetTitle = ini.ReadString("Learning", "Subset title", "");
    s.SubsetDate = ReadSubsetDate(ini.ReadString("Learning", "Subset date", ""));
    s.SubsetFile = ini.ReadString("Learning", "Subset file", "");
    // 0 none, or subset learning, material review, topic review.
    s.LearningMode = r.Int<uint8_t>("Learning", "Learning mode", 0, 0, 5);
    s.LeechMode = r.Int<uint8_t>("Learning", "Leech mode", 1, 0, 3);
    s.HuntSemiLeeches = ini.ReadBool("Learning", "Hunt SemiLeeches", true);

    // Starts the span that WriteCollectionIni adds to the day's time.
    s.OpeningTime = c.Now;
    s.StatsDay = r.Int<uint16_t>("Stats", "Day", 0);
    // The stored figures count only for the day they were saved on. With Day=120 in the file and
    // today 121, the counters start at zero and the burdens at the current ones; on day 120 itself
    // the stored ones are taken up again, so reopening a collection does not restart the day.
    if (s.StatsDay == c.Today) {
      s.StartItemBurden = r.Real("Stats", "Item Burden", c.ItemBurden, 0, MaxDayFigure);
      s.StartTopicBurden = r.Real("Stats", "Topic Burden", c.TopicBurden, 0, MaxDayFigure);
      s.DayRepetitions = r.Int<uint16_t>("Stats", "Repetitions", 0);
      s.DayLapses = r.Int<uint16_t>("Stats", "Lapses", 0);
      s.DayTime = r.Real("Stats", "Time", 0, 0, MaxDayFigure);
      s.DayRepTime = r.Real("Stats", "RepTime", 0, 0, MaxDayFigure);
      s.MaxOutstanding = r.Int<int32_t>("Stats", "Max outstanding", 0, 0, MaxOutstandingSetting);
    } else {  // a new learning day begins
      s.StatsDay = static_cast<uint16_t>(c.Today);
      s.StartItemBurden = c.ItemBurden;
      s.StartTopicBurden = c.TopicBurden;
      s.DayRepetitions = s.DayLapses = 0;
      s.DayTime = s.DayRepTime = 0;
      s.MaxOutstanding = 0;
    }

    s.SynchronizeElementWithContents = ini.ReadBool("Navigation", "Synchronize Element with Contents", false);
    s.SynchronizeItemDataWithContents = ini.ReadBool("Navigation", "Synchronize Item Data with Contents", false);
    s.AutoScrollContents = ini.ReadBool("Navigation", "Auto-Scroll Contents", false);
    s.AutoSortContents = ini.ReadBool("Navigation", "Auto-Sort Contents", false);
    s.SynchronizeContentsWithElement = ini.ReadBool("Navigation", "Synchronize Contents with Element", true);
    s.NextElementMode = r.Int<uint8_t>("Navigation", "Next Element Mode", 1, 0, 3);

    s.CurrentCategory = r.Int<int32_t>("Append", "Current Category", 1, 0, MaxMember);
    s.CurrentTasklist = r.Int<int32_t>("Append", "Current Tasklist", 1, 0, MaxMember);
    // The lower bound is 1, so a stored 0 is refused and the limit becomes 100.
    s.ChildrenLimit = r.Int<uint16_t>("Append", "Children Limit", 100, 1, 65535);

    s.CollectionAccess = r.Int<uint8_t>("Access", "Mode", 2, amReadOnly, amFullAccess);
    s.EditOnClick = ini.ReadBool("Access", "Edit On Click", true);
    s.ActivateOnMouseMove = ini.ReadBool("Access", "Activate on mouse move", false);
    // Comes after the stored mode is read, so a read-only collection gets mode 0 whatever the file
    // says. WriteCollectionIni returns at once for a read-only context, so the forced 0 does not
    // replace the stored mode.
    if (c.ReadOnly) s.CollectionAccess = 0;
    s.UserLevel = r.Int<int32_t>("Access", "Level", s.UserLevel, 0, 3);
    s.HideNavigation = ini.ReadBool("Access", "Hide Navigation", false);
    s.HideLevel = ini.ReadBool("Access", "Hide Level", false);
    s.CompileLexicon = ini.ReadBool("Access", "Compile Lexicon", false);
    s.DefaultElement = r.Int<int32_t>("Access", "Default Element", 0, 0, MaxMember);
    s.BlockPlayers = ini.ReadBool("Access", "Block players", false);

    s.SecondaryStoragePath = ini.ReadString("Storage", "Secondary", "");
    // Takes off one closing backslash, so "D:\media\" becomes "D:\media". It must come before the
    // next test: a lone backslash becomes empty here and then gives way to the collection's own
    // path.
    if (!s.SecondaryStoragePath.empty() && s.SecondaryStoragePath.back() == '\\') s.SecondaryStoragePath.pop_back();
    if (s.SecondaryStoragePath.empty()) s.SecondaryStoragePath = c.CollectionPath;
    // The bound is the length of LastFolderKeys, which LastFolders must match.
    for (int i = 0; i < 13; ++i)
      s.LastFolders[i] = ini.ReadString("Path", LastFolderKeys[i], i == 9 ? "c:\\inetpub\\scripts\\" : "");
    s.CDLabel = ini.ReadString("Path", "CD Label", "");
    s.ReplaceFilterPath = ini.ReadString("Path", "Replace filter", "");

    s.TranslationLanguage = r.PlainName("System Translation", "None");
    s.TranslationFontName = ini.ReadString("Language", "Translation Font", "");
    s.TranslationFontCharset = r.Int<uint8_t>("Language", "Translation Font Charset", 1);
    s.PhoneticLanguage = r.PlainName("Phonetic Transcription", "NONE");
    s.PhoneticFontName = ini.ReadString("Language", "Phonetic Transcription Font", "Arial");
    s.PhoneticOnMouseMove = ini.ReadBool("Language", "Phonetic transcription on mouse move", false);
    s.TranslationOnMouseMove = ini.ReadBool("Language", "Translation on mouse move", false);
    s.TranslateSoundsOnMouseMove = ini.ReadBool("Language", "Translate sounds on mouse move", true);
    s.PhoneticOnMiddleClick = ini.ReadBool("Language", "Phonetic transcription on middle click", false);
    s.TranslationOnMiddleClick = ini.ReadBool("Language", "Translation on middle click", false);
    // Mouse movement and middle click each serve one of the two functions. If both are set for
    // movement, translation wins; if both are set for the click, phonetic transcription wins. All
    // four values must have been read by now.
    if (s.TranslationOnMouseMove) s.PhoneticOnMouseMove = false;
    if (s.PhoneticOnMiddleClick) s.TranslationOnMiddleClick = false;

    s.UseHTMLFont = ini.ReadBool("Defaults", "Use HTML font", true);
    s.MarkHTMLBorders = ini.ReadBool("Defaults", "Mark HTML borders", false);
    s.TextFont = r.Int<int32_t>("Defaults", "Text Font", 0, 0, MaxMember);
    // Left, centred, right.
    s.TextAlign = r.Int<uint8_t>("Defaults", "Text Align", 0, 0, 2);
    s.UseRTL = ini.ReadBool("Default", "Use RTL", false);
    // Colours take every 32-bit value: system colours are negative.
    s.TextBackgroundColor = r.Int<int32_t>("Defaults", "Text Background Color", -1);
    s.Background = r.Int<int32_t>("Defaults", "Background", 0, 0, MaxMember);
    s.BackgroundColor = r.Int<int32_t>("Defaults", "Background Color", c.ButtonShadowColor);
    s.SoundDisplayAt = r.Int<uint8_t>("Defaults", "Sound Display At", 255);

    // Cut here as well as on writing, as a file edited by hand may hold a longer text. A shorter
    // or empty string passes unchanged.
    s.LastSearchString = ini.ReadString("Search", "Last string", "").substr(0, MaxStoredSearchLength);
    // Section and key names are the format of the file: they must stay spelled as
    // WriteCollectionIni writes them, or stored values no longer read back.
    s.LastSearchDefinition = ini.ReadString("Search", "Last defnition", "");
    s.PluginPath = ini.ReadString("Kelvandor", "Plug-in", "");
    s.FAQFile = ini.ReadString("E-mail", "FAQ file", "");
    s.MailUser = ini.ReadString("E-mail", "User", "User of Kelvandor");

    // No range is given here, so the type sets it: 0 to 255. A stored 300 is listed and replaced
    // by 5, not wrapped to 44.
    s.MercyImportance = r.Int<uint8_t>("Mercy", "Importance", 5);
    s.MercyLateness = r.Int<uint8_t>("Mercy", "Lateness", 1);
    s.MercyEasiness = r.Int<uint8_t>("Mercy", "Easiness", 6);
    s.MercyInvestment = r.Int<uint8_t>("Mercy", "Investment", 10);
    s.MercyRecency = r.Int<uint8_t>("Mercy", "Recency", 8);
    // The four sorting options of mercy rescheduling.
    s.MercyMode = r.Int<int32_t>("Mercy", "Mode", 3, 0, 3);
  } catch (const std::exception&) {
    ShowError("Cannot read collection.ini file");
  }
  // Outside the try block, so the values set right before an exception are still reported.
  r.Report();
}

// Takes s by non-const reference, as the day's time and the opening time move on with each write.
// With a read-only context neither the file nor s is touched.
void WriteCollectionIni(TIniFile& ini, TCollectionSettings& s, const TSettingsContext& c) {
  if (c.ReadOnly) return;
  try {
    // The file looked at once for all the keys, not once a key.
    TIniReadBatch batch(ini);
    WriteFontToIni(ini, s.QuestionFont, "Defaults", "Question Font");
    WriteFontToIni(ini, s.AnswerFont, "Defaults", "Answer Font");
    WriteFontToIni(ini, s.ContentsFont, "Defaults", "Contents Font");
    WriteFontToIni(ini, s.HighlighterFont, "Defaults", "Highlighter Font");

    WriteRegistryWindowSettings(ini, s);

    ini.WriteInteger("Learning", "Sound Mode", s.SoundFeedbackMode);
    ini.WriteInteger("Learning", "Success Sound", s.SuccessSound);
    ini.WriteInteger("Learning", "Failure Sound", s.FailureSound);
    ini.WriteBool("Learning", "Hunt SemiLeeches", s.HuntSemiLeeches);
    ini.WriteBool("Learning", "Randomize drill", s.RandomizeDrill);
    ini.WriteBool("Learning", "Skip drill", s.SkipDrill);
    ini.WriteInteger("Learning", "Branch root", s.BranchRoot);
    ini.WriteString("Learning", "Subset title", s.SubsetTitle);
    ini.WriteString("Learning", "Subset date", s.SubsetDate);
    ini.WriteString("Learning", "Subset file", s.SubsetFile);
    ini.WriteInteger("Learning", "Learning mode", s.LearningMode);
    ini.WriteInteger("Learning", "Leech mode", s.LeechMode);

    ini.WriteInteger("Stats", "Day", s.StatsDay);
    ini.WriteFloat("Stats", "Item Burden", s.StartItemBurden);
    ini.WriteFloat("Stats", "Topic Burden", s.StartTopicBurden);
    ini.WriteInteger("Stats", "Repetitions", s.DayRepetitions);
    ini.WriteInteger("Stats", "Lapses", s.DayLapses);
    // The time since the opening counts once: the opening time moves on.
    s.DayTime += std::max(0.0, c.Now - s.OpeningTime);
    // Without this step a second write would count the same span again. Opened at 100.25 and
    // written at 100.50, the day gains 0.25; a write at 100.75 then adds another 0.25 and not 0.5.
    // If the clock was set back, the max above adds 0.
    s.OpeningTime = c.Now;
    ini.WriteFloat("Stats", "Time", s.DayTime);
    ini.WriteFloat("Stats", "RepTime", s.DayRepTime);
    // With nothing outstanding the file gets 0, while the maximum in s stays as it is.
    ini.WriteInteger("Stats", "Max outstanding", c.NothingOutstanding ? 0 : s.MaxOutstanding);

    ini.WriteBool("Navigation", "Synchronize Element with Contents", s.SynchronizeElementWithContents);
    ini.WriteBool("Navigation", "Synchronize Item Data with Contents", s.SynchronizeItemDataWithContents);
    ini.WriteBool("Navigation", "Synchronize Contents with Element", s.SynchronizeContentsWithElement);
    ini.WriteBool("Navigation", "Auto-Scroll Contents", s.AutoScrollContents);
    ini.WriteBool("Navigation", "Auto-Sort Contents", s.AutoSortContents);
    ini.WriteInteger("Navigation", "Next Element Mode", s.NextElementMode);

    ini.WriteInteger("Append", "Current Category", s.CurrentCategory);
    ini.WriteInteger("Append", "Current Tasklist", s.CurrentTasklist);
    ini.WriteInteger("Append", "Children Limit", s.ChildrenLimit);

    ini.WriteInteger("Access", "Mode", s.CollectionAccess);
    ini.WriteBool("Access", "Edit On Click", s.EditOnClick);
    ini.WriteBool("Access", "Activate on mouse move", s.ActivateOnMouseMove);
    ini.WriteBool("Access", "Hide Navigation", s.HideNavigation);
    ini.WriteBool("Access", "Hide Level", s.HideLevel);
    ini.WriteBool("Access", "Compile Lexicon", s.CompileLexicon);
    ini.WriteInteger("Access", "Default Element", s.DefaultElement);
    ini.WriteInteger("Access", "Level", s.UserLevel);
    ini.WriteBool("Access", "Block players", s.BlockPlayers);

    // The counterpart of the reader's fallback: storage in the collection's own folder is stored
    // as empty, so after the collection is moved the next read gives its new path and not the old
    // one.
    ini.WriteString("Storage", "Secondary", s.SecondaryStoragePath == c.CollectionPath ? "" : s.SecondaryStoragePath);
    for (int i = 0; i < 13; ++i) {
      ini.WriteString("Path", LastFolderKeys[i], s.LastFolders[i]);
      // The two keys that name no last folder go out once, on the pass of the last folder.
      if (i == 12) {
        ini.WriteString("Path", "Replace filter", s.ReplaceFilterPath);
        ini.WriteString("Path", "CD Label", s.CDLabel);
      }
    }

    ini.WriteBool("Defaults", "Use HTML font", s.UseHTMLFont);
    ini.WriteBool("Defaults", "Mark HTML borders", s.MarkHTMLBorders);
    ini.WriteInteger("Defaults", "Text Font", s.TextFont);
    ini.WriteInteger("Defaults", "Text Align", s.TextAlign);
    ini.WriteBool("Default", "Use RTL", s.UseRTL);
    ini.WriteInteger("Defaults", "Text Background Color", s.TextBackgroundColor);
    ini.WriteInteger("Defaults", "Background", s.Background);
    ini.WriteInteger("Defaults", "Sound Display At", s.SoundDisplayAt);

    ini.WriteString("Language", "System Translation", s.TranslationLanguage);
    ini.WriteString("Language", "Translation Font", s.TranslationFontName);
    ini.WriteInteger("Language", "Translation Font Charset", s.TranslationFontCharset);
    ini.WriteString("Language", "Phonetic Transcription", s.PhoneticLanguage);
    ini.WriteString("Language", "Phonetic Transcription Font", s.PhoneticFontName);
    ini.WriteBool("Language", "Phonetic transcription on mouse move", s.PhoneticOnMouseMove);
    ini.WriteBool("Language", "Translation on mouse move", s.TranslationOnMouseMove);
    ini.WriteBool("Language", "Translate sounds on mouse move", s.TranslateSoundsOnMouseMove);
    ini.WriteBool("Language", "Phonetic transcription on middle click", s.PhoneticOnMiddleClick);
    ini.WriteBool("Language", "Translation on middle click", s.TranslationOnMiddleClick);

    ini.WriteString("Search", "Last string", s.LastSearchString.substr(0, MaxStoredSearchLength));
    ini.WriteString("Search", "Last defnition", s.LastSearchDefinition);
    ini.WriteString("Kelvandor", "Plug-in", s.PluginPath);
    ini.WriteString("E-mail", "FAQ file", s.FAQFile);
    ini.WriteString("E-mail", "User", s.MailUser);
    // Comes after the last key, so an exception in any write above skips it and leads to the
    // message below.
    ini.UpdateFile();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write system configuration", e);
  }
}

// Fills s on every path and returns the ini object that was read, owned by the caller. The order
// matters: leftovers of a replacement are cleared first, then an older file is taken over if there
// is no collection.ini, and only then are the settings read.
std::unique_ptr<TIniFile> LoadCollectionIni(const std::string& collectionFolder, TCollectionSettings& s,
                                            const TSettingsContext& context) {
  // Finds the file whatever the case of its name, so on a case-sensitive file system
  // Collection.INI is used and no second file is made beside it.
  const fs::path target = ResolveCaseInsensitive(fs::path(collectionFolder) / "collection.ini");
  std::error_code ec;
  // What a rewrite cut short by a crash left behind (the file itself is whole).
  if (!context.ReadOnly) RemoveStrayReplacements(target);
  if (!fs::exists(target, ec)) {
    fs::path older;
    // Tried in this order, and the first one found ends the search: with both present, ks.ini is
    // taken over and system.ini stays untouched.
    for (const char* name : {"ks.ini", "system.ini"}) {
      const fs::path p = ResolveCaseInsensitive(fs::path(collectionFolder) / name);
      if (fs::exists(p, ec)) {
        older = p;
        break;
      }
    }
    if (!older.empty()) {
      if (context.ReadOnly) {
        // Nothing may be written: the old file is read where it is and kept.
        auto ini = std::make_unique<TIniFile>(older.string());
        ReadCollectionIni(*ini, s, context);
        return ini;
      }
      try {
        // The new file is complete on disk before the old one goes, and it
        // keeps the keys other parts of the program store there.
        std::ifstream in(older, std::ios::binary);
        // Copied as raw bytes, without parsing. The extra parentheses around the first iterator
        // keep the line from being read as the declaration of a function.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that could not be opened has the stream failed without end of file. It must throw
        // here: going on would store an empty collection.ini and then remove the old file with its
        // settings.
        if (!in && !in.eof()) throw std::runtime_error("Cannot read " + older.string());
        ReplaceFile(target, bytes);
        fs::remove(older);
      } catch (const std::exception& e) {
        ShowExceptionError("Error reading from ks.ini", e);
        // If the new file could not be made, the old one goes on serving this session, and the
        // next load tries the takeover again.
        auto ini = std::make_unique<TIniFile>(older.string());
        ReadCollectionIni(*ini, s, context);
        return ini;
      }
    }
  }
  // Reached with collection.ini found, just taken over, or absent along with both older names.
  auto ini = std::make_unique<TIniFile>(target.string());
  if (ini->IrregularLineEnds())
    ShowError("Irregular line ends in " + target.string() + "\r\nThey were read as plain line ends");
  ReadCollectionIni(*ini, s, context);
  return ini;
}

}  // namespace kv
