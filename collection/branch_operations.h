#pragma once
// The operations that run over a branch or a browsed set of elements, one
// element at a time; their codes are those the callers store and pass.
#include <cstdint>

namespace kv {

enum TBranchOperation : uint8_t {
  boDismiss = 0,
  boExecuteDone = 1,
  boForget = 2,
  boMakeItem = 3,
  boMakeTopic = 4,
  boUndismiss = 5,
  boMemorize = 6,
  boResetHistory = 7,
  boSetOrdinal = 8,
  boSetPositionOrdinal = 9,
  boSetPendingOrdinal = 10,
  boSetDifficultyOrdinal = 11,
  boSpreadOrdinals = 12,
  boBlendOrdinals = 13,
  boModifyOrdinals = 14,
  boSetTopicAFactor = 15,
  boScaleTopicAFactor = 16,
  boApplyTemplate = 17,
  boImposeTemplate = 18,
  boDetachTemplate = 19,
  boMergeTemplate = 20,
  boAddTemplate = 21,
  boSetTitle = 22,
  boAddToDrill = 23,
  boSetForgettingIndex = 24,
  boMove = 25,
  boReschedule = 26,
  boCollectStatistics = 27,
};

}  // namespace kv
