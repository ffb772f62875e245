// Writing elements as text and the learning-process backup.
#include "exchange/text_export.h"

#include <QDate>
#include <QLocale>
#include <QTime>
#include <filesystem>
#include <sstream>
#include <vector>

#include "collection/component_data.h"
#include "collection/database.h"
#include "collection/element_text.h"
#include "foundation/choice_dialogs.h"
#include "foundation/clock.h"
#include "foundation/codecs.h"
#include "foundation/day_numbers.h"
#include "foundation/long_date_time.h"
#include "foundation/document_text.h"
#include "foundation/errors.h"
#include "foundation/file_copy.h"
#include "foundation/file_ops.h"
#include "foundation/file_selection.h"
#include "foundation/progress_box.h"
#include "foundation/queue.h"
#include "foundation/shell_open.h"
#include "foundation/shell_services.h"
#include "platform/atomic_replace.h"
#include "platform/codepage.h"
#include "platform/paths.h"

namespace kv {

namespace {

namespace fs = std::filesystem;

// Writes elements as text for a branch, a list of elements or a subset file, and the
// learning-process backup with its header. The functions that ask the user settle the file and
// options first, then call an exporter and open the file if it returned true. Exporters send each
// element through WriteElementAsText into a TBlockWriter, whose target is replaced only by the
// final Commit. A failing element is reported and skipped there, while a failure of the file
// itself ends the export with false.
bool LearningMode(TTextExportMode mode) {
  switch (mode) {
    case TTextExportMode::Text:
    case TTextExportMode::Transfer: return false;
    case TTextExportMode::LearningAll:
    case TTextExportMode::LearningMemorized: return true;
  }
  return false;
}

// The folder of the last text export of this run.
std::string TextExportFolder;

// The file appears whole when the export ends: a cancel leaves a shorter
// file, a failure the old one. Elements go out in blocks.
class TBlockWriter {
 public:
  explicit TBlockWriter(const std::string& fileName) : target_(fileName) {}
  std::ostringstream Out;
  void FlushIfLarge() {
    // 1 << 20 is 1,048,576 bytes. Callers test between elements, so a block may grow past this by
    // the last text written.
    if (Out.tellp() > (1 << 20)) Flush();
  }
  void Commit() {
    // The tail below the block limit is still in Out and must be written before the file is put in
    // place.
    Flush();
    target_.Commit();
  }

 private:
  void Flush() {
    const std::string block = Out.str();
    target_.File().Write(block.data(), block.size());
    // Emptying the buffer also sets tellp back to 0, which FlushIfLarge relies on.
    Out.str({});
  }
  TAtomicReplace target_;
};

// A file name to write, asked in folder with the default name; "" when
// none was named or the overwrite was refused.
std::string AskExportFile(const std::string& folder, const std::string& defaultName) {
  std::string file;
  ShellSeam->AskTextFileName(folder, defaultName, file);
  if (file.empty()) return {};
  // Added before the overwrite question, so the user is asked about the name really written:
  // "list" becomes "list.txt".
  if (fs::path(file).extension().empty()) file += ".txt";
  if (!ConfirmOverwrite(file)) return {};
  return file;
}

// Starts as the collection's folder and is returned by reference, so ExportBranchText can store
// the folder of the file last named.
std::string& ExportFolder(TDatabase& db) {
  if (TextExportFolder.empty()) TextExportFolder = fs::path(db.CollectionPath).parent_path().string();
  return TextExportFolder;
}

}  // namespace

void WriteElementAsText(TDatabase& db, std::ostream& out, int32_t element, const TTextExportOptions& options) {
  try {
    ICollectionView* view = db.ComponentData->Database;
    TComponentData own(view), merged(view), templ(view);
    db.MergeComponentData(element, own, merged, templ);
    merged.ParentElement = element;
    // The text is gathered here first, so a failure while merging or formatting leaves no
    // half-written element in out.
    std::vector<std::string> lines;
    WriteElementText(db, merged, lines, {.Components = options.Components, .History = options.History});
    WriteIndentedLines(out, lines);
    out << "\r\n";
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write text of element #" + std::to_string(element), e);
  }
}

// The .LR1 name is derived from the backup's name just as ExportLearningProcess does for its copy,
// "x.txt" giving "x.LR1". Change both together, or the header names a file that is not there.
void WriteLearningBackupHeader(TDatabase& db, std::ostream& out, const std::string& fileName) {
  out << "Learning process backup for: " << db.CollectionPath << "\r\n"
      << "Created on: " << LongDateTimeText(Now()) << "\r\n\r\n"
      << "FirstDay=" << FormatDateTime("dd.mm.yy", DayToDateTime(db.DataRecord.FirstDay)) << "\r\n"
      << "UserProfileFile=" << fs::path(fileName).replace_extension(".LR1").string() << "\r\n\r\n";
}

bool ExportBranchAsText(TDatabase& db, int32_t root, const std::string& fileName, const TTextExportOptions& options) {
  try {
    TBlockWriter writer(fileName);
    std::ostringstream& out = writer.Out;
    TProgressBox box;
    // One more than the descendants, for the root itself.
    box.Start("Exporting to " + fileName, static_cast<int64_t>(db.GetDescendantCount(root)) + 1);
    const int32_t last = db.GetLastDescendant(root);
    // The first element after the branch in tree order, where the walk stops. A root without
    // descendants has no last one, so the search starts from the root itself.
    const int32_t end = db.GetNextInTree(last > 0 ? last : root);
    const bool learning = LearningMode(options.Mode);
    if (learning) WriteLearningBackupHeader(db, out, fileName);
    int64_t i = 0;
    // Skipped elements advance i too, so the progress stays in step with the total above. The test
    // e > 0 ends the walk when the tree order runs out.
    for (int32_t e = root; e > 0 && e != end; e = db.GetNextInTree(e), ++i) {
      if (i % 3 == 0) {
        box.ShowDone(i);
        // Leaves only the loop: the commit below keeps what was written so far, and the result is
        // true.
        if (box.Break()) break;
      }
      if (db.IsDeleted(e)) continue;
      if (options.Mode == TTextExportMode::LearningMemorized && !db.IsMemorized(e)) continue;
      WriteElementAsText(db, out, e, options);
      writer.FlushIfLarge();
    }
    box.Finish();
    writer.Commit();
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot export the branch as text to " + fileName, e);
    return false;
  }
}

bool AskTextExportOptions(TTextExportOptions& options) {
  const std::string checks =
      SelectChecks("Select text export options:", "CLR", {"Components", "Learning process", "Repetition history"});
  // One character for each box is expected; any other length counts as cancelled and leaves
  // options untouched.
  if (checks.size() != 3) return false;
  // A ticked box keeps its letter from "CLR" at its own place, so the order here must match that
  // string and the captions.
  options.Components = checks[0] == 'C';
  options.LearningProcess = checks[1] == 'L';
  options.History = checks[2] == 'R';
  return true;
}

bool ExportElementsAsText(TDatabase& db, const std::vector<int32_t>& elements, const std::string& fileName) {
  try {
    TBlockWriter writer(fileName);
    TProgressBox box;
    box.Start("Exporting to " + fileName, static_cast<int64_t>(elements.size()));
    const TTextExportOptions options;
    // Indexed by element number, which starts at 1, hence the extra entry.
    std::vector<bool> written(static_cast<size_t>(db.GetElementCount()) + 1);
    TQueue path("", false);
    for (size_t p = 1; p <= elements.size(); ++p) {
      if (p % 3 == 0) {
        box.ShowDone(static_cast<int64_t>(p));
        if (box.Break()) break;
      }
      const int32_t e = elements[p - 1];
      // An element may already be written as the ancestor of an earlier one or because the list
      // repeats it. The range test comes before the lookup, so a number beyond the table is not
      // used as an index.
      if (e <= 0 || static_cast<size_t>(e) >= written.size() || written[static_cast<size_t>(e)] || db.IsDeleted(e))
        continue;
      db.GetPathList(e, path);
      // Read from the back, which puts ancestors first. With 5 under 3 under 1, element 5 writes
      // 1, 3, 5, and a later 3 in the list is skipped.
      for (int32_t i = path.Count(); i >= 1; --i) {
        const auto a = static_cast<size_t>(path.GetItem(i));
        // A negative number turns into a huge size_t and fails the range test. Ancestors shared
        // with earlier elements are passed over here.
        if (a >= written.size() || written[a]) continue;
        written[a] = true;
        WriteElementAsText(db, writer.Out, static_cast<int32_t>(a), options);
      }
      writer.FlushIfLarge();
    }
    box.Finish();
    writer.Commit();
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error exporting elements as text", e);
    return false;
  }
}

bool ExportSubsetAsText(TDatabase& db, const std::string& subsetFile, const std::string& fileName) {
  try {
    const TQueue subset(subsetFile, false);
    std::vector<int32_t> elements;
    elements.reserve(static_cast<size_t>(subset.Count()));
    // Queue positions run from 1 to Count, unlike the vector's.
    for (int32_t p = 1; p <= subset.Count(); ++p) elements.push_back(subset.GetItem(p));
    // The export reports its own failures and returns false, so the handler below serves the
    // reading of the subset.
    return ExportElementsAsText(db, elements, fileName);
  } catch (const std::exception& e) {
    ShowExceptionError("Error exporting subset as text", e);
    return false;
  }
}

void ExportBranchText(TDatabase& db, int32_t root) {
  const std::string file = AskExportFile(ExportFolder(db), "NodeAsText");
  if (file.empty()) return;
  // Remembered before the options are asked, so the folder is kept even if that dialog is
  // cancelled.
  ExportFolder(db) = fs::path(file).parent_path().string();
  TTextExportOptions options;
  if (!AskTextExportOptions(options)) return;
  // A cancelled export returns true as well, so its shorter file is opened too.
  if (ExportBranchAsText(db, root, file, options)) ShowFinishedFile(file);
}

void ExportElementsText(TDatabase& db, const std::vector<int32_t>& elements) {
  std::string folder;
  // Starts in the reports folder each time; the folder remembered for branch exports is neither
  // used nor changed.
  db.GetReportsFolder(folder);
  const std::string file = AskExportFile(folder, "ExportBrowser");
  if (file.empty()) return;
  if (ExportElementsAsText(db, elements, file)) ShowFinishedFile(file);
}

void ExportLearningProcess(TDatabase& db, int32_t root) {
  try {
    const fs::path folder = ProgramFolder() / "backup";
    // This overload throws on failure, which ends the export in the handler below before anything
    // is asked.
    fs::create_directories(folder);
    std::string file;
    ShellSeam->AskTextFileName(folder.string(), db.CollectionName, file);
    if (file.empty()) return;
    if (fs::path(file).extension().empty()) file += ".txt";
    if (!ConfirmOverwrite(file)) return;
    const std::string profile = fs::path(file).replace_extension(".LR1").string();
    // Only the whole collection gets a profile copy. Asking now means a refusal stops before any
    // file is written.
    if (root == 1 && !ConfirmOverwrite(profile)) return;
    const std::string method =
        SelectChoice("Choose learning export method?", {"M", "A"}, {"Only &memorized material", "All material"});
    if (method.empty()) return;
    TTextExportOptions options;
    options.Mode = method == "A" ? TTextExportMode::LearningAll : TTextExportMode::LearningMemorized;
    // Leaves components out; History keeps its default of true, so the repetitions are written.
    options.Components = false;
    // The profile is copied only after the text was written, so a failed export leaves an earlier
    // .LR1 alone.
    if (!ExportBranchAsText(db, root, file, options)) return;
    ShowFinishedFile(file);
    // A profile the copy could not replace (reported) would be restored
    // with this backup although it belongs to an older one: it goes.
    if (root == 1 && !CopyFileChecked(db.CollectionFile("info\\kv8opt.dat"), profile)) DeleteFileQuiet(profile);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot export learning process as text", e);
  }
}

}  // namespace kv
