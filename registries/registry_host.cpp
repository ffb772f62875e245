#include "registries/registry_host.h"

#include <stdexcept>

namespace kv {

std::string IRegistryHost::ElementCaption(int32_t element) { return "Element #" + std::to_string(element); }
std::string IRegistryHost::ElementTitle(int32_t element) { return ElementCaption(element); }
bool IRegistryHost::IsElementDeleted(int32_t element) { return element <= 0; }

void IRegistryExchange::WriteTranslationTextLine(std::ostream&, int32_t, bool, int32_t&, int) {
  throw std::runtime_error("Translation export is not available");
}
void IRegistryExchange::WriteTranslationWordLine(std::ostream&, int, int32_t, int32_t&, int) {
  throw std::runtime_error("Translation export is not available");
}

namespace {
IRegistryHost defaultHost;
IRegistryExchange defaultExchange;
}  // namespace

TSeam<IRegistryHost> RegistryHostSeam(&defaultHost);
TSeam<IRegistryExchange> RegistryExchangeSeam(&defaultExchange);

}  // namespace kv
