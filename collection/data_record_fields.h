#pragma once
// The fields of the collection record (data_record.h) as cells, in order
// and without a gap: a field is compared and written whole (a Real48 is one
// cell of 6 bytes, a distribution's count one of 2, a reserved range cells
// of one byte), so that a record changed field by field leaves each field
// old or new.
#include <cstddef>
#include <cstdint>

#include "collection/changed_cells.h"
#include "collection/data_record.h"

namespace kv {

inline constexpr TRecordField DataRecordFields[] = {
    {offsetof(TDataRecord, TotalElements), 4, 3},  // TotalElements, MemorizedElements, LastSlot
    {offsetof(TDataRecord, FormatVersion), 1, 1},
    {offsetof(TDataRecord, ItemBurden), sizeof(TReal48), 1},
    {offsetof(TDataRecord, FirstDay), 2, 2},  // FirstDay, FirstWorkloadDay
    {offsetof(TDataRecord, DefaultForgettingIndex), 1, 1},
    {offsetof(TDataRecord, MeasuredForgettingIndex), sizeof(TReal48), 1},
    {offsetof(TDataRecord, MeasuredForgettingIndexCount), 2, 1},
    {offsetof(TDataRecord, Reserved32), 1, 6},
    {offsetof(TDataRecord, AverageLastRepetition), sizeof(TReal48), 8},  // the averages and Reserved80
    {offsetof(TDataRecord, ItemAFactorDistribution), 2, 20 + 13 + 15 + 20},
    {offsetof(TDataRecord, Reserved222), 1, 277},
    {offsetof(TDataRecord, TotalTime), 8, 1},
    {offsetof(TDataRecord, RepetitionCount), 4, 1},
    {offsetof(TDataRecord, ResponseTimeCount), 2, 1},
    {offsetof(TDataRecord, Reserved513), 1, 95},
    {offsetof(TDataRecord, TotalItems), 4, 2},  // TotalItems, MemorizedItems
    {offsetof(TDataRecord, TopicBurden), sizeof(TReal48), 1},
    {offsetof(TDataRecord, Reserved622), 1, 48},
    {offsetof(TDataRecord, TopicAFactorDistribution), 2, 20 + 13 + 20},
    {offsetof(TDataRecord, Reserved776), 1, 14},
};

constexpr bool DataRecordFieldsTileRecord() {
  uint32_t at = 0;
  for (const TRecordField& f : DataRecordFields) {
    if (f.Offset != at) return false;
    at += f.CellSize * f.Count;
  }
  return at == sizeof(TDataRecord);
}
static_assert(DataRecordFieldsTileRecord());

}  // namespace kv
