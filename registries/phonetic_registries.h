#pragma once
// The phonetic registries of the program's "phonetic" folder, shared by all
// collections: words (kind 11, stem + "1") and their transcriptions (kind 12,
// stem + "2") as twin members. A word W and its transcription T name each
// other in their Slot and each is a user of the other.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "registries/text_registry.h"

namespace kv {

class TTwinRegistries;

class TOneTwinRegistry final : public TTextRegistry {
 public:
  TOneTwinRegistry(TTwinRegistries& owner, TRegistryKind kind, std::string stem, std::string programFolder);
  TOneTwinRegistry* Twin() const { return twin_; }
  TTwinRegistries& Owner() const { return owner_; }
  void SetTwin(TOneTwinRegistry* twin) { twin_ = twin; }
  // Deletes the member; each of its users, a member of the twin registry,
  // loses it as a user.
  void DeleteTwinMember(int32_t position, bool confirm);

 private:
  TTwinRegistries& owner_;
  TOneTwinRegistry* twin_ = nullptr;
};

class TTwinRegistries final : public ITwinRegistries {
 public:
  // The stem is cut to 7 characters; the files lie in programFolder/phonetic.
  TTwinRegistries(const std::string& programFolder, const std::string& stem);
  IRegistry* Words() override { return &words_; }
  IRegistry* Transcriptions() override { return &transcriptions_; }
  TOneTwinRegistry& WordRegistry() { return words_; }
  TOneTwinRegistry& TranscriptionRegistry() { return transcriptions_; }

  void OpenFiles(bool& opened1, bool& opened2);
  void CloseFiles(bool opened1, bool opened2);

  // The word and the transcription, found or added, linked both ways; the
  // word's position.
  int32_t AddPair(const std::string& word, const std::string& transcription);
  // A known word gets the new transcription; a new one is added with it.
  void StoreTranscription(const std::string& word, const std::string& transcription);
  void UpdateTranscription(int32_t wordPosition, const std::string& transcription);
  std::string GetTranscriptionOf(int32_t wordPosition);
  std::string GetSourceOf(int32_t transcriptionPosition);
  // The transcription of a word by the rules for words that are not in the
  // registry: a case variant, hyphenated parts, "'s", spelled abbreviations,
  // else one "?" per character; "?" for a word over 20 characters.
  std::string GetWordTranscription(const std::string& word);
  std::string GetTextTranscription(const std::string& text);
  // The letters' own transcriptions, separated by spaces, in double quotes.
  std::string SpellWord(const std::string& word);
  // The users of a word (which 1) or transcription member with their
  // titles in the twin registry, each with its position.
  void ListTwinUsers(int which, int32_t position, std::vector<std::pair<std::string, int32_t>>& lines);

 private:
  TOneTwinRegistry words_, transcriptions_;
};

// The phonetic folder to open: the user's program folder, with the shipped
// registries of the language copied there when it has none of its own yet.
// Empty when neither has both files.
std::filesystem::path PreparePhoneticFolder(const std::filesystem::path& programFolder,
                                            const std::filesystem::path& shippedFolder, const std::string& stem);

}  // namespace kv
