#pragma once
// The interface texts a beginner meets (the File and Level menus, the
// learning buttons, the grade names, a few questions), in English or taken
// from a translation table: <LANGUAGE>.tra, an ini file with the section
// "Translation" (the English text without '&' as key, the translated text
// as value) and the section "Font" (the font of the translated buttons).
//
// Tables are looked for in the user's translat folder first, then in the
// translat folder shipped with the program; new and edited tables go to the
// user's folder. A language name is only ever a bare file name.
#include <array>
#include <string>
#include <vector>

#include "foundation/font_record.h"
#include "foundation/interface_texts.h"

namespace kv {

inline constexpr size_t MaxTranslatedTextLength = 42;

// A translated text (in its stored form: Windows-1252, or UTF-8 where that
// lacks a character) cut to 42 characters as the text reads, never inside a
// character, without blanks at its end (a table's values have none).
std::string CutTranslatedText(const std::string& text);

// A language name usable as a file name: not empty, no folder separators,
// no "..", no wildcards.
bool IsLanguageName(const std::string& name);
// "None" and "English" (any case, or empty) mean no translation.
bool HasInterfaceLanguage(const std::string& language);

// The table file of the language: the user's when it exists, else the
// shipped one when that exists, else the user's (to be created).
std::string TranslationFileName(const std::string& language);
std::string UserTranslationFolder();
std::string ShippedTranslationFolder();
// The user's own table of the language, which a deletion removes; the
// shipped tables are never deleted. "" for a name that is not a language.
std::string UserTranslationFile(const std::string& language);
// The languages of every table of both folders, each once, sorted.
std::vector<std::string> TranslationLanguages();

class TInterfaceTranslation {
 public:
  explicit TInterfaceTranslation(TFont mainFont = {});

  std::string Language = "None";
  TInterfaceTexts Texts;  // empty entries show the English text
  TFont Font;             // of the translated buttons

  // Texts[n], or the English text n when that is empty.
  std::string TranslatedText(int n) const;
  // The English texts, except "&New collection" and "&Open collection".
  void ResetToEnglish();
  // The language (its folder and extension dropped; empty becomes "None")
  // and, with load, its table; a missing table is created with create, else
  // the language falls back to "None". False when nothing was loaded.
  bool SetLanguage(const std::string& name, bool load, bool create);
  // Reads the table of the language; a missing one is created with create.
  bool Load(bool create);
  // Reads the texts and the font of a table file anywhere (an imported
  // table) into the table of the current language. Failures are reported;
  // false leaves the texts as they were.
  bool LoadFrom(const std::string& file);
  // Writes the table to the user's folder. The name "NONE" is refused.
  // Throws on a write failure.
  void Save(const std::string& language) const;
  // Writes the table to the file (an exported table). Throws on a failure.
  void SaveTo(const std::string& file) const;

 private:
  bool ReadTable(const std::string& file);

  TFont mainFont_;
};

}  // namespace kv
