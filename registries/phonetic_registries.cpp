/*
 * Keeps a dictionary of words and their phonetic transcriptions in two linked text registries and
 * derives transcriptions for words it does not hold. A pair is tied together twice: by the slots,
 * which hold one partner's position, and by the user lists, which hold all of them, so several
 * words can share one transcription. Changes must keep both ties in step on both sides. Text is
 * transcribed word by word: a lookup first, then rules that may call the lookup again on parts or
 * single letters. The last function picks or creates the folder these registries are opened from.
 */
#include "registries/phonetic_registries.h"

#include <QString>
#include <stdexcept>

#include "foundation/errors.h"
#include "foundation/file_copy.h"
#include "foundation/file_ops.h"
#include "platform/codepage.h"
#include "registries/lexicon_registry.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// Code points of a UTF-8 text, each as its bytes.
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> chars;
  for (size_t i = 0; i < text.size();) {
    // The lead byte tells the length: 0xC3 gives 2, so "k\xC3\xA6t" yields three characters. A
    // stray continuation byte counts as one character, so the loop advances on malformed text too.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // A sequence cut off at the end of the text is shortened to the bytes that are left.
    n = std::min(n, text.size() - i);
    chars.push_back(text.substr(i, n));
    i += n;
  }
  return chars;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

// Only ASCII letters count here and in IsLetter; an accented capital takes two bytes or more and
// fails the size test.
bool IsCapital(const std::string& c) { return c.size() == 1 && c[0] >= 'A' && c[0] <= 'Z'; }
bool IsLetter(const std::string& c) {
  return c.size() == 1 && ((c[0] >= 'A' && c[0] <= 'Z') || (c[0] >= 'a' && c[0] <= 'z'));
}

std::string Title(TRegistry& registry, int32_t position) {
  std::string title;
  registry.GetMemberTitle(position, title);
  return title;
}

}  // namespace

// ---------------------------------------------------------------- one twin

TOneTwinRegistry::TOneTwinRegistry(TTwinRegistries& owner, TRegistryKind kind, std::string stem,
                                   std::string programFolder)
    : TTextRegistry(kind, nullptr, std::move(stem), programFolder, programFolder), owner_(owner) {}

void TOneTwinRegistry::DeleteTwinMember(int32_t position, bool confirm) {
  try {
    std::vector<int32_t> users;
    // The users must be read while the member still exists, because they are needed after it is
    // deleted.
    GetNoOfUser(position, users, false);
    DeleteMember(position, confirm);
    // The deletion may not have happened, for instance when the user declines it, and then the
    // twin's user lists must stay as they are.
    if (!IsMemberDeleted(position) || twin_ == nullptr) return;
    for (int32_t user : users) {
      int32_t p = user, u = position;
      twin_->RemoveMemberUser(p, u);
    }
  } catch (const std::exception&) {
    ShowError("Error deleting twin registry member");
  }
}

// ---------------------------------------------------------------- the pair

TTwinRegistries::TTwinRegistries(const std::string& programFolder, const std::string& stem)
    : words_(*this, rkPhoneticWord, stem.substr(0, 7) + "1", programFolder),
      transcriptions_(*this, rkPhoneticTranscription, stem.substr(0, 7) + "2", programFolder) {
  // Each half gets its pointer here because both must be built first; words_ is constructed before
  // transcriptions_.
  words_.SetTwin(&transcriptions_);
  transcriptions_.SetTwin(&words_);
}

void TTwinRegistries::OpenFiles(bool& opened1, bool& opened2) {
  words_.OpenFiles(opened1);
  transcriptions_.OpenFiles(opened2);
}

void TTwinRegistries::CloseFiles(bool opened1, bool opened2) {
  // Closes in the reverse order of OpenFiles; each flag must be the one OpenFiles set for that
  // same registry.
  transcriptions_.CloseFiles(opened2);
  words_.CloseFiles(opened1);
}

int32_t TTwinRegistries::AddPair(const std::string& word, const std::string& transcription) {
  TFilesBracket a(words_), b(transcriptions_);
  int32_t w = words_.AddMember(word), t = transcriptions_.AddMember(transcription);
  // Without both members nothing is linked. The word's position is still returned, so a result
  // other than 0 does not prove that a transcription was stored.
  if (w == 0 || t == 0) return w;
  // Copies go to AddMemberUser, so that w and t keep their values for the slots below.
  int32_t wu = w, tu = t;
  words_.AddMemberUser(wu, t);
  transcriptions_.AddMemberUser(tu, w);
  words_.SetMemberSlot(w, t);
  // A shared transcription names its latest word: after "read" and "reed" are both added with
  // "ri:d", its slot holds "reed", while both remain its users.
  transcriptions_.SetMemberSlot(t, w);
  return w;
}

void TTwinRegistries::StoreTranscription(const std::string& word, const std::string& transcription) {
  int32_t w = 0;
  if (words_.FindMember(word, w)) UpdateTranscription(w, transcription);
  else AddPair(word, transcription);
}

void TTwinRegistries::UpdateTranscription(int32_t w, const std::string& transcription) {
  TFilesBracket a(words_), b(transcriptions_);
  int32_t old = words_.GetMemberSlot(w);
  // Moves the word, as a user, from the old transcription to the new one. On 0 the method stops
  // before it touches any slot or the word's own users.
  const int32_t renewed = transcriptions_.ReassignUser(old, transcription, w);
  if (renewed == 0) return;
  // The old transcription points to another word that still uses it.
  if (old > 0 && !transcriptions_.IsMemberDeleted(old) && transcriptions_.GetUseCount(old) > 0) {
    bool only = false;
    transcriptions_.SetMemberSlot(old, transcriptions_.GetFirstUser(old, only));
  }
  transcriptions_.SetMemberSlot(renewed, w);
  int32_t wu = w;
  // When the transcription changes, the word gains its new user before it loses the old one, so
  // its use count does not pass through 0.
  words_.AddMemberUser(wu, renewed);
  if (old > 0) {
    int32_t wr = w, ou = old;
    words_.RemoveMemberUser(wr, ou);
  }
  words_.SetMemberSlot(w, renewed);
}

std::string TTwinRegistries::GetTranscriptionOf(int32_t wordPosition) {
  return Title(transcriptions_, words_.GetMemberSlot(wordPosition));
}

std::string TTwinRegistries::GetSourceOf(int32_t transcriptionPosition) {
  return Title(words_, transcriptions_.GetMemberSlot(transcriptionPosition));
}

std::string TTwinRegistries::GetWordTranscription(const std::string& word) {
  try {
    const std::vector<std::string> chars = Characters(word);
    // The limit comes before the lookup, so it holds for registered words too.
    if (chars.size() > 20) return "?";
    int32_t index = 0;
    // The stored code page form is tried first, then the UTF-8 bytes if they differ. After a
    // failed search, index is the place where the word would stand, which the next step uses.
    if (words_.FindIndex(Utf8ToStored(word), index) || (Utf8ToStored(word) != word && words_.FindIndex(word, index)))
      return GetTranscriptionOf(words_.PositionAtIndex(index));
    // The member just before the word's place may differ in case only.
    if (index > 1) {
      const int32_t before = words_.PositionAtIndex(index - 1);
      std::string name;
      int32_t p = before;
      words_.GetMemberName(p, name);
      if (SameIgnoringCase(name, word)) return GetTranscriptionOf(before);
    }
    // Splits at the first hyphen; the recursive call splits the rest, so "a-b-c" is handled as "a"
    // and "b-c". Both parts are shorter than the word, so the recursion ends.
    if (const size_t hyphen = word.find('-'); hyphen != std::string::npos)
      return GetWordTranscription(word.substr(0, hyphen)) + "-" + GetWordTranscription(word.substr(hyphen + 1));
    if (word.find("'s") != std::string::npos)
      return GetWordTranscription(word.substr(0, word.find('\''))) + "z";
    // "BC1" is spelled, but "Bcat" is not, as its second letter is small. The minimum of two
    // characters matters: SpellWord calls back here with single letters, which would otherwise
    // recurse without end.
    if (chars.size() < 5 && chars.size() >= 2 && IsCapital(chars[0]) && IsCapital(chars[1])) return SpellWord(word);
    return std::string(chars.size(), '?');
  } catch (const std::exception&) {
    ShowError("Error fetching transcription for " + word);
    return "?";
  }
}

std::string TTwinRegistries::SpellWord(const std::string& word) {
  std::string spelled;
  for (const std::string& c : Characters(word)) {
    if (!spelled.empty()) spelled += ' ';
    // Digits and other signs are copied as they are, so "BC1" becomes "bi: si: 1" within the
    // quotes.
    spelled += IsLetter(c) ? GetWordTranscription(c) : c;
  }
  return "\"" + spelled + "\"";
}

std::string TTwinRegistries::GetTextTranscription(const std::string& text) {
  try {
    std::string rest = text, result;
    while (!rest.empty()) {
      std::string word;
      // NextWord must take the word off rest, or the loop would not advance; an empty word means
      // that none is left.
      NextWord(rest, word);
      if (word.empty()) break;
      const std::vector<std::string> chars = Characters(word);
      if (chars.size() > 30) {
        word.clear();
        // The cut is made by characters, not bytes, so it cannot split a multi-byte one.
        for (size_t i = 0; i < 30; ++i) word += chars[i];
      }
      if (!result.empty()) result += ' ';
      result += GetWordTranscription(word);
    }
    const size_t first = result.find_first_not_of(' ');
    // A blank result needs its own case, because substr throws when it starts at npos.
    return first == std::string::npos ? std::string() : result.substr(first, result.find_last_not_of(' ') - first + 1);
  } catch (const std::exception&) {
    ShowError("Cannot get transcription of " + text);
    return {};
  }
}

void TTwinRegistries::ListTwinUsers(int which, int32_t position,
                                    std::vector<std::pair<std::string, int32_t>>& lines) {
  // Cleared before the try block, so a failure cannot leave entries from an earlier call.
  lines.clear();
  try {
    TOneTwinRegistry& owner = which == 1 ? words_ : transcriptions_;
    TOneTwinRegistry& twin = which == 1 ? transcriptions_ : words_;
    std::vector<int32_t> users;
    owner.GetNoOfUser(position, users, false);
    // The users of a member are positions in the other registry, so their titles must be read from
    // the twin.
    for (int32_t u : users) lines.emplace_back(Title(twin, u), u);
  } catch (const std::exception&) {
    ShowError("Cannot enumerate over registry users at member " + std::to_string(position));
  }
}

fs::path PreparePhoneticFolder(const fs::path& programFolder, const fs::path& shippedFolder,
                               const std::string& stem) {
  const std::string name = stem.substr(0, 7);
  auto complete = [&](const fs::path& folder) {
    // Both ".reg" files must be there; half a pair counts as none.
    return FileExistsPlain((folder / (name + "1.reg")).string()) && FileExistsPlain((folder / (name + "2.reg")).string());
  };
  const fs::path own = programFolder / "phonetic";
  if (complete(own)) return own;
  if (shippedFolder.empty() || !complete(shippedFolder)) return {};
  // The shipped files may lie where this user cannot write: the user's own
  // copy takes the changes.
  if (!MakeDirectoryPath(own.string())) return {};
  for (const char* twin : {"1", "2"}) {
    std::vector<std::string> files;
    // The pattern takes every file of that twin, such as "English1.mem" beside "English1.reg".
    CountFiles((shippedFolder / (name + twin + ".*")).string(), &files);
    for (const auto& f : files)
      if (!CopyFileChecked(f, (own / fs::path(f).filename()).string())) return {};
  }
  return complete(own) ? own : fs::path();
}

}  // namespace kv
