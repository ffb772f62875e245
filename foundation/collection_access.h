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

// What a write of the collection changes. Learning: the learning data of its
// elements (grades, status, schedule, parameters, repetition history,
// queues), which learn-only access allows. Content: everything else
// (elements added or deleted, the knowledge tree, components, titles,
// types, registries), which only full access allows.
enum class TWriteKind : uint8_t { Learning, Content };

// Whether the access mode allows the write; readOnly: the collection's files
// or medium cannot be written whatever the mode. Nothing is written either
// after a change stopped halfway (stepwise_change.h).
bool MayWrite(TWriteKind kind, bool readOnly = false);
// Called where a write begins: throws, before anything changes, when the
// write is not allowed ("The collection is read-only", "The collection is
// open for learning only").
void CheckWriteAccess(TWriteKind kind, bool readOnly = false);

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
