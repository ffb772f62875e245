// The repair's collection object: its error logger, element flags, sizing,
// work estimate and the small steps that end a repair.
#include "collection/repair_database.h"

#include <cstddef>
#include <cstring>

#include "collection/password_marker.h"

#include "collection/file_guard.h"
#include "collection/workload_guard.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/progress_box.h"
#include "foundation/text_utils.h"

namespace kv {

// Keeps the books of a collection repair: counted problem reports, a flag word for each element,
// units of work done and the cancel state, shared by the repair's steps through one TRDatabase
// object. SizeCollection settles a number of elements; EstimateWork works from ElementCount, so
// that must be set first, and gives a total in the units ProgressDone counts. The checks of the
// collection record correct DataRecord in memory and send findings to ReportError, while a step
// that fails itself tells ShowError or ShowExceptionError.
TRepairOptions RepairOptions;

namespace {
}  // namespace

TRDatabase::TRDatabase() = default;
TRDatabase::~TRDatabase() = default;

void TRDatabase::ReportError(const std::string& text) {
  try {
    const uint32_t c = ++ErrorCount;
    // The repair's own box comes first, then the global one; with neither, the base class takes
    // the text. The problem has been counted by then in each case.
    TProgressBox* box = Progress != nullptr ? Progress : ProgressBox;
    if (box == nullptr) {
      TDatabase::ReportError(text);
      return;
    }
    // Problems 1 to 2999 are listed with their text. The 3000th puts the notice in place of its
    // text, and after that only the counter moves, at 3100, 3200 and so on.
    if (c < RepairErrorLimit) {
      box->AddMessage(text, true);
    } else if (c == RepairErrorLimit) {
      box->AddMessage("Too many errors!!!", true);
    } else if (c % 100 == 0) {
      box->SetCounter("Errors", c);
    }
  } catch (...) {
    // The logger must not end the repair; a failing box loses count.
    ErrorCount /= 2;
  }
}

// Compares three counts and reports each mismatch, but goes on from the element file's count. With
// a Total of 120, 100 element records and 110 tree records all three reports appear; the result is
// 100, or what SizeRecordFiles makes of 100 when the basic checkup is on.
uint32_t TRDatabase::SizeCollection() {
  const int64_t total = DataRecord.TotalElements;
  try {
    const int64_t e = GetElementCount();
    const int64_t c = GetContentsRecordCount();
    const std::string nl = RepairNewLine;
    if (e != c)
      ReportError("Different number of elements in contents.dat and elinfo.dat" + nl + "Hierarchy: " + Num(c) +
                  " elements" + nl + "ItemInfo:  " + Num(e) + " elements");
    if (total > e)
      ReportError("Number of elements in elinfo.dat is less than reported as Total" + nl + "ItemInfo: " + Num(e) +
                  " elements" + nl + "Total:  " + Num(total) + " elements");
    if (total > c)
      ReportError("Number of elements in HIERAR.DAT is less than reported as Total" + nl + "Hierarchy: " + Num(c) +
                  " elements" + nl + "Total:  " + Num(total) + " elements");
    // The basic checkup sets the element file against the tree first.
    if (RepairOptions.BasicCheckup) return SizeRecordFiles(static_cast<uint32_t>(e));
    return static_cast<uint32_t>(e);
  } catch (const std::exception&) {
    ShowError("Error sizing the collection");
    // When the files cannot be counted the record's own total serves. A negative one becomes 0, as
    // the cast would turn it into a huge count.
    return static_cast<uint32_t>(std::max<int64_t>(total, 0));
  }
}

namespace {
int64_t Highest(IRegistry* registry) { return registry != nullptr ? registry->CountMemberRecords() : 0; }
}  // namespace

uint32_t TRDatabase::EstimateWork() {
  int64_t total = 0;
  try {
    const int64_t n = ElementCount;
    const TCollectionRegistries& r = Registries;
    if (RepairOptions.BasicCheckup) {
      {
        // The inner block ends the guard as soon as the count is taken; the sum below needs only
        // the stored WorkloadSize.
        TWorkloadGuard workload(*this);
        WorkloadSize = static_cast<uint32_t>(WorkloadFile.RecordCount());
      }
      // With 1000 elements, 200 workload records, 300 memorized elements and 50 pending ones this
      // adds 3550 units. A negative memorized count from a damaged record adds nothing.
      total += 3 * n + WorkloadSize + std::max<int32_t>(int32_t{DataRecord.MemorizedElements}, 0) +
               (PendingQueue ? PendingQueue->Count() : 0);
    }
    if (RepairOptions.RebuildRegistries) {
      int64_t sum = 0;
      for (IRegistry* g : {r.TextRegistry.get(), r.FontRegistry.get(), r.OLERegistry.get(), r.TasklistRegistry.get(),
                           r.CategoryRegistry.get(), r.ImageRegistry.get(), r.SoundRegistry.get(),
                           r.VideoRegistry.get(), r.ScriptRegistry.get(), r.ProgramRegistry.get(),
                           r.TemplateRegistry.get()})
        sum += Highest(g);
      if (RepairOptions.VerifyTranslation) sum += Highest(r.TranslationRegistry.get());
      // A registry that does not exist counts as empty. 500 members and 1000 elements make 16000 +
      // 60000 units.
      total += 32 * sum + 60 * n;
    }
    if (RepairOptions.VerifyFilespace) {
      int64_t sum = 0;
      for (IRegistry* g : {r.TextRegistry.get(), r.OLERegistry.get(), r.ImageRegistry.get(), r.SoundRegistry.get(),
                           r.VideoRegistry.get(), r.ScriptRegistry.get(), r.ProgramRegistry.get()})
        sum += Highest(g);
      // The weights match the filespace step, which adds 10 units for each member it visits and 5
      // for each slot it inspects. The registries here are the ones that step walks.
      total += 10 * sum + 5 * static_cast<int64_t>(std::max<int32_t>(int32_t{DataRecord.LastSlot}, 0));
    }
    if (RepairOptions.RebuildLexicon) total += 400 * Highest(r.TextRegistry.get());
    if (RepairOptions.VerifyRepHistory) total += 70 * n;
  } catch (const std::exception&) {
    // The units summed before the failure still stand and are returned as the estimate.
    ShowError("Error estimating time of the recovery");
  }
  return static_cast<uint32_t>(std::min<int64_t>(total, UINT32_MAX));
}

bool TRDatabase::TestFlag(uint32_t element, uint32_t flags) {
  // Element 0 stands for no element and simply has no flags, while a number past the end is
  // reported as an error.
  if (element == 0) return false;
  if (element > ElementFlags.size()) {
    ShowError("Cannot verify flag for item #" + Num(element));
    return false;
  }
  // True when at least one of the asked bits is set, not necessarily all. Flags efPlaced and
  // efPending together are 5, so a test for efPending (4) succeeds and one for efDeleted (2)
  // fails.
  return (ElementFlags[element - 1] & flags) != 0;
}

void TRDatabase::SetFlag(uint32_t element, uint32_t flags) {
  // Unlike in TestFlag, element 0 is an error here, because there is no entry that could take the
  // flag.
  if (element == 0 || element > ElementFlags.size()) {
    ShowError("Cannot set flag for item #" + Num(element));
    return;
  }
  ElementFlags[element - 1] |= flags;
}

void TRDatabase::AddProgress(uint32_t units) {
  // Callers may raise ProgressDone themselves and pass 0 here just to refresh the box, as the
  // filespace step does.
  ProgressDone += units;
  if (Progress != nullptr) Progress->ShowDone(ProgressDone);
}

bool TRDatabase::PollCancel() {
  if (Progress == nullptr) return Cancelled;
  Progress->ShowDone(ProgressDone);
  // Cancelled is set here but not cleared, so once the user has cancelled, later polls keep
  // answering true.
  if (Progress->Break()) Cancelled = true;
  return Cancelled;
}

// ---- the collection record -----------------------------------------------------------

void TRDatabase::VerifyReservedBytes() {
  // The ranges the record keeps for later formats hold zeros in every
  // record this program writes; anything else there is damage.
  struct TRange {
    uint8_t* Bytes;
    size_t Size;
  };
  // The password marker lies within the range at 513: it is no damage, and
  // clearing it would take the collection's protection away.
  TDataRecord& d = DataRecord;
  // PasswordFieldOffset counts from the start of the record, so the start of Reserved513 is
  // subtracted to index into that array. The assertion below also keeps the size of the part after
  // the marker from wrapping below zero.
  constexpr size_t markerStart = PasswordFieldOffset - offsetof(TDataRecord, Reserved513);
  constexpr size_t markerEnd = markerStart + PasswordFieldSize;
  static_assert(markerEnd <= sizeof d.Reserved513);
  const TRange ranges[] = {{d.Reserved32, sizeof d.Reserved32},
                           {d.Reserved222, sizeof d.Reserved222},
                           {d.Reserved513, markerStart},
                           {d.Reserved513 + markerEnd, sizeof d.Reserved513 - markerEnd},
                           {d.Reserved622, sizeof d.Reserved622},
                           {d.Reserved776, sizeof d.Reserved776}};
  size_t changed = 0;
  for (const TRange& r : ranges)
    for (size_t i = 0; i < r.Size; ++i)
      if (r.Bytes[i] != 0) {
        r.Bytes[i] = 0;
        ++changed;
      }
  if (changed > 0)
    ReportError("The collection record holds " + Num(static_cast<int64_t>(changed)) +
                " bytes that are not zero in its reserved ranges" + RepairNewLine + "They were set to zero");
  // The password field holds the mark or nothing: anything else is set by
  // what the settings say, which keep the password itself.
  const auto* field = reinterpret_cast<const uint8_t*>(&d) + PasswordFieldOffset;
  // Two blank records show how the field looks with the mark set and with it cleared. Only the
  // field's own bytes are compared, so the rest of the records plays no part.
  TDataRecord marked{}, unmarked{};
  SetPasswordMarker(marked, true);
  SetPasswordMarker(unmarked, false);
  const auto same = [&](const TDataRecord& r) {
    return std::memcmp(field, reinterpret_cast<const uint8_t*>(&r) + PasswordFieldOffset, PasswordFieldSize) == 0;
  };
  if (!same(marked) && !same(unmarked)) {
    const bool password = !StoredPasswordHash(CollectionPath).empty();
    SetPasswordMarker(d, password);
    ReportError("The password mark of the collection record is damaged" + std::string(RepairNewLine) +
                (password ? "The collection has a password: the mark was set again"
                          : "The collection has no password: the mark was cleared"));
  }
  // The record is written in place and never grows: bytes after it were
  // added by damage (a torn copy, another program).
  if (KnoFile) {
    const int64_t size = KnoFile.Size();
    // Only a file longer than the record is cut; a shorter one is left as it is.
    if (size > static_cast<int64_t>(sizeof d)) {
      KnoFile.Truncate(sizeof d);
      ReportError("The collection file " + KnoPath() + " holds " + Num(size - static_cast<int64_t>(sizeof d)) +
                  " bytes after its record" + RepairNewLine + "They have been cut off");
    }
  }
}

// ---- end steps ------------------------------------------------------------------------

void TRDatabase::VerifyFirstWorkloadDay() {
  TWorkloadGuard workload(*this);
  const int64_t days = WorkloadFile.RecordCount();
  for (int64_t d = 1; d <= days; ++d) {
    const TWorkloadRecord w = WorkloadFile.Read(d - 1);
    // Days count from 1 while records count from 0. Days without items or topics are passed over,
    // and when no day has any the stored value stays.
    if (w.ScheduledItems + w.ScheduledTopics == 0) continue;
    // Only a stored day later than the first day with work is reported, but the field is set
    // either way. With work first on day 42, a stored 50 is reported and becomes 42; a stored 30
    // becomes 42 without a report.
    if (DataRecord.FirstWorkloadDay > d) {
      const std::string nl = RepairNewLine;
      ReportError("Wrong date of the last day of repetitions" + nl +
                  "Expected: " + DayToString(DataRecord.FirstWorkloadDay) + nl +
                  "Found:    " + DayToString(static_cast<int32_t>(d)));
    }
    DataRecord.FirstWorkloadDay = static_cast<uint16_t>(std::min<int64_t>(d, UINT16_MAX));
    return;
  }
}

void TRDatabase::ReportFilespaceChange() {
  // InitialLastSlot must hold the value from before the filespace step, which can raise LastSlot
  // for slots found beyond the end and for members moved off shared slots.
  if (static_cast<uint32_t>(DataRecord.LastSlot) == InitialLastSlot || Progress == nullptr) return;
  Progress->AddMessage("Changing filespace from " + Num(InitialLastSlot) + " to " + Num(DataRecord.LastSlot) +
                           " slots",
                       false);
}

void TRDatabase::RemoveEmptyFolders() {
  try {
    ShowInformation("Removing empty directories");
    DeleteIfEmpty(CollectionPath);
    const uint64_t size = GetWorkFoldersSize();
    // Work files are only measured here, not deleted; past 100000 bytes the user is told how to
    // remove them.
    if (size > 100000)
      ShowInformation("Warning! The size of temporary files is " + FormatByteSize(size) + RepairNewLine +
                      "These files can be deleted with File : Tools : Garbage");
  } catch (const std::exception& e) {
    ShowExceptionError("Error deleting empty directories", e);
  }
}

}  // namespace kv
