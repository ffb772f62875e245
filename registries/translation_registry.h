#pragma once
// The translation registry (kind 10; stem the collection's translation
// language, folder "translat"): member P holds the translation of text member
// P, so its positions follow the text registry's and its names may repeat. A
// position without a translation reads as "?".
#include <cstdint>
#include <string>

#include "registries/registry.h"

namespace kv {

class TTranslationRegistry final : public TRegistry {
 public:
  TTranslationRegistry(std::string language, std::string collectionFolder);
};

// The translation of text member P: "???" when there is none (no
// translation registry, a position beyond it, an empty text or "?").
std::string GetTranslation(int32_t position);
// True when the text has an empty title or a translation.
bool IsTranslated(int32_t position);
// Gives text position P the translation (trimmed); an empty translation or
// "?" deletes the one it had.
void SetTranslation(TRegistry& translations, int32_t position, const std::string& translation);
// Finds or adds text in the text registry and gives its position the
// translation; an empty translation or "?" deletes it. The text's position.
int32_t ReplaceTranslation(IRegistry& texts, int32_t position, const std::string& text,
                           const std::string& translation);
// The members of the registry's current subset that have no translation,
// saved as subset n and copied to S.UNT.
void SelectUntranslated(TRegistry& texts, int subsetNo);

}  // namespace kv
