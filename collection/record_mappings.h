#pragma once
// The two records an open collection rewrites in place after every
// repetition, the collection record at the start of the .Kno file and the
// optimization record (info\kv8opt.dat, held open for the session), mapped
// while they can be (platform/mapped_record.h): a repetition then changes
// the fields and cells it changed with a copy each instead of a write each.
// Kept beside the collection object, which every part of the program
// includes. The .Kno record is mapped when the file is read and unmapped
// when it closes; the optimization record while its file is held.
#include "platform/mapped_record.h"

namespace kv {

class TDatabase;

struct TRecordMappings {
  TMappedRecord Kno;
  TMappedRecord Optimization;
};

// The mappings of the collection object (made empty on first use).
TRecordMappings& RecordMappingsOf(const TDatabase& db);
// Unmaps both and forgets the object's entry.
void ForgetRecordMappings(const TDatabase& db);

}  // namespace kv
