#pragma once
// Converters of the older registry files, run while a registry of an older
// collection is created: stem.iti (18-byte records, text lengths measured in
// stem.reg) -> stem.inf (26 bytes) -> stem.mem (30 bytes), and the old font
// list info\fonts.dat (58 bytes) -> registry\font.dat (59 bytes). Each writes
// the new file from its first record, deletes the old file only after a
// complete conversion and shows its progress. `stem` is the full path of the
// registry's files without extension.
#include <cstdint>
#include <string>

namespace kv {

// Length of the .reg entry at a 1-based offset as the older versions
// measured it: the non-zero bytes up to a zero byte, plus 6 for the
// terminator; the file's end or 255 bytes end it without the 6.
int32_t OldRegistryTextLength(const std::string& regFile, int32_t offset);

// A failure is reported ("Cannot create " + stem + ".inf") and leaves the
// old file in place.
void UpgradeRegistryItiFile(const std::string& stem);
// A failure is fatal: "Cannot create " + stem + ".mem".
void UpgradeRegistryInfFile(const std::string& stem);
// collectionFolder holds the info and registry folders.
void UpgradeFontFile(const std::string& collectionFolder);

// A video member's file saved with the extension ".mpeg" takes the name
// ".mpg" that the program looks for: beside the path, or else at the slot's
// primary file, whose name path then takes. Only for the extension "mpg"
// and a path whose file is missing. A read-only collection keeps the file's
// name: path then names the ".mpeg" file.
void RestoreMpegFileName(std::string& path, int32_t slot, const std::string& extension);

}  // namespace kv
