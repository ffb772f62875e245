#pragma once
// The names of the program generations that wrote each collection format.
#include <cstdint>
#include <string>

namespace kv {

// The generation that wrote a collection of this format version (the
// FormatVersion byte of the .kno record); "Unknown" above the current one.
std::string CollectionVersionName(uint8_t formatVersion);

}  // namespace kv
