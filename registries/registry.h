#pragma once
// The registry object: a named, file-backed store of members that many
// elements share. Files of one registry (stem S): S.mem (30-byte member
// records), S.reg (names), S.lst (user links), S.ptr (name index), S.pjn (the name index's
// journal, name_index_journal.h) and S.su1 to S.su5 (member subsets).
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "collection/collection_view.h"
#include "collection/component_data.h"
#include "collection/nested_open.h"
#include "collection/registry_services.h"
#include "platform/inside_folder.h"
#include "platform/recent_records.h"
#include "registries/appended_names.h"
#include "registries/name_cache.h"
#include "registries/name_index_journal.h"
#include "registries/name_order.h"
#include "registries/position_list.h"
#include "registries/registry_file.h"
#include "registries/registry_statistics.h"

namespace kv {

class TQueue;

// Set by batch operations around their additions: no questions.
extern bool UnattendedRegistryAdd;

// Names lose trailing spaces, CR and LF.
std::string TrimMemberName(const std::string& name);
// The name as a .reg entry holds it: bytes 0, 1 and 26 as spaces, trimmed.
std::string StoredMemberName(const std::string& name);
// A decoded name as one trimmed title line (at most 90 characters).
std::string MemberTitleLine(const std::string& utf8);

// The files of a registry that can be found damaged; each is reported once
// while the registry object lives.
enum class TRegistryDamage : uint8_t { MemberFile, NameIndex, NamesFile, UserLists, KindFile };

// One entry found in a names file: the member position it names and where
// it lies (1-based offset, length with its terminator).
struct TNamesEntry {
  int32_t Position = 0;
  int32_t Offset = 0;
  int32_t Length = 0;
};

// Takes out the entries of a batch's additions cut off between their names
// and their records: those naming the positions after the last of
// `records`, when they name a run of them without a gap (the newest entry
// of a position counts; older ones may stand before).
void DropBatchCutOff(std::vector<TNamesEntry>& entries, int32_t records);

class TRegistry : public virtual IRegistry {
 public:
  // `collectionFolder` holds the collection's `registry` and `translat`
  // folders; `programFolder` the `phonetic` folder and, with no collection
  // (empty collectionFolder), the registry files themselves.
  TRegistry(TRegistryKind kind, std::string stem, std::string collectionFolder, std::string programFolder = {});
  ~TRegistry() override;
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  // IRegistry: fields.
  TRegistryKind Kind() const override { return kind_; }
  std::string Name() const override { return stem_; }
  std::string GetFileStem() const override { return stemPath_.string(); }
  int32_t CountMemberRecords() override;
  int32_t IndexCount() override;
  IRegistry* Lexicon() const override { return lexicon_; }
  void SetLexicon(IRegistry* lexicon) override { lexicon_ = lexicon; }
  bool RecoveryCopy() const { return recoveryCopy_; }
  int32_t HighestPosition() const { return highest_; }

  // Files.
  void OpenFiles(bool& openedHere) override;
  void CloseFiles(bool openedHere) override;
  void HoldFiles() override;
  void ReleaseFiles() override;
  void HoldFilesInMemory() override;
  void StoreHeldFiles() override;
  void HoldFilesForReading() override;
  void StoreHeldNames() override;
  void HoldAdditions(std::function<void()> beforeWrite) override;
  void WriteHeldAdditions() override;
  void EndHeldAdditions() override;
  void DeleteUnusedHeld() override;
  // Building in position order (registry_appending.cpp).
  void BeginAppending(IRegistry& source) override;
  int32_t AppendedMemberNamed(const std::string& stored) override;
  int32_t AppendNamedMember(const std::string& name) override;
  void FinishAppending() override;
  bool FilesOpen() const { return filesOpen_; }
  // The registry may change its files: the collection is not read-only and
  // no damage keeps the registry to reading (a member file the user did not
  // let rebuild, a registry without its files).
  bool WritesFiles() const override;
  // Inside the registries, full access also needs files that may be
  // written: every change a registry refuses below full access it refuses
  // as well while it is kept to reading.
  bool FullAccess() const;
  // Why a change is refused when FullAccess() is false.
  std::string NoFullAccessReason() const;
  // Tells a change refused because FullAccess() is false: "<what>: <why>"
  // and the detail. After a change stopped the writes nothing is said: that
  // change told it once, saying that nothing more is written.
  void TellRefused(const std::string& what, const std::string& detail = {}) const;
  // Reports damage of one of the registry's files, once; true when this
  // call reported it.
  bool ReportDamage(TRegistryDamage damage, const std::string& text);
  bool DamageReported(TRegistryDamage damage) const { return (reportedDamage_ & DamageBit(damage)) != 0; }
  bool DamageReported() const override { return reportedDamage_ != 0; }
  void ReportAccessError(const std::string& text);
  // A write of the registry's files failed: said with the cause, or, inside
  // a change, passed on to it (foundation/stepwise_change.h).
  void WriteFailed(const std::string& text, const std::exception& e);
  bool IsInvalidPosition(int32_t& position);

  // Reading.
  virtual void ReadMember(int32_t& position, bool decode, std::string& text);
  void GetMemberName(int32_t& position, std::string& text) override;
  void GetMemberNameRaw(int32_t& position, std::string& text) override;
  void GetMemberTitle(int32_t& position, std::string& text) override;
  std::string DescribeMember(int32_t position) override;
  bool IsMemberDeleted(int32_t position) override;
  uint8_t GetMemberFormat(int32_t& position) override;
  std::vector<int32_t> MembersOfFormat(const std::vector<int32_t>& positions, uint8_t format) override;
  int32_t GetMemberSlot(int32_t position) override;
  int32_t GetMemberSlotData(int32_t position) override;
  int32_t GetTextOffset(int32_t position) override;
  int32_t GetTextLength(int32_t position) override;
  void GetMemberFile(int32_t& position, int mode, std::string& fileName, bool clearDeleted,
                     TMemberFileStatus& status) override;
  void FindMemberFile(int32_t& position, int mode, std::string& fileName, bool clearDeleted,
                      TMemberFileStatus& status) override;
  // The whole member record (files bracketed); false for an invalid position.
  bool GetMemberRecord(int32_t position, TRegistryMemberRecord& record);
  // One 32-bit field of a member record; 0 for an invalid position, and on a
  // failure after reporting it.
  int32_t ReadMemberField(int32_t position, int32_t TRegistryMemberRecord::*field, const char* failure);

  // Writing the record.
  void SetMemberFormat(int32_t position, uint8_t format) override;
  void SetMemberSlot(int32_t position, int32_t slot) override;
  void SetMemberSlotData(int32_t position, int32_t data) override;
  void SetTextPage(int32_t position, int32_t slot) override;
  static void ClearMemberRecord(TRegistryMemberRecord& record) { record = TRegistryMemberRecord{}; }

  // Name index and subsets.
  std::filesystem::path GetSubsetFileName(int subsetNo) const;
  int CurrentSubset() const { return current_; }
  int32_t SubsetCount(int subsetNo);
  bool SubsetLoaded(int subsetNo) const { return subsets_[subsetNo].Loaded; }
  void SetSubset(int subsetNo);
  void LoadMembers(int subsetNo);
  void SaveMembers(int subsetNo);
  void SaveLoadedSubsets();
  // Writes the subsets changed since they were last written, and the name
  // index or the seal of its journal (name_index_journal.h); closing the
  // files does not write the name index.
  void SaveIndexes() override;
  void WriteIndexesWhole() override;
  void UnloadMembers(int subsetNo);
  void ReleaseSubsets(bool all);
  void ReloadMembers(int subsetNo);
  bool GetNextSubsetNo(int& subsetNo);
  void DeleteSubset(int subsetNo);
  // Replaces the list of a subset (1 to 5) and saves it.
  void StoreSubset(int subsetNo, const std::vector<int32_t>& positions);
  bool KeySorted = false;

  bool FindIndex(const std::string& name, int32_t& index) override;
  bool BinarySearchIndex(const std::string& name, int32_t& index);
  // The position at a place (0-based) of a list, its block left unread; a
  // position read from the name index's file that names no record of the
  // member file as it was counts as a fault of its block.
  int32_t PeekPlace(const TPositionList& list, int32_t place);
  // The positions at `count` places from place on, each as PeekPlace has it.
  std::vector<int32_t> PeekRunOfPlaces(const TPositionList& list, int32_t place, int32_t count);
  // A position read from the index file that names no record of the member
  // file counts as a fault of its block.
  void CountPeekedFault(int32_t position, bool fromFile);
  bool FindMember(const std::string& name, int32_t& position) override;
  int32_t PositionAtIndex(int32_t index) override;
  // The members of the name index (whatever subset is current) in name
  // order, taken in one pass.
  std::vector<int32_t> NameIndexPositions();
  int32_t IndexOfPosition(int32_t position) override;
  int32_t GetSlotAtIndex(int32_t index);
  // Members of the current subset whose Format is `format`, saved as subset n.
  void SelectFormatMembers(int subsetNo, uint8_t format);
  // Members of the current subset used by an element of the queue file, as
  // subset n.
  void SelectMembersUsedBySubset(const std::string& elementSubsetFile, int subsetNo);
  // Elements using the current subset's members into fileName (4-byte
  // records); members with too many users to list go to the next subset.
  void CollectSubsetUsers(const std::string& fileName, const std::string& caption);
  // Places in the name index whose neighbours stand in the wrong order.
  int32_t CountIndexOrderFaults();
  // Builds the name index from the member records. A size other than the
  // old index's is reported, unless the old index is known to have missed
  // changes (unsaved).
  void Reindex(bool unsaved = false);
  // What the opening set right in the name index after a session that did
  // not write it (one line; empty when nothing), handed over once.
  std::string TakeOpeningRecovery() override { return std::exchange(openingRecovery_, {}); }

  // Adding.
  int32_t AddMember(const std::string& name) override { return AddItem(name, 0); }
  int32_t AddItem(const std::string& name, int32_t user) override;
  int32_t AddUsedItem(const std::string& name, int32_t user,
                      const std::function<void(int32_t position)>& beforeUse) override;
  // A new member of the name, beside any member that has the name already:
  // that one's object or formatted text belongs to its own users.
  int32_t AddNewMember(const std::string& name) { return AddNamed(name, 0, false); }
  // The same for a user, noted first as AddUsedItem notes it.
  int32_t AddNewUsedMember(const std::string& name, int32_t user, const std::function<void(int32_t position)>& beforeUse) {
    return AddNamed(name, user, false, &beforeUse);
  }
  int32_t InsertNewMember(int32_t index, const std::string& name, int32_t user) override;
  int32_t AllocatePosition();
  // No record is free for a new member: the name index lists a member for
  // every record (each record then holds a name), or the map of free records
  // counts none. Known from what is on disk, so it holds after reopening and
  // after a repair rebuilt the registry; false only means a record may be free.
  bool NoFreeRecord();
  void MakeNameUnique(std::string& name);
  bool AskUniqueName(std::string& name, bool ask);
  // A new member with the object of the slot (never a member of that name
  // found and given another object).
  int32_t AddObjectMember(const std::string& name, int32_t slot);
  int32_t AddMemberWithNewSlot(const std::string& name);
  void AppendEmptyMember() override;
  bool FillUpToPosition(int32_t position);
  int32_t AddTextFromFile(const std::string& fileName, int64_t offset, int32_t length) override;
  int32_t AddHTMLMember(const std::string& html) override;

  // Files becoming members (member_files.cpp): checks, the JPEG offer, a
  // copy in a new filespace slot or a link to the outside file.
  // A new member for the file under a unique name (asked unless unattended),
  // with the file copied into a new slot or the slot left empty.
  virtual int32_t ImportObject(const std::string& fileName, const std::string& name, bool copyIn);
  // The kind takes files and this one exists and is not empty; its folder
  // is remembered for the kind.
  bool ImportFile(const std::string& fileName);
  void RememberImportFolder(const std::string& fileName);
  std::string GetImportFolder();
  int32_t AddObjectFile(const std::string& fileName, const std::string& name, bool askCompress, bool copyIn,
                        int32_t user);
  int32_t AddObjectFileNoUser(const std::string& fileName, const std::string& name) override;
  // A BMP file becomes a JPEG in the collection's temp folder (asked with
  // ask); true when fileName now names that JPEG, which the caller deletes.
  bool OfferJpegConversion(std::string& fileName, bool ask);
  virtual int32_t AddObject(const std::string& fileName, const std::string& name, bool copyIn, int32_t user);
  static uint8_t FileFormatOf(const std::string& fileName);
  void SetFormatFromFile(int32_t position, const std::string& fileName);
  // The member's object now lies in slot as fileName: slot and the file's
  // format (a program keeps its own) change in one record write, so the
  // member never names a slot with the format of its old file.
  void MoveObjectToSlot(int32_t position, int32_t slot, const std::string& fileName);
  // A member whose slot holds only a link file naming the outside file.
  int32_t AddLinkedFile(const std::string& fileName);
  void CreateLinkFile(int32_t position, const std::string& target);
  bool IsLinkedMember(int32_t position);
  bool IsExternalMember(int32_t position);
  // The file browser at the kind's folder; the file added as a link or a
  // copy (then the original may be deleted); the member, 0 for none.
  int32_t ImportFileFromBrowser(bool asLink);
  int32_t ImportOLEFile(const std::string& fileName);
  // The member's object file in its slot of the primary filespace, where it
  // may be written (the slot's folder is made); never an outside file, nor
  // one a link in the filespace leads out to (throws).
  std::string WritableMemberFile(int32_t position, const std::string& extension);
  // Throws when a member's file about to be written, moved or deleted does
  // not lie inside the collection folder (a slot file that is a link out).
  void CheckInsideCollection(const std::filesystem::path& file) const;
  // The same for a slot no member names yet.
  std::string WritableSlotFile(int32_t slot, const std::string& extension);
  // After the slot's own file was written, a link file beside it goes: the
  // member no longer stands for the outside file (which stays untouched).
  static void DropLinkBeside(const std::string& writtenFile);

  // Statistics and filespace checks (registry_statistics.cpp).
  // False when cancelled or failed (a counter overflowed: reported).
  bool CollectStatistics(TRegistryStatistics& stats);
  // The bytes of the secondary filespace; -1 when the count was cancelled.
  int64_t GetStorageSize() override;
  // Checks a member's object file against the filespace during repair;
  // slot may change (a new slot for stray files, 0 for no object).
  void CheckMemberStorage(int32_t position, int32_t& slot) override;
  void CheckObjectFileSize(int32_t position, const std::string& fileName);
  // A filespace file no member names becomes a member under its own slot
  // number when that slot is free, else under a new one.
  int32_t ImportStorageFile(const std::string& fileName) override;

  // Users.
  int32_t GetUseCount(int32_t position) override;
  void AddMemberUser(int32_t& position, int32_t user) override;
  void InsertMemberUser(int32_t& position, int32_t user);
  int32_t AddIndexUser(int32_t index, int32_t user);
  void RemoveMemberUser(int32_t& position, int32_t& user) override;
  void DeleteMemberUser(int32_t& position, int32_t& user);
  int32_t ReassignUser(int32_t position, const std::string& newText, int32_t user) override;
  // The listed users into the queue, oldest first, each once.
  void GetNoOfUser(int32_t position, TQueue& users, bool showProgress);
  void GetNoOfUser(int32_t position, std::vector<int32_t>& users, bool showProgress) override;
  // "title" lines of the users, each with its user number.
  void ListUsers(int32_t position, std::vector<std::pair<std::string, int32_t>>& lines, bool showProgress);
  int32_t GetFirstUser(int32_t position, bool& onlyUser) override;
  void SetMemberUsers(int32_t position, int32_t useCount, const std::vector<int32_t>& users,
                      TLeftWithoutUsers left) override;
  // The changes' new links in one write, the records in runs, and the
  // members left unused where the kind deletes them in one batched deletion
  // (member_deletions.cpp, which states its write order); one with an
  // object file goes alone.
  void SetMembersUsers(const std::vector<TMemberUsersChange>& changes) override;
  virtual bool IsDeadUser(int32_t user);
  virtual bool AskDeleteUnused(int32_t position);
  // What happens to a member of this kind that loses its last user.
  enum class TUnusedMember { Deleted, Kept, Asked };
  TUnusedMember UnusedMemberRule() const;
  int32_t MergeUserLists(int32_t head1, int32_t head2);

  // Renaming, deleting and merging (member_changes.cpp). Changes need full
  // access. A rename returns the member's place in the name index.
  int32_t RenameMember(int32_t position, const std::string& newName, bool makeUnique) override;
  // Asks for a new name; a name another member has offers merging. True
  // when the member was renamed or merged.
  bool AskRenameMember(int32_t position);
  // The letters of the two questions: N another name, M merge, C a unique
  // name, Q quit; N use this member's object, O the other's, C no merger.
  char AskNameConflict(const std::string& oldName, const std::string& conflictName);
  char AskMergeChoice(const std::string& oldName, const std::string& newName);
  // Replaces OldText by NewText in Text (option $20: match case) and renames
  // the member to the result; the number of replacements.
  virtual int32_t ReplaceMemberText(int32_t position, const std::string& text, const std::string& oldText,
                                    const std::string& newText, int options);
  virtual void DeleteMember(int32_t position, bool confirm);
  // A member whose kind lets an unused member go, deleted as its last use
  // goes: counted out in the write that deletes it, so that a kill never
  // leaves it unused with nothing to tell it was going. A deletion refused
  // leaves it counted out (the record as given).
  void DeleteWithLastUse(int32_t position, const TRegistryMemberRecord& countedOut);
  // lastUse: the record is counted out in the write that deletes it.
  void RemoveMember(int32_t position, bool confirm, bool lastUse = false);
  // Removes the object of a member being deleted; false when the user kept it.
  bool DropObjectFile(int32_t position, TRegistryMemberRecord& record);
  // Deletes the files of a slot; the slot goes back to the empty ones when
  // no user is left, else a ".del" marker stays for the users.
  void DeleteObjectFile(int32_t& slot, int32_t useCount);
  void CreateDeletedMarker(const std::string& slotPath);
  void BlankText(int32_t offset, int32_t length);
  // Merges From into To (To's users gain From's); To, or 0 on failure.
  int32_t Redirect(int32_t from, int32_t to);
  int32_t RedirectMember(int32_t from, int32_t to);
  // Follows merges to the final member; 1 when the position itself was
  // redirected. A broken or circular chain leaves the position as it was.
  uint8_t ResolveRedirection(int32_t& position, int32_t user) override;
  void ReportRedirection(int32_t from, int32_t to, int32_t user);
  void SetRedirection(int32_t position, int32_t target, uint8_t kind) override;
  // A deleted text takes its translation and its words in the lexicon with it.
  void DeleteTranslationOf(int32_t position);
  void RemoveWordsFromLexicon(const std::string& text, int32_t position);

  // Texts: the base registry has none of these; the text registry does.
  void SetTextFont(int32_t position, int32_t fontPosition, bool ask, bool force) override;
  void DropHTMLFile(int32_t position) override;
  void ExtractRTF(const std::string& storeFile, int64_t offset, const std::string& tempFile, int64_t size) override;
  void IntegrateRTFFile(int32_t position, const std::string& fileName, bool askConvert) override;
  int32_t ImportRTFFile(const std::string& storeFile, int64_t offset, int64_t size) override;

  // Writes every member of the name index as a text block.
  void ExportToTextFile(const std::string& fileName, bool translationFormat, int mode);
  void WriteMemberToTextFile(std::ostream& out, int32_t position, int32_t& count);

 protected:
  // Full access, or the refusal reported: deleting starts with it.
  bool DeletionAllowed();
  // Deleting a member that elements name (a template, a category, a
  // tasklist) removes their references first: true when that pass ended.
  // After a stop (said here) or a failure (reported where it failed)
  // nothing more is deleted, and the member stays for the elements that
  // still name it.
  bool ReferencesRemoved(int32_t position, TReferencePass pass);
  // With the files open.
  void ReadRecord(int32_t position, TRegistryMemberRecord& record);
  void WriteRecord(int32_t position, const TRegistryMemberRecord& record);
  // The records, each run of neighbouring positions in one write.
  void WriteRecords(const std::vector<std::pair<int32_t, TRegistryMemberRecord>>& records);
  // What knows a record besides its file, after it was written.
  void NoteRecordWritten(int32_t position, const TRegistryMemberRecord& record);
  // The batched deletion of members left unused (`unused`, the records as
  // they name their entries) inside SetMembersUsers, which writes `written`
  // (the changed records, the unused among them) with it.
  void DeleteUnusedMembers(std::vector<std::pair<int32_t, TRegistryMemberRecord>>& unused,
                           std::vector<std::pair<int32_t, TRegistryMemberRecord>>& written);
  std::string ReadEntry(int32_t position, const TRegistryMemberRecord& record);
  // A member and its stored name.
  struct TNamedMember {
    int32_t Position = 0;
    std::string Name;
  };
  // The names of members whose records hold one, as ReadEntry reads them,
  // their entries read in runs of the names file in file order: one read
  // per run instead of one per member.
  void ReadEntries(std::vector<std::pair<int32_t, TRegistryMemberRecord>>& members, std::vector<TNamedMember>& named);
  // Writes the .reg entry of a name at the end of the file; sets the
  // record's TextOffset and TextLength.
  void AppendEntry(int32_t position, const std::string& stored, TRegistryMemberRecord& record);
  // Follows the redirection and reads the record it ends at; false when it
  // ends nowhere.
  bool ReadResolvedRecord(int32_t& position, int32_t user, TRegistryMemberRecord& record);
  // Walks the merge redirections from position to the final member, whose
  // record it reads; false (position unchanged) for a broken or circular
  // chain, which it reports.
  bool FollowRedirection(int32_t& position, int32_t user, TRegistryMemberRecord& record);
  // The file lies in the slot of the collection's primary filespace (not
  // an outside file a link names, nor the older version's layout).
  bool IsSlotFile(int32_t slot, const std::string& file);
  // Follows the redirection and reads the member a user is counted on; false,
  // with the position cleared after the warning, when the member is deleted.
  bool ReadUsedMember(int32_t& position, int32_t user, TRegistryMemberRecord& record, const char* warning);
  // Reads, changes and writes back one member record; a failure is reported
  // as an access error with the given text.
  void ChangeRecord(int32_t position, const std::string& errorText,
                    const std::function<void(TRegistryMemberRecord&)>& change);
  // Counts a user and links it while the chain is below the listing limit.
  void CountUser(TRegistryMemberRecord& record, int32_t user);
  // The record's .reg entry lies wholly inside the file.
  bool EntryInsideFile(const TRegistryMemberRecord& record) const;
  // The record's .reg entry is the member's own: inside the file, with its
  // terminator and the member's position. Only such an entry is read,
  // blanked or overwritten: after damage another member's may lie there.
  bool OwnsEntry(int32_t position, const TRegistryMemberRecord& record);
  // The checks of ReadEntry: before the entry is read (false when there is
  // no entry to read, reported when it should be there), and on its bytes
  // (the name without its terminator, empty and reported when the entry is
  // another member's).
  bool EntryToRead(int32_t position, const TRegistryMemberRecord& record);
  std::string NameOfEntry(int32_t position, std::string entry);
  void ReportLostName(int32_t position, std::string_view fault);
  // Overwrites the member's own old entry with bytes of value 2.
  void BlankEntry(int32_t position, const TRegistryMemberRecord& record);
  // Link n of the user file, with the files open; false, with the damage
  // reported once, when the file ends before it.
  bool ReadUserLink(int32_t link, TRegistryUserRecord& user);
  // The stored name used by the name index (cached).
  const std::string& IndexName(int32_t position);
  // The same name, not cached: for the checks that read names spread over
  // a registry once, where keeping each made a page of the cache for it.
  std::string SampledName(int32_t position);
  // The names of the positions as SampledName gives them, those not known
  // read in runs of the files.
  std::vector<std::string> SampledNames(const std::vector<int32_t>& positions);
  void ForgetName(int32_t position);
  TPositionList& CurrentList();
  // A subset's list changed in memory; the first change of the name index
  // puts its journal on disk.
  void MarkSubsetChanged(int subsetNo);
  // Before a change writes the record of a member whose place in the name
  // index it changes (a new name, a deletion, a merger): the position goes
  // to the index's journal. Throws when it cannot be written.
  void NoteIndexChange(int32_t position);
  // The same for many positions, in one write.
  void NoteIndexChanges(const std::vector<int32_t>& positions);
  // The name index, read from its file on first use.
  TPositionList& NameIndex();
  // Refuses a path that does not lie inside the registry's folder: one that
  // leaves it by "..", names another folder, or is a symbolic link whose
  // target lies elsewhere or nowhere (platform/inside_folder.h).
  void CheckInsideFolder(const std::filesystem::path& path) const;
  std::filesystem::path Folder() const { return stemPath_.parent_path(); }
  // The collection's temp folder, made when missing.
  std::filesystem::path TempFolder() const;

  std::filesystem::path FileWithExtension(const std::string& extension) const;
  // The size of a file of the registry's folder, -1 when it is absent. While the registry opens, the answers come from one read
  // of the folder (SurveyFiles) instead of a call per question.
  int64_t SizeOfOwnFile(const std::filesystem::path& file);
  bool OwnFileExists(const std::filesystem::path& file) { return SizeOfOwnFile(file) >= 0; }
  // Reads the folder once for the questions of the opening; ForgetSurvey
  // goes back to the disk, and comes before anything there changes.
  void SurveyFiles();
  void ForgetSurvey() { survey_.reset(); }
  // Creates an empty file of the registry (checked to lie in its folder).
  void CreateOwnFile(const std::filesystem::path& file);
  std::string CapitalStem() const;
  void CreateRegistryFiles();
  void DeleteRegistryFiles();
  bool HasLiveMemberRecords();
  // Makes missing files and loads the name index; every concrete class calls
  // it at the end of its constructor, so that the kind's own files are made.
  void Initialize();
  // Checks made as the registry opens (registry_damage.cpp): each file the
  // others cannot stand in for is looked at cheaply, and only a sign of
  // damage makes a whole file read.
  void CheckFilesAtOpening();
  // The member file holds fewer members than the names file lists (or is
  // cut inside a record): reported, and rebuilt from the names file when the
  // user agrees; otherwise the registry is only read. True when it was
  // damaged. With `confirmed` the names file is read without a sign first.
  bool CheckMemberFile(bool confirmed);
  void RebuildMemberRecords(const std::vector<TNamesEntry>& entries, int32_t count);
  // During the repair: member records left without a name whose position
  // an entry of the names file still names get it back.
  void RestoreClearedRecords();
  // Bytes after the last whole record that no name lists (appended to the
  // file, not a member cut short) go; the records stay as they are.
  void CutMemberFileTail(int32_t records);
  // The entries of the names file that name a position up to `limit`.
  std::vector<TNamesEntry> ScanNamesFile(int32_t limit);
  // The position the last entry of the names file names; 0 when it ends in
  // a blanked entry or not in an entry at all (-1).
  int32_t LastEntryPosition(int64_t regSize);
  int32_t ReadLastEntryPosition(int64_t regSize);
  // A journal of the name index (or the mark of an unsaved one) lies on
  // disk and is not the index file's own: the index file lacks changes
  // made since it was written, which no note tells yet.
  bool IndexJournalLeft();
  void CheckNamesFile();
  void CheckUserLists();
  // Places spread over the name index file, written after every change it
  // lists, hold members whose records hold a name: a record zeroed under
  // the index reads as a member gone that elements still name.
  void CheckIndexedRecords();
  // Links up to the farthest that a member names exist (empty ones for the
  // lost), so that new links never take a number an old chain names.
  void MendUserLists();
  // Calls f(position, record) for every member record of the file.
  void ForEachMemberRecord(const std::function<void(int32_t, const TRegistryMemberRecord&)>& f);
  // Kind hooks.
  virtual void CheckKindFiles() {}
  virtual void CreateKindFiles() {}
  virtual void OpenKindFiles() {}
  virtual void CloseKindFiles() {}

  TRegistryFile memFile_, regFile_, lstFile_;

 private:
  // The folder as SurveyFiles found it: file name -> size, or kUnknownSize
  // for a name whose size was not asked yet or that is no plain file.
  static constexpr int64_t kUnknownSize = -2;
  std::optional<std::unordered_map<std::string, int64_t>> survey_;
  // The position the last names entry names, for the size it was read at.
  std::optional<std::pair<int64_t, int32_t>> lastEntry_;
  // The member of the name: the one found (reuse) or a new one.
  int32_t AddNamed(const std::string& name, int32_t user, bool reuse,
                   const std::function<void(int32_t)>* beforeUse = nullptr);
  int32_t InsertMember(int32_t index, const std::string& name, int32_t user,
                       const std::function<void(int32_t)>* beforeUse);
  struct TSubset {
    TPositionList Items;
    bool Loaded = false;
    bool Modified = false;
  };
  void CollectUsers(int32_t position, const TRegistryMemberRecord& record, TQueue& users, bool showProgress);

  TRegistryKind kind_;
  std::string stem_;
  std::filesystem::path stemPath_;
  std::string collectionFolder_;
  std::string programFolder_;
  // The registry's folder, whose links are resolved on first need.
  std::optional<TInsideFolder> inside_;
  bool recoveryCopy_ = false;
  bool filesOpen_ = false;
  bool filesHeld_ = false;   // open by HoldFiles
  int bracketsInHold_ = 0;   // brackets open inside the hold
  void SaveChangedSubsets();
  // The registry has no files of its own to use (a read-only collection
  // without them, or one of its main files missing): it reads as empty and
  // neither writes nor removes a file.
  bool withoutFiles_ = false;
  // Kept to reading: the member file is damaged and was not rebuilt. Reads
  // of the positions its names file lists (up to namedHighest_) give empty
  // texts without a message each: the damage was reported at opening.
  bool readOnlyDamage_ = false;
  int32_t namedHighest_ = 0;
  // A position whose member the damage took: read as empty, never as deleted.
  bool IsLostPosition(int32_t position) const {
    return position > highest_ && (withoutFiles_ || position <= namedHighest_);
  }
  uint8_t reportedDamage_ = 0;
  static uint8_t DamageBit(TRegistryDamage damage) { return static_cast<uint8_t>(1u << static_cast<unsigned>(damage)); }
  // The name index file was missing or not a whole number of positions.
  bool indexFileDamaged_ = false;
  // The name index's journal (or an older build's marker) is on disk.
  bool unsavedMarked_ = false;
  std::unique_ptr<TNameIndexJournal> journal_;
  // The journal on disk is the index file's own (sealed by a session whose
  // every write is there): the index is its file with the journal
  // replayed as it is read. Its notes are kept while the registry opens,
  // for the opening's look at the index file.
  bool replayOnLoad_ = false;
  std::optional<TNameIndexNotes> ownNotes_;
  void TakeOverOwnJournal();
  // The index in memory is not its file with the journal's changes (a
  // rebuild, a replay at opening after an interruption, a list assigned):
  // it is written whole.
  bool wholeIndexDue_ = false;
  // The changes of the name index stay in its journal rather than the
  // index being written whole: few of them, the journal the file's own.
  bool IndexChangesStayInJournal();
  std::function<void()> beforeHeldWrite_;  // HoldAdditions
  bool additionsHeld_ = false;
  std::vector<int32_t> unusedHeld_;        // left unused while additions are held
  std::string openingRecovery_;
  // At opening: a journal left by a session that did not write the name
  // index is replayed onto it (an older build's marker, or a replay the
  // member records do not bear out, rebuilds it whole), and the index
  // written.
  void RecoverNameIndex();
  // Where a replay looks for the places the index file gives the noted
  // members: of every one, or only of those noted one by one (an own
  // journal's additions at the end were never in the file).
  enum class TStalePlaces { EveryNoted, SingleOnly };
  void ReplayNameIndex(const TNameIndexNotes& notes, TStalePlaces stale);
  // The name index lists every member whose record holds a name, once, and
  // none other; its names stand in order at places spread over it.
  bool NameIndexSound();
  // Places among 64 spread over the name index whose neighbours stand in
  // the wrong order.
  int32_t SampledOrderFaults();
  int32_t SampledMembersUnfound();
  // Reindex without its messages.
  void RebuildNameIndex(bool unsaved);
  bool indexChecked_ = false;   // the name index was checked when first read
  // The member records last read or written while the files are open.
  TRecentRecords recent_;
  // Reports a name index that lookups cannot rely on, with the offer to
  // rebuild it.
  void CheckNameIndex();
  // The name index becomes its file, read a block at a time as places are
  // touched (a small index whole), each block checked as it is read; a
  // position of `absent` (the additions an own journal notes) found in the
  // file counts as a fault.
  void ReadNameIndexFile(const std::filesystem::path& file, const TNameIndexNotes* absent = nullptr);
  // What the blocks of the name index read from its file showed: places
  // that name no record of the member file as it was when the file was
  // taken (Beyond: past its end), and positions listed twice.
  struct TIndexBlockFaults {
    int32_t Highest = 0;
    int32_t Faults = 0;
    int32_t Beyond = 0;
    std::vector<uint64_t> Seen;  // a bit for each position read
  };
  TIndexBlockFaults blockFaults_;
  // Faults found in blocks read after the index's first use, reported once
  // after the lookup that read them.
  void ReportIndexBlockFaults();
  std::string IndexDamageText(bool withRepair = true) const;
  int current_ = 255;
  int32_t highest_ = 0;
  std::array<TSubset, 6> subsets_;
  // The name index file's count while the index is not loaded, read once:
  // the file changes only through the loaded index (or after UnloadMembers).
  // -1: not read yet. The windows ask for it at every refresh of commands.
  mutable int32_t unloadedIndexCount_ = -1;
  IRegistry* lexicon_ = nullptr;
  // With the files open: a record free for reuse (no text, not redirected).
  // Until the map of free records is known, the record itself is read.
  bool IsFreeRecord(int32_t position);
  // Reads the whole member file once into the map of free records.
  void MapFreeRecords();
  std::vector<uint8_t> freeMap_;
  bool freeKnown_ = false;
  int32_t freeCount_ = 0;  // records the map marks free
  // Allocations that read their candidates from the file since the map was
  // last known: past a few dozen the map pays for its one pass.
  int32_t probingAllocations_ = 0;
  // Size and change time of the member file when the files last closed.
  std::pair<int64_t, int64_t> MemberFileStamp() const;
  std::pair<int64_t, int64_t> freeStamp_{-1, -1};
  std::unique_ptr<TQueue> userScratch_;  // reused by the vector form of GetNoOfUser
  TNameCache names_;  // stored names by position, as lookups read them
  // While members are appended in position order: the names of the
  // members, and the members not in the name index yet.
  std::unique_ptr<TAppendedNames> appended_;
  std::vector<int32_t> appendedPositions_;
  // The name an appended member's entry holds, in the names file kept in memory.
  std::string_view KeptEntryName(int32_t position);
};

// Opens a registry's files for a scope; only the outermost bracket closes
// them.
using TFilesBracket = TNestedOpenGuard<TRegistry, &TRegistry::OpenFiles, &TRegistry::CloseFiles>;

// A registry whose members carry nothing beyond the base record.
class TGenericRegistry final : public TRegistry {
 public:
  TGenericRegistry(TRegistryKind kind, std::string stem, std::string collectionFolder, std::string programFolder = {})
      : TRegistry(kind, std::move(stem), std::move(collectionFolder), std::move(programFolder)) {
    Initialize();
  }
};

// The older version's file of an image or sound member: folder\a\c\d.BMP
// (or .WAV) with a = (slot-1) div 1000 + 1, c = ((slot-1) mod 1000) div 25 + 1,
// d = (slot-1) mod 25 + 1.
std::string OldLayoutMediaPath(const std::string& folder, int32_t slot, bool image);

}  // namespace kv
