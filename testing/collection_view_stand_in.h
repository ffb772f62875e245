/*
 * Passes calls on the open collection, with arguments and results unchanged, to the view found in
 * the seam at construction. A subclass overrides what it wants to replace; the remaining calls
 * still reach the earlier view, so writes made through them change its collection. Code that asks
 * the seam meets the overrides first, but calls the earlier view makes on itself go to its own
 * methods and miss them.
 */
#pragma once
// Stands in for the open collection's view while it lives and hands every
// call it does not override to the view installed before it, so that a test
// can replace one service (the filespace, say) of a real collection.
#include <string>

#include "collection/collection_view.h"

namespace kv::testing {

// A view has to be in the seam before one of these is built, and it must outlive this object. With
// two stacked, the later one forwards to the earlier and so must be destroyed first.
class TCollectionViewStandIn : public ICollectionView {
 public:
  // Only the view is replaced: the foundation's part of the open collection
  // stays the one installed before.
  TCollectionViewStandIn() : next_(*CollectionViewSeam), guard_(CollectionViewSeam, this) {}
  // The guard is set up with this object's own address, which would be the wrong one in a copy.
  TCollectionViewStandIn(const TCollectionViewStandIn&) = delete;
  TCollectionViewStandIn& operator=(const TCollectionViewStandIn&) = delete;

  bool CollectionOpen() override { return next_.CollectionOpen(); }
  std::string CollectionPath() override { return next_.CollectionPath(); }
  TIniFile* CollectionIni() override { return next_.CollectionIni(); }
  std::string LastFolder(TLastFolder kind) override { return next_.LastFolder(kind); }
  void SetLastFolder(TLastFolder kind, const std::string& folder) override { next_.SetLastFolder(kind, folder); }
  std::string CollectionFile(const std::string& relative) override { return next_.CollectionFile(relative); }
  bool IsReadOnly() override { return next_.IsReadOnly(); }
  bool OlderStructure() override { return next_.OlderStructure(); }
  int32_t GetElementCount() override { return next_.GetElementCount(); }
  TItemInfo GetItemInfo(int32_t element) override { return next_.GetItemInfo(element); }
  void SetItemInfo(int32_t element, const TItemInfo& info) override { next_.SetItemInfo(element, info); }
  bool IsDeleted(int32_t element) override { return next_.IsDeleted(element); }
  std::string ElementCaption(int32_t element) override { return next_.ElementCaption(element); }
  std::string ElementTitle(int32_t element) override { return next_.ElementTitle(element); }
  void AddComment(int32_t element, const std::string& text) override { next_.AddComment(element, text); }
  TDateTime DayToDate(int32_t day) override { return next_.DayToDate(day); }
  std::string DayToString(int32_t day) override { return next_.DayToString(day); }
  int32_t DateTextToDay(const std::string& text, int32_t element) override {
    return next_.DateTextToDay(text, element);
  }
  double MeasuredForgettingIndex() override { return next_.MeasuredForgettingIndex(); }
  // The earlier view's registry itself is handed out, so later calls on it do not come through
  // here; changing a registry's behaviour takes an override that returns another one.
  IRegistry* GetRegistry(int kind) override { return next_.GetRegistry(kind); }
  uint8_t DefaultTextAlignment() override { return next_.DefaultTextAlignment(); }
  bool CollectionFont(bool answer, TFontRecord& font) override { return next_.CollectionFont(answer, font); }
  void SetDefaultFont(const TFontRecord& font) override { next_.SetDefaultFont(font); }
  int32_t DefaultTextFontMember() override { return next_.DefaultTextFontMember(); }
  void ClearDefaultTextFontMember() override { next_.ClearDefaultTextFontMember(); }
  std::string SubsetsFolder() override { return next_.SubsetsFolder(); }
  int32_t GetTaskDescriptionMember(int32_t tasklist, int32_t task) override {
    return next_.GetTaskDescriptionMember(tasklist, task);
  }
  int32_t AddElementTask(int32_t element, int32_t tasklist) override { return next_.AddElementTask(element, tasklist); }
  void RemoveTaskRecord(int32_t tasklist, int32_t task) override { next_.RemoveTaskRecord(tasklist, task); }
  // The slot calls work on the same slot numbers, so a test should replace together those it uses
  // together: with only AllocateSlot overridden, a slot 7 it returns would go on to the earlier
  // view's MakeSlotFolder, which never handed it out.
  std::string GetFilespacePath(int32_t slot, const std::string& extension, int mode) override {
    return next_.GetFilespacePath(slot, extension, mode);
  }
  int32_t AllocateSlot() override { return next_.AllocateSlot(); }
  void MakeSlotFolder(int32_t slot) override { next_.MakeSlotFolder(slot); }
  std::string GetSlotFileName(int32_t slot, int mode) override { return next_.GetSlotFileName(slot, mode); }
  int32_t CopyToFilespace(const std::string& source, int32_t slot) override {
    return next_.CopyToFilespace(source, slot);
  }
  void AddEmptySlot(int32_t slot) override { next_.AddEmptySlot(slot); }
  int32_t LastSlot() override { return next_.LastSlot(); }
  void SetLastSlot(int32_t slot) override { next_.SetLastSlot(slot); }
  bool VerifySlotAllocation(int32_t slot) override { return next_.VerifySlotAllocation(slot); }
  void TakeEmptySlot(int32_t slot) override { next_.TakeEmptySlot(slot); }
  bool HasSecondaryFilespace() override { return next_.HasSecondaryFilespace(); }
  std::string SlotPathFromSlot(int32_t from, int32_t to) override { return next_.SlotPathFromSlot(from, to); }
  void ReportRepairError(const std::string& text) override { next_.ReportRepairError(text); }
  std::string OldMediaFolder() override { return next_.OldMediaFolder(); }
  // The flag is passed by reference, so the earlier view sets the caller's own variable, and
  // CloseRepHist takes such a flag back. Overriding just one of the two can leave the earlier view
  // closing what it did not open.
  void OpenRepHist(bool& opened) override { next_.OpenRepHist(opened); }
  void CloseRepHist(bool opened) override { next_.CloseRepHist(opened); }
  TElementHistory StoredHistory(int32_t element) override { return next_.StoredHistory(element); }
  bool FindRepetitionOnDay(int32_t element, int32_t day, bool& first) override {
    return next_.FindRepetitionOnDay(element, day, first);
  }

 private:
  // Must stay declared before guard_: members are initialized in declaration order, so the seam is
  // read while it still holds the earlier view. The other way round this would refer to the object
  // itself, and a forwarded call would repeat without end.
  ICollectionView& next_;
  TSeamGuard<ICollectionView> guard_;
};

}  // namespace kv::testing
