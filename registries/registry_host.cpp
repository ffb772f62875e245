#include "registries/registry_host.h"

#include <stdexcept>

#include "collection/database.h"
#include "foundation/conversions.h"

namespace kv {

namespace {
// The collection object when one is open.
TDatabase* OpenCollection() { return Database != nullptr && Database->CollectionOpen ? Database : nullptr; }
}  // namespace

std::string IRegistryHost::ElementCaption(int32_t element) {
  if (TDatabase* db = OpenCollection()) return db->ElementCaption(element);
  return "Element #" + std::to_string(element);
}

std::string IRegistryHost::ElementTitle(int32_t element) {
  if (TDatabase* db = OpenCollection()) return db->GetTitleText(element);
  return ElementCaption(element);
}

bool IRegistryHost::IsElementDeleted(int32_t element) {
  if (element <= 0) return true;
  if (TDatabase* db = OpenCollection()) return element > db->GetElementCount() || db->IsDeleted(element);
  return false;
}

void IRegistryHost::AddToElementComment(int32_t element, const std::string& text) {
  if (TDatabase* db = OpenCollection()) db->AddComment(element, text);
}

bool IRegistryHost::CollectionFont(bool answer, TFontRecord& font) {
  TDatabase* db = OpenCollection();
  if (!db) return false;
  FontToFontRecord(answer ? db->AnswerFont : db->QuestionFont, font);
  return true;
}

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
