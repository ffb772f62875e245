#pragma once
// The access mode of the open collection. Writers check it before they touch
// a file: read-only writes nothing, learn-only writes learning data (queues,
// subsets) but no structure, full access writes everything.
#include <cstdint>

namespace kv {

enum TAccessMode : uint8_t {
  amReadOnly = 0,
  amLearnOnly = 1,
  amFullAccess = 2,
};

extern TAccessMode CollectionAccess;

inline bool FullAccess() { return CollectionAccess == amFullAccess; }

// Sets CollectionAccess for a scope and restores the previous mode.
class TAccessModeGuard {
 public:
  explicit TAccessModeGuard(TAccessMode mode) : old_(CollectionAccess) { CollectionAccess = mode; }
  ~TAccessModeGuard() { CollectionAccess = old_; }
  TAccessModeGuard(const TAccessModeGuard&) = delete;
  TAccessModeGuard& operator=(const TAccessModeGuard&) = delete;

 private:
  TAccessMode old_;
};

}  // namespace kv
