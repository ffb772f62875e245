#pragma once
// The frame around a batch: one operation applied to every element of a set
// (the knowledge tree's and the browser's branch operations) or to the whole
// collection (the reset). The per-element step is not here; this header
// holds what every batch shares, so that nothing of a batch outlives it.
//
// Contract of TBatchScope, in the order of construction:
//   1. a progress box starts with the title and total (it becomes the main
//      box, so the error path logs into it);
//   2. BatchRunning is set (element operations then post no
//      UM_ElementChanged and ask nothing) and the hourglass shown;
//   3. the element file is opened by the nesting rule, and with
//      TBatchFiles::ElementsAndHistory the repetition history too.
// The destructor undoes all of it on every path, an exception included: it
// closes only what step 3 opened (an outer holder keeps its files), finishes
// the box and gives BatchRunning back the value it found, so a batch inside
// a batch leaves the outer one running. A constructor that throws has undone
// what it did before throwing. Saving the shown element before the batch
// and showing it again afterwards are the caller's, as they differ between
// a batch and a reset.
#include <cstdint>
#include <memory>
#include <string>

#include "collection/branch_operations.h"
#include "collection/element_state.h"
#include "foundation/cursor.h"
#include "foundation/progress_box.h"

namespace kv {

class TDatabase;

enum class TBatchFiles : uint8_t { Elements, ElementsAndHistory };

class TBatchScope {
 public:
  TBatchScope(TDatabase& db, const std::string& title, int64_t total, TBatchFiles files);
  ~TBatchScope();
  TBatchScope(const TBatchScope&) = delete;
  TBatchScope& operator=(const TBatchScope&) = delete;

  TProgressBox& Box() { return *box_; }
  // True once the user has cancelled (polls the box).
  bool Cancelled() { return box_->Break(); }

 private:
  // Gives BatchRunning back its earlier value; declared before the box, so
  // it is undone after the box is closed.
  struct TFlag {
    bool was = BatchRunning;
    TFlag() = default;
    ~TFlag() { BatchRunning = was; }
  };
  TDatabase& db_;
  TFlag flag_;
  std::unique_ptr<TProgressBox> box_;
  TWaitCursor cursor_;
  bool elementsOpened_ = false;
  bool historyOpened_ = false;
  void Close() noexcept;
};

// The caption of an operation code as the batch's title and questions use
// it ("Scanning to " + caption + " elements in the selected node"); "-" for
// a code without one.
const char* BranchOperationCaption(TBranchOperation code);
// Elements between two refreshes of the progress box for the code.
uint16_t BatchProgressStep(TBranchOperation code);
// The title of the progress box of a batch over a set.
std::string BatchTitle(TBranchOperation code);
// The report at the end of a batch (not for statistics collection, whose
// report is the subset statistics).
std::string BatchResultText(TBranchOperation code, const TSubsetOperationRecord& s);
// Clears every counter and sum of the record and sets the progress step of
// the code; the parameters set by the caller (range, template, target...)
// are kept.
void ResetSubsetCounters(TSubsetOperationRecord& s, TBranchOperation code);

}  // namespace kv
