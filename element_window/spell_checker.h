#pragma once
// The spelling checker of texts (Hunspell over a dictionary pair name.aff
// and name.dic), and the word walk the element window checks a text with.
// Words are UTF-8.
#include <QString>
#include <memory>
#include <string>
#include <vector>

class Hunspell;

namespace kv {

class TSpellChecker {
 public:
  // The dictionary at base (".aff" and ".dic" appended); Ready() is false
  // when it cannot be read.
  explicit TSpellChecker(const std::string& base);
  ~TSpellChecker();
  TSpellChecker(const TSpellChecker&) = delete;
  TSpellChecker& operator=(const TSpellChecker&) = delete;
  bool Ready() const { return hunspell_ != nullptr; }
  // The word as written is right (a word with digits always is).
  bool Check(const std::string& word);
  // Replacements in the dictionary's order of likelihood.
  std::vector<std::string> Suggest(const std::string& word);
  // The dictionary of the user's language, else American English; empty
  // when none is installed.
  static std::string DefaultDictionary();

 private:
  std::unique_ptr<Hunspell> hunspell_;
  bool latin1_ = false;  // a dictionary in ISO 8859-1 rather than UTF-8
};

// The word walk: separators are the characters 0 to 38, 40 to 44, 46, 47,
// 58 to 64, 91 to 94, 96 and 123 to 126; the apostrophe, the hyphen,
// digits, letters, the underscore and every character from 127 up belong to
// words.
bool IsWordSeparator(QChar c);
// The length of the word that begins at from, together with the separator
// that ends it (a position past the end counts as a space): what "select
// word" adds to a selection that ends at from.
int WordWithSeparatorLength(const QString& text, int from);
// The word without the separators that end it.
QString WordWithoutSeparators(const QString& word);

}  // namespace kv
