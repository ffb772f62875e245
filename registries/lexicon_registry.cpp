/*
 * Keeps the index from words to the texts that hold them. Adding and removing cut a text with the
 * same NextWord, so a removal meets the very words the adding made; RemoveWordsOfTexts does it for
 * many texts at once, grouped by word. While CompileLexicon is off these three return at once and
 * leave the index as it is. BrowseWordUsers goes the other way, from a word to its texts and on to
 * the elements using them, through a temporary subset of the text registry.
 */
#include "registries/lexicon_registry.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "collection/collection_view.h"
#include "foundation/element_window_services.h"
#include "registries/registry_dialogs.h"

namespace kv {

namespace {

// Takes an unsigned byte: as a signed char, the bytes of a UTF-8 character would be negative and
// fail the first test.
bool IsWordByte(unsigned char c) {
  return c >= 127 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '\'' ||
         c == '-' || c == '_';
}

// Gives text.size() when no further word follows, which both callers can pass on to substr and
// erase.
size_t SkipSeparators(const std::string& text, size_t at) {
  while (at < text.size() && !IsWordByte(static_cast<unsigned char>(text[at]))) ++at;
  return at;
}

}  // namespace

// From "  Hello, world!" the first call cuts "Hello" and leaves "world!", the second cuts "world"
// and leaves nothing. A text without a word gives an empty word and an empty text, which ends the
// callers' loops.
void NextWord(std::string& text, std::string& word) {
  size_t start = SkipSeparators(text, 0), end = start;
  while (end < text.size() && IsWordByte(static_cast<unsigned char>(text[end]))) ++end;
  word = text.substr(start, end - start);
  text.erase(0, SkipSeparators(text, end));
}

TLexiconRegistry::TLexiconRegistry(std::string collectionFolder)
    : TRegistry(rkLexicon, "lexicon", std::move(collectionFolder)) {
  Initialize();
}

void TLexiconRegistry::AddWords(const std::string& text, int32_t textPosition) {
  if (!CompileLexicon) return;
  std::string rest = text;
  try {
    std::unique_ptr<TProgressBox> box;
    if (text.size() > 15000) {
      IRegistry* texts = CollectionViewSeam->GetRegistry(rkText);
      box = std::make_unique<TProgressBox>();
      box->Start("Lexicon (" + std::to_string(textPosition) + " of " +
                     std::to_string(texts ? texts->CountMemberRecords() : 0) + ")=" + text.substr(0, 50),
                 static_cast<int64_t>(text.size()));
    }
    TFilesBracket files(*this);
    // Counts the bytes of words without their separators, so it does not exceed the total given to
    // the box.
    int64_t fed = 0;
    while (!rest.empty()) {
      std::string word;
      NextWord(rest, word);
      if (word.empty()) break;
      AddItem(word, textPosition);
      fed += static_cast<int64_t>(word.size());
      if (box && fed % 150 == 0) {
        box->ShowDone(fed);
        if (box->Break()) break;
      }
    }
  } catch (const std::exception& e) {
    // The rest shows how far the work came: the word that failed is already cut off in front of
    // it.
    WriteFailed("Cannot add to lexicon\r\n" + rest, e);
  }
}

void TLexiconRegistry::RemoveWords(const std::string& text, int32_t textPosition) {
  if (!CompileLexicon) return;
  std::string rest = text;
  try {
    TFilesBracket files(*this);
    while (!rest.empty()) {
      std::string word;
      NextWord(rest, word);
      if (word.empty()) break;
      int32_t position = 0, user = textPosition;
      // A word the lexicon does not know is passed over without a message.
      if (FindMember(word, position)) RemoveMemberUser(position, user);
    }
  } catch (const std::exception& e) {
    WriteFailed("Cannot remove from lexicon\r\n" + rest, e);
  }
}

void TLexiconRegistry::RemoveWordsOfTexts(const std::vector<std::pair<std::string, int32_t>>& texts) {
  if (!CompileLexicon || texts.empty()) return;
  // Every use a word's text gave it, as RemoveWords takes them one by one:
  // a word twice in a text is two uses.
  std::map<std::string, std::vector<int32_t>> byWord;
  // Texts "red rose" at 4 and "red" at 5 give red the list {4, 5} and rose {4}, so red is looked
  // up once instead of twice.
  for (const auto& [text, position] : texts) {
    std::string rest = text;
    while (!rest.empty()) {
      std::string word;
      NextWord(rest, word);
      if (word.empty()) break;
      byWord[word].push_back(position);
    }
  }
  try {
    TFilesBracket files(*this);
    std::vector<TMemberUsersChange> changes;
    std::vector<int32_t> listed;
    for (auto& [word, gone] : byWord) {
      int32_t position = 0;
      if (!FindMember(word, position) || position <= 0) continue;
      TRegistryMemberRecord r;
      ReadRecord(position, r);
      // A deleted word, or one merged into another, has no users of its own to change.
      if (r.TextOffset == 0 || r.Redirected != 0) continue;
      GetNoOfUser(position, listed, false);
      // Each use taken off the newest link of its text, as a removal walks
      // the chain from its newest link. A word that lists every user (its
      // count below the listing limit) and not the text has let it go
      // already: a deletion cut off after its words is done again.
      const bool everyUserListed = r.UseCount < MaxListedUsers;
      int32_t taken = 0;
      // With a use count of 3, all listed as {4, 6, 5}, and gone {4, 5, 8}, the texts 4 and 5 are
      // erased and counted; 8 is not found and not counted. The word keeps {6} and a count of 1.
      for (const int32_t text : gone) {
        const auto at = std::find(listed.rbegin(), listed.rend(), text);
        if (at != listed.rend()) listed.erase(std::next(at).base());
        if (at != listed.rend() || !everyUserListed) ++taken;
      }
      if (taken == 0) continue;
      // The count is held at 0 or above, even if more uses are taken than the record knows.
      changes.push_back({position, std::max<int32_t>(0, r.UseCount - taken), listed});
    }
    SetMembersUsers(changes);
  } catch (const std::exception&) {
    ReportAccessError("Cannot remove the words of " + std::to_string(texts.size()) + " texts from the lexicon");
  }
}

bool TLexiconRegistry::BrowseWordUsers(int32_t position) {
  auto* texts = dynamic_cast<TRegistry*>(CollectionViewSeam->GetRegistry(rkText));
  if (texts == nullptr || IsInvalidPosition(position)) return false;
  int subset = 0;
  if (!texts->GetNextSubsetNo(subset)) return false;
  std::vector<int32_t> users;
  {
    TProgressBox box;
    box.Start("Browsing text users", MaxListedUsers);
    GetNoOfUser(position, users, false);
  }
  texts->StoreSubset(subset, users);
  // CollectSubsetUsers is given no subset number, so the new subset has to be the current one;
  // both ways out below set it back to 0.
  texts->SetSubset(subset);
  const std::string folder = CollectionViewSeam->SubsetsFolder();
  if (folder.empty()) {
    texts->SetSubset(0);
    return false;
  }
  const std::string file = (std::filesystem::path(folder) / "lexicon.sub").string();
  texts->CollectSubsetUsers(file, "Lexicon");
  texts->SetSubset(0);
  return RegistryDialogsSeam->OpenElementBrowser(file, {});
}

}  // namespace kv
