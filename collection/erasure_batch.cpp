#include "collection/erasure_batch.h"

#include <exception>
#include <string>

#include "collection/database.h"
#include "collection/registry_services.h"
#include "collection/repetition_history.h"
#include "foundation/errors.h"

namespace kv {

namespace {
// The running batch and its collection; an inner one stands in for the
// outer until it ends.
TErasureBatch* Running = nullptr;
const TDatabase* RunningFor = nullptr;
}  // namespace

void LetGoOfErasedRecord(TDatabase& db, int32_t element, const TItemInfo& before) {
  struct TNamedMember {
    IRegistry* Registry;
    int32_t Member;
  };
  for (TNamedMember named : {TNamedMember{db.Registries.TextRegistry.get(), before.Title},
                             TNamedMember{db.Registries.CommentRegistry.get(), before.Comment},
                             TNamedMember{db.Registries.TemplateRegistry.get(), before.Template}}) {
    int32_t user = element;
    if (named.Member > 0 && named.Registry) named.Registry->RemoveMemberUser(named.Member, user);
  }
  if (before.HistoryHead != 0) {
    int32_t head = before.HistoryHead;  // the record is packed: no reference into it
    db.RepetitionHistory().DeleteElementHistory(element, head);
  }
}

TErasureBatch::TErasureBatch(TDatabase& db)
    : db_(db),
      outer_(Running),
      workload_(db),
      chains_(db.DayChains),
      records_(db) {
  db_.WorkloadFile.HoldWrites();
  Running = this;
  RunningFor = &db;
}

TErasureBatch::~TErasureBatch() {
  Running = outer_;
  RunningFor = outer_ ? &outer_->db_ : nullptr;
  if (!outer_) {
    try {
      Write();
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot write the erased element records\r\nRun File : Recover (Ctrl+F12)", e);
    }
  }
  try {
    db_.WorkloadFile.ReleaseWrites();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write the schedule of the erased elements\r\nRun File : Recover (Ctrl+F12)", e);
  }
  if (!Running) db_.WriteKnoFile(false);
}

TErasureBatch* TErasureBatch::Of(const TDatabase& db) { return RunningFor == &db ? Running : nullptr; }

TErasureBatch& TErasureBatch::Outermost() { return outer_ ? outer_->Outermost() : *this; }

void TErasureBatch::LetGoLater(int32_t element, const TItemInfo& before) {
  Outermost().named_.emplace_back(element, before);
}

void TErasureBatch::BeforeErasing(int32_t element) {
  TErasureBatch& run = Outermost();
  if (run.parents_.contains(element)) run.Write();
}

void TErasureBatch::ElementDone(int32_t parent) {
  TErasureBatch& run = Outermost();
  run.parents_.insert(parent);
  if (run.records_.ElementDone()) {
    run.parents_.clear();
    run.LetGo();
  }
}

void TErasureBatch::Write() {
  records_.Write();
  parents_.clear();
  LetGo();
}

void TErasureBatch::LetGo() {
  std::vector<std::pair<int32_t, TItemInfo>> named;
  named.swap(named_);
  for (const auto& [element, before] : named) {
    try {
      LetGoOfErasedRecord(db_, element, before);
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot remove element information for #" + std::to_string(element), e);
    }
  }
}

}  // namespace kv
