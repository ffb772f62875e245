#pragma once
// The registry step of the collection repair: every registry is built anew
// member by member at the same positions, every element and template is
// registered again as a user of what it names (so use counts and user lists
// are counted afresh), the component data goes into a new store, the old and
// new registries are compared, and the new files are put in place of the
// old ones.
//
// Safety: the new component store replaces info\compon.dat only when every
// live element's data went into it (the old bytes of an element whose
// registration failed are carried over, or its pointer is cleared with a
// report); the store, the rebuilt registries and the element records' new
// positions go in place in one switch that a kill cannot cut in two
// (repair_switch.h); a step that fails leaves the live registries installed
// and usable.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "collection/item_info.h"
#include "collection/repair_database.h"
#include "collection/registry_services.h"

namespace kv {

class TRDatabase;
class TComponentData;
class TComponentStoreAppender;
struct TElementParameters;


// Positions of the recovery registries in TRDatabase::RecoveryRegistries.
enum TRecoveryRegistry : int {
  rrText,
  rrTranslation,
  rrFont,
  rrOLE,
  rrImage,
  rrSound,
  rrVideo,
  rrScript,
  rrProgram,
  rrTemplate,
  rrTasklist,
  rrCategory,
  rrComment,
  RecoveryRegistryCount
};
static_assert(RecoveryRegistryCount == std::tuple_size_v<decltype(TRDatabase::RecoveryRegistries)>);
TRegistryKind RecoveryRegistryKind(int index);

// A plain line of the repair's progress box (not counted as a problem).
void AddRepairLine(TRDatabase& db, const std::string& text);
// "Changed registry size" when reported and found differ: an error entry,
// or a warning shown as information.
void ReportSizeChange(TRDatabase& db, const std::string& name, int64_t reported, int64_t found, bool asError);
// What the step's phases freed goes back to the system (freed blocks stay
// with the allocator otherwise, resident while the next phase takes new ones).
void ReturnFreedMemory();
// The element file, mapped for learning, keeps each record a pass reads
// resident (45 MB at a million): a pass over every element calls this for
// each, and the mapping is made anew every 65,536 elements, so that those
// passed leave the step's memory (they stay in the file's cache).
void LetGoOfPassedElements(TRDatabase& db, int64_t element);
// A translation language from the settings names files only as a bare name.
bool IsBareLanguageName(const std::string& language);

class TRegistryRepair {
 public:
  explicit TRegistryRepair(TRDatabase& db);
  ~TRegistryRepair();
  TRegistryRepair(const TRegistryRepair&) = delete;
  TRegistryRepair& operator=(const TRegistryRepair&) = delete;

  // The whole step (TRDatabase::RecoverRegistries).
  void Run();

  // ---- the copies (repair_registries.cpp) -----------------------------------
  void DeleteRecoveryRegistryFiles();
  void CreateRecoveryRegistries();
  void RebuildRegistries();
  void RebuildRegistry(IRegistry& live, IRegistry& copy);
  void RebuildTextStorage(int32_t position, IRegistry& live, int32_t slotData, int32_t slot, IRegistry& copy);
  // The format a text member's storage shows, for a format byte no text has.
  uint8_t FormatFromStorage(int32_t position, uint8_t format, int32_t slot);
  // A member of another kind whose format byte names no format of its kind
  // gets one: a file's by its file, a template's by its components, else
  // the kind's first.
  uint8_t FormatOfItsKind(IRegistry& live, int32_t position, uint8_t format, int32_t slot);
  // The font a plain text member links to, as the copy keeps it: a live
  // member of the (live) font registry, the member a deleted one was merged
  // into, else none, reported (repair_font_links.cpp).
  int32_t LinkedFont(IRegistry& fonts, int32_t text, int32_t font);
  // The same for the collection's default text font setting, which takes
  // the mended font when the rebuilt registries are put in place.
  void MendDefaultTextFont();
  // Every live member of the font copy leads to a record of font.dat: one
  // whose record is none (0) or beyond the file gets the record no member
  // claims that its name describes, else the only one left when it alone
  // lacks its record, else the collection's default font in a new record;
  // each is reported.
  void MendFontRecords(IRegistry& copy);
  void SwapRegistries(bool swapped);
  // The copies keep their member, names and user files in memory for the
  // step (a copy's names only until its members are all added), and the
  // live registries they are built from are read through windows of their
  // files: a million members cost no file call each, and no registry is
  // held in memory twice. StoreHeldRegistries writes each changed file once
  // (through the atomic replace) and ends the holds; false, reported, when
  // a copy could not be written.
  void HoldRegistriesInMemory();
  bool StoreHeldRegistries();

  // ---- registering users (repair_registries_users.cpp) ---------------------
  // False when the registration failed (reported; Cancelled is set).
  bool RegisterAllComponents();
  void RegisterElementComponents(int32_t element);
  // The element counted as a user of the comment its record names; a
  // comment whose text was lost, deleted or beyond the registry is no
  // longer named (reported), a merged one is named by its new member.
  void RegisterComment(int32_t element, TItemInfo& record);
  void KeepFormattedTexts(int32_t element);
  void CheckEmptyElement(int32_t element, TItemInfo& record);
  void VerifyTaskReferences(int32_t element, TItemInfo& record, TElementParameters& parameters);
  void VerifyCategoryReference(int32_t element, int32_t& category);
  bool TransferTemplates();

  // ---- comparing and installing (repair_registries_install.cpp) ------------
  void CompareRegistries();
  void CompareRegistry(IRegistry& copy, IRegistry& live);
  void CompareUserLists(IRegistry& registry, int32_t position, const std::vector<int32_t>& oldUsers,
                        const std::vector<int32_t>& newUsers);
  // Closes info\newcomp.dat when every element's data went into it; false
  // (and the file removed) otherwise.
  bool FinishNewStore();
  // Puts info\newcomp.dat in place of info\compon.dat, the rebuilt
  // registries' files in place of the live ones and the element records'
  // new positions into them, in one switch (repair_switch.h); then the live
  // registries read their new files. A failure before the switch leaves
  // all of them as they were.
  void InstallRecoveredRegistries();

 private:
  // A file of a rebuilt registry, copied beside the live registry's file
  // it is to replace.
  struct TRegistryFileCopy {
    std::filesystem::path Source, Staged, Target;
  };
  std::vector<TRegistryFileCopy> RegistryFiles(IRegistry& copy, IRegistry& live);
  // Where each element's data went in info\newcomp.dat, applied to the
  // records only once that file is info\compon.dat.
  struct TNewPlace {
    int32_t Position = -1;
    uint16_t Size = 0;
    bool Set = false;
  };
  std::string NewStoreFile() const;
  std::string StoreFile() const;
  bool TranslationIncluded() const;
  std::unique_ptr<IRegistry>& LiveField(int index);
  // Appends the slot of info\compon.dat at position to the new store as it
  // is; false when it cannot be read.
  bool CarryOverOldSlot(int32_t position, int32_t& newPosition, uint16_t& newSize);
  // The live registries made anew from their installed files.
  void ReloadLiveRegistries();

  TRDatabase& db_;
  bool swapped_ = false;
  bool registrationFailed_ = false;
  // A registration that reached the end: every element's data is in the new store.
  bool registrationComplete_ = false;
  std::vector<TNewPlace> newPlaces_;
  // info\newcomp.dat while the registration writes it.
  std::unique_ptr<TComponentStoreAppender> newStore_;
  int missingTranslations_ = 0;
  // Comment positions whose text the names file lost (they were rebuilt
  // as empty members).
  std::vector<bool> lostComments_;
  // The default text font the setting takes with the rebuilt registries.
  std::optional<int32_t> mendedTextFont_;
  TComponentData* own_ = nullptr;
  TComponentData* templ_ = nullptr;
  TComponentData* merged_ = nullptr;
};

}  // namespace kv
