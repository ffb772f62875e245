// The frame every batch over elements shares: flag, files, progress box.
#include "collection/batch_operation.h"

#include "collection/database.h"
#include "foundation/errors.h"

namespace kv {

// Holding a scope keeps the files open for the length of a batch. The element file is opened for
// every batch, the repetition history only for ElementsAndHistory. The box is made in the
// initializer list, so Close can rely on it whatever fails later.
TBatchScope::TBatchScope(TDatabase& db, const std::string& title, int64_t total, TBatchFiles files)
    : db_(db), box_(std::make_unique<TProgressBox>()) {
  box_->Start(title, total);
  BatchRunning = true;
  try {
    db_.OpenElementInfoFile(elementsOpened_);
    if (files == TBatchFiles::ElementsAndHistory) db_.OpenRepHist(historyOpened_);
  } catch (...) {
    // C++ runs no destructor for an object whose constructor threw, so what was already opened and
    // the started box are undone here before the error goes on to the caller.
    Close();
    throw;
  }
}

TBatchScope::~TBatchScope() { Close(); }

// Serves both the destructor and the failed constructor. Being noexcept, it catches each close's
// exception separately, so a history that fails to close still leaves the element file closed and
// the box finished.
void TBatchScope::Close() noexcept {
  // A failure to close is reported by the close calls themselves; the scope
  // must still undo the rest.
  try {
    db_.CloseRepHist(historyOpened_);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot close the repetition history", e);
  }
  // Cleared even when the close threw, so the scope no longer counts the file as its own.
  historyOpened_ = false;
  try {
    db_.CloseElementInfoFile(elementsOpened_);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot close the element file", e);
  }
  elementsOpened_ = false;
  box_->Finish();
}

// Each caption must read on into " elements in the selected node": boExecuteDone gives "Scanning
// to execute Done on elements in the selected node".
const char* BranchOperationCaption(TBranchOperation code) {
  switch (code) {
    case boDismiss: return "dismiss";
    case boExecuteDone: return "execute Done on";
    case boForget: return "forget";
    case boMakeItem: return "turn item";
    case boMakeTopic: return "turn topic";
    case boUndismiss: return "stop ignoring";
    case boMemorize: return "memorize";
    case boResetHistory: return "reset repetition history among";
    case boSetOrdinal: return "change ordinals for";
    case boSetPositionOrdinal: return "set position ordinals for";
    case boSetPendingOrdinal: return "set pending ordinals for";
    case boSetDifficultyOrdinal: return "set difficulty ordinals for";
    case boSpreadOrdinals: return "spread ordinals in a range for";
    case boBlendOrdinals: return "blend ordinals with a subset for";
    case boModifyOrdinals: return "modify ordinals for";
    case boSetTopicAFactor: return "change the topic A-Factors for";
    case boScaleTopicAFactor: return "modify the topic A-Factors for";
    case boApplyTemplate: return "apply a template to elements among";
    case boImposeTemplate: return "impose template on elements among";
    case boDetachTemplate: return "-";
    case boMergeTemplate: return "merge a template with elements among";
    case boAddTemplate: return "add a template to elements among";
    case boSetTitle: return "set title for elements among";
    case boAddToDrill: return "add to final drill";
    case boSetForgettingIndex: return "change the forgetting index for";
    case boMove: return "move";
    case boReschedule: return "reschedule";
    case boCollectStatistics: return "collect learning statistics for";
  }
  return "-";  // a stored code beyond the table
}

uint16_t BatchProgressStep(TBranchOperation code) {
  // Template merges are slow per element: each is shown.
  if (code == boMergeTemplate || code == boAddTemplate) return 1;
  if (code == boExecuteDone || code == boSetTitle) return 3;
  return 150;
}

std::string BatchTitle(TBranchOperation code) {
  return std::string("Scanning to ") + BranchOperationCaption(code) + " elements in the selected node";
}

// The wording depends on the order of the enumerators: a code placed before boMove reports
// conversions. One after it, other than boReschedule, with 12 changed of 300 scanned gives "12
// element(s) found among 300".
std::string BatchResultText(TBranchOperation code, const TSubsetOperationRecord& s) {
  if (code < boMove) return std::to_string(s.ChangedCount) + " conversion(s) done";
  if (code == boMove || code == boReschedule) return std::to_string(s.ChangedCount) + " element(s) moved";
  return std::to_string(s.ChangedCount) + " element(s) found among " + std::to_string(s.ScannedCount);
}

// Builds a default record, carries the parameters over and replaces the old one, so any field not
// copied here returns to its default. A new caller-set parameter must be added to this list.
void ResetSubsetCounters(TSubsetOperationRecord& s, TBranchOperation code) {
  TSubsetOperationRecord fresh;
  // Parameters the caller set for this run stay.
  fresh.RangeLow = s.RangeLow;
  fresh.RangeHigh = s.RangeHigh;
  fresh.ForgettingIndex = s.ForgettingIndex;
  fresh.AFactorValue = s.AFactorValue;
  fresh.AFactorFactor = s.AFactorFactor;
  fresh.Ordinal = s.Ordinal;
  fresh.OrdinalStep = s.OrdinalStep;
  fresh.BlendWeight = s.BlendWeight;
  fresh.Template = s.Template;
  fresh.MoveTarget = s.MoveTarget;
  fresh.MoveCategory = s.MoveCategory;
  // Moved rather than copied, as the last line overwrites s anyway.
  fresh.TitleText = std::move(s.TitleText);
  fresh.BlendFile = std::move(s.BlendFile);
  fresh.BlendQueue = std::move(s.BlendQueue);
  // Derived from the code, so a step the caller had set is replaced.
  fresh.ProgressStep = BatchProgressStep(code);
  s = std::move(fresh);
}

}  // namespace kv
