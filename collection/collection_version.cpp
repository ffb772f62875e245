#include "collection/collection_version.h"

namespace kv {

std::string CollectionVersionName(uint8_t formatVersion) {
  // One name per generation; a generation may have written several formats.
  if (formatVersion <= 1) return "Kelvandor 1";
  if (formatVersion <= 6) return "Kelvandor 2";
  if (formatVersion <= 8) return "Kelvandor 3";
  if (formatVersion == 9) return "Kelvandor 4";
  if (formatVersion == 10) return "Kelvandor 5";
  if (formatVersion <= 12) return "Kelvandor 6";
  if (formatVersion == 13) return "Kelvandor 7";
  if (formatVersion == 14) return "Kelvandor 2004";
  return "Unknown";
}

}  // namespace kv
