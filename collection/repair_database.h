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
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "collection/database.h"

namespace kv {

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
// True from the start to the end of RepairCollection.
extern bool RepairRunning;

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

  bool TestFlag(uint32_t element, uint32_t flags);
  void SetFlag(uint32_t element, uint32_t flags);

  // ---- the basic checkup (repair_checkup*.cpp) ------------------------------
  void SaveDistributions();
  void RestoreDistributions();
  void VerifyElementData();
  void VerifyContents();
  void RecoverSchedule();
  void VerifyDistributions();

  // ---- registries, filespace, lexicon (repair_registries*.cpp,
  //      repair_filespace.cpp, repair_lexicon.cpp) -----------------------------
  void RecoverRegistries();
  void VerifyFilespace();
  void RebuildLexicon();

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
  // video, script, program, template, tasklist and category registries.
  std::array<std::unique_ptr<IRegistry>, 12> RecoveryRegistries;

  // The progress box of the repair (owned by the sequence).
  TProgressBox* Progress = nullptr;

 private:
  // Fields private to one step go below, each under its step's name.
};

// Runs the whole repair on the collection that is open.
void RepairCollection();

}  // namespace kv
