// The registries' seam to import and export.
#include "exchange/registry_text_exchange.h"

#include "collection/database.h"
#include "exchange/replace_filter.h"
#include "exchange/replace_filter_runs.h"
#include "registries/registry_exchange.h"

namespace kv {

std::string FilterTag;

namespace {

class TRegistryExchange final : public IRegistryExchange {
 public:
  // Members are filtered with a start delimiter cutting to the end.
  bool FilterString(std::string& text, int, std::string& cutText, std::string& tagName) override {
    cutText.clear();
    tagName = FilterTag;
    return ReplaceFilter.FilterString(text, true, cutText);
  }
  void ApplyFilterToRegistry(IRegistry& registry, const std::vector<int32_t>& positions) override {
    if (Database) kv::ApplyFilterToRegistry(*Database, registry, positions);
  }
};

}  // namespace

void InstallRegistryExchange() {
  static TRegistryExchange exchange;
  RegistryExchangeSeam.Install(&exchange);
}

}  // namespace kv
