#pragma once
// The collection repair: a collection object of its own (TRDatabase) that
// opens the collection, checks its data against itself, mends what it can
// and logs every problem into the repair's progress box and report file.
//
// The repair sequence and the small end steps live in repair_collection.cpp
// and repair_database.cpp; the basic checkup (element records, tree,
// schedule, pending queue, distributions) in repair_checkup*.cpp; the
// rebuilding of the registries, the filespace check and the lexicon in
// repair_registries*.cpp, repair_filespace.cpp and repair_lexicon.cpp.
#include <array>
#include <map>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "collection/database.h"
#include "platform/file_handle.h"
#include "foundation/file_ops.h"

namespace kv {

struct TConsistencyFault;

// What the repair does; set by the repair options dialog, read by the
// sequence and its steps.
struct TRepairOptions {
  bool BasicCheckup = true;
  bool RebuildRegistries = false;
  bool VerifyFilespace = false;
  bool RebuildLexicon = false;
  bool VerifyTranslation = false;
  bool VerifyTasklists = false;
  bool VerifyRepHistory = false;
  bool MakeBackup = false;
};
extern TRepairOptions RepairOptions;
// RepairRunning (foundation/file_ops.h) is true from the start to the end
// of RepairCollection.

// The state of one element during the repair: a set of flags, all clear at
// the start.
enum TElementFlag : uint32_t {
  efPlaced = 1u << 0,     // checked at its place in the tree, or put back into it
  efDeleted = 1u << 1,    // status deleted
  efPending = 1u << 2,    // status pending
  efMemorized = 1u << 3,  // status memorized
  efDismissed = 1u << 4,  // status dismissed
  efScheduled = 1u << 5,  // found, correctly dated, in a day's schedule chain
  efQueued = 1u << 6,     // listed in the pending queue
  efVisiting = 1u << 7,   // its chain of parents is being placed (finds cycles)
};

// One record of info\slots.dat, the map of filespace slots to the members
// that use them (kept only during the filespace step).
#pragma pack(push, 1)
struct TSlotUseRecord {
  uint8_t Kind;      // TRegistryKind of the member using the slot; 0 = not used
  int32_t Position;  // member position in that registry
  uint8_t Location;  // 0 no file found, 1 primary, 2 only secondary, 3 both
};
#pragma pack(pop)
static_assert(sizeof(TSlotUseRecord) == 6);
static_assert(offsetof(TSlotUseRecord, Position) == 1);
static_assert(offsetof(TSlotUseRecord, Location) == 5);

class TRDatabase : public TDatabase {
 public:
  TRDatabase();
  ~TRDatabase() override;

  // Logs one problem: listed in the progress box (and so in the report)
  // up to the 3000th, then only counted.
  void ReportError(const std::string& text) override;

  // ---- sizing, estimate, end steps (repair_database.cpp) -------------------
  uint32_t SizeCollection();
  uint32_t EstimateWork();
  void VerifyFirstWorkloadDay();
  void ReportFilespaceChange();
  void RemoveEmptyFolders();
  // Adds units of work done and shows them.
  void AddProgress(uint32_t units);
  // Shows the units done and polls the box's Cancel; true (and Cancelled
  // set) when the user cancelled.
  bool PollCancel();

  bool TestFlag(uint32_t element, uint32_t flags);
  void SetFlag(uint32_t element, uint32_t flags);

  // ---- the basic checkup (repair_checkup*.cpp) ------------------------------
  void SaveDistributions();
  void RestoreDistributions();
  void VerifyElementData();
  void VerifyContents();
  void RecoverSchedule();
  void VerifyDistributions();
  // The reserved ranges of the collection record hold zeros, its password
  // mark is one or none, and the .kno file holds the record alone.
  void VerifyReservedBytes();

  // ---- registries, filespace, lexicon (repair_registries*.cpp,
  //      repair_filespace.cpp, repair_lexicon.cpp) -----------------------------
  void RecoverRegistries();
  void VerifyFilespace();
  void RebuildLexicon();
  // After the history step: the retention records against the histories
  // (repair_retention.cpp).
  void VerifyRetention();

  // ---- the end of the repair (repair_damage_left.cpp) -----------------------
  // What the collection's consistency check still finds, each finding named
  // in the report as not mended, with the reason (the first
  // DamageLeftListed, then how many more); the progress box's summary then
  // says damage was left. `stoppedEarly`: a step failed and the rest were
  // skipped.
  void ReportDamageLeft(bool stoppedEarly);
  // The report line of one finding: where it lies, in a person's words, what
  // it is and why it was left.
  std::string DamageLeftLine(const TConsistencyFault& fault, bool stoppedEarly);

  // ---- state of the repair ---------------------------------------------------
  uint32_t ElementCount = 0;
  uint32_t WorkloadSize = 0;
  uint32_t ProgressDone = 0;
  uint32_t InitialLastSlot = 0;
  uint32_t RecoveryBranch = 0;  // the topic "Recovered", 0 until created
  uint32_t ItemsFound = 0, PendingFound = 0, MemorizedFound = 0, MemorizedItemsFound = 0,
           DismissedFound = 0, DeletedFound = 0;
  uint32_t RtfStripped = 0, HtmlStripped = 0;
  uint32_t EmptyElements = 0;
  uint32_t ErrorCount = 0;
  bool Cancelled = false;
  // One flag set per element, index n-1 for element n.
  std::vector<uint32_t> ElementFlags;
  // One per text-registry position: an RTF or HTML member the filespace
  // step may turn into plain text.
  std::vector<bool> FormattedTexts;
  // The seven distributions of the collection record, set aside while the
  // schedule rebuild counts them up again.
  std::array<uint8_t, 242> SavedDistributions{};
  // The rebuilt copies of the text, translation, font, OLE, image, sound,
  // video, script, program, template, tasklist, category and comment
  // registries.
  std::array<std::unique_ptr<IRegistry>, 13> RecoveryRegistries;

  // The progress box of the repair (owned by the sequence).
  TProgressBox* Progress = nullptr;

  // ---- steps of the basic checkup, public for their tests ---------------------
  void VerifyElement(uint32_t n);
  // What the element check holds a record's pointers against, read once for
  // many elements.
  struct TElementBounds {
    int64_t Titles = 0;
    std::optional<uint32_t> ComponentBytes;  // read at the first need
    // The component store, and every element's newest slot in it (position
    // and length) found by its marker, each read at the first need.
    std::optional<TFileHandle> Store;
    std::optional<std::map<int32_t, std::pair<int64_t, uint16_t>>> SlotsByElement;
  };
  // Element n's component pointer leads to a slot of its own; one that does
  // not is set to the element's newest slot in the store, or to none when the
  // store holds none (both reported).
  void VerifyComponentPointer(int32_t n, TItemInfo& r, TElementBounds& bounds);
  // The check of element n's record and tree record as read.
  void VerifyElement(uint32_t n, TItemInfo r, TContentsRecord c, TElementBounds& bounds);
  void VerifyCounts();
  void PadContentsFile();
  void VerifyChildList(uint32_t x);
  void VerifyContentsNode(uint32_t x);
  void PlaceOrphans();
  void PlaceOrphan(uint32_t parent, uint32_t n);
  void SetDescendantCount(uint32_t x, int32_t value);
  int32_t CountDescendants(uint32_t a);
  uint32_t AddRecoveryElement();
  void VerifySchedule();
  void VerifyPendingQueue();
  // The final drill keeps only memorized elements.
  void VerifyFinalDrill();
  void ScheduleUnscheduled();
  void ReportCorrection(const std::string& name, double newValue, double oldValue);

  // ---- the record files against each other (repair_record_files.cpp) --------
  // With the basic checkup, before the element loop: partial records cut off
  // the ends of the record files, an optimization record of the wrong size
  // written whole, and the elements the element file lost looked for in the
  // knowledge tree, the component store and the repetition history. The
  // number of elements to repair (at least `elements`, the element file's).
  uint32_t SizeRecordFiles(uint32_t elements);
  // Element n, beyond the element file: its record made from what the rest
  // of the collection knows of it, or a deleted one when nothing does.
  void RecoverLostElement(uint32_t n);
  // After the element loop, when elements were recovered or removed: the
  // users of every registry's members counted again from the records and
  // the component store.
  void RecountLostElementUses();
  // Before the templates are transferred: the component-store slot of each
  // live template (by position; -1 for none), checked against the store. A
  // slot that holds no template data, or one a template before it claims,
  // is no slot: when one template alone lacks its slot it gets the newest
  // template slot no template claims; the others lose their data. Both are
  // reported.
  std::vector<int32_t> CheckTemplateSlots(IRegistry& templates);

 private:
  // Fields private to one step go below, each under its step's name.

  // The element file against the tree: what is known of each element the
  // element file lost (none known: it is removed with its uses).
  struct TLostElement {
    int64_t SlotPosition = -1;  // its slot in the component store
    uint16_t SlotSize = 0;
    int32_t HistoryHead = 0;  // its newest repetition-history record
    int32_t Title = 0, Comment = 0, Template = 0;  // members listing it as a user
  };
  std::map<uint32_t, TLostElement> lostElements_;
  // Elements recovered or removed since the sizing: their uses are counted again.
  bool lostElementsHandled_ = false;
  uint32_t elementFileCount_ = 0;  // the element file's records before the repair
  void CutPartialRecords();
  void FindLostElements(uint32_t elements, uint32_t& count);
  void FindLostElementMembers();

  // The tree check: a tree record by number, range-checked against the
  // elements under repair; from the held records while the walk holds them.
  TContentsRecord TreeRecord(int32_t element);
  // Writes a tree record the check changed (through SetContentsRecord, so
  // with its journal note) and keeps the held copy; an unchanged one is
  // not written.
  void PutTreeRecord(int32_t element, const TContentsRecord& record);
  // The walk holds every tree record in memory, read in blocks: it reads
  // each several times and writes few. Empty outside the walk (placing
  // orphans links through the tree's own routines, which write the file).
  std::vector<TContentsRecord> heldTree_;
  // The first and last child of each record as the walk found them.
  std::vector<std::pair<int32_t, int32_t>> storedEnds_;
  // The walk's next element in tree order; 0 at the end.
  uint32_t NextInTree(uint32_t x);
  // Every descendant count made true from the child lists as they stand.
  void RecountDescendants();
  // Child c reached through x's list names another parent in its record:
  // true (and the move reported) when that parent can hold it and the list
  // c's own links make is that parent's (they lead to an end of its stored
  // list; or c's siblings name it and none names x; or, without siblings,
  // its stored list holds x's children), so that c leaves x's list and is
  // placed under its
  // own parent with the orphans. False when the list is x's: c's parent
  // field is the damage.
  bool KeepUnderOwnParent(int32_t x, int32_t c, const TContentsRecord& record);

  // The schedule check: the learning totals as they were before the
  // rebuild, put back when the step is cancelled or fails.
  struct TKeptTotals {
    int32_t MemorizedElements = 0, MemorizedItems = 0;
    TReal48 ItemBurden{}, TopicBurden{}, AverageRepetitions{}, AverageLapses{}, AverageInterval{},
        AverageLastRepetition{}, AverageAFactor{}, AverageForgettingIndex{};
  };
  TKeptTotals KeepTotals() const;
  void RestoreTotals(const TKeptTotals& kept);
  TKeptTotals keptTotals_{};
  bool totalsKept_ = false;
};

// Records the checkup reads or writes at once.
inline constexpr int64_t RepairRecordBlock = 65536;

// Line break of a repair message: its continuation lines are indented.
inline constexpr const char* RepairNewLine = "\r\n   ";
// The line of a repair message that changes an element's state while its
// repetitions stay as they were.
inline constexpr const char* KeptHistoryNote = "Its repetition history is kept";
// Problems listed one by one; past this the box only counts them.
inline constexpr uint32_t RepairErrorLimit = 3000;
// Findings left after a repair named one by one; the rest are counted.
inline constexpr size_t DamageLeftListed = 50;

// Runs the whole repair on the collection that is open.
void RepairCollection();

}  // namespace kv
