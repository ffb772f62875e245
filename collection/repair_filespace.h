#pragma once
// The filespace step of the collection repair: every filespace slot is
// mapped to the registry member that uses it (info\slots.dat, kept only for
// the step), a second member of a shared slot gets a slot of its own, slots
// whose files are missing are reported, files of unused slots go to the
// collection's `recover` folder, and the list of empty slots is made true.
//
// Safety: a slot that a member names is never listed as empty, even when
// its file is missing; moved members get new slots after the last one, never
// a listed slot the check has not reached; a file two members share (the
// same device and inode) is copied, never deleted; files are deleted only
// inside the collection's filespace, never through a link, and only after a
// copy of the same size was made.
#include <cstdint>
#include <string>
#include <vector>

#include "collection/repair_database.h"
#include "platform/record_file.h"

namespace kv {

class IRegistry;

class TFilespaceRepair {
 public:
  explicit TFilespaceRepair(TRDatabase& db);
  ~TFilespaceRepair();
  TFilespaceRepair(const TFilespaceRepair&) = delete;
  TFilespaceRepair& operator=(const TFilespaceRepair&) = delete;

  // The whole step (TRDatabase::VerifyFilespace).
  void Run();

  // A member's files are known in the slot (location not 0).
  bool IsSlotUsed(int32_t slot) const;
  // A member names the slot, whether or not its files are there.
  bool IsSlotNamed(int32_t slot) const;
  void ExtendSlotMap(int32_t slot);
  TSlotUseRecord LocateSlotFiles(IRegistry& registry, int32_t position);
  void RegisterSlot(IRegistry& registry, int32_t position, int32_t slot);
  void ResolveSharedSlot(IRegistry& registry, int32_t position, int32_t slot);
  // The member of the record leaves slot for a new one; keeper names the
  // files of the member that stays.
  void MoveToNewSlot(int32_t slot, TSlotUseRecord record, const std::vector<std::string>& keeper);
  // False when the scan did not reach its end (cancelled).
  bool VerifyRegistryFilespace(IRegistry& registry);
  // A member's slot outside the filespace's slots: with its file found there
  // the filespace is extended to it; otherwise the member is left without a
  // file. True when the member keeps the slot.
  bool TakeSlotBeyondFilespace(IRegistry& registry, int32_t position, int32_t slot);
  void InspectSlots();
  // False when a file could not be transferred (it then stays).
  bool TransferStrayFiles(const std::string& slotPath, const std::vector<std::string>& files);
  void ReconcileEmptySlots();

 private:
  // The member's slot files in the primary and the secondary filespace
  // ("" when absent; the secondary "" when it is the primary file). Link
  // files are named, never followed.
  void MemberFiles(IRegistry& registry, int32_t position, std::string& primary, std::string& secondary);
  void WriteSlot(int32_t slot, const TSlotUseRecord& record);
  // A new slot after the last one, written to the collection record.
  int32_t NewSlot();
  // Deletes a plain file inside the primary filespace; false (reported)
  // for anything else.
  bool DeleteInsideFilespace(const std::string& file);
  bool IsListedEmpty(int32_t slot) const;
  void SetListedEmpty(int32_t slot, bool listed);

  TRDatabase& db_;
  std::string mapFile_;
  TRecordFile<TSlotUseRecord> map_;
  // The map as written, read back without a file access.
  std::vector<TSlotUseRecord> slots_;
  // The slots on the empty-slot list, by number.
  std::vector<bool> listed_;
  std::string filespaceRoot_;
};

}  // namespace kv
