// The registry window's whole-registry tools: the checkup, deleting the
// members nothing uses, taking outside files in, and the size report.
#include <cmath>
#include <filesystem>

#include "collection/database.h"
#include "collection/file_formats.h"
#include "collection/filespace_slots.h"
#include "foundation/conversions.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/file_copy.h"
#include "foundation/message_box.h"
#include "foundation/path_texts.h"
#include "foundation/progress_box.h"
#include "foundation/shell_open.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"
#include "registries/phonetic_registries.h"
#include "registries/registry.h"
#include "registries/registry_exchange.h"
#include "registries/registry_window.h"
#include "registries/twin_recovery.h"

namespace kv {

namespace {

// Carries out the registry window's longer commands and brings the window up to date afterwards.
// The deleting and internalizing loops share one pattern: they walk the positions from 1 to the
// highest, poll the progress box at every hundredth, and at the end close the report, mark the
// element window for reload if anything changed and refresh the list. The filter and the import
// hold busy_ while RegistryExchangeSeam works on the registry, then reset shown_ so that the old
// place is shown anew. The size report and the text export produce text for the user.
std::string Bytes(uint64_t n) { return FormatByteSize(n); }

// The mean is rounded to the nearest whole byte, so 10 bytes over 4 items give 3; a count of zero
// gives zero bytes instead of a division by zero.
std::string Average(uint64_t total, uint64_t count) {
  return count == 0 ? Bytes(0) : Bytes(static_cast<uint64_t>(std::llround(static_cast<double>(total) / count)));
}

// Taking the array by reference fixes its length at 11. The last entry is added too, so a total
// can exceed the sum of the ten format sections in the report.
uint32_t Sum(const uint32_t (&counts)[11]) {
  uint32_t n = 0;
  for (uint32_t c : counts) n += c;
  return n;
}

}  // namespace

void TRegistryWindow::Repair() {
  if (AskYesNoCancel("Do you want to run a registry checkup?") != mrYes) return;
  if (kind_ == rkPhoneticWord || kind_ == rkPhoneticTranscription) {
    // The two phonetic registries are recovered through their common owner, told by 1 or 2 which
    // side was asked for. If the cast fails, nothing is done.
    auto* twin = dynamic_cast<TOneTwinRegistry*>(registry_);
    if (!twin) return;
    RecoverTwinRegistries(twin->Owner(), kind_ == rkPhoneticWord ? 1 : 2);
  } else {
    registry_->Reindex();
  }
  // Forgets what was on show, as the checkup may have changed the members behind it.
  shown_ = -1;
  ShowMembers(place_.Top, place_.Current);
}

void TRegistryWindow::DeleteUnused() {
  // The result is kept because the report is closed at the end only if it was opened here; the
  // deletion goes ahead either way.
  const bool report = OpenReportFile("DeleteUnusedMembers-" + registry_->Name(), false);
  int32_t deleted = 0;
  try {
    TProgressBox box;
    box.SetLogAlways(true);
    const int32_t highest = registry_->HighestPosition();
    box.Start("Deleting unused members", highest);
    bool all = false;
    for (int32_t p = 1; p <= highest; ++p) {
      if (p % 100 == 0) {
        box.ShowDone(p);
        if (box.Break()) break;
      }
      // Free positions and members with at least one use are passed over without a question.
      if (registry_->IsMemberDeleted(p) || registry_->GetUseCount(p) > 0) continue;
      // Read before the deletion, since the log line below needs it when the member is already
      // gone.
      const std::string description = registry_->DescribeMember(p);
      if (!all) {
        const TModalResult answer = AskYesNoCancelAll("Delete?\n" + description);
        // Cancel ends the run, No goes on to the next member, and All deletes this one and stops
        // the asking. An answer that is none of these and not Yes also ends the run.
        if (answer == mrCancel) break;
        if (answer == mrNo) continue;
        all = answer == mrAll;
        if (answer != mrYes && !all) break;
      }
      // The window lets go of its loaded member and of the modified mark before the deletion, so
      // neither still refers to a member that is about to go.
      loaded_ = 0;
      view_.SetWebModified(false);
      registry_->DeleteMember(p, false);
      box.AddMessage("Deleting: " + description, false);
      box.SetCounter("Deleted", ++deleted);
    }
    box.AddMessage("\nMEMBERS DELETED: " + std::to_string(deleted), false);
    box.Finish();
  } catch (const std::exception& e) {
    ShowExceptionError("Error deleting unused registry member", e);
  }
  if (report) CloseReportFile(true);
  // Reached after a break or an exception too, so members deleted before the interruption still
  // cause a reload.
  if (deleted > 0) ElementWindowSeam->MarkForReload(true);
  RefreshList({});
}

namespace {

// A member's file that lies only in the secondary filespace is copied into
// the primary one under the same slot; true when a file was copied.
bool CopySecondaryToPrimary(TRegistry& registry, int32_t position, std::string& copied) {
  // The lookups get a copy, so position still names the member whose slot is read below.
  int32_t p = position;
  std::string secondary, primary;
  TMemberFileStatus status = mfsNone;
  registry.FindMemberFile(p, fmSecondary, secondary, false, status);
  if (status != mfsPresent) return false;
  registry.FindMemberFile(p, fmPrimaryForWrite, primary, false, status);
  // A file already present in the primary filespace is not overwritten, and a lookup that ends
  // with mfsNone stops here as well.
  if (status == mfsPresent || status == mfsNone) return false;
  const int32_t slot = registry.GetMemberSlot(position);
  const std::string ext = ExtractExtNoDot(secondary);
  // The slot's folder has to exist before the copy, as it may never have held a primary file.
  Database->MakeSlotFolder(slot);
  // The copy keeps the secondary file's extension: "jpg" adds ".jpg" to the slot's path, while an
  // empty extension adds no dot.
  copied = Database->GetFilespacePath(slot, "", fmPrimaryForWrite) + (ext.empty() ? "" : "." + ext);
  return CopyFileChecked(secondary, copied);
}

}  // namespace

void TRegistryWindow::InternalizeFiles() {
  if (!HasObjectFiles(kind_)) {
    ReportBug("Wrong registry type");
    return;
  }
  if (!registry_ || !Database) return;
  if (!registry_->FullAccess()) {
    ShowError("Cannot internalize files: " + registry_->NoFullAccessReason());
    return;
  }
  // Asked once before the loop; any answer but Yes limits the run to external members.
  const bool secondary = AskYesNo("Do you also want to internalize secondary storage") == mrYes;
  const bool report = OpenReportFile("internalize", false);
  int32_t count = 0;
  try {
    TProgressBox box;
    const int32_t highest = registry_->HighestPosition();
    box.Start("Internalizing files", highest);
    for (int32_t p = 1; p <= highest; ++p) {
      if (p % 100 == 0) {
        box.ShowDone(p);
        if (box.Break()) break;
      }
      if (registry_->IsMemberDeleted(p)) continue;
      // With secondary false the copy is not tried at all. A member copied here still goes on to
      // the external check below.
      if (std::string copied; secondary && CopySecondaryToPrimary(*registry_, p, copied)) {
        box.AddMessage(copied, false);
        ++count;
      }
      if (!registry_->IsExternalMember(p)) continue;
      // The lookup takes a copy, so it cannot disturb the loop counter, which MoveObjectToSlot
      // still needs.
      int32_t position = p;
      std::string file;
      TMemberFileStatus status = mfsNone;
      registry_->GetMemberFile(position, fmExisting, file, false, status);
      // A link file that could not be followed is no object to take in.
      if (status != mfsPresent || UpperCaseAscii(ExtractExtNoDot(file)) == "LNK") {
        box.AddMessage("File missing: " + file, true);
        continue;
      }
      box.AddMessage(file, false);
      const int32_t slot = Database->CopyFileToNewSlot(file);
      if (slot == 0) continue;  // reported by the copy
      // The member is pointed at the slot only after the copy exists, so a failed copy leaves it
      // with its outside file.
      registry_->MoveObjectToSlot(p, slot, file);
      ++count;
    }
    box.AddMessage("Internalized files: " + std::to_string(count), false);
    box.Finish();
  } catch (const std::exception& e) {
    ShowExceptionError("Error internalizing files", e);
  }
  if (report) CloseReportFile(true);
  if (count > 0) ElementWindowSeam->MarkForReload(true);
  RefreshList({});
}

std::string TRegistryWindow::SizeStatisticsReport() {
  TRegistryStatistics s{};
  busy_ = true;
  // A false result means the figures are partial; they are still printed, under a heading that
  // says so.
  const bool complete = registry_->CollectStatistics(s);
  busy_ = false;
  std::string r;
  auto line = [&r](const std::string& text) { r += text + "\n"; };
  if (!complete) r += "INCOMPLETE STATISTICS\n\n";
  auto files = [&](const char* what, uint32_t count, uint32_t bytes) {
    line(std::string("   ") + what + " files count=" + std::to_string(count));
    // The size line is left out for a zero count, where a size and an average would say nothing.
    if (count != 0) line(std::string("   ") + what + " files size=" + Bytes(bytes) + " (avg. " + Average(bytes, count) + ")");
  };
  for (int f = 0; f <= 9; ++f) {
    const uint32_t members = s.Members[f];
    if (members == 0) continue;
    std::string name = FileFormatName(kind_, static_cast<uint8_t>(f));
    // Formats without a usable name are shown by number, so format 7 named "-" is headed "FORMAT
    // 7:".
    if (name == "-" || name == "none") name = std::to_string(f);
    line("FORMAT " + name + ":");
    line("   Member count=" + std::to_string(members));
    line("   Total texts size=" + Bytes(s.TextLengths[f]) + " (avg. " + Average(s.TextLengths[f], members) + ")");
    files("Primary storage", s.PrimaryFiles[f], s.PrimaryFormatBytes[f]);
    files("Secondary storage", s.SecondaryFiles[f], s.SecondaryFormatBytes[f]);
    files("Linked", s.LinkedFiles[f], s.LinkedFormatBytes[f]);
    const uint64_t count = uint64_t{s.PrimaryFiles[f]} + s.SecondaryFiles[f] + s.LinkedFiles[f];
    // Widened before adding, because the sum can pass the 32-bit limit: 3000000000 and 2000000000
    // bytes make 5000000000, above 4294967295.
    const uint64_t bytes = uint64_t{s.PrimaryFormatBytes[f]} + s.SecondaryFormatBytes[f] + s.LinkedFormatBytes[f];
    if (count != 0) {
      line("   Total files count=" + std::to_string(count));
      // This average is taken per member, unlike the per-file averages above: 100 bytes in 2 files
      // among 4 members show as 25.
      line("   Total files size=" + Bytes(bytes) + " (avg. " + Average(bytes, members) + ")");
    }
    line("");
  }
  const uint64_t n1 = Sum(s.PrimaryFiles), n2 = Sum(s.SecondaryFiles), n3 = Sum(s.LinkedFiles);
  line("TOTALS:");
  line("   Primary file count: " + std::to_string(n1));
  if (n1 > 1) line("   Primary file size: " + Bytes(s.PrimaryBytes));
  line("   Secondary file count: " + std::to_string(n2));
  if (n2 != 0) line("   Secondary file size: " + Bytes(s.SecondaryBytes));
  line("   Linked file count: " + std::to_string(n3));
  if (n3 != 0) line("   Linked file size: " + Bytes(s.LinkedBytes));
  // Folder sizes are reported for text registries alone, and the split by storage appears only
  // when there is something to split.
  if (kind_ == rkText) {
    const uint64_t html = uint64_t{s.PrimaryFolderBytes} + s.SecondaryFolderBytes;
    line("   HTML objects size=" + Bytes(html));
    if (html != 0) {
      line("   Primary HTML objects size=" + Bytes(s.PrimaryFolderBytes));
      line("   Secondary HTML objects size=" + Bytes(s.SecondaryFolderBytes));
    }
  }
  // Adds up the overall byte counts of the three storages, not the per-format ones; the text
  // lengths join only in the last line.
  const uint64_t fileBytes = uint64_t{s.PrimaryBytes} + s.SecondaryBytes + s.LinkedBytes;
  line("");
  line("   TOTAL TEXTS SIZE: " + Bytes(s.TextLength));
  line("   TOTAL FILES: " + std::to_string(n1 + n2 + n3));
  line("   TOTAL FILES SIZE: " + Bytes(fileBytes));
  line("   TOTAL SIZE: " + Bytes(fileBytes + s.TextLength));
  return r;
}

void TRegistryWindow::ShowSizeStatistics() { ShowInformation(SizeStatisticsReport()); }

void TRegistryWindow::ApplyFilter() {
  if (!registry_) return;
  busy_ = true;
  try {
    // Each member is filtered once: a renamed member moves in the name
    // order and would otherwise be met again.
    std::vector<int32_t> members;
    const int32_t n = Count();
    members.reserve(static_cast<size_t>(n));
    // The list is copied as positions, which stay put while indexes shift during the filtering.
    for (int32_t i = 1; i <= n; ++i) members.push_back(PositionAt(i));
    RegistryExchangeSeam->ApplyFilterToRegistry(*registry_, members);
    shown_ = -1;
    ShowMembers(place_.Top, place_.Current);
  } catch (const std::exception& e) {
    ShowExceptionError("Error filtering registry", e);
  }
  // Cleared on both paths, after success and after the handler has shown the error.
  busy_ = false;
}

void TRegistryWindow::ImportText() {
  if (!registry_) return;
  busy_ = true;
  try {
    RegistryExchangeSeam->ImportRegistryTextFile(*registry_);
    // Cleared so that the window draws the imported state rather than relying on what it showed
    // before.
    shown_ = -1;
    ShowMembers(place_.Top, place_.Current);
  } catch (const std::exception& e) {
    ShowExceptionError("Error importing registry texts", e);
  }
  busy_ = false;
}

void TRegistryWindow::ExportAsText() {
  namespace fs = std::filesystem;
  if (!registry_ || !Database) return;
  const fs::path folder = fs::path(Database->CollectionPath) / "reports";
  std::error_code ec;
  // A failure to create the folder is ignored here, and the user is still asked for a file name.
  fs::create_directories(folder, ec);
  std::string file;
  ShellSeam->AskTextFileName(folder.string(), registry_->Name() + ".txt", file);
  // An empty name means that no file was chosen, and nothing is exported.
  if (file.empty()) return;
  // The twin texts: translations beside texts, texts beside translations,
  // transcriptions beside words.
  bool twins = false;
  int mode = 3;  // every member
  const bool phonetic = Database->Registries.PhoneticRegistries != nullptr;
  if (kind_ == rkText) {
    // The question comes second in the condition, so it is asked only if a translation registry
    // exists.
    twins = Database->Registries.Get(rkTranslation) != nullptr && AskYesNo("Add translations?") == mrYes;
  } else if (kind_ == rkTranslation) {
    twins = AskYesNo("Add original texts?") == mrYes;
  } else if (kind_ == rkPhoneticWord || kind_ == rkLexicon) {
    twins = phonetic && AskYesNo("Add transcriptions?") == mrYes;
    // Mode 1 can be chosen only for the lexicon and only after transcriptions were accepted;
    // otherwise the mode stays 3.
    if (kind_ == rkLexicon && twins && AskYesNo("Select missing transcriptions?") == mrYes) mode = 1;
  }
  registry_->ExportToTextFile(file, twins, mode);
  ShowFinishedFile(file);
}

}  // namespace kv
