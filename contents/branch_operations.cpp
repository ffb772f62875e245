/*
 * Turns a process-menu command into an operation and gathers what its run needs. CommandOperation
 * maps the command, AskOperationParameters stores the user's answers in the shared SubsetOperation
 * record, and the confirmation text follows before the run over the set. A cancelled prompt comes
 * back as false or an empty name, and the caller stops there. A branch gets its set from
 * CollectBranchSet, while a browser brings its own.
 */
#include "contents/branch_operations.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>

#include "collection/database.h"
#include "collection/element_state.h"
#include "foundation/errors.h"
#include "foundation/file_selection.h"
#include "foundation/message_box.h"
#include "foundation/queue.h"

namespace kv {

// The position in the enumeration decides: operations up to boUndismiss ask, and boSetTitle is
// added by name. A new value placed before boUndismiss would ask as well.
bool NeedsBranchOptions(TBranchOperation operation) { return operation <= boUndismiss || operation == boSetTitle; }

std::string BranchConfirmation(TBranchOperation operation, bool allDescendants, const std::string& title) {
  if (operation > boReschedule) return {};
  return std::string("Do you want to ") + BranchOperationName(operation) + " all " +
         (allDescendants ? "descendants" : "children") + " of \"" + title + "\"";
}

std::string BrowserConfirmation(TBranchOperation operation) {
  // Operations past boReschedule in the enumeration have no question, and the browser's run takes
  // the empty text as leave to go on.
  if (operation > boReschedule) return {};
  return std::string("Do you want to ") + BranchOperationName(operation) + " all browser elements";
}

std::optional<TBranchOperation> CommandOperation(TContentsCommand command) {
  using C = TContentsCommand;
  // The two forgetting-index commands share one operation and differ only in the value
  // AskOperationParameters stores: an index from 3 to 20, or 0 for the default.
  static constexpr std::pair<TContentsCommand, TBranchOperation> kCommands[] = {
      {C::DismissBranch, boDismiss},
      {C::Done, boExecuteDone},
      {C::Forget, boForget},
      {C::MakeItems, boMakeItem},
      {C::MakeTopics, boMakeTopic},
      {C::Undismiss, boUndismiss},
      {C::Remember, boMemorize},
      {C::ResetHistory, boResetHistory},
      {C::SetOrdinal, boSetOrdinal},
      {C::SetPositionOrdinal, boSetPositionOrdinal},
      {C::SetPendingOrdinal, boSetPendingOrdinal},
      {C::SetDifficultyOrdinal, boSetDifficultyOrdinal},
      {C::SpreadOrdinals, boSpreadOrdinals},
      {C::BlendOrdinals, boBlendOrdinals},
      {C::ModifyOrdinal, boModifyOrdinals},
      {C::SetAFactor, boSetTopicAFactor},
      {C::ModifyAFactor, boScaleTopicAFactor},
      {C::ApplyTemplate, boApplyTemplate},
      {C::ImposeTemplate, boImposeTemplate},
      {C::ReplaceTemplate, boMergeTemplate},
      {C::AddTemplate, boAddTemplate},
      {C::SetTitle, boSetTitle},
      {C::AddToDrill, boAddToDrill},
      {C::SetForgettingIndex, boSetForgettingIndex},
      {C::DefaultForgettingIndex, boSetForgettingIndex},
      {C::Spread, boReschedule},
      {C::Statistics, boCollectStatistics},
  };
  for (const auto& [c, operation] : kCommands)
    if (c == command) return operation;
  return std::nullopt;
}

// Commands without a case here, such as SpreadOrdinals or ApplyTemplate, ask nothing and return
// true, leaving SubsetOperation as it was.
bool AskOperationParameters(TContentsCommand command, TDatabase& db, int32_t selected) {
  using C = TContentsCommand;
  TSubsetOperationRecord& p = SubsetOperation;
  if (command == C::SetForgettingIndex) {
    int32_t value = db.DataRecord.DefaultForgettingIndex;
    if (!GetIntValue("Input forgetting index", value, 3, 20)) return false;
    p.ForgettingIndex = value;
  } else if (command == C::DefaultForgettingIndex) {
    p.ForgettingIndex = 0;
  } else if (command == C::SetOrdinal) {
    double value = 100;
    if (!GetValue("Input the ordinal", value, 0, 0, 1000000)) return false;
    p.Ordinal = value;
  } else if (command == C::SetDifficultyOrdinal) {
    // The upper end offered is the element count but at least 1, so a count of 0 offers 1 to 1 and
    // not the reversed 1 to 0.
    int32_t from = 1, to = std::max(db.DataRecord.TotalElements, 1);
    if (!InputRange(from, to, 0, 1000000)) return false;
    p.RangeLow = from;
    p.RangeHigh = to;
  } else if (command == C::BlendOrdinals) {
    // The queue is loaded only once both answers are in, so a cancel at either prompt leaves
    // nothing new to free.
    const std::string file = BrowseForSubsetFile();
    if (file.empty()) return false;
    double weight = 0.5;
    if (!GetValue("Input the blend factor for subset [0..1]", weight, 2, 0, 1)) return false;
    p.BlendWeight = weight;
    p.BlendFile = file;
    p.BlendQueue = std::make_unique<TQueue>(file, false);
  } else if (command == C::ImposeTemplate) {
    p.Template = 0;  // each element's own template, whatever an earlier command chose
  } else if (command == C::SetAFactor) {
    double value = 1.1;
    if (!GetValue("Input A-Factor", value, 2, 1.01, 3)) return false;
    p.AFactorValue = value;
  } else if (command == C::ModifyAFactor) {
    double value = 1.0;
    if (!GetValue("Input A-Factor modifier", value, 2, 0.2, 2)) return false;
    p.AFactorFactor = value;
  } else if (command == C::SetTitle) {
    std::string title = selected > 0 ? db.GetTitleText(selected) : "";
    if (!MessageBoxSeam->InputQuery("New Title", "Title", title)) return false;
    p.TitleText = title;
  }
  return true;
}

std::string AskSubsetFileName(TDatabase& db) {
  try {
    std::string folder;
    db.GetSubsetsFolder(folder);
    std::error_code ec;
    if (!db.IsReadOnly()) std::filesystem::create_directories(folder, ec);
    const std::string file = BrowseForNewFile(folder, "Noname.sub", ksSubset);
    if (file.empty()) return {};
    if (std::filesystem::exists(file, ec) && AskYesNo("File " + file + " already exists.\r\nOverwrite?") != mrYes)
      return {};
    return file;
  } catch (const std::exception& e) {
    ShowExceptionError("Error choosing subset file", e);
    return {};
  }
}

TReleaseBlend::~TReleaseBlend() { SubsetOperation.BlendQueue.reset(); }

// With top 5 above 8 and 9, the walk yields 5, 8, 9. Taking 5 off leaves 8, 9, so the top stays
// out unless IncludeTop adds it again at the end: 8, 9, 5.
void CollectBranchSet(TDatabase& db, int32_t top, const TBranchOptions& options, TQueue& set) {
  if (options.AllDescendants) {
    db.CollectDescendants(top, set);
    if (set.PeekFirst() == top) set.TakeFirst();  // the walk starts at the top
  } else {
    db.CollectChildren(top, set);
  }
  if (options.IncludeTop) set.Add(top, true);
}

}  // namespace kv
