#pragma once
// What the registries need of import and export: the replace filter and the
// translation export's line writers. The exchange module installs its
// implementation; the fallback filters nothing and cannot export.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/seam.h"

namespace kv {

class IRegistry;

class IRegistryExchange {
 public:
  virtual ~IRegistryExchange() = default;
  // Applies the loaded replace filter; true when the text changed. May cut a
  // tagged part out (cutText) and name its tag (tagName).
  virtual bool FilterString(std::string& text, int mode, std::string& cutText, std::string& tagName) {
    return false;
  }
  // One block of the translation export for a text/translation member.
  virtual void WriteTranslationTextLine(std::ostream& out, int32_t position, bool flag, int32_t& count, int mode);
  // One block for a lexicon or phonetic-word member.
  virtual void WriteTranslationWordLine(std::ostream& out, int kind, int32_t position, int32_t& count, int mode);
  // The registry window's "Apply filter" on the members of its list, each
  // once, in the list's order.
  virtual void ApplyFilterToRegistry(IRegistry& registry, const std::vector<int32_t>& positions);
  // The registry window's "Import text": texts of the registry's members
  // (transcriptions for the phonetic word registry) read back from a file.
  virtual void ImportRegistryTextFile(IRegistry& registry);
};

extern TSeam<IRegistryExchange> RegistryExchangeSeam;

}  // namespace kv
