#pragma once
// The lexicon (kind 3, "lexicon"): the words of the text registry's texts.
// A word's users are the positions of the texts that contain it. New texts
// feed it and deleted texts leave it only while CompileLexicon is on.
#include <string>

#include "registries/registry.h"

namespace kv {

// Words are runs of letters, digits, ' - _, the character 127 and every
// byte above 127 (so a UTF-8 character stays whole); every other character
// up to 126 separates them. Skips the separators before the next word, cuts
// the word out of text and skips the separators after it.
void NextWord(std::string& text, std::string& word);

class TLexiconRegistry final : public TRegistry, public ILexiconRegistry {
 public:
  explicit TLexiconRegistry(std::string collectionFolder);

  // Each word of the text gains the text position as a user.
  void AddWords(const std::string& text, int32_t textPosition) override;
  // Each word of the text loses it; a word left without users goes.
  void RemoveWords(const std::string& text, int32_t textPosition) override;
  // Each word of the texts looked up once, its users set in one pass, the
  // words left without users deleted together.
  void RemoveWordsOfTexts(const std::vector<std::pair<std::string, int32_t>>& texts) override;
  // The texts using the word become a subset of the text registry, the
  // elements using those texts the file "lexicon.sub" of the subsets folder,
  // on which an element browser opens; false when none was opened.
  bool BrowseWordUsers(int32_t position);
};

}  // namespace kv
