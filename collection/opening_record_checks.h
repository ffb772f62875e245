#pragma once
// The opening's look at the ends of the record files (the first and last
// records of the element file, the tree, the repetition history, the pending
// queue and the retention files; the users of the last comment and template
// members): a few reads whatever the collection's size, so that damage that
// lies where files end or begin is reported at the opening instead of
// staying silent until the repair's own check finds it.
#include <string>
#include <vector>

namespace kv {

class TDatabase;

// Adds one line for each damaged record found. The collection's queues and
// registries must be open.
void CheckEndRecords(TDatabase& db, std::vector<std::string>& damage);

}  // namespace kv
