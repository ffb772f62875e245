// The collection object as the one view of the open collection.
#include <algorithm>
#include <stdexcept>

#include "collection/database.h"
#include "collection/element_links.h"
#include "collection/file_guard.h"
#include "foundation/conversions.h"
#include "foundation/day_numbers.h"
#include "foundation/exchange_services.h"

namespace kv {

// Answers the collection interface out of the database object it is bound to. Apart from that
// reference it holds no state, so an answer reflects the database at the moment of the call, and a
// setter changes the database itself. Where a method does more than forward, it fits the call to
// the interface: numbers out of range are caught first, changes to element ties are refused until
// the collection is open, and a failed slot allocation becomes an exception.
class TDatabase::TView final : public ICollectionView {
 public:
  explicit TView(TDatabase& db) : db_(db) {}

  // The retention rebuild is a step of the opening, before the open flag is
  // set: the held .kno file marks a collection being opened.
  bool CollectionOpen() override { return db_.CollectionOpen || db_.KnoFile.IsOpen(); }
  std::string CollectionPath() override { return db_.CollectionPath; }
  TIniFile* CollectionIni() override { return db_.CollectionIni.get(); }
  std::string LastFolder(TLastFolder kind) override { return db_.Settings.LastFolders[kind]; }
  void SetLastFolder(TLastFolder kind, const std::string& folder) override {
    db_.Settings.LastFolders[kind] = folder;
  }

  std::string CollectionFile(const std::string& relative) override { return db_.CollectionFile(relative); }
  bool IsReadOnly() override { return db_.IsReadOnly(); }
  bool OlderStructure() override { return db_.OlderStructure; }
  void ReportDamageMet(const std::string& text) override { db_.ReportDamageMet(text); }

  int32_t GetElementCount() override { return db_.GetElementCount(); }
  TItemInfo GetItemInfo(int32_t element) override { return db_.GetItemInfo(element); }
  void SetItemInfo(int32_t element, const TItemInfo& info) override { db_.SetItemInfo(element, info); }
  // Reads what the file holds in one go and fills the rest singly. With 100 records stored, first
  // = 96 and count = 10, stored is 100 - 95 = 5: elements 96 to 100 come from the bulk read, 101
  // to 105 from GetItemInfo. The caller supplies room for count records, and count must not be
  // negative, since clamp needs ordered bounds.
  void GetItemInfoBlock(int32_t first, int32_t count, TItemInfo* records) override {
    TElementInfoGuard guard(db_);
    // Records beyond the file's end are left to GetItemInfo, which reports
    // them and gives a deleted record.
    const int64_t stored = std::clamp<int64_t>(db_.ElementInfoFile.RecordCount() - (first - 1), 0, count);
    // Element numbers start at 1 and file positions at 0, hence first - 1. With first below 1
    // nothing is read in bulk, and the loop sends the whole block through GetItemInfo.
    if (first >= 1 && stored > 0) db_.ElementInfoFile.ReadRange(first - 1, stored, records);
    for (int32_t i = 0; i < count; ++i)
      records[i] = first >= 1 && i < stored ? db_.AsCurrentRecord(records[i]) : db_.GetItemInfo(first + i);
  }
  // A number outside 1 to the element count is answered as deleted, and the order of the tests
  // keeps such a number from reaching the database's own check.
  bool IsDeleted(int32_t element) override {
    return element < 1 || element > db_.GetElementCount() || db_.IsDeleted(element);
  }
  std::string ElementCaption(int32_t element) override { return db_.ElementCaption(element); }
  std::string ElementTitle(int32_t element) override { return db_.GetTitleText(element); }
  void AddComment(int32_t element, const std::string& text) override { db_.AddComment(element, text); }

  TDateTime DayToDate(int32_t day) override { return db_.DayToDate(day); }
  std::string DayToString(int32_t day) override { return db_.DayToString(day); }
  // The text "0" stands for day 0 and is answered before the date parser sees it.
  int32_t DateTextToDay(const std::string& text, int32_t element) override {
    // Day, month and year need nothing of the import module: the history's
    // own lines (backups, element exports) are read with the collection's days.
    if (text == "0") return 0;
    return db_.WordDate(DMYToDate(text));
  }
  double MeasuredForgettingIndex() override { return Real48ToDouble(db_.DataRecord.MeasuredForgettingIndex); }

  IRegistry* GetRegistry(int kind) override { return db_.GetRegistry(kind); }
  uint8_t DefaultTextAlignment() override { return db_.Settings.TextAlign; }
  bool CollectionFont(bool answer, TFontRecord& font) override {
    FontToFontRecord(answer ? db_.Settings.AnswerFont : db_.Settings.QuestionFont, font);
    return true;
  }
  // Passing false selects the question font; the answer font keeps its value.
  void SetDefaultFont(const TFontRecord& record) override {
    TFont font;
    FontRecordToFont(font, record);
    db_.SetDefaultFont(font, false);
  }
  int32_t DefaultTextFontMember() override { return db_.Settings.TextFont; }
  void ClearDefaultTextFontMember() override { db_.Settings.TextFont = 0; }
  // A folder the database reports as unavailable comes back as an empty string, whatever the call
  // left in the variable.
  std::string SubsetsFolder() override {
    std::string folder;
    return db_.GetSubsetsFolder(folder) ? folder : std::string();
  }

  // The registries made while the collection opens name their defaults after
  // it; the elements' ties to categories, tasklists and templates are
  // changed only once it is open.
  std::string CollectionName() override { return db_.CollectionName; }
  // An element belongs to its own branch even before the collection is open; only the search for
  // descendants has to wait for that.
  bool IsInBranch(int32_t element, int32_t root) override {
    return element == root || (db_.CollectionOpen && element > 0 && db_.IsDescendant(element, root));
  }
  // Before the collection is open this answers Failed without touching an element, so the caller
  // cannot take the references as removed. The tasklist and template passes below keep the same
  // rule.
  TReferencePass RemoveCategoryReferences(int32_t category) override {
    return db_.CollectionOpen ? db_.RemoveCategoryReferences(category) : TReferencePass::Failed;
  }
  TReferencePass RemoveTasklistReferences(int32_t tasklist) override {
    return db_.CollectionOpen ? db_.RemoveTasklistReferences(tasklist) : TReferencePass::Failed;
  }
  void ReleaseCurrentTasklist() override {
    if (db_.CollectionOpen) db_.Tasklist.reset();
  }
  // Counterpart of ReleaseCurrentTasklist, which resets only the tasklist object: the number to
  // reopen is taken from the global current tasklist.
  void ReopenCurrentTasklist() override {
    if (!db_.CollectionOpen) return;
    int32_t current = kv::CurrentTasklist;
    db_.SetCurrentTasklist(current, false);
  }
  TReferencePass ImposeOrDetachTemplate(int32_t templ, bool impose) override {
    return db_.CollectionOpen ? db_.ImposeOrDetachTemplate(templ, impose) : TReferencePass::Failed;
  }

  int32_t GetTaskDescriptionMember(int32_t tasklist, int32_t task) override {
    return db_.GetTaskDescriptionMember(tasklist, task);
  }
  int32_t AddElementTask(int32_t element, int32_t tasklist) override { return db_.AddElementTask(element, tasklist); }
  void RemoveTaskRecord(int32_t tasklist, int32_t task) override { db_.RemoveTaskRecord(tasklist, task); }

  std::string GetFilespacePath(int32_t slot, const std::string& extension, int mode) override {
    return db_.GetFilespacePath(slot, extension, FilespaceMode(mode));
  }
  // Slot 0 means that the allocation failed. It is turned into an exception here, so a caller that
  // gets a number back need not test it for 0.
  int32_t AllocateSlot() override {
    const int32_t slot = db_.AllocateSlot(true);
    if (slot == 0) throw std::runtime_error("Cannot allocate a filespace slot");
    return slot;
  }
  void MakeSlotFolder(int32_t slot) override { db_.MakeSlotFolder(slot); }
  std::string GetSlotFileName(int32_t slot, int mode) override {
    return db_.GetSlotFileName(slot, FilespaceMode(mode));
  }
  int32_t CopyToFilespace(const std::string& source, int32_t slot) override {
    return db_.CopyToFilespace(source, slot);
  }
  void AddEmptySlot(int32_t slot) override { db_.AddEmptySlot(slot); }
  int32_t LastSlot() override { return db_.DataRecord.LastSlot; }
  // The number is part of the data record, so the .kno file is written at once instead of leaving
  // the change in memory alone.
  void SetLastSlot(int32_t slot) override {
    db_.DataRecord.LastSlot = slot;
    db_.WriteKnoFile(false);
  }
  bool VerifySlotAllocation(int32_t slot) override { return db_.VerifySlotAllocation(slot); }
  // Does nothing when there is no list of empty slots or the slot is not in it; the list is saved
  // only after a real removal.
  void TakeEmptySlot(int32_t slot) override {
    if (db_.EmptySlots && db_.EmptySlots->Contains(slot)) {
      db_.EmptySlots->Remove(slot);
      db_.EmptySlots->SaveIfAuto();
    }
  }
  bool HasSecondaryFilespace() override { return !db_.Settings.SecondaryStoragePath.empty(); }
  void ReportRepairError(const std::string& text) override { db_.ReportError(text); }
  std::string OldMediaFolder() override { return db_.Settings.LastFolders[lfKV7AV]; }

  void OpenRepHist(bool& opened) override { db_.OpenRepHist(opened); }
  void CloseRepHist(bool opened) override { db_.CloseRepHist(opened); }
  // Lends the database's own file object, and only while it is already open. Null tells the caller
  // that the database does not hold the file; nothing is opened here, and the pointer must not be
  // deleted.
  TRecordFile<TRetentionRecord>* HeldRetentionFile(bool back) override {
    TRecordFile<TRetentionRecord>& file = back ? db_.BackRetentionFile : db_.RetentionFile;
    return file.IsOpen() ? &file : nullptr;
  }
  // The chain is followed from the head named in the element's record, which is read anew for each
  // call.
  TElementHistory StoredHistory(int32_t element) override {
    TElementHistory history;
    db_.RepetitionHistory().ReadStoredChain(element, db_.ReadItemInfo(element).HistoryHead, history);
    return history;
  }
  bool FindRepetitionOnDay(int32_t element, int32_t day, bool& first) override {
    return db_.FindRepetitionOnDay(element, day, first);
  }

 private:
  // The interface passes modes as plain integers. The range is tested before the cast, so an
  // unknown number throws instead of reaching the path functions as an enum value.
  static TFilespaceMode FilespaceMode(int mode) {
    if (mode < fmPrimary || mode > fmSecondary) throw std::invalid_argument("Unknown filespace mode");
    return static_cast<TFilespaceMode>(mode);
  }
  // Not owned: the database must outlive the view.
  TDatabase& db_;
};

// The caller owns the view, but the view still refers to this database.
std::unique_ptr<ICollectionView> TDatabase::MakeView() { return std::make_unique<TView>(*this); }

}  // namespace kv
