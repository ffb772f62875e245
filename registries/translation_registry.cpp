#include "registries/translation_registry.h"

#include <stdexcept>

#include "foundation/collection_access.h"
#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "collection/collection_view.h"
#include "foundation/element_window_services.h"
#include "registries/registry_dialogs.h"
#include "platform/atomic_replace.h"
#include "registries/registry_file.h"

namespace kv {

namespace {

// Null when there is no such registry or it is not a TRegistry, so callers test the result.
TRegistry* Translations() { return dynamic_cast<TRegistry*>(CollectionViewSeam->GetRegistry(rkTranslation)); }

}  // namespace

TTranslationRegistry::TTranslationRegistry(std::string language, std::string collectionFolder)
    : TRegistry(rkTranslation, std::move(language), std::move(collectionFolder)) {
  Initialize();
}

std::string GetTranslation(int32_t position) {
  TRegistry* translations = Translations();
  if (translations == nullptr || position <= 0 || position > translations->CountMemberRecords()) return "???";
  std::string text;
  int32_t p = position;
  translations->GetMemberName(p, text);
  return text.empty() || text == "?" ? "???" : text;
}

// Without a text registry the title stays empty, so the position counts as translated.
bool IsTranslated(int32_t position) {
  IRegistry* texts = CollectionViewSeam->GetRegistry(rkText);
  std::string title;
  int32_t p = position;
  if (texts) texts->GetMemberTitle(p, title);
  return title.empty() || GetTranslation(position) != "???";
}

void SetTranslation(TRegistry& translations, int32_t position, const std::string& translation) {
  // The record must exist before it can be renamed or deleted, so the registry is filled up first.
  if (!translations.FillUpToPosition(position)) throw std::runtime_error("the translations do not reach it");
  const std::string trimmed = TrimMemberName(translation);
  // A rename that fails reports itself.
  if (!trimmed.empty() && trimmed != "?") {
    translations.RenameMember(position, trimmed, false);
  } else if (!translations.IsMemberDeleted(position)) {
    translations.DeleteMember(position, false);
  }
}

int32_t ReplaceTranslation(IRegistry& texts, int32_t position, const std::string& text,
                           const std::string& translation) {
  TRegistry* translations = Translations();
  if (translations == nullptr) {
    ReportBug("ReplaceTranslation called on TranslationRegistry=nil");
    return position;
  }
  try {
    // position is overwritten before anything later can throw: a failed add returns 0, while a
    // failed translation still returns the text's new position.
    position = texts.AddMember(text);
    if (position == 0) throw std::runtime_error("the text was not added");
    SetTranslation(*translations, position, translation);
    return position;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot replace translation:\r\n" + text + "\r\n" + translation, e);
    return position;
  }
}

void SelectUntranslated(TRegistry& texts, int subsetNo) {
  try {
    std::vector<int32_t> members;
    for (int32_t i = 1; i <= texts.SubsetCount(texts.CurrentSubset()); ++i) members.push_back(texts.PositionAtIndex(i));
    std::vector<int32_t> found;
    TProgressBox box;
    box.Start("Selecting untranslated members", static_cast<int64_t>(members.size()));
    for (size_t i = 0; i < members.size(); ++i) {
      // Progress and cancel are polled at every third member: with 7 members, at i = 0, 3 and 6.
      if (i % 3 == 0) {
        box.ShowDone(static_cast<int64_t>(i));
        box.SetCounter("Found:", static_cast<int64_t>(found.size()));
        if (box.Break()) break;
      }
      if (!IsTranslated(members[i])) found.push_back(members[i]);
    }
    // Cancelling only leaves the loop, so the members found so far are still stored.
    texts.StoreSubset(subsetNo, found);
    // The registry window reads the last list of untranslated members here.
    if (CollectionAccess != amReadOnly)
      ReplaceFile(std::filesystem::path(texts.GetFileStem() + ".UNT"), found.data(), found.size() * 4);
  } catch (const std::exception& e) {
    ShowExceptionError("Error selecting untranslated members", e);
  }
}

}  // namespace kv
