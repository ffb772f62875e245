// The registries' seam to import and export.
#include "exchange/registry_text_exchange.h"

#include "collection/database.h"
#include "exchange/replace_filter.h"
#include "exchange/registry_text_import.h"
#include "exchange/replace_filter_runs.h"
#include "exchange/translation_export.h"
#include "registries/registry_exchange.h"

namespace kv {

// Connects the registries to the replace filter and to the import and export functions through one
// object installed in a seam. The calls that need a collection go to the global Database and do
// nothing while it is null.
std::string FilterTag;

namespace {

class TRegistryExchange final : public IRegistryExchange {
 public:
  // Members are filtered with a start delimiter cutting to the end.
  bool FilterString(std::string& text, int, std::string& cutText, std::string& tagName) override {
    // The filter appends to this text, so an earlier member's cut would otherwise stay in front.
    cutText.clear();
    tagName = FilterTag;
    return ReplaceFilter.FilterString(text, true, cutText);
  }
  void WriteTranslationTextLine(std::ostream& out, int32_t position, bool, int32_t& count, int mode) override {
    if (Database) WriteTranslationRecord(*Database, out, position, 0, count, mode);
  }
  void WriteTranslationWordLine(std::ostream& out, int kind, int32_t position, int32_t& count, int mode) override {
    if (Database) WriteTranscriptionRecord(*Database, out, kind, position, count, mode);
  }
  void ImportRegistryTextFile(IRegistry& registry) override {
    // The qualifier is needed: the plain name would find this member, not the free function.
    if (Database) kv::ImportRegistryTextFile(*Database, registry);
  }
  void ApplyFilterToRegistry(IRegistry& registry, const std::vector<int32_t>& positions) override {
    if (Database) kv::ApplyFilterToRegistry(*Database, registry, positions);
  }
};

}  // namespace

void InstallRegistryExchange() {
  // Static, so the installed pointer stays valid after this function returns.
  static TRegistryExchange exchange;
  RegistryExchangeSeam.Install(&exchange);
}

}  // namespace kv
