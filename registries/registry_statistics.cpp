// Registry statistics and the checks of members' object files against the
// filespace that collection repair runs.
#include "foundation/path_texts.h"
#include "registries/registry_statistics.h"

#include <cstdio>
#include <limits>
#include <stdexcept>
#include <vector>

#include "collection/filespace_slots.h"
#include "foundation/collection_access.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/progress_box.h"
#include "foundation/text_utils.h"
#include "platform/codepage.h"
#include "registries/registry.h"

namespace kv {

namespace {

// The range test depends on the order of the kinds in TRegistryKind: a kind placed between rkImage
// and rkProgram counts as having objects.
bool HasObjects(TRegistryKind kind) {
  return kind == rkText || (kind >= rkImage && kind <= rkProgram) || kind == rkOLE;
}

// Looks anywhere in the path given and in either case, so a link's mark is found even when another
// extension follows it, as in 12.lnk.jpg.
bool ContainsLnk(const std::string& name) { return UpperCaseAscii(name).find(".LNK") != std::string::npos; }

// The slot's files, a parameter file not counted.
std::vector<std::string> SlotFiles(const std::string& base, bool& hasPar) {
  // Collects whatever shares the slot's base name, with any extension, so more than one result
  // means that several files sit in one slot. hasPar is set afresh by each call.
  std::vector<std::string> files, kept;
  CountFiles(base + ".*", &files);
  hasPar = false;
  for (const auto& f : files) {
    if (UpperCaseAscii(ExtractExtNoDot(f)) == "PAR") hasPar = true;
    else kept.push_back(f);
  }
  return kept;
}

// The counters a filespace's files add to.
struct TFileCounters {
  // Files and Bytes point at arrays indexed by format, Total and FolderBytes at single sums. They
  // point into the caller's statistics and are of use only while those exist.
  uint32_t* Files;
  uint32_t* Total;
  uint32_t* Bytes;
  uint32_t* FolderBytes;
};

}  // namespace

// Compares with the room left before adding, so the sum cannot wrap: at 4294967000 there is room
// for 295, and adding 300 throws. CollectStatistics catches this and returns false.
void AddToCounter(uint32_t& counter, uint64_t amount) {
  if (amount > std::numeric_limits<uint32_t>::max() - counter) throw std::overflow_error("Integer overflow");
  counter += static_cast<uint32_t>(amount);
}

// ---------------------------------------------------------------- statistics

bool TRegistry::CollectStatistics(TRegistryStatistics& stats) {
  // Cleared first, so a second call does not add to old sums. After a false result the statistics
  // hold only what was counted up to then.
  stats = TRegistryStatistics{};
  try {
    // The store is one file shared by the texts of format 1, so it is counted once here, while its
    // bytes are summed from the members' slot data below.
    if (kind_ == rkText) stats.PrimaryFiles[1] = 1;  // the RTF store
    TFilesBracket files(*this);
    TProgressBox box;
    box.Start("Collecting " + stem_ + " registry statistics", highest_);
    const TFileCounters primary{stats.PrimaryFiles, &stats.PrimaryBytes, stats.PrimaryFormatBytes,
                                &stats.PrimaryFolderBytes};
    const TFileCounters secondary{stats.SecondaryFiles, &stats.SecondaryBytes, stats.SecondaryFormatBytes,
                                  &stats.SecondaryFolderBytes};
    // One file found in a filespace: its size, its link's outside file and,
    // for a page, the "_files" folders of both.
    auto countFile = [&](const TFileCounters& c, int32_t position, uint8_t format, const std::string& file) {
      AddToCounter(c.Files[format], 1);
      const uint64_t size = StoredFileSize(file);
      AddToCounter(c.Bytes[format], size);
      AddToCounter(*c.Total, size);
      std::string outside;
      if (ContainsLnk(file)) {
        TMemberFileStatus status;
        // The call takes the position by reference, so it gets a copy and the loop's own position
        // cannot be changed.
        int32_t p = position;
        GetMemberFile(p, 0, outside, false, status);
        if (status == mfsPresent) {
          const uint64_t linked = StoredFileSize(outside);
          AddToCounter(stats.LinkedFiles[format], 1);
          AddToCounter(stats.LinkedFormatBytes[format], linked);
          AddToCounter(stats.LinkedBytes, linked);
        } else {
          // Emptied so that the loop over folders below passes over a link whose target was not
          // found.
          outside.clear();
        }
      }
      if (kind_ == rkText && format == 2) {
        // Folder sizes go into the format and the total as well as into the folder sum, so the
        // folder sum is a part of the total and must not be added to it again.
        for (const std::string& page : {file, outside}) {
          if (page.empty() || !FilesFolderExists(page)) continue;
          const uint64_t folder = GetFolderTreeSize(GetFilesFolderName(page));
          AddToCounter(c.Bytes[2], folder);
          AddToCounter(*c.Total, folder);
          AddToCounter(*c.FolderBytes, folder);
        }
      }
    };
    for (int32_t position = 1; position <= highest_; ++position) {
      if (position % 50 == 0) {
        // Added in 64 bits, as three 32-bit sums together can exceed 32 bits.
        const uint64_t bytes = uint64_t{stats.PrimaryBytes} + stats.SecondaryBytes + stats.LinkedBytes;
        char hint[96];
        std::snprintf(hint, sizeof hint, "Files size=%-12s    Texts size=%-12s", FormatByteSize(bytes).c_str(),
                      FormatByteSize(stats.TextLength).c_str());
        box.SetReportText(hint);
        uint64_t slotFiles = 0;
        for (int f = 0; f < 10; ++f) slotFiles += uint64_t{stats.PrimaryFiles[f]} + stats.SecondaryFiles[f];
        box.SetCounter("Slots:", static_cast<int64_t>(slotFiles));
        box.ShowDone(position);
        // Cancelling gives false like a failure does, but without a message.
        if (box.Break()) return false;
      }
      TRegistryMemberRecord r;
      ReadRecord(position, r);
      // Deleted members have no text offset and enter no counter.
      if (r.TextOffset == 0) continue;
      uint8_t format = r.Format;
      // A program's Format is not a file format: a comma becomes 1 and anything else 0, so that it
      // can serve as an index.
      if (kind_ == rkProgram) format = r.Format == ',' ? 1 : 0;
      // The length counts the bytes of the UTF-8 form, which can differ from the length of the
      // stored name.
      const uint64_t length = StoredToUtf8(ReadEntry(position, r)).size();
      AddToCounter(stats.TextLength, length);
      if (format < 10) {
        AddToCounter(stats.Members[format], 1);
        AddToCounter(stats.TextLengths[format], length);
      }
      if (format > 10) continue;  // no counters for such a format
      if (kind_ == rkText && format == 1) {
        AddToCounter(stats.PrimaryFormatBytes[1], static_cast<uint32_t>(r.SlotData));
        AddToCounter(stats.PrimaryBytes, static_cast<uint32_t>(r.SlotData));
      }
      if (!HasObjects(kind_)) continue;
      std::string first, second;
      TMemberFileStatus status;
      int32_t p = position;
      FindMemberFile(p, 0, first, false, status);
      if (status == mfsPresent) countFile(primary, position, format, first);
      if (!CollectionViewSeam->HasSecondaryFilespace()) continue;
      p = position;
      FindMemberFile(p, 3, second, false, status);
      // When both searches end at the same file, it is counted once, as primary.
      if (status == mfsPresent && second != first) countFile(secondary, position, format, second);
    }
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot collect " + stem_ + " registry statistics", e);
    return false;
  }
}

// Makes the full pass over the members, progress box included, on each call. -1 stands for
// cancelled or failed, so that it is not taken for an empty storage.
int64_t TRegistry::GetStorageSize() {
  TRegistryStatistics stats;
  return CollectStatistics(stats) ? int64_t{stats.SecondaryBytes} : -1;
}

// ---------------------------------------------------------------- filespace checks

void TRegistry::CheckObjectFileSize(int32_t position, const std::string& fileName) {
  // A missing file is not this check's business and is passed over; the caller reports it by the
  // file's status. A size of 0 is an error, 1 to 3 bytes a warning, and 4 or more says nothing.
  if (!FileExistsPlain(fileName)) return;
  const uint64_t size = StoredFileSize(fileName);
  if (size >= 1 && size <= 3)
    ShowInformation("Warning! File size is " + std::to_string(size) + " bytes\r\n   " + DescribeMember(position) +
                    "\r\n   File: " + fileName);
  else if (size == 0)
    ShowError("Error! Empty file in the filespace\r\n   " + DescribeMember(position) + "\r\n   File: " + fileName +
              "\r\n   Your hard disk's file system might be corrupted");
}

// Checks one member's slot against the files there and, where needed, gives it another. The result
// comes back through slot; the member record is not written here, so the caller must store a
// changed value.
void TRegistry::CheckMemberStorage(int32_t position, int32_t& slot) {
  if (!HasObjects(kind_) || slot == 0) return;
  int32_t p = position;
  const uint8_t format = GetMemberFormat(p);
  if ((kind_ == rkImage || kind_ == rkSound) && format == 3) return;
  // Among texts only format 2 keeps a file in a slot of its own.
  if (kind_ == rkText && format != 2) return;
  ICollectionView& storage = *CollectionViewSeam;
  const std::string description = DescribeMember(position);
  // As long as target equals slot, the file stays where it is; only stray files beside it change
  // that.
  int32_t target = slot;
  const int32_t last = storage.LastSlot();
  // A slot no file of the collection can have (outside the filespace, or
  // beyond its last slot without a file there) is let go in a repair: the
  // next new file would be given it.
  const auto noFileThere = [&](const std::string& why) {
    storage.ReportRepairError(why + "\r\n   " + description +
                              (RepairRunning ? "\r\n   The member is left without a file" : ""));
    // slot is captured by reference, so this clears the caller's value; outside a repair the fault
    // is only reported.
    if (RepairRunning) slot = 0;
  };
  // Tested before any file is looked for, as such a number has no place in the filespace.
  if (slot < 1 || slot > FilespaceCapacity) {
    noFileThere("Slot #" + std::to_string(slot) + " lies outside the filespace");
    return;
  }
  std::string file;
  TMemberFileStatus status = mfsNone;
  p = position;
  FindMemberFile(p, 2, file, false, status);
  // With a last slot of 500, a member at slot 520 whose file exists extends the filespace to 520;
  // without a file it goes through noFileThere.
  if (slot > last) {
    if (status != mfsPresent) {
      noFileThere("Slot #" + std::to_string(slot) + " lies beyond the filespace's " + std::to_string(last) +
                  " slots and holds no file");
      return;
    }
    ShowInformation("Slot beyond file space\r\nExtending the filespace to " + std::to_string(slot) +
                    " slots\r\nFilespace=" + std::to_string(last) + "\r\nSlot=" + std::to_string(slot));
    storage.SetLastSlot(slot);
  }
  bool hasPar = false;
  const std::string primaryBase = storage.GetFilespacePath(slot, "", 0);
  // Several files in one slot cannot be told apart by number, so this member's file is to get a
  // new slot. A parameter file beside the object does not count as a second one.
  if (SlotFiles(primaryBase, hasPar).size() > 1 && target == slot) target = storage.AllocateSlot();
  if (storage.HasSecondaryFilespace()) {
    const std::string secondaryBase = storage.GetFilespacePath(slot, "", 3);
    if (SlotFiles(secondaryBase, hasPar).size() > 1 && !hasPar)
      ShowInformation("Warning! Stray files at secondary filespace\r\n   " + secondaryBase +
                      "\r\n   No change to secondary storage is made during recovery!");
  }
  // Sizes of the primary file and of the one found elsewhere.
  std::string primaryFile;
  TMemberFileStatus primaryStatus;
  p = position;
  FindMemberFile(p, 0, primaryFile, false, primaryStatus);
  CheckObjectFileSize(position, primaryFile);
  // When the search ended at the primary file, it has just been checked and would be reported
  // twice.
  if (storage.HasSecondaryFilespace() && file != primaryFile) CheckObjectFileSize(position, file);
  if (status == mfsPresent && ContainsLnk(file)) {
    std::string outside;
    TMemberFileStatus linked;
    p = position;
    GetMemberFile(p, 2, outside, false, linked);
    if (linked != mfsPresent)
      ShowInformation("Warning! Linked file not found\r\nLinked from: " + file + "\r\nTo: " + outside + "\r\n" +
                      description);
  }
  // Only a present file goes on to the move below; every other status listed returns from here. A
  // missing file keeps its slot, so the member can find the file again if it is put back.
  switch (status) {
    case mfsDeleted:
      if (RepairRunning) {
        ShowInformation("Resetting filespace pointer of the deleted registry member\r\n   Position=" +
                        std::to_string(position) + "\r\n   Path=" + file);
        slot = 0;
      }
      return;
    case mfsMissing:
    case mfsNone:
      storage.ReportRepairError(std::string(status == mfsMissing ? "Missing" : "Undefined") + " filespace slot #" +
                                std::to_string(slot) + " at:\r\n   " + file + "\r\n   " + description);
      return;
    case mfsNoSlot:
      ShowInformation("Warning! No object associated with registry member\r\n   " + description);
      slot = 0;
      return;
    case mfsPresent:
      break;
  }
  // A target of 0 gives the file nowhere to go, so it stays.
  if (target == slot || target == 0) return;
  // The file moves to a slot of its own; a secondary file is only copied.
  const bool fromPrimary = file == primaryFile;
  // The copy must succeed before anything is deleted; on 0 both the file and the member's slot
  // remain as they were.
  if (storage.CopyToFilespace(file, target) == 0) return;
  if (fromPrimary) {
    DeleteFileQuiet(file);
    // The page's companion folder went along with it.
    if (FilesFolderExists(file)) DeleteDirectoryTree(GetFilesFolderName(file), false);
  }
  std::string ext = ExtractExtNoDot(file);
  storage.ReportRepairError("Stray files at filespace slot #" + std::to_string(slot) + "\r\n   " +
                            (fromPrimary ? "Moving" : "Copying") + description + "\r\n   From: " + file +
                            "\r\n   To: " + storage.GetFilespacePath(target, ext, 0));
  // Changed last, since the messages above still name the old slot.
  slot = target;
}

// Takes the slot from the number in the file's name and adds a member for the file where it lies.
// A name without a usable number, or a slot that is not available, leads to an ordinary import
// instead. Returns the member's position, or 0 on failure or cancelling.
int32_t TRegistry::ImportStorageFile(const std::string& fileName) {
  // Added like any imported file, without a user or a question.
  auto importCopy = [&]() {
    const bool unattended = UnattendedRegistryAdd;
    UnattendedRegistryAdd = true;
    const int32_t position = AddObjectFile(fileName, "", false, true, 0);
    UnattendedRegistryAdd = unattended;
    return position;
  };
  try {
    const int64_t number = FileNameToNumber(fileName);
    if (number <= 0 || number > std::numeric_limits<int32_t>::max()) {
      WriteReportLine("File absent from integrated storage:\r\n" + fileName);
      return importCopy();
    }
    const int32_t slot = static_cast<int32_t>(number);
    ICollectionView& storage = *CollectionViewSeam;
    if (!storage.VerifySlotAllocation(slot)) {
      WriteReportLine("Slot already allocated\r\nImporting file: " + fileName);
      return importCopy();
    }
    // Every number skipped on the way is an empty slot.
    int32_t last = storage.LastSlot();
    // With a last slot of 10 and a file numbered 14, slots 11, 12 and 13 are entered as empty and
    // the last slot then becomes 14. For a slot at or below the last the loop does not run.
    for (int32_t n = last + 1; n < slot; ++n) {
      if (ProgressBox != nullptr && (n - last) % 200 == 0) {
        ProgressBox->SetReportText("Allocating filespace: " + std::to_string(n) + " of " + std::to_string(slot));
        if (ProgressBox->Break()) {
          storage.SetLastSlot(n);
          return 0;
        }
      }
      storage.AddEmptySlot(n);
    }
    if (slot > last) storage.SetLastSlot(slot);
    // The slot is taken before the member is added, so that it is not handed out as empty to
    // another file.
    storage.TakeEmptySlot(slot);
    const int32_t position = AddObjectMember(fileName, slot);
    // Programs are left out because their Format has another use, as in MoveObjectToSlot.
    if (position != 0 && kind_ != rkProgram) SetFormatFromFile(position, fileName);
    return position;
  } catch (const std::exception& e) {
    ShowExceptionError("Error importing storage file", e);
    return 0;
  }
}

}  // namespace kv
