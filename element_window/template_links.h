#pragma once
// The components of template members, as the element window reads and
// writes them (the element's tie to its template is the collection's
// GetTemplate and SetTemplate).
#include <cstdint>

#include "collection/component_data.h"

namespace kv {

class TDatabase;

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
