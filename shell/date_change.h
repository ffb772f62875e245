#pragma once
// The warning about a clock set back, or a collection left unused for long,
// when a collection with memorized elements is opened. OpenedAt is the moment
// its record was read, LastUsedAt the modification time of its file before.
#include <string>

#include "foundation/codecs.h"

namespace kv {

// Due when the clock stands more than half a day before the last use, or
// more than ten days (rounded to whole days) after it.
bool DateChangeWarningDue(TDateTime openedAt, TDateTime lastUsedAt);
// The question to continue, or empty when no warning applies.
std::string DateChangeQuestion(TDateTime openedAt, TDateTime lastUsedAt, const std::string& collectionName);

}  // namespace kv
