/*
 * Supplies the fallback behind RegistryExchangeSeam: its export writers, filter run and text
 * import throw runtime_error, while the inline FilterString reports no change.
 */
#include "registries/registry_exchange.h"

#include <stdexcept>

namespace kv {

// The throw leaves ExportToTextFile ahead of its ReplaceFile, so the target file stays as it was.
void IRegistryExchange::WriteTranslationTextLine(std::ostream&, int32_t, bool, int32_t&, int) {
  throw std::runtime_error("Translation export is not available");
}
void IRegistryExchange::WriteTranslationWordLine(std::ostream&, int, int32_t, int32_t&, int) {
  throw std::runtime_error("Translation export is not available");
}

void IRegistryExchange::ApplyFilterToRegistry(IRegistry&, const std::vector<int32_t>&) {
  throw std::runtime_error("Replace filters are not available");
}

void IRegistryExchange::ImportRegistryTextFile(IRegistry&) {
  throw std::runtime_error("Registry text import is not available");
}

namespace {
IRegistryExchange defaultExchange;
}  // namespace

TSeam<IRegistryExchange> RegistryExchangeSeam(&defaultExchange);

}  // namespace kv
