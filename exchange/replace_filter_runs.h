#pragma once
// The replace filter applied to the members of a registry window's list and
// to the texts of the whole collection, with a report of every change.
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class TDatabase;
class IRegistry;

// The filter choice: a .flt file of the program's filters folder becomes the
// collection's filter file; "" when none is chosen.
std::string ChooseFilterFile(TDatabase& db);
// Loads the collection's filter file, choosing one first when it is not set
// or gone; false when there is none or it cannot be read.
bool LoadCollectionFilter(TDatabase& db);

// Filters each member of positions once, in their order (the list is a
// snapshot: a renamed member moving in the name order is not met again).
// The count of members replaced; -1 when nothing ran.
int32_t ApplyFilterToRegistry(TDatabase& db, IRegistry& registry, const std::vector<int32_t>& positions);

// The main window's "Apply filter" with the filter file just chosen: the title and the component texts of
// every element through the filter, each text member once however many
// elements use it; cut texts marked for the comment go to the element's
// comment under the component's tag. The count of texts replaced; -1 when
// nothing ran.
int32_t ApplyFilterToCollection(TDatabase& db);

}  // namespace kv
