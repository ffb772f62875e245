/*
 * Gives the view of the open collection its default answers and keeps the two seams through which
 * other code reaches that view. Calls that need stored data end in one shared throw, which a
 * derived view inherits for whatever it does not override. The current category and tasklist live
 * in globals of the namespace rather than in the view, so they outlast a change of view.
 */
#include "collection/collection_view.h"

#include <stdexcept>

#include "collection/element_links.h"
#include "collection/element_state.h"
#include "collection/filespace_slots.h"
#include "foundation/errors.h"

namespace kv {

void ICollectionView::ReportDamageMet(const std::string& text) { ShowError(text); }

namespace {
// Being noreturn, it lets the functions below that promise a value end in this call without a
// return statement.
[[noreturn]] void NoCollection() { throw std::runtime_error("No collection is open"); }
}  // namespace

std::string ICollectionView::CollectionFile(const std::string&) { NoCollection(); }
TItemInfo ICollectionView::GetItemInfo(int32_t) { NoCollection(); }
void ICollectionView::SetItemInfo(int32_t, const TItemInfo&) { NoCollection(); }
// Goes through the virtual GetItemInfo, so a view that overrides only that gets blocks too: first
// 5 and count 3 put elements 5, 6 and 7 into records[0] to records[2]. A count of 0 or less reads
// nothing and does not throw; a throw midway leaves the earlier records filled.
void ICollectionView::GetItemInfoBlock(int32_t first, int32_t count, TItemInfo* records) {
  for (int32_t i = 0; i < count; ++i) records[i] = GetItemInfo(first + i);
}
TDateTime ICollectionView::DayToDate(int32_t) { NoCollection(); }
int32_t ICollectionView::DateTextToDay(const std::string&, int32_t) { NoCollection(); }
double ICollectionView::MeasuredForgettingIndex() { NoCollection(); }
int32_t ICollectionView::GetTaskDescriptionMember(int32_t, int32_t) { NoCollection(); }
int32_t ICollectionView::AddElementTask(int32_t, int32_t) { NoCollection(); }
void ICollectionView::RemoveTaskRecord(int32_t, int32_t) { NoCollection(); }
std::string ICollectionView::GetFilespacePath(int32_t, const std::string&, int) { NoCollection(); }
int32_t ICollectionView::AllocateSlot() { NoCollection(); }
void ICollectionView::MakeSlotFolder(int32_t) { NoCollection(); }
std::string ICollectionView::GetSlotFileName(int32_t, int) { NoCollection(); }
int32_t ICollectionView::CopyToFilespace(const std::string&, int32_t) { NoCollection(); }
void ICollectionView::AddEmptySlot(int32_t) { NoCollection(); }
int32_t ICollectionView::LastSlot() { NoCollection(); }
void ICollectionView::SetLastSlot(int32_t) { NoCollection(); }
bool ICollectionView::VerifySlotAllocation(int32_t) { NoCollection(); }
void ICollectionView::TakeEmptySlot(int32_t) { NoCollection(); }
// The qualifier is needed: the bare name would find this member and recurse without end.
std::string ICollectionView::SlotPathFromSlot(int32_t from, int32_t to) { return kv::SlotPathFromSlot(from, to); }
void ICollectionView::ReportRepairError(const std::string& text) { ShowError(text); }
void ICollectionView::OpenRepHist(bool&) { NoCollection(); }

int32_t ICollectionView::CurrentCategory() { return kv::CurrentCategory; }

void ICollectionView::SetCurrentCategory(int32_t position, const TCategoryRecord& record) {
  kv::CurrentCategory = position;
  CurrentCategoryRecord = record;
}

void ICollectionView::CategoryWritten(int32_t position, const TCategoryRecord& record) {
  if (position == kv::CurrentCategory) CurrentCategoryRecord = record;
  // Not an else: one position can be both the current category and the tasklist's, and then both
  // copies must follow.
  if (position == TasklistCategory) TasklistCategoryRecord = record;
}

int32_t ICollectionView::CurrentTasklist() { return kv::CurrentTasklist; }

void ICollectionView::SetCurrentTasklist(int32_t position) { kv::CurrentTasklist = position; }

std::string ICollectionView::TasklistFileBase(const std::string& name, bool ownNameOnly) {
  const std::string collection = CollectionPath();
  if (collection.empty()) NoCollection();
  return kv::TasklistFileBase(collection, name, ownNameOnly);
}
TElementHistory ICollectionView::StoredHistory(int32_t) { NoCollection(); }
bool ICollectionView::FindRepetitionOnDay(int32_t, int32_t, bool&) { NoCollection(); }

namespace {
ICollectionView noCollection;
}  // namespace

TSeam<ICollectionView> CollectionViewSeam(&noCollection);

void InstallCollectionView(ICollectionView* view) {
  CollectionViewSeam.Install(view);
  CollectionInfoSeam.Install(view);
}

// Keeps what each seam held before, separately, since the two need not have held the same object.
// Nested guards must end in reverse order, or an outer view is put back too early.
TCollectionViewGuard::TCollectionViewGuard(ICollectionView* view)
    : view_(CollectionViewSeam.Install(view)), info_(CollectionInfoSeam.Install(view)) {}

TCollectionViewGuard::~TCollectionViewGuard() {
  CollectionViewSeam.Install(view_);
  CollectionInfoSeam.Install(info_);
}

}  // namespace kv
