#pragma once
// What a file extension says of a file: the registry kind that keeps such
// files (the format code within the kind is ExtensionToFileFormat of
// foundation/file_kinds.h), and the names of the formats.
#include <cstdint>
#include <string>

namespace kv {

// Extension without the dot, any case. Unknown extensions are programs (8).
uint8_t ExtensionToRegistryKind(const std::string& extension);
// "-" for a pair without a name.
std::string FileFormatName(uint8_t registryKind, uint8_t format);

}  // namespace kv
