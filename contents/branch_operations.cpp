#include "contents/branch_operations.h"

#include <utility>

#include "collection/contents_services.h"
#include "collection/database.h"
#include "collection/element_state.h"
#include "collection/subset_statistics.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/progress_box.h"
#include "foundation/queue.h"

namespace kv {

namespace {

std::string Num(int64_t n) { return std::to_string(n); }

struct TOperationRow {
  const char* Name;
  uint16_t ProgressStep;  // elements between two updates of the progress box
};

// By code, 0 to 27.
constexpr TOperationRow kOperations[] = {
    {"dismiss", 150},
    {"execute Done on", 3},
    {"forget", 150},
    {"turn item", 150},
    {"turn topic", 150},
    {"stop ignoring", 150},
    {"memorize", 150},
    {"reset repetition history among", 150},
    {"change ordinals for", 150},
    {"set position ordinals for", 150},
    {"set pending ordinals for", 150},
    {"set difficulty ordinals for", 150},
    {"spread ordinals in a range for", 150},
    {"blend ordinals with a subset for", 150},
    {"modify ordinals for", 150},
    {"change the topic A-Factors for", 150},
    {"modify the topic A-Factors for", 150},
    {"apply a template to elements among", 150},
    {"impose template on elements among", 150},
    {"-", 150},
    {"merge a template with elements among", 1},
    {"add a template to elements among", 1},
    {"set title for elements among", 3},
    {"add to final drill", 150},
    {"change the forgetting index for", 150},
    {"move", 150},
    {"reschedule", 150},
    {"collect learning statistics for", 33},
};
constexpr int kOperationCount = sizeof(kOperations) / sizeof(kOperations[0]);
static_assert(kOperationCount == boCollectStatistics + 1);

// The tree shows types, states and titles: these operations change them.
bool ChangesTree(uint8_t operation) { return operation < 7 || operation == boSetTitle || operation == boMove; }

}  // namespace

const char* BranchOperationName(uint8_t operation) {
  return operation < kOperationCount ? kOperations[operation].Name : "-";
}

bool NeedsBranchOptions(uint8_t operation) { return operation <= boUndismiss || operation == boSetTitle; }

std::string BranchConfirmation(uint8_t operation, bool allDescendants, const std::string& title) {
  if (operation > boReschedule) return {};
  return std::string("Do you want to ") + BranchOperationName(operation) + " all " +
         (allDescendants ? "descendants" : "children") + " of \"" + title + "\"";
}

std::string BrowserConfirmation(uint8_t operation) {
  if (operation > boReschedule) return {};
  return std::string("Do you want to ") + BranchOperationName(operation) + " all browser elements";
}

std::optional<TBranchOperation> CommandOperation(TContentsCommand command) {
  using C = TContentsCommand;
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
    int32_t from = 1, to = db.GetElementCount();
    if (!InputRange(from, to, 0, 1000000)) return false;
    p.RangeLow = from;
    p.RangeHigh = to;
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

void CollectBranchSet(TDatabase& db, int32_t top, const TBranchOptions& options, TQueue& set) {
  if (options.AllDescendants) {
    db.CollectDescendants(top, set);
    if (set.PeekFirst() == top) set.TakeFirst();  // the walk starts at the top
  } else {
    db.CollectChildren(top, set);
  }
  if (options.IncludeTop) set.Add(top, true);
}

void ProcessElement(TDatabase& db, int32_t element, TBranchOperation operation) {
  TSubsetOperationRecord& s = SubsetOperation;
  try {
    const TItemInfo info = db.GetItemInfo(element);
    if (info.Status == esDeleted) return;
    ++s.ScannedCount;
    if (ProgressBox != nullptr && s.ProgressStep != 0 && s.ScannedCount % s.ProgressStep == 0) {
      ProgressBox->ShowDone(s.ScannedCount);
      if (operation == boSetTitle) ProgressBox->SetReportText(db.GetTitleText(element));
    }
    const bool task = info.ElementType == etTask;
    switch (operation) {
      case boDismiss:
        if (info.Status == esPending || info.Status == esMemorized) db.DismissElement(element);
        return;
      case boExecuteDone: db.ExecuteDone(element); return;
      case boForget: db.ForgetElement(element, info.Status); return;
      case boMakeItem:
        if (!task && info.ElementType != etItem) {
          db.MakeItem(element);
          ++s.ChangedCount;
        }
        return;
      case boMakeTopic:
        if (!task && info.ElementType != etTopic) {
          db.MakeTopic(element);
          ++s.ChangedCount;
        }
        return;
      case boUndismiss:
        if (info.Status == esDismissed) db.UndismissElement(element);
        return;
      case boMemorize:
        if (info.Status == esPending || info.Status == esDismissed) db.CommitElement(element, -1, true);
        return;
      case boResetHistory: db.DeleteRepetitionHistory(element); return;
      case boSetOrdinal: db.SetOrdinal(element, s.Ordinal); return;
      case boSetPositionOrdinal: db.SetOrdinal(element, element); return;
      case boSetPendingOrdinal: {
        const int32_t position = db.PendingQueue ? db.PendingQueue->IndexOf(element) : 0;
        s.Ordinal = position > 0 ? position : 0;
        if (position > 0) db.SetOrdinal(element, position);
        return;
      }
      case boSetDifficultyOrdinal:
        s.Ordinal = s.RangeLow + (s.RangeHigh - s.RangeLow) * TDatabase::GetDifficulty(info);
        db.SetOrdinal(element, s.Ordinal);
        return;
      case boSpreadOrdinals: db.SetOrdinal(element, s.RangeLow + (s.ScannedCount - 1) * s.OrdinalStep); return;
      case boBlendOrdinals:
        if (s.BlendQueue) db.SetBlendedOrdinal(db.GetOrdinal(element), element, *s.BlendQueue);
        return;
      case boSetTopicAFactor:
        if (info.ElementType == etTopic) db.SetAFactor(element, s.AFactorValue);
        return;
      case boScaleTopicAFactor:
        if (info.ElementType == etTopic) db.ScaleAFactor(element, s.AFactorFactor);
        return;
      case boApplyTemplate: db.SetTemplate(element, s.Template); return;
      case boImposeTemplate:
      case boMergeTemplate:
      case boAddTemplate: db.ApplyTemplateOperation(element, s.Template, operation); return;
      case boSetTitle: db.SetNumberedTitle(element); return;
      case boAddToDrill:
        ++s.ChangedCount;
        if (db.FinalDrillQueue) db.FinalDrillQueue->Add(element, false);
        return;
      case boSetForgettingIndex: db.SetForgettingIndex(element, static_cast<uint8_t>(s.ForgettingIndex)); return;
      case boMove:
        if (element != s.MoveTarget && !db.IsDescendant(s.MoveTarget, element)) {
          ++s.ChangedCount;
          db.MoveElement(element, s.MoveTarget, mmLastChild);
          if (s.MoveCategory != 0) db.SetCategory(element, s.MoveCategory);
        }
        return;
      case boCollectStatistics: CollectElementStatistics(db, element, info, s); return;
      case boModifyOrdinals:
      case boDetachTemplate:
      case boReschedule: return;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error in element operation at #" + Num(element), e);
  }
}

void ProcessSubset(TDatabase& db, TQueue& set, TBranchOperation operation) {
  if (set.Count() == 0) {
    ShowInformation("There are no elements to process");
    return;
  }
  TSubsetOperationRecord& s = SubsetOperation;
  if (operation == boSpreadOrdinals) {
    int32_t from = 1, to = set.Count();
    if (!InputRange(from, to, 0, 1000000)) return;
    s.RangeLow = from;
    s.RangeHigh = to;
    s.OrdinalStep = static_cast<double>(to - from) / set.Count();
  }
  s.ChangedCount = s.ScannedCount = 0;
  s.ItemBurdenSum = s.TopicBurdenSum = 0;
  s.ItemCount = s.TopicCount = s.TaskCount = 0;
  s.MemorizedCount = s.PendingCount = s.DismissedCount = s.MemorizedItemCount = 0;
  s.GradedCount = s.FirstReviewCount = s.LastOutcomeCount = 0;
  s.PassSum = s.FirstReviewPassSum = s.LastPassSum = s.RequestedFISum = 0;
  s.ItemPostponeSum = s.TopicPostponeSum = s.ItemRepetitionSum = s.TopicRepetitionSum = 0;
  s.ItemIntervalSum = s.TopicIntervalSum = s.ItemAFactorSum = s.TopicAFactorSum = 0;
  s.ItemTextSize = s.TopicTextSize = 0;
  s.ProgressStep = operation < kOperationCount ? kOperations[operation].ProgressStep : 150;
  IElementWindowServices& window = *ElementWindowSeam;
  try {
    window.DeactivateElement();
    {
      TProgressBox box;
      box.Start(std::string("Scanning to ") + BranchOperationName(operation) + " elements in the selected node",
                set.Count());
      BatchRunning = true;
      bool historyOpened = false;
      if (operation == boCollectStatistics) db.OpenRepHist(historyOpened);
      for (int32_t i = 1; i <= set.Count(); ++i) {
        ProcessElement(db, set.GetItem(i), operation);
        if (box.Break()) break;
      }
      if (operation == boCollectStatistics) db.CloseRepHist(historyOpened);
      BatchRunning = false;
    }
    if (ChangesTree(operation)) ContentsSeam->UpdateCaption();
    const int32_t shown = window.ElementNo();
    if (shown != 0 && db.IsDeleted(shown)) window.GoToElement(1);
    if (operation < boMove)
      ShowInformation(Num(s.ChangedCount) + " conversion(s) done");
    else if (operation == boMove)
      ShowInformation(Num(s.ChangedCount) + " element(s) moved");
    else if (operation == boCollectStatistics)
      SubsetStatisticsReport(db, s);
    if (operation == boBlendOrdinals) s.BlendQueue.reset();
    window.MarkForReload(true);
    window.ActivateElement(true);
  } catch (const std::exception& e) {
    BatchRunning = false;
    ShowExceptionError("Error processing an element subset", e);
  }
}

}  // namespace kv
