#pragma once
// "dddddd, tt": the locale's long date and its long time, as the program's
// reports and mails stamp them.
#include <string>

#include "foundation/day_numbers.h"

namespace kv {

std::string LongDateTimeText(TDateTime dt);

}  // namespace kv
