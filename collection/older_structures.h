#pragma once
// Converters of the files that older versions of the program kept, run while
// a collection of an older format opens: each turns one old file into its
// current counterpart and deletes the old file only once the new one is
// complete (see record_conversion.h). `folder` is the collection folder that
// holds info and registry. The registry files have their own converters in
// registry_upgrade.h.
#include <cstdint>
#include <string>

namespace kv {

class TDatabase;

// info\burden.dat (6-byte days) -> info\workload.dat.
void UpgradeBurdenFile(const std::string& folder);
// info\reps.dat (17-byte records) -> info\RepHist.dat.
void UpgradeRepsFile(const std::string& folder);
// info\hierarch.dat (33-byte records) -> info\contents.dat. Throws after
// reporting "Cannot create contents.dat".
void UpgradeHierarchyFile(const std::string& folder);
// info\iteminfo.dat (39-byte records) with its optional companion
// info\optional.dat (24-byte records, the comment first) -> info\elinfo.dat.
// Throws after reporting "Cannot create elinfo.dat".
void UpgradeItemInfoFile(const std::string& folder);
// info\appnodes.dat (93-byte categories) -> members of the open collection's
// category registry, each with the elements of its root's branch as users.
void UpgradeAppNodesFile(TDatabase& db);
// Where a collection holds a file and the file that replaced it, the one
// that its format version does not use goes: above version 8 the older.
void RemoveSupersededFiles(const std::string& folder, uint8_t version);

}  // namespace kv
