/*
 * Keeps one pair of mappings per collection object, keyed by the object's address.
 */
#include "collection/record_mappings.h"

#include <map>
#include <memory>

namespace kv {

namespace {
std::map<const TDatabase*, std::unique_ptr<TRecordMappings>>& Mappings() {
  static std::map<const TDatabase*, std::unique_ptr<TRecordMappings>> mappings;
  return mappings;
}
}  // namespace

TRecordMappings& RecordMappingsOf(const TDatabase& db) {
  std::unique_ptr<TRecordMappings>& m = Mappings()[&db];
  if (!m) m = std::make_unique<TRecordMappings>();
  return *m;
}

// Needed before the address is reused, or a new collection there would be handed the old mappings.
void ForgetRecordMappings(const TDatabase& db) { Mappings().erase(&db); }

}  // namespace kv
