#pragma once
// The open collection as the parts of the program that work on its data see
// it: the repetition history and the component data of the collection
// module, the retention records of the scheduling module and the registries.
// It is the one view of the open collection: the collection object
// implements it and installs it, together with the foundation's part of it
// (ICollectionInfo), while a collection is open or being opened; tests
// install a collection in a plain folder (testing/folder_collection.h).
//
// The base class is the view of no open collection: its element records,
// files, history and filespace cannot be reached (those calls throw "No
// collection is open"), it is read-only, it has no registries, elements are
// named by number and only numbers below 1 count as deleted, so that a
// registry used on its own (tools, tests) treats every user as alive.
#include <cstdint>
#include <string>

#include "collection/item_info.h"
#include "collection/repetition_record.h"
#include "collection/retention_record.h"
#include "foundation/collection_access.h"
#include "foundation/collection_info.h"
#include "foundation/seam.h"
#include "platform/record_file.h"

namespace kv {

class IRegistry;
struct TCategoryRecord;

// The last line of a report of damage met in use.
inline constexpr const char* RunRepairLine = "Run File > Repair collection (Ctrl+F12)";
struct TFontRecord;

// How a pass over the elements that name a member ended: every reference
// removed, stopped by the user, or failed (reported); after a stop or a
// failure elements may still name the member.
enum class TReferencePass { Done, Stopped, Failed };

class ICollectionView : public ICollectionInfo {
 public:
  // --- ICollectionInfo ---
  bool CollectionOpen() override { return false; }
  std::string CollectionPath() override { return {}; }

  // --- The collection folder ---
  // A file or folder below the collection folder, named with backslashes
  // ("info\\Ret.dat") and found whatever the case of its names.
  virtual std::string CollectionFile(const std::string& relative);
  // Nothing may be written (read-only access, files or medium).
  virtual bool IsReadOnly() { return true; }
  // Where a write begins: throws before anything changes when the access
  // mode (collection_access.h) or the files do not allow it.
  void CheckWriteAccess(TWriteKind kind) { kv::CheckWriteAccess(kind, IsReadOnly()); }
  // The collection's format is older than the current one: foreign or
  // misplaced history records are expected and not reported.
  virtual bool OlderStructure() { return false; }
  // Damage met in the collection's files while they are used, whose remedy
  // is the repair: the collection shows it once after its opening; with no
  // collection it is shown as it comes.
  virtual void ReportDamageMet(const std::string& text);

  // --- Element records ---
  virtual int32_t GetElementCount() { return 0; }
  virtual TItemInfo GetItemInfo(int32_t element);
  virtual void SetItemInfo(int32_t element, const TItemInfo& info);
  // count records from element first on, as GetItemInfo gives them, in one
  // read where the store allows (a walk over every element); throws when
  // the records cannot be read.
  virtual void GetItemInfoBlock(int32_t first, int32_t count, TItemInfo* records);
  // Numbers outside the collection's elements count as deleted.
  virtual bool IsDeleted(int32_t element) { return element < 1; }
  // The element as messages name it ("Item #12: title").
  virtual std::string ElementCaption(int32_t element) { return "Element #" + std::to_string(element); }
  virtual std::string ElementTitle(int32_t element) { return ElementCaption(element); }
  // Appends a text to the element's comment.
  virtual void AddComment(int32_t element, const std::string& text) { (void)element, (void)text; }

  // --- Days ---
  virtual TDateTime DayToDate(int32_t day);
  virtual std::string DayToString(int32_t day) { return std::to_string(day); }
  // The learning day of a "d.m.y" text of a history line; "0" gives 0.
  virtual int32_t DateTextToDay(const std::string& text, int32_t element);
  // Of the collection record, in percent.
  virtual double MeasuredForgettingIndex();

  // --- Registries and settings ---
  // The registry of a kind; nullptr when the collection has none.
  virtual IRegistry* GetRegistry(int kind) { return (void)kind, nullptr; }
  // Alignment code of new text components (collection setting "Text Align").
  virtual uint8_t DefaultTextAlignment() { return 0; }
  // The collection's answer font (answer set) or question font; false when
  // there is none to give.
  virtual bool CollectionFont(bool answer, TFontRecord& font) { return (void)answer, (void)font, false; }
  // The collection's default font (font dialog of the font registry).
  virtual void SetDefaultFont(const TFontRecord& font) { (void)font; }
  // The default text font member (setting "Text Font" of section
  // "Defaults"; 0 none) and the clearing of that setting.
  virtual int32_t DefaultTextFontMember() { return 0; }
  virtual void ClearDefaultTextFontMember() {}
  // The collection's subsets folder (made when missing); "" when none.
  virtual std::string SubsetsFolder() { return {}; }

  // --- Categories, tasklists and templates ---
  // The collection's name: the default category is named after it ("" for
  // a registry used on its own, which makes no default category).
  virtual std::string CollectionName() { return {}; }
  // The current category and tasklist (the shared choices of the program,
  // kept while no collection is open too); the cached record of the current
  // category.
  virtual int32_t CurrentCategory();
  virtual void SetCurrentCategory(int32_t position, const TCategoryRecord& record);
  // A category record was written: the cached records of the current
  // category and of the current tasklist's category follow it.
  virtual void CategoryWritten(int32_t position, const TCategoryRecord& record);
  virtual int32_t CurrentTasklist();
  virtual void SetCurrentTasklist(int32_t position);
  // True when the element lies in the subtree of root (or is root).
  virtual bool IsInBranch(int32_t element, int32_t root) { return element == root; }
  // Every element's reference to the category (tasklist) is removed; how
  // the pass ended (stopped or failed: elements may still name the member).
  virtual TReferencePass RemoveCategoryReferences(int32_t category) { return (void)category, TReferencePass::Done; }
  virtual TReferencePass RemoveTasklistReferences(int32_t tasklist) { return (void)tasklist, TReferencePass::Done; }
  // The open current tasklist is closed while its files move, and opened
  // again afterwards.
  virtual void ReleaseCurrentTasklist() {}
  virtual void ReopenCurrentTasklist() {}
  // Imposes the template on (or detaches it from) every element using it;
  // how the pass ended.
  virtual TReferencePass ImposeOrDetachTemplate(int32_t templ, bool impose) {
    return (void)templ, (void)impose, TReferencePass::Done;
  }
  // The base path (no extension) of the files of the tasklist of that name
  // in the collection's tasks folder (ownNameOnly: as kv::TasklistFileBase);
  // throws when no collection is open or the path would lie outside that
  // folder.
  std::string TasklistFileBase(const std::string& name, bool ownNameOnly);

  // --- Tasks of tasklists ---
  virtual int32_t GetTaskDescriptionMember(int32_t tasklist, int32_t task);
  // Appends the element as a task of the tasklist; the new task.
  virtual int32_t AddElementTask(int32_t element, int32_t tasklist);
  virtual void RemoveTaskRecord(int32_t tasklist, int32_t task);

  // --- Filespace ---
  // The path of slot's file with the extension (none when empty); modes 0
  // and 1 the primary filespace; 2 the primary file when it exists, else its
  // ".lnk", else the secondary file, else its ".lnk", else the secondary
  // name; 3 the secondary filespace.
  virtual std::string GetFilespacePath(int32_t slot, const std::string& extension, int mode);
  // A new filespace slot (an empty one reused or the next number).
  virtual int32_t AllocateSlot();
  // Makes the folder of the slot so that its file can be written.
  virtual void MakeSlotFolder(int32_t slot);
  // The first file of the slot that is not a ".PAR" file; the pattern
  // "<slot>.*" when there is none.
  virtual std::string GetSlotFileName(int32_t slot, int mode);
  // Copies a file into the slot (0: a new slot) under the slot's name with
  // the file's extension; the slot, 0 when the copy failed (reported).
  virtual int32_t CopyToFilespace(const std::string& source, int32_t slot);
  // Lists a slot whose files are gone as empty, for reuse.
  virtual void AddEmptySlot(int32_t slot);
  // The highest slot the filespace has given out, and raising it.
  virtual int32_t LastSlot();
  virtual void SetLastSlot(int32_t slot);
  // The slot may be written: it is listed as empty or lies above LastSlot.
  virtual bool VerifySlotAllocation(int32_t slot);
  // Takes a slot out of the list of empty slots (it is in use again).
  virtual void TakeEmptySlot(int32_t slot);
  // The collection keeps a secondary (linked) filespace.
  virtual bool HasSecondaryFilespace() { return false; }
  // The path from the folder of slot `from` to the file of slot `to`, with
  // forward slashes and no extension ("../../5").
  virtual std::string SlotPathFromSlot(int32_t from, int32_t to);
  // The error list of a collection repair (a warning box otherwise).
  virtual void ReportRepairError(const std::string& text);
  // The older program version's image and sound folder (collection setting
  // "KV7 AV" of section "Path"); empty when none.
  virtual std::string OldMediaFolder() { return {}; }

  // --- Repetition history ---
  // Only the call that opened the history closes it.
  virtual void OpenRepHist(bool& opened);
  virtual void CloseRepHist(bool opened) { (void)opened; }
  // The element's chain as stored from its record's head, oldest first;
  // throws on a record of another element or a link beyond the file.
  virtual TElementHistory StoredHistory(int32_t element);
  // Whether the element was repeated on the day; first: it was its first
  // repetition.
  virtual bool FindRepetitionOnDay(int32_t element, int32_t day, bool& first);

  // --- Retention records ---
  // Ret.dat (back false) or BackRet.dat (back true) while the collection
  // holds it open; nullptr otherwise, and the caller opens the file itself.
  virtual TRecordFile<TRetentionRecord>* HeldRetentionFile(bool back) { return (void)back, nullptr; }
};

// The open collection; the base view while none is open.
extern TSeam<ICollectionView> CollectionViewSeam;

// Installs view as the open collection, in CollectionViewSeam and, as its
// foundation part, in CollectionInfoSeam; nullptr: no collection is open.
void InstallCollectionView(ICollectionView* view);

// Installs a view for a scope and restores the previous ones (tests, tools).
class TCollectionViewGuard {
 public:
  explicit TCollectionViewGuard(ICollectionView* view);
  ~TCollectionViewGuard();
  TCollectionViewGuard(const TCollectionViewGuard&) = delete;
  TCollectionViewGuard& operator=(const TCollectionViewGuard&) = delete;

 private:
  ICollectionView* view_;
  ICollectionInfo* info_;
};

}  // namespace kv
