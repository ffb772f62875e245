// Element state changes outside a repetition: dismissing, undismissing,
// forgetting, resetting, deleting and erasing, new element records and the
// learning parameters of single elements. Each keeps the pending queue, the
// day schedule, subset learning and the collection totals consistent.
#include "collection/element_state.h"
#include "collection/erasure_batch.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "collection/component_data.h"
#include "collection/contents_services.h"
#include "collection/database.h"
#include "collection/file_guard.h"
#include "collection/scheduling_services.h"
#include "collection/workload_guard.h"
#include "foundation/clock.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/progress_box.h"
#include "foundation/rounding.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"

namespace kv {

bool BatchRunning = false;
TSubsetOperationRecord SubsetOperation;
int32_t CurrentCategory = 1;

namespace {
void PostChanged(int32_t element) {
  if (!BatchRunning) ShellSeam->PostElementChanged(element);
}

void RemoveEvery(TQueue* queue, int32_t element) {
  if (!queue) return;
  while (queue->Contains(element)) queue->Remove(element);
}
}  // namespace

bool TDatabase::DismissElement(int32_t element) {
  TStepwiseChange change;
  try {
    CheckWriteAccess(TWriteKind::Learning);
    TElementInfoGuard info(*this);
    TWorkloadGuard workload(*this);
    const TItemInfo before = ReadItemInfo(element);
    if (before.Status == esDeleted) {
      ReportBug(std::string("Dismissing ") + StatusName(before.Status) + " element #" + Num(element));
      return false;
    }
    change.Writing();
    if (before.Status == esPending && PendingQueue) PendingQueue->Remove(element);
    if (before.Status == esMemorized) {
      if (!ResetElement(element, 0)) throw std::runtime_error("The element could not be reset");
      --SubsetOperation.ChangedCount;  // the reset is part of the dismissal
      if (PendingQueue) PendingQueue->Remove(element);
      if (DataRecord.MemorizedElements == 0)
        ShowInformation(
            "Warning! Dismissing the last memorized element!\r\n"
            "This will affect the setting of the first day of the learning process!");
    }
    RemoveFromSubsetLearning(element, before.ElementType);
    TItemInfo r = ReadItemInfo(element);
    r.Status = esDismissed;
    r.LastRepetition = static_cast<int16_t>(GetToday());
    r.UFactor = 0;
    WriteItemInfo(element, r);
    WriteKnoFile(false);  // the totals the dismissal changed
    PostChanged(element);
    ++SubsetOperation.ChangedCount;
    return true;
  } catch (const std::exception& e) {
    change.Failed("Cannot dismiss item #" + Num(element), e);
    return false;
  }
}

void TDatabase::UndismissElement(int32_t element) {
  TStepwiseChange change;
  try {
    CheckWriteAccess(TWriteKind::Learning);
    TItemInfo r = ReadItemInfo(element);
    if (r.Status != esDismissed) {
      ReportBug(std::string("Undismissing ") + StatusName(r.Status) + " element #" + Num(element));
      return;
    }
    change.Writing();
    r.Status = esPending;
    WriteItemInfo(element, r);
    // One place in the queue per element.
    if (PendingQueue) PendingQueue->Add(element, false);
    PostChanged(element);
    ++SubsetOperation.ChangedCount;
  } catch (const std::exception& e) {
    change.Failed("Cannot undismiss item #" + Num(element), e);
  }
}

void TDatabase::ForgetElement(int32_t element, uint8_t status) {
  if (status == esPending) {
    if (!MayWrite(TWriteKind::Learning)) return;  // the queue stays as it is stored
    TStepwiseChange change;
    try {
      change.Writing();
      if (PendingQueue) {
        PendingQueue->Remove(element);
        PendingQueue->Add(element, false);
      }
      ++SubsetOperation.ChangedCount;
    } catch (const std::exception& e) {
      change.Failed("Cannot put " + ElementCaption(element) + " at the end of the pending queue", e);
    }
  } else if (status == esMemorized) {
    ResetElement(element, 0);
  }
}

void ClearRepetitionValues(TItemInfo& r, int32_t today) {
  r.Status = esPending;
  r.Repetitions = 0;
  r.Lapses = 0;
  r.Interval = 0;
  r.LastRepetition = static_cast<int16_t>(today);
  r.NextScheduled = 0;
  r.UFactor = 0;
  r.Postpones = 0;
  r.FirstGrade = NoGrade;
  if (r.ElementType == etItem) r.AFactor = 3000;
}

bool TDatabase::ResetElement(int32_t element, int32_t pendingPosition) {
  TStepwiseChange change;
  try {
    CheckWriteAccess(TWriteKind::Learning);
    TElementInfoGuard info(*this);
    TWorkloadGuard workload(*this);
    TItemInfo r = ReadItemInfo(element);
    if (r.Status != esMemorized) {
      ShowError(std::string("Resetting ") + StatusName(r.Status) + " Element #" + Num(element));
      return false;
    }
    change.Writing();
    if (r.HistoryHead == 0 && r.Repetitions > 0) {
      // Keep the last known repetition in the history before it is cleared.
      AddLastRepetitionRecord(element, r);
      WriteItemInfo(element, r);
    }
    RemoveFromSchedule(element);
    RemoveEvery(FinalDrillQueue.get(), element);
    r = ReadItemInfo(element);
    ClearRepetitionValues(r, GetToday());
    WriteItemInfo(element, r);
    if (PendingQueue && pendingPosition != QueuedByCaller) {
      if (pendingPosition > 0)
        PendingQueue->MoveTo(element, pendingPosition);
      else
        PendingQueue->Add(element, false);
    }
    PostChanged(element);
    ++SubsetOperation.ChangedCount;
    return true;
  } catch (const std::exception& e) {
    change.Failed("Cannot reset item " + Num(element), e);
    return false;
  }
}

void TDatabase::DeleteRepetitionHistory(int32_t element) {
  try {
    CheckWriteAccess(TWriteKind::Learning);
    TItemInfo r = ReadItemInfo(element);
    if (r.Status == esDeleted || r.HistoryHead == 0) return;
    int32_t head = r.HistoryHead;  // the record is packed: no reference into it
    history_->DeleteElementHistory(element, head);
    ++SubsetOperation.ChangedCount;
    r.HistoryHead = 0;
    WriteItemInfo(element, r);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot delete repetition history of " + ElementCaption(element), e);
  }
}

void TDatabase::RemoveElementInfo(int32_t element, bool markDeleted) {
  if (element == 0) {
    ShowError("Deleting item no 0");
    return;
  }
  TStepwiseChange change;
  try {
    CheckWriteAccess(TWriteKind::Content);
    TElementInfoGuard info(*this);
    TWorkloadGuard workload(*this);
    const TItemInfo old = ReadItemInfo(element);
    if (old.Status == esDeleted) {
      ShowError("Item already deleted " + Num(element));
      return;
    }
    const bool item = old.ElementType == etItem;
    change.Writing();
    RemoveEvery(FinalDrillQueue.get(), element);
    if (old.Status == esPending) {
      RemoveEvery(PendingQueue.get(), element);
      RemoveFromSubsetLearning(element, old.ElementType);
    } else if (old.Status == esMemorized) {
      RemoveFromSchedule(element);
    }
    const auto type = static_cast<TElementType>(old.ElementType);
    TItemInfo r;
    if (markDeleted)
      r = DeletedRecord(type);
    else
      InitItemInfo(r, type);
    WriteItemInfo(element, r);
    // The totals change with the record only.
    if (markDeleted) {
      DataRecord.TotalElements = ChangedCount(DataRecord.TotalElements, -1);
      if (item) DataRecord.TotalItems = ChangedCount(DataRecord.TotalItems, -1);
    }
    // A run of erasures writes the collection record once, at its end, and
    // lets go what the record named once the record is in its file.
    TErasureBatch* run = TErasureBatch::Of(*this);
    if (!run) WriteKnoFile(false);
    // The members of the title, comment, template and component data let the
    // element go once its record no longer names them, and its history goes
    // once no record names it: a crash before leaves a use counted for a
    // deleted element (recounted at the next opening) or history records no
    // element reaches, never a live element naming a member that was
    // deleted for want of users (a text lost) or a history that is reused.
    LetGoOnceWritten(*this, element, old, r);
  } catch (const std::exception& e) {
    change.Failed("Cannot remove element information for #" + Num(element), e);
  }
}

void TDatabase::EraseElement(int32_t element) {
  if (element == 1) {
    ReportBug("Cannot delete master element");
    return;
  }
  try {
    CheckWriteAccess(TWriteKind::Content);
  } catch (const std::exception& e) {
    ShowExceptionError("Error deleting " + ElementCaption(element), e);
    return;
  }
  // The component data goes with the record (RemoveElementInfo).
  RemoveElementInfo(element, true);
  ++SubsetOperation.ChangedCount;
  PostChanged(element);
  SchedulingServicesSeam->UpdateStatistics();
}

bool TDatabase::DeleteElement(int32_t element) {
  // The record, its members and its place in the tree: a write refused
  // among them stops the deletion there, and the next opening finishes it.
  TStepwiseChange change;
  try {
    CheckWriteAccess(TWriteKind::Content);
    TElementInfoGuard info(*this);
    if (ReadItemInfo(element).Status == esDeleted) return true;
    change.Writing();
    if (HasChildren(element)) {
      // Kept as a folder of its children: it leaves the pending queue, its
      // day chain, subset learning and the totals as any dismissal does.
      if (!IsDismissed(element) && !DismissElement(element))
        throw std::runtime_error("The element could not be dismissed");
      MakeTopic(element);
      ClearComponentData(element);
    } else {
      EraseElement(element);
      if (IsDeleted(element)) DeleteHierarchyElement(element);
    }
  } catch (const std::exception& e) {
    change.Failed("Error deleting " + ElementCaption(element), e);
    return false;
  }
  return true;
}

void TDatabase::ClearComponentData(int32_t element) {
  try {
    CheckWriteAccess(TWriteKind::Content);
    const TItemInfo before = ReadItemInfo(element);
    TItemInfo r = before;
    r.ComponentPosition = -1;
    r.ComponentSize = 0;
    WriteItemInfo(element, r);
    // As a deletion does: the slot's members go once no record names it.
    LetGoOnceWritten(*this, element, before, r);
  } catch (const std::exception& e) {
    StepFailed("Cannot write item status at #" + Num(element), e);
  }
}

bool TDatabase::HasComponents(int32_t element) {
  try {
    return ReadItemInfo(element).ComponentSize > 46;
  } catch (const std::exception& e) {
    ShowFatalError("Cannot check component count for " + ElementCaption(element), e);
    return true;
  }
}

int32_t TDatabase::AllocateElementPosition() {
  const int32_t n = GetElementCount();
  try {
    if (n == 0) return 1;
    // The totals count every live element: when they account for every
    // record, no probe could find a deleted one. Totals above the truth only
    // cost a reuse, never a live record.
    if (DataRecord.TotalElements >= n) return n + 1;
    TElementInfoGuard info(*this);
    for (int probe = 0; probe < 5; ++probe) {
      const int32_t position = static_cast<int32_t>(RoundHalfEven(RandomReal() * (n - 1))) + 1;
      if (ReadItemInfo(position).Status == esDeleted) return position;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot allocate new element position", e);
  }
  return n + 1;
}

void TDatabase::AddNewElementRecord(int32_t& element, TElementType type, int32_t category) {
  element = 0;
  try {
    CheckWriteAccess(TWriteKind::Content);
    TElementInfoGuard info(*this);
    const int32_t position = AllocateElementPosition();
    TItemInfo r;
    InitItemInfo(r, type);
    if (DataRecord.MemorizedElements >= 1) r.LastRepetition = static_cast<int16_t>(GetToday());
    // An element of the current category takes its forgetting index and
    // default ordinal.
    auto* categories = dynamic_cast<ICategoryRegistry*>(Registries.CategoryRegistry.get());
    if (categories && category != 0 && category == CurrentCategory) {
      int32_t position = category;
      TCategoryRecord record{};
      categories->GetCategory(position, record);
      if (position != 0) {
        r.ForgettingIndex = record.ForgettingIndex;
        if (record.Ordinal != 0) r.Ordinal = DoubleToReal48(record.Ordinal);
      }
    }
    WriteItemInfo(position, r);
    element = position;
  } catch (const std::exception& e) {
    StepFailed("Cannot add a new item record", e);
  }
}

namespace {
// Reads an element, takes a memorized one out of the totals, lets change
// alter the record and puts it back.
template <class F>
void ChangeParameters(TDatabase& db, int32_t element, F change) {
  db.CheckWriteAccess(TWriteKind::Learning);
  TItemInfo r = db.ReadItemInfo(element);
  db.UpdateLearningParameters(r, -1);
  change(r);
  db.UpdateLearningParameters(r, +1);
  db.WriteItemInfo(element, r);
}
}  // namespace

void TDatabase::SetForgettingIndex(int32_t element, uint8_t value) {
  try {
    ChangeParameters(*this, element, [&](TItemInfo& r) {
      if (r.ForgettingIndex != value) {
        r.ForgettingIndex = value;
        ++SubsetOperation.ChangedCount;
      }
    });
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting forgetting index at " + ElementCaption(element), e);
  }
}

void TDatabase::SetAFactor(int32_t element, double value) {
  try {
    const int64_t stored = RoundHalfEven(value * 1000);
    if (stored < 0 || stored > 65535) throw std::range_error("A-Factor out of range");
    ChangeParameters(*this, element, [&](TItemInfo& r) {
      if (r.AFactor / 1000.0 != value) {
        r.AFactor = static_cast<uint16_t>(stored);
        ++SubsetOperation.ChangedCount;
      }
    });
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting A-Factor at " + ElementCaption(element), e);
  }
}

double TDatabase::GetOrdinal(int32_t element) {
  try {
    return Real48ToDouble(ReadItemInfo(element).Ordinal);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot access ordinal for element " + Num(element), e);
    return 0;
  }
}

void TDatabase::SetOrdinal(int32_t element, double value) {
  try {
    CheckWriteAccess(TWriteKind::Learning);
    TElementInfoGuard info(*this);
    TItemInfo r = ReadItemInfo(element);
    if (Real48ToDouble(r.Ordinal) == value) return;
    r.Ordinal = DoubleToReal48(value);
    ++SubsetOperation.ChangedCount;
    WriteItemInfo(element, r);
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting ordinal at " + ElementCaption(element), e);
  }
}

void TDatabase::SetBlendedOrdinal(double ordinal, int32_t element, TQueue& queue) {
  try {
    const double w = SubsetOperation.BlendWeight;
    const int32_t at = queue.IndexOf(element);
    const double p = at > 0 ? at : queue.Count() + 1;
    SetOrdinal(element, (1 - w) * ordinal + w * p);
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting blended ordinal", e);
  }
}

void TDatabase::ChangePriority(int32_t element, int direction) {
  try {
    const uint8_t defaultFI = DataRecord.DefaultForgettingIndex;
    ChangeParameters(*this, element, [&](TItemInfo& r) {
      int f = r.ForgettingIndex != 0 ? r.ForgettingIndex : defaultFI;
      if (r.ElementType == etItem) {
        f += direction > 0 ? -1 : 1;
        f = std::clamp(f, 3, 20);
      } else if (r.ElementType == etTopic) {
        if (direction > 0) {
          if (r.AFactor > 1010)
            r.AFactor = static_cast<uint16_t>(std::max<int64_t>(RoundHalfEven(r.AFactor * 0.99), 1010));
          else if (f > 3)
            --f;
        } else if (direction < 0) {
          if (r.AFactor == 1010) {
            if (f < 10)
              ++f;
            else
              r.AFactor = 1011;
          } else if (r.AFactor < 3000) {
            r.AFactor = static_cast<uint16_t>(RoundHalfEven(r.AFactor * 1.01));
          }
        }
      } else {
        return;
      }
      r.ForgettingIndex = f == defaultFI ? 0 : static_cast<uint8_t>(f);
    });
    SchedulingServicesSeam->UpdateStatistics();
    ContentsSeam->ParamsShowElementData(element);
  } catch (const std::exception& e) {
    ShowExceptionError("Error changing element priority", e);
  }
}

void TDatabase::SetNumberedTitle(int32_t element) {
  ++SubsetOperation.ChangedCount;
  SetTitleText(element, "[" + Num(SubsetOperation.ChangedCount) + "] " + SubsetOperation.TitleText);
}

// ---- helpers of batch operations -----------------------------------------------------------

void TDatabase::ExecuteDone(int32_t element) {
  try {
    ElementWindowSeam->GoToElement(element);
    const bool leaf = element != 1 && !HasChildren(element);
    if (!leaf && ElementWindowSeam->GetComponentNo() == 0) return;  // a folder: nothing to do
    const int answer = AskYesNoCancel("Execute done?\r\n" + ElementCaption(element));
    if (answer == mrNo) return;
    if (answer != mrYes) {
      if (ProgressBox) ProgressBox->CancelClick();
      return;
    }
    if (leaf)
      DeleteBranchElements(element, ProgressBox);
    else
      ElementWindowSeam->DeleteAllComponents();
    ShellSeam->PostElementChanged(element);
  } catch (const std::exception& e) {
    ShowExceptionError("Error executing Done on " + ElementCaption(element), e);
  }
}

void TDatabase::TransplantChildren(int32_t source, int32_t target, bool withProgress, int32_t count) {
  try {
    // Only the first count children: a source of a million children is not
    // walked whole for the few moved out of it.
    TQueue children("", false);
    for (int32_t c = GetFirstChild(source); c != 0 && children.Count() < count; c = GetNextSibling(c))
      children.Add(c, true);
    count = children.Count();
    std::unique_ptr<TProgressBox> box;
    if (withProgress) {
      box = std::make_unique<TProgressBox>(false);
      box->Start("Transplanting elements", count);
    }
    for (int32_t i = 1; i <= count; ++i) {
      const int32_t child = children.GetItem(i);
      MoveElement(child, target, mmLastChild);
      UpdateCategoryAfterMove(child, 0);
      if (box) box->ShowDone(i);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot transplant items", e);
  }
}

void TDatabase::UpdateCategoryAfterMove(int32_t element, int32_t category) {
  // The category lives in the element's parameters (component data).
  TComponentData* data = ComponentData.get();
  auto* categories = dynamic_cast<ICategoryRegistry*>(Registries.CategoryRegistry.get());
  if (!data || !categories) return;
  struct TDispose {
    TComponentData* Data;
    ~TDispose() { Data->DisposeComponents(); }
  } dispose{data};
  if (!data->LoadElement(element)) return;
  const int32_t own = data->Parameters.Category;
  if (own == 0 || categories->ContainsElement(element, own)) return;
  if (category == 0 && CurrentCategory != 0 && categories->ContainsElement(element, CurrentCategory))
    category = CurrentCategory;
  data->SetCategory(category, true);
  data->Save(element);
}

}  // namespace kv
