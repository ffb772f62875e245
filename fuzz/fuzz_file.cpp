// The name of the file a target damages, the one part of a reader's target
// that differs from its siblings.
#include "fuzz/fuzz_support.h"

#ifndef KV_FUZZ_FILE
#error "KV_FUZZ_FILE names the file under test"
#endif

namespace kv::fuzz {
const char* const FuzzFile = KV_FUZZ_FILE;
#ifdef KV_FUZZ_INTERRUPTED
const bool FuzzInterrupted = true;
#else
const bool FuzzInterrupted = false;
#endif
#ifdef KV_FUZZ_REPAIR
const bool FuzzRepair = true;
#else
const bool FuzzRepair = false;
#endif
#ifdef KV_FUZZ_OLDER
const bool FuzzOlder = true;
#else
const bool FuzzOlder = false;
#endif
#ifdef KV_FUZZ_BACKUP
const bool FuzzBackup = true;
#else
const bool FuzzBackup = false;
#endif
#ifdef KV_FUZZ_JOURNAL
const bool FuzzJournal = true;
#else
const bool FuzzJournal = false;
#endif
}  // namespace kv::fuzz
