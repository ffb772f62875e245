#pragma once
// A branch of the knowledge tree made a category: the category record is
// completed (templates that are missing give way to the predefined ones),
// added to the category registry and made current, and the branch's root
// takes the category. Shared by the category wizard and "Convert branch".
#include <cstdint>
#include <string>

#include "collection/registry_services.h"

namespace kv {

class TDatabase;

// Adds the category of the record (its root and hook set) under the name;
// the new position, 0 when it could not be added. Throws on a failure.
int32_t AddBranchCategory(TDatabase& db, TCategoryRecord& record, const std::string& name);

}  // namespace kv
