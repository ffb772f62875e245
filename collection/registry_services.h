#pragma once
// What the collection object needs of the registries. The collection owns one
// registry object per kind and reaches them only through these interfaces; the
// registries module implements them and installs its factory in
// RegistryFactorySeam.
//
// Texts: a "name" handed in or given back decoded is UTF-8; a "raw" name is
// the bytes as stored in the registry's .reg file (Windows-1252, or UTF-8 for
// texts the code page cannot hold).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/seam.h"

namespace kv {

struct TFontRecord;  // 59-byte font record, foundation/font_record.h

// What becomes of a member a recount of its users leaves without a use:
// after an interrupted session it goes where its kind lets an unused member
// go without a question (the session would have let it go); the repair
// keeps it, unused, for the person to find in the registry window (its
// users may have lost their component data to damage, not let it go).
enum class TLeftWithoutUsers { GoesAsItsKindLets, KeptUnused };

enum TRegistryKind : uint8_t {
  rkNone = 0,
  rkText = 1,
  rkFont = 2,
  rkLexicon = 3,
  rkImage = 4,
  rkSound = 5,
  rkVideo = 6,
  rkScript = 7,
  rkProgram = 8,
  rkTemplate = 9,
  rkTranslation = 10,
  rkPhoneticWord = 11,
  rkPhoneticTranscription = 12,
  rkComment = 13,
  rkOLE = 14,
  rkCategory = 15,
  rkTasklist = 16,
};

// Status of a member's object file.
enum TMemberFileStatus : uint8_t {
  mfsPresent = 0,
  mfsDeleted = 1,
  mfsMissing = 2,
  mfsNone = 3,    // this kind or format has no object file
  mfsNoSlot = 4,  // the member has no slot
};

#pragma pack(push, 1)
// One record per member position of S.mem (position n = record n-1).
struct TRegistryMemberRecord {
  int32_t UseCount;
  uint8_t Format;
  uint8_t Redirected;   // 0 no, 1 merged, 2 redirected by repair
  int32_t RedirectTo;
  int32_t TextOffset;   // 1-based offset of the .reg entry; 0: no text (deleted)
  int32_t TextLength;   // entry length = text length + 6
  int32_t FirstUser;    // newest link of the user chain in S.lst (0 none)
  int32_t Slot;
  int32_t SlotData;
};
static_assert(sizeof(TRegistryMemberRecord) == 30);

// One link of a member's user chain in S.lst.
struct TRegistryUserRecord {
  int32_t User;
  int32_t Next;  // older link, 0 ends the chain
};
static_assert(sizeof(TRegistryUserRecord) == 8);

// Record n-1 of registry\category.dat belongs to category position n.
struct TCategoryRecord {
  int32_t Root;
  int32_t Hook;
  int32_t ItemTemplate;
  int32_t TopicTemplate;
  int32_t TaskTemplate;
  int32_t Position;
  uint8_t AutoMerge;        // 0, 1 or 2
  uint8_t ForgettingIndex;  // 0: the collection's default
  double Ordinal;
  uint8_t Reserved[9];      // kept as read
};
static_assert(sizeof(TCategoryRecord) == 43);

// Record n-1 of registry\tasklist.dat belongs to tasklist position n.
struct TTasklistRecord {
  int32_t Category;
  int32_t ArchiveCategory;
  double Value;
  double Time;
  int32_t Position;
  uint8_t AutoEvaluate;
};
static_assert(sizeof(TTasklistRecord) == 29);
#pragma pack(pop)

// Program-wide flags of the registries.
// Set by collection repair while it builds recovery copies: stems get an "R"
// in front, new positions are only appended, no default members are added.
extern bool CreatingRecoveryRegistries;
// True while the repair's recovery registries stand in the collection object.
extern bool RegistriesSwapped;
// While false, registries do not write their member index files.
extern bool SaveRegistryIndexes;
// "Compile Lexicon": new texts feed the lexicon only while it is set.
extern bool CompileLexicon;

// The users a member keeps after a recount: its count of uses and the users
// listed (oldest first).
struct TMemberUsersChange {
  int32_t Member = 0;
  int32_t UseCount = 0;
  std::vector<int32_t> Users;
  TLeftWithoutUsers Left = TLeftWithoutUsers::GoesAsItsKindLets;
};

class IRegistry {
 public:
  static constexpr int32_t MaxListedUsers = 500;

  virtual ~IRegistry() = default;

  // Fields the collection reads.
  virtual TRegistryKind Kind() const = 0;
  virtual std::string Name() const = 0;       // the stem, e.g. "text"
  virtual std::string GetFileStem() const = 0;  // full path without extension
  virtual int32_t CountMemberRecords() = 0;   // highest position
  virtual int32_t IndexCount() = 0;           // members in the name index
  virtual IRegistry* Lexicon() const = 0;
  // Writes the member indexes changed in memory to their files (closing the
  // collection, after a batch, when idle); a name index changed in a few
  // places keeps its changes in its journal instead.
  virtual void SaveIndexes() {}
  // Writes the name index whole and lets its journal go: before the
  // registry's files are replaced by rebuilt ones, which no journal of the
  // old index may follow.
  virtual void WriteIndexesWhole() {}
  // What the registry set right in its own files as it opened after an
  // interrupted session (one line; empty when nothing), handed over once.
  virtual std::string TakeOpeningRecovery() { return {}; }
  virtual void SetLexicon(IRegistry* lexicon) = 0;
  // False while the registry changes none of its files (a read-only
  // collection, or damage that keeps it to reading): what it cannot read
  // then is not taken as gone.
  virtual bool WritesFiles() const { return true; }
  // The registry has told the user of damage to its own files since it
  // opened: the collection's own checks say no more of it.
  virtual bool DamageReported() const { return false; }

  // File bracket: only the outermost pair opens and closes.
  virtual void OpenFiles(bool& openedHere) = 0;
  virtual void CloseFiles(bool openedHere) = 0;
  // Holds the files open until ReleaseFiles (the open collection's
  // session): brackets then neither open nor close them, and the outermost
  // bracket inside the hold still writes what closing the files would.
  virtual void HoldFiles() {}
  virtual void ReleaseFiles() {}
  // For a pass over most members (the repair's rebuild): the files held as
  // by HoldFiles, with the member, names and user files read into memory, so
  // that the pass makes no file call per member. StoreHeldFiles writes each
  // changed one back, whole and once (throws when it cannot); ReleaseFiles
  // and closing store them too.
  virtual void HoldFilesInMemory() { HoldFiles(); }
  virtual void StoreHeldFiles() {}
  // For a pass that reads the members in position order and changes little
  // (the live registries the repair rebuilds from): the files held as by
  // HoldFiles, each read through a few windows that grow while their reads
  // go on in order, so that the pass makes few file calls and holds little.
  virtual void HoldFilesForReading() { HoldFiles(); }
  // Once a copy held in memory has all its members (its lookups by name are
  // over): the names file written back as StoreHeldFiles writes it and read
  // from the file from here on; the member and user files stay in memory.
  virtual void StoreHeldNames() {}
  // For a run of additions (a batch of new elements), with the files open:
  // what the registry appends to its member, names and user files (new
  // members, their names and user links, and changes of those) stays in
  // memory (reads see it) until WriteHeldAdditions puts it on the files:
  // `beforeWrite` first (the session journal's notes of the uses held),
  // then the user links and the names, the member records that point into
  // them last, each file in one write or a few. A change of bytes already
  // on the disk (a member counted again, a rename, a user taken off) writes
  // what is held first and goes to the file itself, so that the steps of a
  // change reach the disk in the order they are made. Writing the name index and closing the files write
  // what is held too; EndHeldAdditions writes it and ends the hold. Throw
  // when the files cannot be written (what was not written stays held).
  virtual void HoldAdditions(std::function<void()> beforeWrite) { (void)beforeWrite; }
  virtual void WriteHeldAdditions() {}
  virtual void EndHeldAdditions() {}
  // While additions are held, a member left without a use (an element's
  // title changed, the element's record held with the batch's) is not
  // deleted at once: the record on the disk still names it until the batch
  // writes its records. DeleteUnusedHeld, called once they are written,
  // deletes those still without a use; EndHeldAdditions forgets the rest
  // (left unused, which the recount after a cut-off session sets right).
  virtual void DeleteUnusedHeld() {}

  // Building a registry member by member in position order (the repair's
  // copy of `source`, with room taken once for about as many members, names
  // and users): after BeginAppending each new member goes at the end, found
  // by its name until FinishAppending puts the name index in order, once,
  // and writes the names file (StoreHeldNames). Until then the name index
  // lacks the members appended.
  // Without these, each member goes into the name index at its sorted place.
  virtual void BeginAppending(IRegistry& source) { (void)source; }
  // A member of the stored name (as the names file holds it) appended so
  // far, 0 when none has it.
  virtual int32_t AppendedMemberNamed(const std::string& stored);
  // A new member of the name at the end, beside any that has the name
  // already; its position (0 when it could not be added, reported).
  virtual int32_t AppendNamedMember(const std::string& name);
  virtual void FinishAppending() { StoreHeldNames(); }

  // Reading.
  virtual void GetMemberName(int32_t& position, std::string& text) = 0;
  virtual void GetMemberNameRaw(int32_t& position, std::string& text) = 0;
  virtual void GetMemberTitle(int32_t& position, std::string& text) = 0;
  virtual std::string DescribeMember(int32_t position) = 0;
  virtual bool IsMemberDeleted(int32_t position) = 0;
  virtual uint8_t GetMemberFormat(int32_t& position) = 0;
  // Of the positions (ascending, distinct, each within the member file),
  // those whose member is live and has the format, ascending: for a look at
  // thousands of members (the recovery after a cut-off import), whose
  // records a registry reads in runs rather than one call each.
  virtual std::vector<int32_t> MembersOfFormat(const std::vector<int32_t>& positions, uint8_t format);
  virtual int32_t GetMemberSlot(int32_t position) = 0;
  virtual int32_t GetMemberSlotData(int32_t position) = 0;
  virtual int32_t GetTextOffset(int32_t position) = 0;
  virtual int32_t GetTextLength(int32_t position) = 0;
  virtual void GetMemberFile(int32_t& position, int mode, std::string& fileName, bool clearDeleted,
                             TMemberFileStatus& status) = 0;
  virtual void FindMemberFile(int32_t& position, int mode, std::string& fileName, bool clearDeleted,
                              TMemberFileStatus& status) = 0;
  virtual int64_t GetStorageSize() = 0;

  // Writing the record (full access only).
  virtual void SetMemberFormat(int32_t position, uint8_t format) = 0;
  virtual void SetMemberSlot(int32_t position, int32_t slot) = 0;
  virtual void SetMemberSlotData(int32_t position, int32_t data) = 0;
  // A text member's page in one write of its record: the page in the
  // slot's file (format 2), or none (slot 0: a plain text again).
  virtual void SetTextPage(int32_t position, int32_t slot) {
    SetMemberSlotData(position, 0);
    SetMemberSlot(position, slot);
    SetMemberFormat(position, slot != 0 ? 2 : 0);
  }

  // Name index.
  virtual bool FindIndex(const std::string& name, int32_t& index) = 0;
  virtual bool FindMember(const std::string& name, int32_t& position) = 0;
  virtual int32_t PositionAtIndex(int32_t index) = 0;
  virtual int32_t IndexOfPosition(int32_t position) = 0;

  // Adding.
  virtual int32_t AddMember(const std::string& name) = 0;
  virtual int32_t AddItem(const std::string& name, int32_t user) = 0;
  // AddItem for a user (> 0) that is told the member's position before the
  // use reaches the registry's files, so that it can note the use first; a
  // new member's record is then written once, with its user.
  virtual int32_t AddUsedItem(const std::string& name, int32_t user,
                              const std::function<void(int32_t position)>& beforeUse) = 0;
  virtual int32_t InsertNewMember(int32_t index, const std::string& name, int32_t user) = 0;
  virtual void AppendEmptyMember() = 0;
  virtual int32_t AddTextFromFile(const std::string& fileName, int64_t offset, int32_t length) = 0;
  virtual int32_t AddObjectFileNoUser(const std::string& fileName, const std::string& name) = 0;
  virtual int32_t AddHTMLMember(const std::string& html) = 0;
  // AddHTMLMember for a user (> 0), noted as AddUsedItem notes it; the
  // member's record counts its user from its first write, and names its
  // page only once the page is in its file. 0: none (not a text registry).
  virtual int32_t AddUsedHTMLMember(const std::string& html, int32_t user,
                                    const std::function<void(int32_t position)>& beforeUse) {
    (void)html, (void)user, (void)beforeUse;
    return 0;
  }
  virtual int32_t ImportStorageFile(const std::string& fileName) = 0;

  // Users.
  virtual int32_t GetUseCount(int32_t position) = 0;
  virtual void AddMemberUser(int32_t& position, int32_t user) = 0;
  virtual void RemoveMemberUser(int32_t& position, int32_t& user) = 0;
  virtual int32_t ReassignUser(int32_t position, const std::string& newText, int32_t user) = 0;
  // The listed users, oldest first, each once (at most MaxListedUsers).
  virtual void GetNoOfUser(int32_t position, std::vector<int32_t>& users, bool showProgress) = 0;
  virtual int32_t GetFirstUser(int32_t position, bool& onlyUser) = 0;
  // Sets a live member's use count and its user list at once, the users
  // oldest first (at most MaxListedUsers - 1), for a recount of the users;
  // nothing is asked. A member left without a use goes where its kind lets
  // an unused member go without a question, unless it is to be kept unused.
  virtual void SetMemberUsers(int32_t position, int32_t useCount, const std::vector<int32_t>& users,
                              TLeftWithoutUsers left) = 0;
  // SetMemberUsers for many members at once, with the files open once; the
  // members left without a use deleted together (registry.h).
  virtual void SetMembersUsers(const std::vector<TMemberUsersChange>& changes) {
    for (const TMemberUsersChange& c : changes) SetMemberUsers(c.Member, c.UseCount, c.Users, c.Left);
  }

  // Renaming and redirection.
  // The member's place in the name index afterwards (0 when not renamed).
  virtual int32_t RenameMember(int32_t position, const std::string& newName, bool makeUnique) = 0;
  virtual uint8_t ResolveRedirection(int32_t& position, int32_t user) = 0;
  virtual void SetRedirection(int32_t position, int32_t target, uint8_t kind) = 0;
  virtual void CheckMemberStorage(int32_t position, int32_t& slot) = 0;

  // Texts (text and comment registries).
  virtual void SetTextFont(int32_t position, int32_t fontPosition, bool ask, bool force) = 0;
  virtual void DropHTMLFile(int32_t position) = 0;
  virtual void ExtractRTF(const std::string& storeFile, int64_t offset, const std::string& tempFile,
                          int64_t size) = 0;
  virtual void IntegrateRTFFile(int32_t position, const std::string& fileName, bool askConvert) = 0;
  virtual int32_t ImportRTFFile(const std::string& storeFile, int64_t offset, int64_t size) = 0;
};

// Holds a registry's files open for a scope (the outermost holder opens and
// closes them); nothing without a registry.
class TRegistryFiles {
 public:
  explicit TRegistryFiles(IRegistry* registry) : registry_(registry) {
    if (registry_) registry_->OpenFiles(opened_);
  }
  ~TRegistryFiles() {
    if (registry_) registry_->CloseFiles(opened_);
  }
  TRegistryFiles(const TRegistryFiles&) = delete;
  TRegistryFiles& operator=(const TRegistryFiles&) = delete;

 private:
  IRegistry* registry_;
  bool opened_ = false;
};

class IFontRegistry : public virtual IRegistry {
 public:
  virtual int32_t AddFont(const TFontRecord& record, const std::string& name, bool askUnique) = 0;
  virtual void GetFontRecord(int32_t& position, TFontRecord& record) = 0;
  // The records of the data file by number (1-based), as stored: the count,
  // record n (false when it is not there), and a write of record n (-1: a
  // new one at the end) that returns its number, 0 on failure.
  virtual int32_t FontRecordCount() = 0;
  virtual bool ReadFontRecord(int32_t n, TFontRecord& record) = 0;
  virtual int32_t WriteFontRecord(int32_t n, const TFontRecord& record) = 0;
};

class ILexiconRegistry : public virtual IRegistry {
 public:
  virtual void AddWords(const std::string& text, int32_t textPosition) = 0;
  virtual void RemoveWords(const std::string& text, int32_t textPosition) = 0;
  // RemoveWords for many texts at once (a batched deletion of texts): each
  // word looked up once, its users set in one pass.
  virtual void RemoveWordsOfTexts(const std::vector<std::pair<std::string, int32_t>>& texts) {
    for (const auto& [text, position] : texts) RemoveWords(text, position);
  }
};

class ITemplateRegistry : public virtual IRegistry {
 public:
  virtual int32_t AddPredefinedTemplate(int kind) = 0;
  virtual void AddPredefinedTemplates() = 0;
};

class ICategoryRegistry : public virtual IRegistry {
 public:
  virtual void InitCategory(TCategoryRecord& record) = 0;
  virtual int32_t AddCategory(const TCategoryRecord& record, const std::string& name, bool askUnique) = 0;
  virtual void GetCategory(int32_t& position, TCategoryRecord& record) = 0;
  virtual void WriteCategory(int32_t position, const TCategoryRecord& record) = 0;
  virtual bool ContainsElement(int32_t element, int32_t category) = 0;
};

class ITasklistRegistry : public virtual IRegistry {
 public:
  virtual void InitTasklist(TTasklistRecord& record) = 0;
  virtual int32_t AddTasklist(const TTasklistRecord& record, const std::string& name, bool askUnique) = 0;
  virtual void GetTasklist(int32_t& position, TTasklistRecord& record) = 0;
  virtual void WriteTasklist(int32_t position, const TTasklistRecord& record) = 0;
};

// The two phonetic registries (words, transcriptions) of the program's
// phonetic folder.
class ITwinRegistries {
 public:
  virtual ~ITwinRegistries() = default;
  virtual IRegistry* Words() = 0;
  virtual IRegistry* Transcriptions() = 0;
};

// The name of a built-in template (kinds 1 to 13), empty for other kinds.
std::string GetStandardTemplateName(int kind);

// Makes the registry objects. `collectionFolder` is the folder that holds the
// collection's `registry` and `translat` folders (empty: no collection open,
// the files then lie in the program folder). `stem` is used by the kinds that
// take it (text/comment: "text", "comment", "title"; translation: the
// language); others use their fixed stem and may get an empty one.
// A stem that is not a plain file name is refused (throws).
class IRegistryFactory {
 public:
  virtual ~IRegistryFactory() = default;
  virtual std::unique_ptr<IRegistry> CreateRegistry(TRegistryKind kind, const std::string& collectionFolder,
                                                    const std::string& stem, IRegistry* lexicon) = 0;
  // None when the language's two registries are not there.
  virtual std::unique_ptr<ITwinRegistries> CreateTwinRegistries(const std::string& programFolder,
                                                                const std::string& language) = 0;
};

// Without the registries module installed, creating a registry throws.
extern TSeam<IRegistryFactory> RegistryFactorySeam;

}  // namespace kv
