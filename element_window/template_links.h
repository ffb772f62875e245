#pragma once
// The element's tie to its template and the components of template members,
// as the element window reads and writes them.
#include <cstdint>

#include "collection/component_data.h"

namespace kv {

class TDatabase;

// The element's template member (0 none or deleted element) and setting it,
// which moves the element from the old member's users to the new one's.
int32_t GetElementTemplate(TDatabase& db, int32_t element);
void SetElementTemplate(TDatabase& db, int32_t element, int32_t member);

// Loads the components of a template member (as element 0); false, with the
// set left empty, when the member holds none.
bool LoadTemplateData(TDatabase& db, int32_t member, TComponentData& data);

// Overwrites template member's components with data, a layout that receives
// the content of source (the template's previous data): unmatched layout
// components are dropped unless allOptions. The template becomes a user of
// data's members and stops using source's. Returns the store position, -1 on
// failure (reported).
int32_t OverwriteTemplate(TDatabase& db, int32_t member, TComponentData& data, bool allOptions,
                          TComponentData& source);

}  // namespace kv
