/*
 * Reads a text file of element blocks into a collection, either as new elements or as a learning
 * backup whose data goes to elements already there. Run reads a backup's header first, then
 * CollectElements makes or updates the elements and, for new ones, fills elementMap_ with their
 * new numbers. New elements need a second pass over the same file, CreateImportedComponents,
 * because components and scripts may name elements that come later in it. Both passes get their
 * blocks from ReadElementBlock, and a faulty block is reported and passed over while the import
 * goes on.
 */
#include "exchange/import_collection.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "collection/database.h"
#include "collection/element_text.h"
#include "collection/file_guard.h"
#include "collection/filespace_slots.h"
#include "collection/registry_services.h"
#include "collection/scheduling_services.h"
#include "foundation/document_text.h"
#include "foundation/collection_access.h"
#include "foundation/day_numbers.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/flag_scope.h"
#include "foundation/progress_box.h"
#include "foundation/text_utils.h"
#include "platform/atomic_replace.h"
#include "platform/paths.h"
#include "registries/registry.h"
#include "scheduling/optimization_record.h"
#include "scheduling/retention.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

std::string TrimAscii(std::string s) {
  TrimCharSet(s, MakeCharSet(" \t"), true, true);
  return s;
}

// Every count of the record stays within what learning can produce, and the
// grades are grades: a file that passes can be learned with.
bool PlausibleOptimizationRecord(const TOptimizationRecord& r) {
  for (const auto& row : r.Cases)
    for (uint16_t c : row)
      if (c > MaxCaseCount) return false;
  for (uint16_t c : r.DFactorCases)
    if (c > MaxCaseCount) return false;
  // There cannot be more recalls than repetitions: 3 recalls out of 2 repetitions reject the file.
  for (int c = 0; c < 20; ++c)
    for (int n = 0; n < 20; ++n)
      for (int u = 0; u < 20; ++u)
        if (r.RecallCounts[c][n][u] > r.RepetitionCounts[c][n][u]) return false;
  for (int c = 1; c <= 20; ++c) {
    // Written as a negated range test so that a NaN, for which both comparisons are false, is
    // rejected too.
    const double g = r.FirstGrade(c);
    if (!(g >= 0 && g <= 5)) return false;
  }
  for (int k = 1; k <= 30; ++k) {
    const double g = r.FIGrade(k);
    if (!(g >= 0 && g <= 5)) return false;
  }
  return true;
}

}  // namespace

// Rewrites the element numbers in a script from the source collection's to this one's. With 12
// mapped to 340, "topic 12" becomes "ELEMENT 340"; further words on such a line are dropped. A
// line without a plain number gets 1, and a number the map does not know gets 0. Other lines pass
// unchanged.
std::string RenumberScriptLines(const std::string& text, const std::unordered_map<int32_t, int32_t>& elements) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // The newline belongs to its line; a last line without one runs to the end of the text.
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(at, end - at);
    at = end;
    size_t body = line.size();
    while (body > 0 && (line[body - 1] == '\n' || line[body - 1] == '\r')) --body;
    // The line's own ending is kept, so a script with CR LF and one with bare LF both keep their
    // form.
    const std::string ending = line.substr(body);
    std::istringstream words(line.substr(0, body));
    std::string first, second;
    words >> first >> second;
    if (SameTextAscii(first, "ELEMENT") || SameTextAscii(first, "TOPIC")) {
      int32_t number = 1;
      if (!second.empty() && second.find_first_not_of("0123456789") == std::string::npos) {
        // A number beyond any element's names none.
        const int64_t old = second.size() <= 10 ? std::stoll(second) : INT64_MAX;
        // Ten digits fit into 64 bits, so stoll cannot overflow, and longer numbers were set to
        // the maximum. The range test must come before the cast: 4294967308 would otherwise wrap
        // to 12 and find a wrong element.
        const auto found = old <= INT32_MAX ? elements.find(static_cast<int32_t>(old)) : elements.end();
        number = found != elements.end() ? found->second : 0;
      }
      line = "ELEMENT " + Num(number) + ending;
    }
    out += line;
  }
  return out;
}

// Returns whether a line was read at all, not whether the block is usable. Callers must go on
// after an empty list and stop at false. Blank lines are left out of the list, and a file that
// ends without an end line still yields what was read.
bool ReadElementBlock(std::istream& file, std::vector<std::string>& list) {
  list.clear();
  std::string line;
  bool any = false;
  try {
    while (std::getline(file, line)) {
      any = true;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // A cancel leaves the block incomplete, so callers ask Break() again before they use the
      // list.
      if (ProgressBox && ProgressBox->Break()) break;
      if (line.empty()) continue;
      list.push_back(line);
      if (line.rfind("Begin Element #", 0) == 0 && ElementBlockNumber(line) == 0) {
        // A block without a usable number is dropped whole.
        list.clear();
        // The rest of the dropped block is read past, or its lines would be taken for the start of
        // the next one.
        while (std::getline(file, line))
          if (line.find("End Element #") != std::string::npos) break;
        // True with an empty list: the block is skipped, but the file is not at its end.
        return true;
      }
      if (line.find("End Element #") != std::string::npos) break;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error reading element list", e);
  }
  return any;
}

TElementTextImport::TElementTextImport(TDatabase& db, TImportKind kind, int32_t anchor)
    : db_(db), kind_(kind), anchor_(anchor) {}

// Counts the error and keeps its text for the progress line without stopping the import. Run opens
// its progress box after the header is read, so an error in the header can come up as a message of
// its own.
void TElementTextImport::ReportImportError(const std::string& text) {
  counts_.LastError = text;
  ++counts_.Errors;
  const std::string entry = "Line " + Num(linesRead_) + ": " + text;
  if (ProgressBox) ProgressBox->AddMessage(entry, true);
  else ShowError(entry);
}

// Splits a line at its first '=' and compares the trimmed key without regard to case. The value is
// handed back untrimmed, so callers trim it, and it is empty when there is no '='. A wrong key is
// reported, and the caller decides whether to stop.
bool TElementTextImport::CheckImportToken(const std::string& line, const std::string& expected, std::string& value) {
  const size_t eq = line.find('=');
  std::string key = eq == std::string::npos ? line : line.substr(0, eq);
  value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
  key = TrimAscii(key);
  if (SameTextAscii(key, expected)) return true;
  ReportImportError("Wrong token:\r\n   Expected=" + expected + "\r\n   Found=" + key + "\r\n   Element=" + context_ +
                    "\r\n   Line=" + Num(linesRead_));
  return false;
}

// Replaces the collection's optimization record with the one in the given file. A refused file or
// a No from the user leaves the present record as it is, and the import goes on. An exception goes
// to ReadLearningBackupHeader, which ends the import.
void TElementTextImport::ImportUserProfile(const std::string& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  // The file is read as raw bytes straight into the structure, so its size must match exactly.
  if (ec || size != sizeof(TOptimizationRecord)) {
    ShowError("Wrong size of the user profile file: " + file);
    return;
  }
  // Read into a local record first, so nothing of the collection changes until the values have
  // passed and the user has agreed.
  TOptimizationRecord record{};
  {
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(&record), sizeof record);
    if (!in || !PlausibleOptimizationRecord(record)) {
      ShowError("Cannot import user profile: its values are out of range\r\n" + file);
      return;
    }
  }
  const fs::path target = fs::path(db_.CollectionPath) / "info" / "kv8opt.dat";
  if (AskYesNo("Import user profile?\r\n   Source=" + file + "\r\n   Target=" + target.string()) != mrYes) return;
  db_.CheckWriteAccess(TWriteKind::Learning);
  ReplaceFile(ResolveCaseInsensitive(target), &record, sizeof record);
  // Read back after the file is replaced, so the record in memory matches the one on disk.
  db_.ReadOptimizationRecord();
}

// Expects a fixed order of lines: the heading with the source path, the creation line, one line
// that is passed over, FirstDay, then UserProfileFile. False stops the import before any element
// is touched, though the first day may have been changed by then.
bool TElementTextImport::ReadLearningBackupHeader(std::istream& in, const std::string& file) {
  try {
    std::string line, value;
    // The line is cleared first, so at the end of the file the checks see an empty string and not
    // the previous line again.
    auto next = [&] {
      line.clear();
      if (std::getline(in, line)) ++linesRead_;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    };
    next();
    if (line.find("Learning process backup") == std::string::npos) {
      ShowError("Wrong header of the learning backup file\r\n" + line);
      return false;
    }
    const size_t colon = line.find(':');
    // Cut at the first colon of the line, so a source path such as C:\Books keeps its own colon.
    const std::string source = colon == std::string::npos ? std::string() : TrimAscii(line.substr(colon + 1));
    if (!SameTextAscii(source, db_.CollectionPath) &&
        AskYesNo("Warning! System and backup source differ:\r\nOriginal system=" + source + "\r\nCurrent system=" +
                 db_.CollectionPath + "\r\nContinue?") != mrYes)
      return false;
    next();
    if (line.find("Created on") == std::string::npos &&
        AskYesNo("Warning! Unexpected header string:\r\n" + line + "\r\nContinue?") != mrYes)
      return false;
    // Steps over one line unchecked; the call inside the next test reads the FirstDay line.
    next();
    if (!CheckImportToken(next(), "FirstDay", value)) return false;
    // The header names the first day as a date: compared as a day number,
    // as the collection keeps it.
    const int32_t firstDay = DateTimeToDay(DMYToDate(TrimAscii(value)));
    if (firstDay != db_.DataRecord.FirstDay) {
      // Day numbers count from the first day, so moving it would shift the dates of what is
      // already learned here. With memorized elements it therefore stays; in a collection without
      // them the backup's day is taken over.
      if (db_.DataRecord.MemorizedElements > 0) {
        ShowInformation("Warning! First date mismatch!\r\nCurrent first date date=" +
                        FormatDateTime("dd.mm.yyyy hh:nn", db_.DayToDate(1)) + "\r\nBackup first date date=" +
                        FormatDateTime("dd.mm.yyyy hh:nn", DMYToDate(TrimAscii(value))) +
                        "\r\nCurrent first date will be retained");
      } else {
        db_.CheckWriteAccess(TWriteKind::Learning);
        db_.DataRecord.FirstDay = static_cast<TDayNumber>(firstDay);
        // Cleared so that a day number reckoned from the former first day is not used again.
        db_.TodayCache = 0;
      }
    }
    if (!CheckImportToken(next(), "UserProfileFile", value)) return false;
    // Only a profile beside the backup is taken: the name in the file never
    // leads anywhere else.
    const fs::path folder = fs::path(file).parent_path();
    // Backslashes become slashes so that filename() also splits Windows paths where the backslash
    // is no separator: C:\old\me.LR1 gives me.LR1.
    std::string stored = TrimAscii(value);
    std::replace(stored.begin(), stored.end(), '\\', '/');
    fs::path profile = stored.empty() ? fs::path() : folder / fs::path(stored).filename();
    std::error_code ec;
    // Without a usable name the profile is looked for beside the backup under the backup's own
    // name with the extension .LR1.
    if (profile.empty() || !fs::is_regular_file(profile, ec)) profile = fs::path(file).replace_extension(".LR1");
    if (!fs::is_regular_file(profile, ec)) {
      if (AskYesNo("Cannot find user profile file: " + profile.string() +
                   "\r\nContinue without importing user profile?") != mrYes)
        return false;
    } else {
      ImportUserProfile(profile.string());
    }
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error decoding learning backup header from " + file, e);
    return false;
  }
}

// The first pass. For a text import it makes an element per block and notes its new number; for a
// backup it writes the block's learning data to the element with the same number. Records and
// histories are stored here, while components wait for the second pass.
void TElementTextImport::CollectElements(std::istream& in) {
  std::vector<std::string> block;
  // The count at the start limits the numbers a backup may name; records_now follows the growing
  // collection and limits the parents.
  const int32_t records = db_.GetElementCount();
  int32_t records_now = records;
  while (ReadElementBlock(in, block)) {
    if (ProgressBox && ProgressBox->Break()) break;
    if (block.empty()) continue;
    linesRead_ += static_cast<int32_t>(block.size());
    TElementTextSource source = files_;
    TElementTextBlock data;
    try {
      // A block that cannot be parsed is reported here and skipped. The second pass counts on this
      // and skips it silently.
      data = ParseElementText(db_, block, source);
    } catch (const std::exception& e) {
      ReportImportError(e.what());
      continue;
    }
    ++counts_.Scanned;
    // The files the components name are asked about once, for the whole
    // file, before the second pass uses them.
    if (TextImport()) CollectNamedFiles(db_, data.Components, files_, named_);
    int32_t element = data.SourceElement;
    // A backup adds no elements, so its number must name one that exists here and is not deleted.
    // A text import gets its own number further down.
    if (!TextImport()) {
      if (element > records) {
        ReportImportError("Element beyond the size of the system: " + Num(element));
        continue;
      }
      if (db_.IsDeleted(element)) {
        ReportImportError("Element has been deleted: #" + Num(element));
        continue;
      }
    }
    context_ = current_ != 0 ? "After " + Num(current_) : "First in file";
    int32_t parent = data.Parent;
    // The map holds just the elements made so far. A block that comes before its parent's block,
    // or whose parent is not in the file, gets 0 and so ends up under the anchor.
    if (TextImport() && parent != 0) {
      const auto found = elementMap_.find(parent);
      parent = found != elementMap_.end() ? found->second : 0;
    }
    if (parent <= 0) parent = anchor_;
    if (parent > records_now) {
      ReportImportError("Parent node beyond the range: " + Num(parent));
      parent = anchor_;
    }
    // A mismatch is a warning and the parent is used all the same. The anchor is left out of the
    // comparison because it stands in for a parent the file did not give.
    if (parent != anchor_ && db_.GetTitleText(parent) != data.ParentTitle)
      ReportImportError("Warning! Parent title mismatch:\r\n   " + db_.GetTitleText(parent) + "\r\n   " +
                        data.ParentTitle + "\r\n   Parent=" + Num(parent));
    if (TextImport()) {
      // Added as the last child, so siblings keep the order they have in the file.
      element = db_.AddNewElement(-1, parent, static_cast<TElementType>(data.Info.ElementType), lmLastChild);
      // Without a new number the pass ends; the elements made before it stay.
      if (element <= 0) break;
      db_.SetTitleText(element, data.Title);
      // Counted again so that the new element passes the range test as a parent of later blocks.
      records_now = db_.GetElementCount();
    } else if (db_.GetTitleText(element) != data.Title) {
      // Reported without skipping the block: the learning data still goes to this element.
      ReportImportError("Title mismatch:\r\n   Expected=" + data.Title + "\r\n   Found====" +
                        db_.GetTitleText(element) + "\r\n   Element=" + Num(element));
    }
    if (data.Info.Status == esDeleted) ReportImportError("Deleted element " + Num(element));
    // Must come before the record and the history are stored, as it may change the counts in the
    // one or drop the other.
    ReconcileHistory(data, element);
    // A drill of the element's old learning data is over.
    if (!TextImport() && db_.IsMemorized(element) && db_.FinalDrillQueue && db_.FinalDrillQueue->Contains(element))
      db_.FinalDrillQueue->Remove(element);
    // The title reference is taken from the element as it stands here, so storing the record does
    // not bring in one from the file.
    data.Info.Title = db_.GetTitle(element);
    db_.IntegrateElement(element, data.Info);
    current_ = element;
    context_ = Num(element);
    // From here on later blocks can find this element as their parent, and the second pass can
    // find it at all.
    if (TextImport()) elementMap_[data.SourceElement] = element;
    if (data.History && !data.Records.empty()) {
      // The records still carry the source's number and must be moved to this element before they
      // are saved.
      for (TRepetitionRecord& r : data.Records) r.Element = element;
      db_.SaveElementHistory(data.Records);
      // Set for a backup alone; it makes Run rebuild the retention records at the end.
      historiesStored_ = !TextImport();
      // New elements bring repetitions this collection never counted: they
      // are counted as the rebuild of the retention records counts them.
      if (TextImport()) CountElementRepetitions(element);
    }
    if (ProgressBox) {
      ProgressBox->ShowIncrement(1);
      ProgressBox->SetReportText("Scanned: " + Num(counts_.Scanned) +
                                 (counts_.LastError.empty() ? "" : " (Last error: " + counts_.LastError + ")"));
    }
    // The statistics window follows the counters as elements come in.
    if (counts_.Scanned % 10 == 0) SchedulingServicesSeam->UpdateStatistics();
  }
}

// Settles a disagreement between a memorized item's record and the last entry of its history. A
// history ending at 5/1 (repetitions/lapses) against a record of 4/1 sets the record to 5/1. A
// history ending at repetition 0 is dropped and the record stays. Other statuses and types are
// left alone, as is an item whose last dates differ.
void TElementTextImport::ReconcileHistory(TElementTextBlock& data, int32_t element) {
  if (!data.History || data.Records.empty()) return;
  const TRepetitionRecord last = data.Records.back();
  // Only the repetition the record names as its last is compared: the record
  // may have been moved since by hand.
  if (data.Info.Status != esMemorized || data.Info.ElementType != etItem || last.Date != data.Info.LastRepetition)
    return;
  if (last.Repetition == data.Info.Repetitions && last.Lapses == data.Info.Lapses) return;
  const std::string disagreement = "Element #" + Num(element) + ": history ends at repetition " +
                                   Num(last.Repetition) + "/" + Num(last.Lapses) + ", the record says " +
                                   Num(data.Info.Repetitions) + "/" + Num(data.Info.Lapses);
  if (last.Repetition >= 1) {
    // The history is what was learned: the record counts as it does.
    ReportImportError(disagreement + "\r\n   The record takes the history's count");
    data.Info.Repetitions = last.Repetition;
    data.Info.Lapses = last.Lapses;
  } else {
    // No repetition a memorized item can have had: the history goes.
    ReportImportError(disagreement + "\r\n   The history is left out");
    // With the records gone and the flag off, CollectElements saves no history for this element.
    data.Records.clear();
    data.History = false;
  }
}

// The second pass, for text imports. It parses the same blocks again, now with a complete element
// map, and gives each element found there its components. Scripts and copied pages are adjusted
// once the loop is done.
void TElementTextImport::CreateImportedComponents(std::istream& in) {
  std::vector<std::string> block;
  // The file is read again from its start, so the line count starts over; current_ at 0 marks that
  // no element has been handled yet.
  linesRead_ = 0;
  current_ = 0;
  try {
    // A cancelled first pass asks nothing: this pass stops at its first check.
    if (!(ProgressBox && ProgressBox->Break())) AskAboutNamedFiles(named_, files_);
    while (ReadElementBlock(in, block)) {
      if (ProgressBox && ProgressBox->Break()) break;
      if (block.empty()) continue;
      linesRead_ += static_cast<int32_t>(block.size());
      TElementTextSource source = files_;
      // Set in this pass alone, since the map was still growing during the first.
      source.ElementMap = &elementMap_;
      source.LeaveFilesInPlace = leaveFiles_;
      TElementTextBlock data;
      try {
        data = ParseElementText(db_, block, source);
      } catch (const std::exception&) {
        continue;  // reported by the first pass
      }
      // A block the first pass did not turn into an element has no entry and gets no components.
      const auto found = elementMap_.find(data.SourceElement);
      if (found == elementMap_.end()) {
        context_ = "?";
        continue;
      }
      // The first element made is a step of the element window's history.
      if (current_ == 0) ElementWindowSeam->AddToHistory(found->second);
      current_ = found->second;
      context_ = "After " + Num(current_);
      // Also collects the script members it comes upon in scripts_, which RenumberImportedScripts
      // works through afterwards.
      SaveElementTextComponents(db_, data, current_, source, &scripts_);
      ++counts_.Imported;
      if (ProgressBox) {
        ProgressBox->ShowIncrement(1);
        ProgressBox->SetReportText("Imported: " + Num(counts_.Imported) +
                                   (counts_.LastError.empty() ? "" : " (Last error: " + counts_.LastError + ")"));
      }
    }
    // Waits for the end of the loop, when the scripts of the whole file have been gathered.
    RenumberImportedScripts();
    // The copied pages' links to elements and to each other's files follow
    // them to their new numbers and slots.
    ImportElementMap = elementMap_;
    db_.ConvertQueuedHtmlFiles();
  } catch (const std::exception& e) {
    ShowExceptionError("Error on text import pre-pass", e);
  }
}

// Rewrites element numbers in the imported scripts. A member without a present file is passed
// over, and a script that fails is reported without holding up the others.
void TElementTextImport::RenumberImportedScripts() {
  IRegistry* registry = db_.GetRegistry(rkScript);
  for (int32_t member : scripts_) {
    std::string file;
    TMemberFileStatus status;
    if (registry) registry->GetMemberFile(member, fmExisting, file, false, status);
    // Only the collection's own copy is rewritten, never a file it links to.
    if (!registry || status != mfsPresent || !PathIsInside(db_.CollectionPath, file)) continue;
    try {
      const std::string text = ReadFileToString(file);
      const std::string renumbered = RenumberScriptLines(text, elementMap_);
      // A script in which no number changed is not written again.
      if (renumbered != text) ReplaceFile(file, renumbered);
    } catch (const std::exception& e) {
      ReportImportError("Cannot renumber the elements of script " + file + ": " + e.what());
    }
  }
}

// Returns false just when the user cancels. Yes gives leave = false and No gives leave = true; if
// the question itself fails, the error is shown and the import goes on with the files
// incorporated.
bool AskFilespaceImportMode(bool& leave) {
  leave = false;
  try {
    const TModalResult answer =
        AskYesNoCancel("Do you want to integrate all files with the target file system?\r\n"
                       "   Yes: all files will be incorporated in the new collection\r\n"
                       "   No: files will be left at secondary storage (if possible)");
    if (answer == mrCancel) return false;
    leave = answer == mrNo;
  } catch (const std::exception& e) {
    ShowExceptionError("Error selecting filespace import mode", e);
  }
  return true;
}

// To be called before Run, which reads both values. Without it files are looked for in the import
// file's own folder and nothing is left in place.
void TElementTextImport::SetTransferSource(const std::string& sourceFolder, bool leaveFiles) {
  sourceFolder_ = sourceFolder;
  leaveFiles_ = leaveFiles;
}

// Runs the whole import and returns true when at least one block was parsed, even if errors were
// reported on the way or an exception cut it short.
bool TElementTextImport::Run(const std::string& file) {
  std::ifstream in;
  try {
    // New elements need the right to change content, a backup the right to change learning data.
    // Checked before the file is opened, so a refusal changes nothing.
    db_.CheckWriteAccess(TextImport() ? TWriteKind::Content : TWriteKind::Learning);
    in.open(file, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open " + file);
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting up text import", e);
    return false;
  }
  // The header moves the stream on, so the first pass of a backup starts at the lines after it.
  if (!TextImport() && !ReadLearningBackupHeader(in, file)) return false;
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  bool reportOpen = false;
  try {
    reportOpen = OpenReportFile(TextImport() ? "Text Import" : "Learning Import", !TextImport());
    TProgressBox box;
    box.Start("Importing from " + file, 0);
    box.AddMessage("Collecting elements", false);
    // A reference, so the assignment below changes the collection's setting itself.
    std::string& secondary = db_.Settings.SecondaryStoragePath;
    const bool ownStorageOnly = secondary.empty() || SameTextAscii(secondary, db_.CollectionPath);
    // Files left where they lie: the source becomes the secondary storage,
    // unless another one is in use already.
    if (leaveFiles_ && ownStorageOnly) secondary = sourceFolder_;
    // Still different means another secondary storage is in use. It is kept, and the files are
    // incorporated in the collection instead of being left in place.
    if (leaveFiles_ && !SameTextAscii(secondary, sourceFolder_)) {
      leaveFiles_ = false;
      box.AddMessage("\r\nWarning! This collection is already using secondary storage!\r\n"
                     "   Files derived from other storages will be incorporated in primary storage\r\n"
                     "   Primary storage: " + db_.CollectionPath + "\r\n   Secondary storage: " +
                         secondary + "\r\n   ",
                     false);
    }
    if (TextImport() && db_.DataRecord.MemorizedElements > 0)
      box.AddMessage("\r\nWarning! Target collection contains memorized items.\r\n"
                     "   This will result in the first day of learning discrepancy\r\n   ",
                     false);
    (void)size;
    files_.Folder = sourceFolder_.empty() ? fs::path(file).parent_path().string() : sourceFolder_;
    {
      // The flags go to the matching close calls. The three files are closed in the reverse order
      // of opening, on success and on an exception alike, before the exception travels on to the
      // handler below.
      bool infoOpened = false, treeOpened = false, historyOpened = false;
      db_.OpenElementInfoFile(infoOpened);
      db_.OpenContentsFile(treeOpened);
      db_.OpenRepHist(historyOpened);
      try {
        CollectElements(in);
      } catch (...) {
        db_.CloseRepHist(historyOpened);
        db_.CloseContentsFile(treeOpened);
        db_.CloseElementInfoFile(infoOpened);
        throw;
      }
      db_.CloseRepHist(historyOpened);
      db_.CloseContentsFile(treeOpened);
      db_.CloseElementInfoFile(infoOpened);
    }
    if (!TextImport() && historiesStored_) {
      // The retention records counted the repetitions of the histories the
      // backup replaced (or, for a backup of another collection or of an
      // earlier state, never saw its repetitions): they are built again
      // from the histories as they now are, as the opening builds them when
      // they are missing (a topic's reviews ungraded, an item's repetition
      // whose grade was not kept taken from the next record).
      box.AddMessage("Rebuilding retention records", false);
      TElementInfoGuard records(db_);
      RebuildRetention();
    }
    if (TextImport()) {
      TImportTables tables;
      // Reading to the end left the stream in a failed state in which seekg would do nothing, so
      // the flags are cleared before going back to the start.
      in.clear();
      in.seekg(0);
      box.AddMessage("Creating components", false);
      // Holds for the second pass and is put back at the end of this block, also when an exception
      // leaves it.
      TFlagScope unattended(UnattendedRegistryAdd, true);
      CreateImportedComponents(in);
    }
    box.Finish();
  } catch (const std::exception& e) {
    ShowExceptionError("Error importing text", e);
  }
  if (reportOpen) CloseReportFile(true);
  return counts_.Scanned > 0;
}

}  // namespace kv
