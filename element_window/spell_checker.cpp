/*
 * Checks words against a Hunspell dictionary and finds where words end in a text. Words stay UTF-8
 * outside and are converted just around the Hunspell calls when the dictionary is Latin-1. With no
 * dictionary loaded, each word passes and no suggestions come back.
 */
#include "element_window/spell_checker.h"

#include <hunspell.hxx>

#include <QLocale>
#include <filesystem>

namespace kv {

TSpellChecker::TSpellChecker(const std::string& base) {
  const std::string aff = base + ".aff", dic = base + ".dic";
  std::error_code ec;
  // The error_code overloads make a path that cannot be examined count as missing instead of
  // throwing; hunspell_ then stays null.
  if (base.empty() || !std::filesystem::is_regular_file(aff, ec) || !std::filesystem::is_regular_file(dic, ec))
    return;
  hunspell_ = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
  const std::string encoding = hunspell_->get_dict_encoding();
  latin1_ = encoding == "ISO8859-1" || encoding == "ISO-8859-1";
}

// Defined here because unique_ptr needs the complete Hunspell type to delete it, and the header
// only declares it.
TSpellChecker::~TSpellChecker() = default;

namespace {

std::string ToDictionary(const std::string& utf8, bool latin1) {
  if (!latin1) return utf8;
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toLatin1().toStdString();
}

std::string FromDictionary(const std::string& text, bool latin1) {
  if (!latin1) return text;
  return QString::fromLatin1(text.data(), qsizetype(text.size())).toUtf8().toStdString();
}

}  // namespace

bool TSpellChecker::Check(const std::string& word) {
  if (!hunspell_ || word.empty()) return true;
  // One ASCII digit anywhere is enough: "mp3" passes without a lookup.
  for (char c : word)
    if (c >= '0' && c <= '9') return true;
  return hunspell_->spell(ToDictionary(word, latin1_));
}

std::vector<std::string> TSpellChecker::Suggest(const std::string& word) {
  std::vector<std::string> out;
  if (!hunspell_) return out;
  for (const std::string& s : hunspell_->suggest(ToDictionary(word, latin1_))) out.push_back(FromDictionary(s, latin1_));
  return out;
}

std::string TSpellChecker::DefaultDictionary() {
  const std::filesystem::path folder = "/usr/share/hunspell";
  std::error_code ec;
  // The locale name has the form "de_DE", which is also how the dictionary files are looked up.
  for (const QString& name : {QLocale().name(), QStringLiteral("en_US")}) {
    const std::filesystem::path base = folder / name.toStdString();
    if (std::filesystem::is_regular_file(base.string() + ".dic", ec)) return base.string();
  }
  return {};
}

bool IsWordSeparator(QChar c) {
  const char16_t u = c.unicode();
  if (u >= 127) return false;
  return u <= 38 || (u >= 40 && u <= 44) || u == 46 || u == 47 || (u >= 58 && u <= 64) || (u >= 91 && u <= 94) ||
         u == 96 || (u >= 123 && u <= 126);
}

// The count includes the separator, so it is at least 1 and can reach one past the end of the
// text.
int WordWithSeparatorLength(const QString& text, int from) {
  int tried = 0;
  for (int p = from;; ++p) {
    ++tried;
    // A position past the end reads as a space: the walk ends there.
    if (p >= text.size() || IsWordSeparator(text[p])) return tried;
  }
}

// Only trailing separators go; a word made of nothing else becomes empty.
QString WordWithoutSeparators(const QString& word) {
  qsizetype end = word.size();
  while (end > 0 && IsWordSeparator(word[end - 1])) --end;
  return word.left(end);
}

}  // namespace kv
