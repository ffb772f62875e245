#pragma once
// The collection object: the one object through which the program reaches the
// open collection (its .kno record, element records, knowledge tree, queues,
// registries and settings).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "collection/branch_operations.h"
#include "collection/collection_ini.h"
#include "collection/collection_registries.h"
#include "collection/collection_statistics.h"
#include "collection/collection_view.h"
#include "collection/contents_record.h"
#include "collection/contents_services.h"
#include "collection/data_record.h"
#include "collection/day_chain_index.h"
#include "collection/filespace_slots.h"
#include "collection/history.h"
#include "collection/item_info.h"
#include "collection/nested_open.h"
#include "collection/registry_services.h"
#include "collection/repetition_data.h"
#include "collection/item_texts.h"
#include "collection/repetition_history.h"
#include "collection/retention_record.h"
#include "collection/task_record.h"
#include "collection/tree_count_hold.h"
#include "collection/workload.h"
#include "foundation/stepwise_change.h"
#include "foundation/codecs.h"
#include "foundation/collection_access.h"
#include "collection/collection_sync.h"
#include "collection/contents_services.h"
#include "foundation/queue.h"
#include "platform/file_handle.h"
#include "platform/ini_file.h"

namespace kv {

// Globals of the open collection.
// Hours after midnight during which the previous learning day continues.
extern uint8_t MidnightShift;
// Takes MidnightShift from the program settings (Learning / Midnight shift,
// 0..16); a value out of range is reported and the default 0 taken.
void ReadMidnightShift();
extern bool FutureStatisticsConfirmed;

// Modes of AddHierarchyElement.
enum TLinkMode : int { lmLastChild = 0, lmAfterLastSibling = 1, lmPrevSibling = 2 };
// Modes of MoveElement.
enum TMoveMode : int { mmLastChild = 0, mmBefore = 1 };
// What a repetition is computed from: the element's record as stored, or
// as it is once the element starts anew (forgotten, its values of earlier
// repetitions cleared), as memorizing it again will leave it.
enum class TRepetitionBasis { Stored, StartedAnew };

inline constexpr int MaxCollectionPathLength = 250;
inline constexpr const char* DefaultCollectionName = "ABC of Kelvandor 2004";

// What the collection's messages point to: the help page on a locked
// collection (a help link) and the product's web site.
extern std::string LockedCollectionHelpPage;
extern std::string ProductWebSite;

class TProgressBox;
class TComponentData;
class TItems;
class TTreeJournal;

class TDatabase {
 public:
  TDatabase();
  virtual ~TDatabase();
  TDatabase(const TDatabase&) = delete;
  TDatabase& operator=(const TDatabase&) = delete;

  // How a collection problem found during a long check is reported.
  virtual void ReportError(const std::string& text);

  // The collection as the history, the component data, the scheduling
  // module and the registries see it; installed while it is open.
  ICollectionView& View() { return *view_; }

  // ---- the open collection: folder, lock, records ---------------------------
  TFileHandle KnoFile;  // the open .kno file, holding the lock; closed when none is open
  bool CollectionOpen = false;
  bool StartUpOpen = false;
  bool OlderStructure = false;
  // The user asked, when the opening reported damage, for the repair to run
  // now; the program runs it once the collection is shown. Reading clears it.
  bool TakeRepairWanted() { return std::exchange(repairWanted_, false); }
  // Damage met while the collection is used, whose remedy is the repair:
  // shown unless the opening reported damage. The user has been sent to the
  // repair then; each element met that the damage spoils would say it again.
  void ReportDamageMet(const std::string& text);
  std::string CollectionName;
  std::string CollectionPath;  // folder of the .kno file + CollectionName
  TDataRecord DataRecord{};    // the .kno record
  std::vector<uint8_t> OptimizationData;
  uint32_t OptimizationDataSize = 0;

  // ---- its settings (collection.ini) ----------------------------------------
  // Every setting of collection.ini, as the collection and the program use
  // them now: read at opening, written back at closing. The collection's
  // paths, languages, fonts and last folders live here.
  TCollectionSettings Settings;
  std::unique_ptr<TIniFile> CollectionIni;
  // The program's setting "Report Path" (section "Statistics"), handed in by
  // the program and taken back before it writes its settings.
  std::string ReportPath;

  // ---- its registries and the current tasklist -------------------------------
  TCollectionRegistries Registries;
  std::unique_ptr<ITasklist> Tasklist;  // the current tasklist or none

  // ---- the learning state of the day -----------------------------------------
  int32_t OutstandingItems = 0;
  int32_t OutstandingTopics = 0;
  bool DrillRandomized = false;
  std::unique_ptr<TQueue> PendingQueue;
  std::unique_ptr<TQueue> FinalDrillQueue;
  std::unique_ptr<TQueue> EmptySlots;  // none when not loaded
  std::unique_ptr<THistory> History;   // of visited elements
  // The set of random learning or of a random test of a browser set.
  std::unique_ptr<TItems> LearningSet;
  int32_t LearningSetSize = 0;
  std::string LearningSetTitle;
  int32_t TodayCache = 0;
  bool ArrangingFolders = false;

  // ---- record files --------------------------------------------------------------
  // Opened by the nested open calls (nested_open.h); while the collection is
  // open the learning files are held open for the whole session
  // (HoldLearningFiles), so those calls find them open and leave them so.
  TRecordFile<TContentsRecord> ContentsFile;
  TRecordFile<TItemInfo> ElementInfoFile;
  bool ElementInfoOpen = false;
  bool ContentsOpen = false;
  // info\Ret.dat and info\BackRet.dat, open while held (else closed).
  TRecordFile<TRetentionRecord> RetentionFile;
  TRecordFile<TRetentionRecord> BackRetentionFile;
  // info\kv8opt.dat, open while held: a file of the record's size, written
  // in place.
  TFileHandle OptimizationFile;
  // What the held info\kv8opt.dat holds, so that a repetition writes only
  // the cells it changed; empty while not known (the record is then written
  // whole).
  std::vector<uint8_t> OptimizationOnDisk;
  // Opens the files that every repetition and addition reaches (element
  // records, tree, day schedule, history, retention and optimization
  // records, the pending queue's file) for the session, once the opening's checks and rebuilds are
  // done: each that exists, read-only where it cannot be written. Release
  // closes them (closing, or before a file is replaced by another).
  void HoldLearningFiles();
  void ReleaseLearningFiles();
  // The files of the registries that every addition reaches (texts,
  // comments, categories, templates, tasklists), held the same way; let go
  // before the registries are freed.
  void ReleaseRegistryFiles();
  // The journal of the tree change in flight (tree_journal.h).
  std::unique_ptr<TTreeJournal> TreeJournal;
  // The descendant counts that wait while a run of additions holds them
  // (tree_count_hold.h).
  THeldTreeCounts TreeCounts;

  // ---- collection folder ---------------------------------------------------
  // The .kno file: the one held open, under its own name whatever its case;
  // before that the collection's name with ".Kno".
  std::string KnoPath() const { return KnoFile ? KnoFile.Path().string() : CollectionPath + ".Kno"; }
  // A file or folder below the collection folder, given with backslashes as
  // collections store it ("info\\elinfo.dat"); found whatever its case.
  // Names of existing files are resolved once per opening and kept.
  std::string CollectionFile(const std::string& relative) const;
  // Forgets the resolved names (a file renamed or replaced under another
  // name, a collection opened or closed).
  void ForgetResolvedFiles() const { resolved_.clear(); }
  std::string GetInfoFolder() const;
  bool GetTempFolder(std::string& folder) const;
  bool GetReportsFolder(std::string& folder) const;
  bool GetSubsetsFolder(std::string& folder) const;
  uint64_t GetCollectionSize() const;
  // Summed size of temp, html, reports and subsets.
  uint64_t GetWorkFoldersSize() const;
  // True while nothing may be written: read-only access or files on a medium
  // this process cannot write.
  bool IsReadOnly() const;
  // The open collection was opened for writing: its files are held for
  // writing and its session marker stands until it closes. A collection
  // opened read-only is opened again to be written.
  bool OpenedForWriting() const { return writeSession_; }
  // Where a write of the open collection begins (collection_access.h): the
  // access mode and the medium allow it, else the check throws before
  // anything changes.
  bool MayWrite(TWriteKind kind) const { return kv::MayWrite(kind, ReadOnlyMedium()); }
  void CheckWriteAccess(TWriteKind kind) const { kv::CheckWriteAccess(kind, ReadOnlyMedium()); }

  // A change of several writes runs in the scope of a TStepwiseChange and
  // stops at the first write that fails (foundation/stepwise_change.h).

  // ---- life cycle ------------------------------------------------------------
  void ResetFileFlags();
  void OpenCollection(std::string& path, bool verifyFiles);
  bool VerifyCollectionPath(std::string& path, bool verifyFiles);
  bool CreateAbsent(std::string& path, bool ask, bool& created);
  bool ConfirmCollectionPath(std::string& path);
  bool GuessCollectionPath(std::string& path);
  bool CreateKnoFile(const std::string& path);
  // After asking, writes a new collection file at path made from what the
  // collection folder holds (kno_rebuild.h); nothing else is written. False
  // when the user declined. A file there whose record is cut short
  // (cutSize: its size) is copied aside first and replaced whole.
  bool RebuildKnoFile(const std::string& path, const std::string& folder, int64_t cutSize = -1);
  // Needs no open collection: looks at the files beside any .kno path.
  static bool VerifyCollectionFiles(const std::string& path);
  // The main file that VerifyCollectionFiles found there but empty; empty
  // when none is (the files are missing, or all is well).
  static std::string EmptyCollectionFile(const std::string& path);
  void EnsureCollectionFiles();
  void CreateRegistries();
  void FreeRegistries();
  IRegistry* GetRegistry(int kind);
  void UpdateApplicationTitle();
  void CloseCollection();
  // Changed files reach the disk every few seconds of activity (learning,
  // the program's upkeep timer) and at closing; failures are reported here.
  void SyncChangedFilesIfDue();
  TCollectionSync Sync;
  void CloseKnoFile();
  void InstallCollectionFonts();
  void CreateTranslationRegistry();
  void CreatePhoneticRegistries();
  // Reports the collection record's impossible counts in one box; false when
  // it did.
  bool CheckElementCounts();
  // The change of burden (repetitions per day) when an interval changes.
  static double GetBurdenChange(int32_t oldInterval, int32_t newInterval);
  void InitializeCollectionVariables();
  int32_t GetLastWorkloadDay();
  void ClearDeletedCategoryLinks(int32_t tasklistPosition, TTasklistRecord& record);

  // ---- filespace slots (filespace.cpp) -----------------------------------------
  // Creates the folders of the slot; the folder, ending in a separator.
  // Throws on failure and below full access.
  std::string MakeSlotFolder(int32_t slot);
  // The slot's file with the extension (none when empty); "" for slot 0 and
  // on failure (reported). Existing files are found whatever their case.
  std::string GetFilespacePath(int32_t slot, const std::string& extension, TFilespaceMode mode);
  // The slot's first file with an extension other than ".PAR"; the pattern
  // "<slot>.*" when there is none.
  std::string GetSlotFileName(int32_t slot, TFilespaceMode mode);
  // A new slot: the last listed empty one, else LastSlot + 1; with save the
  // list keeps its reserve and the .Kno record is written. 0 on failure.
  int32_t AllocateSlot(bool save);
  // Keeps the list of empty slots from running empty.
  void ReserveNextSlot();
  // Lists the slot as empty when none of its files exists.
  void AddEmptySlot(int32_t slot);
  // Rebuilds info\emptyslots.dat by looking at every slot up to LastSlot.
  void BuildEmptySlots();
  void LoadEmptySlots();
  // The slot may be written: it is listed as empty or lies above LastSlot.
  bool VerifySlotAllocation(int32_t slot);
  // Copies the file into the slot (0: a new one); the slot, 0 on failure.
  int32_t CopyToFilespace(const std::string& source, int32_t slot);
  int32_t CopyFileToNewSlot(const std::string& file);
  // Warns when a linked filespace on a removable medium is not there.
  void CheckLinkedFilespace();
  // Size of the registries' object files; -1 when one cannot tell.
  int64_t GetSecondaryStorageSize();
  // Renumbers the internal links of transferred HTML slot files.
  void ConvertQueuedHtmlFiles();
  void ConvertSlotLinks(const std::string& file);
  // temp\<name>.tmp in the collection folder (the folder is made).
  std::string GetTempFilePath(const std::string& name);

  // ---- the .kno record -------------------------------------------------------
  void InitDataRecord();
  bool ReadKnoFile(const std::string& path);
  bool CheckDataRecordSize(int64_t bytesRead);
  bool UpgradeOldFormat();
  std::vector<std::string> OlderFilesToConvert(uint8_t version) const;
  bool ConvertOlderFiles(uint8_t version);
  bool ConfirmUpgradeBackup();
  void WriteKnoFile(bool withOptimizationRecord);
  // The open collection's own files could not be written as it opened
  // (collection_write_access.h), or its .kno file cannot be written now.
  bool IsKnoFileReadOnly() const;
  void ResetMeasuredForgettingIndex();
  void ResetAverageRepetitionTime();
  void SetFirstDay();
  // The one test of the first day at opening: damaged, ahead of today or
  // plausible.
  TFirstDayCheck CheckFirstDay();
  bool ReadOptimizationRecord();
  // With create, the folders are made and no missing file is reported.
  bool WriteOptimizationRecord(bool create = false);
  // Counts of the optimization record that contradict each other (damage,
  // or a kill between the cells of one grade) set right and the record
  // written whole (with create as WriteOptimizationRecord); the cells set
  // right.
  int MendOptimizationCounts(bool create);

  // ---- learning days -----------------------------------------------------------
  int32_t GetToday();
  int32_t WordDate(TDateTime x);
  TDateTime DayToDate(int32_t day);
  int32_t DateToDay(int year, int month, int day);
  uint16_t DateToValidDay(int year, int month, int day);
  uint16_t DateTimeToLearningDay(TDateTime x);
  uint16_t TextToLearningDay(const std::string& text);
  void MonthNumberToDate(int32_t monthNumber, int& month, int& year);
  int32_t GetMonthNumber(int year, int month);
  void DecodeDay(int32_t day, int& year, int& month, int& dayOfMonth);
  std::string DayToString(int32_t day);
  std::string GetTodayText();
  std::string GetWorkloadText(int32_t firstOffset, int32_t lastOffset);
  void TrimFutureUseStatistics(TQueue& statistics, const std::string& name, int32_t today);

  // ---- element records ---------------------------------------------------------
  void OpenElementInfoFile(bool& openedHere);
  void CloseElementInfoFile(bool openedHere);
  TItemInfo GetItemInfo(int32_t element);
  void SetItemInfo(int32_t element, const TItemInfo& info);
  void CreateElementInfoFile();
  int32_t GetElementCount();
  void InitItemInfo(TItemInfo& info, TElementType type);
  // A deleted element's record: a new one of the type, deleted, without a title.
  TItemInfo DeletedRecord(TElementType type);
  uint8_t GetStatus(int32_t element);
  bool HasStatus(int32_t element, TElementStatus status) { return GetStatus(element) == status; }
  bool IsDeleted(int32_t element);
  bool IsDismissed(int32_t element) { return HasStatus(element, esDismissed); }
  bool IsPending(int32_t element) { return HasStatus(element, esPending); }
  bool IsMemorized(int32_t element) { return HasStatus(element, esMemorized); }
  uint8_t GetElementType(int32_t element);
  bool HasType(int32_t element, TElementType type);
  bool IsTopic(int32_t element) { return HasType(element, etTopic); }
  bool IsItem(int32_t element) { return HasType(element, etItem); }
  bool IsTask(int32_t element) { return HasType(element, etTask); }
  bool IsValidElement(int32_t element);
  void SetItemStatus(int32_t element, TElementStatus status);
  void SetStatusDismissed(int32_t element) { SetItemStatus(element, esDismissed); }
  void SetStatusPending(int32_t element) { SetItemStatus(element, esPending); }
  void MakeItem(int32_t element);
  void MakeTask(int32_t element);
  void MakeTopic(int32_t element);
  bool PassesFilter(int32_t element, bool countOneMore);
  double GetAFactor(int32_t element);
  void ScaleAFactor(int32_t element, double factor);
  static double TopicDelayRatio(const TItemInfo& info);
  int32_t GetTitle(int32_t element);
  void SetTitle(int32_t element, int32_t member);
  std::string GetTitleText(int32_t element);
  int32_t SetTitleText(int32_t element, const std::string& text);
  void AddComment(int32_t element, const std::string& text);
  // The element's comment becomes the text: it moves from its old comment
  // member to the one with this text (added when new); an empty text only
  // removes it. The member it landed on.
  int32_t SetCommentText(int32_t element, const std::string& text);
  std::string GetDefaultTitle(int32_t element, const std::string& text);
  // A title the program made up and may replace: "#" and a digit, an empty
  // title, the marks of new, duplicated, template, leftover and child
  // elements, or a generated title.
  bool HasDispensableTitle(int32_t element, const std::string& title);
  // The default title, a "Leftover:" title, or an outline number in
  // brackets as folders get ("[2.3] Biology").
  bool IsGeneratedTitle(int32_t element, const std::string& title);
  void TransferTitleRegistry();
  void ResetRepetitionHistory();
  // Both texts empty for an element beyond the count or deleted; otherwise
  // the texts of its components merged with its template (reported when
  // they cannot be had).
  void GetQuestionAndAnswer(int32_t element, std::string& question, std::string& answer);
  // The element's repetition values for the algorithm, as stored or as they
  // are once the element starts anew (TRepetitionBasis).
  void GetOptimizationData(int32_t element, TRepetitionData& data,
                           TRepetitionBasis basis = TRepetitionBasis::Stored);
  std::string ElementCaption(int32_t element);
  // Appends a new element record (the record of a new element of the type)
  // and returns its number. Reuse of deleted numbers belongs to element
  // creation.
  int32_t AppendElementRecord(TElementType type);

  // ---- knowledge tree ------------------------------------------------------------
  void OpenContentsFile(bool& openedHere);
  void CloseContentsFile(bool openedHere);
  void CreateContentsFile();
  static void ClearContentsRecord(TContentsRecord& record);
  TContentsRecord GetContentsRecord(int32_t element);
  void SetContentsRecord(int32_t element, const TContentsRecord& record);
  // The records of neighbouring elements from `first` on, in one write.
  void SetContentsRecords(int32_t first, std::span<const TContentsRecord> records);
  // False when the link failed (reported; inside a change, thrown on); the
  // tree is then as it was, or its journal keeps what puts it back.
  bool AddHierarchyElement(int32_t element, int32_t reference, TLinkMode mode);
  // Throws when the tree takes no new element at the reference in that mode
  // (an element outside the tree, a deleted one, a sibling of the root).
  void CheckNewTreePlace(int32_t reference, TLinkMode mode);
  void UpdateHierarchyCounts(int32_t element, int32_t delta);
  void DeleteHierarchyElement(int32_t element);
  void DeleteBranch(int32_t element);
  void DeleteBranchElements(int32_t element, TProgressBox* box);
  bool MoveElement(int32_t a, int32_t b, TMoveMode mode);
  int32_t GetParent(int32_t element);
  int32_t GetFirstChild(int32_t element);
  int32_t GetLastChild(int32_t element);
  int32_t GetNextSibling(int32_t element);
  int32_t GetPrevSibling(int32_t element);
  bool HasChildren(int32_t element);
  int32_t GetDescendantCount(int32_t element);
  int32_t GetChildrenCount(int32_t element);
  int32_t GetNextInTree(int32_t element);
  int32_t GetPrevInTree(int32_t element);
  int32_t GetLastDescendant(int32_t element);
  int32_t GetNextTypedElement(int32_t element, TElementType type);
  int32_t GetPrevTypedElement(int32_t element, TElementType type);
  int32_t GetNextTopic(int32_t element) { return GetNextTypedElement(element, etTopic); }
  int32_t GetPrevTopic(int32_t element) { return GetPrevTypedElement(element, etTopic); }
  bool IsDescendant(int32_t a, int32_t b);
  void GetPathList(int32_t element, TQueue& path);
  int32_t GetCommonParent(int32_t a, int32_t b);
  void CollectChildren(int32_t element, TQueue& children);
  bool CollectDescendants(int32_t element, TQueue& elements);
  // Calls visit for the element and its subtree in tree order; stops early
  // when visit returns false. False on a damaged tree (reported).
  bool WalkBranch(int32_t element, const std::function<bool(int32_t)>& visit);

  // ---- settings file, component data and repetition history -----------------
  // The component set used to read and write one element's components.
  std::unique_ptr<TComponentData> ComponentData;
  // Chooses collection.ini (migrating an older ks.ini or system.ini), opens
  // it as CollectionIni and reads it.
  void LoadCollectionIni();
  void ReadCollectionIni();
  // Writes the settings back, with the access mode given (the one in use
  // unless the closing writes under another); nothing on a read-only
  // collection.
  void WriteCollectionIni(TAccessMode access = CollectionAccess);
  // The settings and the record written now as far as the collection's files
  // allow, whatever the access mode: the choices of the options' OK, where
  // a mode chosen in the same dialog governs only what comes after.
  void WriteChosenSettings();
  void ReadRegistryWindowSettings();
  void WriteRegistryWindowSettings();
  // info\compon.dat: an empty store is one unused slot (54321, 0).
  void CreateComponentFile();
  uint32_t GetComponentFileSize();
  // The repetition history (info\RepHist.dat) of this collection object.
  TRepetitionHistory& RepetitionHistory() { return *history_; }
  void OpenRepHist(bool& opened);
  void CloseRepHist(bool opened);
  // Appends a repetition as the new head of its element's chain (see
  // TRepetitionHistory::AddRepetitionRecord); throws when it cannot.
  void AddRepetitionRecord(const TRepetitionRecord& record, int32_t& head);
  // A repetition of the learning process: appended to the history and,
  // unless silent, counted in the retention records. Throws when the
  // collection is read-only or the history cannot take the record.
  void RecordRepetition(const TRepetitionRecord& record, bool silent, int32_t& head);
  void AddLastRepetitionRecord(int32_t element, TItemInfo& info);
  void LoadElementHistory(int32_t element, TElementHistory& history, int32_t& head);
  void SaveElementHistory(TElementHistory& history);
  // Whether the element was repeated on the day; first: it was its first
  // repetition.
  bool FindRepetitionOnDay(int32_t element, int32_t day, bool& first);
  void EraseRepHist();
  void RecoverRepetitionHistory(bool& cancelled);

  // ---- learning process: day schedule (workload.cpp), repetition commit
  // (repetition_commit.cpp), learning sources (learning_queue.cpp) and
  // element state changes (element_state.cpp) ----------------------------------
  TRecordFile<TWorkloadRecord> WorkloadFile;
  bool WorkloadOpen = false;
  // The predecessors in the day chains while a batch of schedule changes
  // runs (TDayChainBatch): unlinking needs no walk of the chain then.
  TDayChainIndex DayChains;
  TGradingPreview GradingPreview;
  // Change of the measured forgetting index the pending grade would cause.
  double PreviewFIChange = 0;
  // Element records read and written for the learning process: failures
  // throw, so that the owning operation reports them and stops.
  TItemInfo ReadItemInfo(int32_t element);
  // The record as GetItemInfo gives it: learning days are renumbered until
  // the first memorization, so until then an element that is not memorized
  // has no day of a last repetition.
  TItemInfo AsCurrentRecord(TItemInfo info) const;
  // The one writer of element records. Below full access it compares the
  // record with the stored one: a new, deleted or restored record, or a new
  // type, title, component data, comment or template needs full access;
  // learning data needs learn-only access.
  void WriteItemInfo(int32_t element, const TItemInfo& info);

  // Day schedule.
  void CreateWorkloadFile();
  void OpenWorkloadFile(bool& openedHere);
  void CloseWorkloadFile(bool openedHere);
  int32_t GetWorkload(int32_t day, int32_t& items, int32_t& topics);
  void UpdateWorkloadCounts(const TItemInfo& info, int8_t delta);
  // The counts of a day record in memory, as UpdateWorkloadCounts changes
  // them on the file: so that a day's new head and count go in one write.
  // A count that would leave 0..65535 is reported and left; false then.
  bool CountOnDay(TWorkloadRecord& w, const TItemInfo& info, int8_t delta);
  int32_t CountOutstanding(int32_t& items, int32_t& topics);
  int32_t GetOutstandingCount(bool withPreview);
  bool IsOutstanding(int32_t element);
  void ScheduleElement(int32_t element, int32_t day);
  // Stores the element's record as given, linked at the head of the day's
  // chain, and makes it the day's head: the one write of the record that a
  // repetition makes.
  void ScheduleRecord(int32_t element, TItemInfo record, int32_t day);
  // Whether taking an element out of its day's chain writes the element's
  // cleared link, or leaves the link to the caller, whose next write of the
  // record (ScheduleRecord) links it anew.
  enum class TOwnLink : uint8_t { Cleared, LeftToCaller };
  void RemoveFromSchedule(int32_t element, TOwnLink own = TOwnLink::Cleared);
  // Whether the element left the day's chain and with it the day's count
  // and the totals, or the chain did not reach it (the damage is reported,
  // nothing written), or a step failed outside a change (reported).
  enum class TChainRemoval : uint8_t { Unlinked, NotReached, Failed };
  TChainRemoval RemoveFromDaySchedule(int32_t day, int32_t element, TOwnLink own = TOwnLink::Cleared);
  // The element's predecessor in the day's chain as DayChains notes it (the
  // chain noted first when it may be), confirmed by the files: 0 for the
  // head, -1 when no note holds (the chain is walked then).
  int32_t NotedPredecessor(int32_t day, int32_t element, const TWorkloadRecord& w, TItemInfo& previousRecord);
  int32_t GetFirstScheduledElement(int32_t day);
  int32_t GetNextScheduledElement(int32_t element);
  bool CollectOutstandingForDay(TQueue& queue, int32_t day, bool mayCancel, int kind);
  int32_t GetNextOutstanding();
  int32_t GetNextElementNumber(int32_t element);
  int32_t GetPrevElementNumber(int32_t element);
  int32_t GetNextElementInMode(int32_t element);

  // Repetition commit.
  void ComputeRepetitionResults(int32_t element, uint8_t grade, TRepetitionData& data, bool skip,
                                TRepetitionBasis basis = TRepetitionBasis::Stored);
  bool CommitElement(int32_t element, int32_t interval, bool silent);
  void CommitItemOptimizationData(int32_t element, TRepetitionData& data, bool silent);
  // Sets the committed repetition values in the element's record (not
  // written: ScheduleRecord stores it); false when a value does not fit
  // (reported), the record then as it was.
  bool SetOptimizationData(const TRepetitionData& data, TItemInfo& record);
  void CommitTopicRepetition(int32_t element, int32_t interval, bool silent, const TItemInfo& info);
  void ForceRepetition(int32_t element, int32_t interval, TItemInfo& info, bool silent);
  void Reschedule(int32_t element, int32_t day);
  void RescheduleByFactor(int32_t element, double factor);
  uint16_t ComputeTopicInterval(const TItemInfo& info, uint8_t learningMode);
  // Reports an optimization file of the wrong size in the current format,
  // copies it aside and holds it (optimizationFileHold_).
  void CheckOptimizationRecordSize(int64_t fileSize, const std::string& file);
  std::string OptimizationSizeText(int64_t fileSize) const;
  // A committed repetition: a record held back only until then is written.
  void RepetitionCommitted();
  void ResetOptimizationRecord();

  // Collection statistics (collection_statistics.cpp).
  // The totals, burden, averages and distributions of a memorized element
  // entering (+1) or leaving (-1) them, with the counts of its day unless the
  // caller has counted it there already.
  enum class TDayCount { Update, Counted };
  void UpdateLearningParameters(const TItemInfo& info, int8_t delta, TDayCount day = TDayCount::Update);
  // A running average over the memorized elements gains or loses a value.
  void ChangeAverage(TReal48& average, int8_t delta, double value);
  void UpdateDistributions(const TItemInfo& info, int8_t delta);
  // The item's U-Factor against the optimal factor of its category and
  // repetition, and the retention 0.9^ratio.
  double GetItemDelayRatio(const TItemInfo& info, double& retention);
  // Element measures (element_measures.cpp). The difficulty of a memorized
  // element, 0..1 (0.9 for any other), and its five terms in the order
  // grade, repetitions, lapses, interval, A-Factor.
  static double EstimateDifficulty(const TItemInfo& info, double terms[5] = nullptr);
  static double GetDifficulty(const TItemInfo& info) { return EstimateDifficulty(info); }
  // How late a memorized element's repetition is: 1.0 on time, with the
  // days late and, for items, the estimated recall (1 for other elements,
  // 0 for elements that are not memorized).
  double GetElementDelay(const TItemInfo& info, int32_t& days, double& recall);
  // Repetitions per day of the branch's memorized elements.
  double GetBranchBurden(int32_t element);
  // The whole collection's learning process begun anew (collection_reset.cpp):
  // memorized elements become pending after the pending ones, every history
  // goes. Cancelled halfway, the elements reached stay reset and the
  // collection's counters, first day and optimization record stay as they were.
  void ResetCollection();
  // Deletes info\Ret.dat and info\BackRet.dat, held or not.
  void EraseRetentionFiles();
  // Elements scheduled in the month (total; items, topics and the month's days).
  int32_t GetMonthlyWorkload(int year, int month, int32_t& items, int32_t& topics, int32_t& days);
  // The month's retention figures up to today; the days counted.
  int32_t GetMonthlyRetention(int year, int month, TMonthlyRetention& retention);
  // Today's value of stats\<name>.dat, once a day; a gap since the last
  // recorded day takes that day's value.
  void RecordUseStatistic(const std::string& name, int32_t value);
  void FillUseStatisticsGap(TQueue& queue, int32_t today, int32_t recorded);
  void UpdateUseStatistics();
  // Size of the texts of the element's own components, counted as an item's
  // or a topic's by type.
  void GetElementTextSizes(int32_t element, uint8_t type, int64_t& itemSize, int64_t& topicSize);

  // Learning sources.
  int32_t GetNextToLearn();
  // Pending elements that the pending queue does not hold (its file lost,
  // emptied or cut short) are never served: looked for once after the
  // opening, when the queue has run out, and reported with the repair.
  void CheckPendingLeftOut();
  bool HasLearningToDo();
  int EnterPendingRepetitions();
  bool BeginFinalDrill();
  int32_t GetNextPendingElement(int32_t element);
  int32_t GetPrevPendingElement(int32_t element);
  void SortPendingQueue(bool ask);
  void InspectFinalDrill();
  void CutDrills();
  bool IsSubsetLearning() const;
  bool BeginSubsetLearning(uint8_t mode, const std::string& title, const std::string& subsetFile);
  bool BeginBranchLearning(int32_t root);
  int32_t GetNextSubsetRepetition();
  void EndSubsetLearning();
  bool IsInSubsetLearning(int32_t element);
  void RequeueInSubset(int32_t element, uint8_t type);
  void RemoveFromSubsetLearning(int32_t element, uint8_t type);
  void SplitSubsetForLearning(TQueue& set, TQueue& fresh, TQueue& keys, TQueue& repetitions);
  int32_t GetRandomElement(int32_t excluded);
  // Frees the random-test set.
  void ClearRandomTest();
  int32_t GetElementAfterBranch(int32_t element);

  // Ties to tasks, categories and templates (element_links.cpp).
  // A tasklist's object: the current one, or a temporary one that lives as
  // long as this holder. List is none when it could not be opened (reported).
  struct TOpenTasklist {
    ITasklist* List = nullptr;
    std::unique_ptr<ITasklist> Temporary;
  };
  // The tasklist's member name; 0 gives the collection's name.
  std::string GetTasklistName(int32_t tasklist);
  TOpenTasklist OpenTasklist(int32_t tasklist);
  // The tasklist object on the files of the tasklist of that name; none in
  // a read-only collection without them.
  std::unique_ptr<ITasklist> OpenTasklistFiles(const std::string& name);
  void ReadTaskInfo(int32_t tasklist, int32_t task, TTaskRecord& record);
  bool TaskExists(int32_t tasklist, int32_t task);
  // True when the task is in the priority queue; otherwise it is appended.
  bool EnsureTaskQueued(int32_t tasklist, int32_t task);
  void GetCurrentTasklistRecord(TTasklistRecord& record);
  // 0 when there is none or it is deleted in the text registry.
  int32_t GetTaskDescriptionMember(int32_t tasklist, int32_t task);
  std::string GetTaskDescription(int32_t tasklist, int32_t task);
  // A task for the element, described by its title; the task, 0 on failure.
  int32_t AddElementTask(int32_t element, int32_t tasklist);
  void RemoveTaskRecord(int32_t tasklist, int32_t task);
  // From the element's parameters (both 0 without component data).
  void GetTaskData(int32_t element, int32_t& task, int32_t& tasklist);
  void SetTaskData(int32_t element, int32_t task, int32_t tasklist);
  // Removes the element's task record and clears its task.
  void DeleteAssociatedTask(int32_t element);
  int32_t AddToTasklist(int32_t element, int32_t tasklist);
  // Drops the element's task: the element is dismissed and becomes a topic.
  void DeleteTask(int32_t element, int32_t tasklist, int32_t task);
  // Moves the task to another tasklist; it keeps its dates, value and time.
  bool ChangeTasklist(int32_t element, int32_t oldTasklist, int32_t& task, int32_t newTasklist);
  void CreateTasklist(const std::string& name);
  // A deleted tasklist gives way to the first one (tasklist then names it).
  void SetCurrentTasklist(int32_t& tasklist, bool refresh);
  TReferencePass RemoveTasklistReferences(int32_t tasklist);
  // Changes the type: the task goes or comes, the A-Factor changes scale and
  // the totals follow. With ask the user confirms the task's change.
  void ChangeElementType(int32_t element, uint8_t type, bool ask, bool notify);
  // 0 gives the current category's name.
  std::string GetCategoryName(int32_t category);
  int32_t GetCategory(int32_t element);
  void SetCategory(int32_t element, int32_t category);
  void RefreshCurrentCategory(bool refresh);
  TReferencePass RemoveCategoryReferences(int32_t category);
  bool IsValidHook(int32_t element, bool warn);
  // A missing or deleted template becomes the predefined one of the standard
  // number (or 0); true when it changed, the report tells how.
  bool VerifyTemplate(int32_t& templ, int standard, std::string& report, const std::string& kind);
  // Mends the root, hook and templates; high byte the report flag, low byte
  // 1 when nothing was changed.
  uint16_t VerifyCategory(TCategoryRecord& record, bool report);
  void StoreCategory(int32_t position, TCategoryRecord& record);
  void ApplyCategoryTemplate(int32_t element, int32_t templ, const TCategoryRecord& record);
  int32_t GetTemplate(int32_t element);
  void SetTemplate(int32_t element, int32_t templ);
  TReferencePass ImposeOrDetachTemplate(int32_t templ, bool impose);
  void ApplyTemplateOperation(int32_t element, int32_t templ, TBranchOperation operation);

  // Element state changes.
  bool DismissElement(int32_t element);
  void UndismissElement(int32_t element);
  void ForgetElement(int32_t element, uint8_t status);
  bool ResetElement(int32_t element, int32_t pendingPosition);
  void DeleteRepetitionHistory(int32_t element);
  void RemoveElementInfo(int32_t element, bool markDeleted);
  void EraseElement(int32_t element);
  bool DeleteElement(int32_t element);
  void ClearComponentData(int32_t element);
  bool HasComponents(int32_t element);
  int32_t AllocateElementPosition();
  void AddNewElementRecord(int32_t& element, TElementType type, int32_t category);
  void SetForgettingIndex(int32_t element, uint8_t value);
  void SetAFactor(int32_t element, double value);
  double GetOrdinal(int32_t element);
  void SetOrdinal(int32_t element, double value);
  void SetBlendedOrdinal(double ordinal, int32_t element, TQueue& queue);
  void ChangePriority(int32_t element, int direction);
  void SetNumberedTitle(int32_t element);
  void ExecuteDone(int32_t element);
  void TransplantChildren(int32_t source, int32_t target, bool withProgress, int32_t count);
  void UpdateCategoryAfterMove(int32_t element, int32_t category);

  // ---- element creation, import and merge (element_creation.cpp) -------------
  // A new element linked into the tree relative to target;
  // category -1 takes the target's category, 0 none; 0 when nothing was
  // added. A change of its own (stepwise_change.h), or a step of the change
  // it is made in.
  int32_t AddNewElement(int32_t category, int32_t target, TElementType type, TLinkMode mode);
  // The same, with `fill` run on the new element after its record is
  // written and before it is linked into the tree: what fill gives it (a
  // title, texts) is its own before the tree shows it, so that a kill
  // before the link leaves an addition cut off, which the next opening
  // removes whole, and never a bare element in the tree.
  int32_t AddNewElement(int32_t category, int32_t target, TElementType type, TLinkMode mode,
                        const std::function<void(int32_t)>& fill);
  // A new element as the last child of the category's hook; 0 when the hook
  // is not a valid element.
  int32_t AppendImportedElement(TCategoryRecord& category, TElementType type);
  // A pending item built from imported question and answer texts.
  int32_t AddQAItem(TCategoryRecord& category, const TItemTexts& texts);
  void BuildComponentsFromTexts(int32_t element, TItemTexts texts);
  // Replaces the element's learning data with an imported record; the
  // element keeps its title, component data, comment and template.
  void IntegrateElement(int32_t element, TItemInfo imported);
  // The element's own components, its template's, and the two merged: the
  // form in which an element is shown and exported (the template's look,
  // the element's content, and the element's background when it has one).
  void MergeComponentData(int32_t element, TComponentData& own, TComponentData& merged, TComponentData& templ);
  void CopyComponentData(int32_t source, int32_t destination, bool withTask);
  // Hyperlink of the element parameters; 0 when none.
  int32_t GetReference(int32_t element);
  bool IsUnlinkedArticle(int32_t element);
  void AssignTranslationFont(TFont& font);
  void SetDefaultFont(const TFont& font, bool answer);
  void ExportLexiconToText();
  int32_t GetContentsRecordCount();
  void GetTitleList(TQueue& queue, std::vector<std::string>& list);
  bool CollectOutstandingDays(TQueue& queue, int32_t firstDay, bool mayCancel, int kind, int32_t lastDay);
  // Stores new question and answer texts in the element's components.
  void UpdateElementTexts(int32_t element, const std::string& question, const std::string& answer);
  // Unlinked from the tree (the deletion mark 1: any other is damage the
  // repair sets right), or its record deleted. The one test of a deletion
  // in the tree, the tree window's too.
  bool DeletedInTree(int32_t element);

 protected:
  // Raises when the element number lies outside the tree file.
  void CheckTreeElement(int32_t element);
  bool ReadOnlyMedium() const;

 private:
  class TView;
  std::unique_ptr<ICollectionView> MakeView();
  std::unique_ptr<ICollectionView> view_;
  std::unique_ptr<TRepetitionHistory> history_;
  // The view is installed as the open collection (or being opened).
  bool ViewInstalled() const { return CollectionViewSeam.Get() == view_.get(); }
  // The learning files this object holds open (the opened-here flags of
  // their nested open calls).
  struct THeldFiles {
    bool ElementInfo = false, Contents = false, Workload = false, History = false;
  } held_;
  // The pending queue whose file is held for the session (each new element
  // appended through one handle, not an open and a close of the file): let
  // go before the queue is freed. A queue put in its place (a sort, a set
  // saved as the queue) opens its file per addition again.
  TQueue* heldPendingQueue_ = nullptr;
  void ReleasePendingQueueFile();
  // The registries whose files are held with the learning files.
  std::vector<IRegistry*> RegistriesOfAdditions() const;
  // The held record files that keep their last records read or written.
  std::vector<TRecordFileBase*> LearningRecordFiles();
  static constexpr size_t RecentRecordsKept = 8;
  // Collection files found whatever their case: relative name -> path.
  mutable std::map<std::string, std::string> resolved_;
  // The names found are kept from the moment the opening has put back or
  // finished whatever a cut-off repair left: no file of the collection
  // changes its name after that but through a step that forgets them.
  bool namesSettled_ = false;
  // Whether the medium of the .kno file can be written, as found when it
  // was opened (-1: not known, asked each time).
  int writableMedium_ = -1;
  // This session was opened for writing: its marker stands until it closes.
  bool writeSession_ = false;
  bool replaceOptimizationRecord_ = false;
  // How long a damaged optimization file found at opening stays as it is.
  enum class TOptimizationFileHold : uint8_t {
    None,
    UntilRepetition,  // of another size: a committed repetition writes the record whole
    UntilReset,       // unreadable, or no copy could be kept: only a reset replaces it
  };
  TOptimizationFileHold optimizationFileHold_ = TOptimizationFileHold::None;
  // Copies a damaged optimization file to a free name beside it; the line
  // for the report, saying where it went or why it could not.
  std::string KeepDamagedOptimizationFile(const std::string& file);
  // Files of the opening collection found lost, reported with what its checks find.
  std::vector<std::string> lostFiles_;
  bool repairWanted_ = false;
  bool damageReported_ = false;  // by the opening (ReportDamageMet)
  bool pendingLeftOutChecked_ = false;  // since the opening (CheckPendingLeftOut)
  bool optimizationBound_ = false;  // the algorithm holds a working copy
  // The .Kno record as the open file holds it, while known: an unchanged
  // record is not written again.
  std::optional<TDataRecord> knoRecordOnDisk_;
  // Brings the held info\kv8opt.dat up to the committed record: the cells
  // that differ from what it holds, or the whole record where that is not
  // known. Failures throw.
  void WriteChangedOptimizationCells();
  void FreeOptimizationRecord();
  // The fields of an element record that name a registry member.
  enum class TNamingField { Title, Template, Comment };
  // The element's record (already written) names `member` in place of `old`
  // in the field: the new member counts the element, then the old one lets
  // it go. Returns the member the user landed on (a merged member's target,
  // then written to the record).
  int32_t CountNamedMember(IRegistry& registry, int32_t element, TNamingField field, int32_t old, int32_t member);
  // Closes the history and the typed files whatever nesting left them open.
  void CloseRecordFiles();
  int32_t Successor(int32_t element, int64_t& steps);
  int32_t LastDescendantOf(int32_t element, int64_t& steps);
  TSettingsContext SettingsContext(bool readOnly);
  void ApplySettings();
  void CollectSettings();
  void LoadPlugIn();
  // Offers the fonts of folder that this user has not installed; with
  // markOffered each is renamed "_" + name afterwards, so that it is offered
  // once.
  void OfferFonts(const std::string& folder, bool markOffered);
};

// The one collection object of the run.
extern TDatabase* Database;

}  // namespace kv
