/*
 * Finds the table file for a language name and moves the interface texts and their font between
 * that file and memory. SetLanguage checks and stores the name, Load picks or creates the file,
 * and ReadTable replaces Texts and Font together; Save and SaveTo go the other way. Both
 * directions build each key from the English text without ampersands, so they must stay in step.
 * Load reports a failed save or read in a message, while Save and SaveTo throw.
 */
#include "shell/interface_translation.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/text_utils.h"
#include "platform/codepage.h"
#include "platform/ini_file.h"
#include "platform/paths.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

constexpr const char* TranslationSection = "Translation";
constexpr const char* FontSection = "Font";
constexpr const char* FontPrefix = "Interface Font";

// Each '&' goes, so "E&xit" becomes the key "Exit". English texts that differed only in ampersands
// would share one key.
std::string WithoutAmpersands(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
  return text;
}

}  // namespace

// A text of blanks only comes out empty: find_last_not_of gives npos, npos + 1 wraps to 0, and
// everything is erased.
std::string CutTranslatedText(const std::string& text) {
  std::string cut = LeftStoredCharacters(text, MaxTranslatedTextLength);
  // A table's value is read without blanks at its end: a cut that ends in
  // blanks would be saved as a text the next reading does not give.
  cut.erase(cut.find_last_not_of(" \t") + 1);
  return cut;
}

bool IsLanguageName(const std::string& name) {
  // The two dots are refused anywhere in the name, so "a..b" fails as well as "..".
  if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
  return name.find_first_of("/\\*?[]:") == std::string::npos && IsPlainFileName(name);
}

bool HasInterfaceLanguage(const std::string& language) {
  return !language.empty() && !SameTextAscii(language, "None") && !SameTextAscii(language, "English");
}

std::string UserTranslationFolder() { return (UserProgramDataFolder() / "translat").string(); }
std::string ShippedTranslationFolder() { return (ProgramFolder() / "translat").string(); }

// Only a regular file counts, so a folder of that name is passed over, and the error_code overload
// answers false for a missing path instead of throwing. With neither table on disk the result is
// the path Save writes to, and Load depends on that match.
std::string TranslationFileName(const std::string& language) {
  const std::string name = UpperCaseAscii(language) + ".tra";
  std::error_code ec;
  const fs::path user = ResolveCaseInsensitive(fs::path(UserTranslationFolder()) / name);
  if (fs::is_regular_file(user, ec)) return user.string();
  const fs::path shipped = ResolveCaseInsensitive(fs::path(ShippedTranslationFolder()) / name);
  if (fs::is_regular_file(shipped, ec)) return shipped.string();
  return (fs::path(UserTranslationFolder()) / name).string();
}

std::string UserTranslationFile(const std::string& language) {
  if (!IsLanguageName(language)) return {};
  return ResolveCaseInsensitive(fs::path(UserTranslationFolder()) / (UpperCaseAscii(language) + ".tra")).string();
}

std::vector<std::string> TranslationLanguages() {
  std::set<std::string> names;
  for (const std::string& folder : {UserTranslationFolder(), ShippedTranslationFolder()}) {
    std::error_code ec;
    // A folder that cannot be opened sets ec and ends the loop before its first pass, so it adds
    // no names.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (SameTextAscii(it->path().extension().string(), ".tra") && IsLanguageName(it->path().stem().string()))
        names.insert(UpperCaseAscii(it->path().stem().string()));
  }
  return {names.begin(), names.end()};
}

// Members are initialized in the order of their declaration, Font before mainFont_, so the
// parameter is copied first and moved from afterwards.
TInterfaceTranslation::TInterfaceTranslation(TFont mainFont) : Font(mainFont), mainFont_(std::move(mainFont)) {
  ResetToEnglish();
}

std::string TInterfaceTranslation::TranslatedText(int n) const {
  if (n < 0 || n >= TranslatedTextCount) throw std::out_of_range("No interface text " + std::to_string(n));
  return Texts[n].empty() ? EnglishTexts()[n] : Texts[n];
}

// Entries 1 and 2 get their longer captions only here. A table that lacks those keys falls back
// through TranslatedText to the plain English texts.
void TInterfaceTranslation::ResetToEnglish() {
  Texts = EnglishTexts();
  Texts[1] = "&New collection";
  Texts[2] = "&Open collection";
  Font = mainFont_;
}

// A name such as "x/Polski.tra" is checked as "Polski". A refused name leaves Language as it was.
// With load false the new name is stored and the result is still false, so false alone does not
// mean a refusal.
bool TInterfaceTranslation::SetLanguage(const std::string& name, bool load, bool create) {
  std::string language = fs::path(name).stem().string();
  if (language.empty()) language = "None";
  if (!IsLanguageName(language)) {
    ShowError("Invalid language name: " + name);
    return false;
  }
  Language = language;
  if (!load) return false;
  return Load(create);
}

bool TInterfaceTranslation::Load(bool create) {
  if (!HasInterfaceLanguage(Language)) {
    ResetToEnglish();
    return false;
  }
  const std::string language = UpperCaseAscii(Language);
  const std::string file = TranslationFileName(language);
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    if (!create) {
      ShowInformation("File not found\r\n" + file + "\r\n" + "English interface will be used");
      Language = "None";
      ResetToEnglish();
      return false;
    }
    ShowInformation("Creating new localization file:\r\nLanguage: " + language + "\r\n" + "File: " + file + "\r\n" +
                    "(English will be used for empty entries)");
    // The reset precedes Save so that the new table holds the English texts and the main font, not
    // those in use until now.
    ResetToEnglish();
    try {
      Save(language);
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot create localization file", e);
      return false;
    }
  }
  return ReadTable(file);
}

bool TInterfaceTranslation::LoadFrom(const std::string& file) { return ReadTable(file); }

bool TInterfaceTranslation::ReadTable(const std::string& file) {
  try {
    const TIniFile ini(file);
    // Texts and font are gathered in locals and assigned after both were read, so an exception
    // while reading leaves the object unchanged.
    TInterfaceTexts texts;
    for (int n = 0; n < TranslatedTextCount; ++n)
      texts[n] = CutTranslatedText(ini.ReadString(TranslationSection, WithoutAmpersands(EnglishTexts()[n]), ""));
    TFont font = mainFont_;
    ReadFontFromIni(ini, font, FontSection, FontPrefix, mainFont_);
    Texts = texts;
    Font = font;
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot read the translation table from:\r\n" + file, e);
    return false;
  }
}

void TInterfaceTranslation::Save(const std::string& language) const {
  // The name is checked before the folder is created, so a refused name leaves nothing on disk.
  if (SameTextAscii(language, "NONE") || !IsLanguageName(language))
    throw std::invalid_argument("Not a language to save under: " + language);
  fs::create_directories(UserTranslationFolder());
  SaveTo((fs::path(UserTranslationFolder()) / (UpperCaseAscii(language) + ".tra")).string());
}

void TInterfaceTranslation::SaveTo(const std::string& file) const {
  TIniFile ini(file);
  // Texts is public and may hold longer entries, hence the cut on the way out. An empty entry is
  // written empty and goes on showing English when read back.
  for (int n = 0; n < TranslatedTextCount; ++n)
    ini.WriteString(TranslationSection, WithoutAmpersands(EnglishTexts()[n]), CutTranslatedText(Texts[n]));
  WriteFontToIni(ini, Font, FontSection, FontPrefix);
  ini.UpdateFile();
}

}  // namespace kv
