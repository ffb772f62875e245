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
#include "foundation/progress_box.h"
#include "foundation/shell_open.h"
#include "foundation/shell_services.h"
#include "platform/atomic_replace.h"
#include "platform/codepage.h"
#include "platform/paths.h"

namespace kv {

namespace {

namespace fs = std::filesystem;

bool LearningMode(TTextExportMode mode) {
  switch (mode) {
    case TTextExportMode::Text:
    case TTextExportMode::Transfer: return false;
    case TTextExportMode::LearningAll:
    case TTextExportMode::LearningMemorized: return true;
  }
  return false;
}

}  // namespace

void WriteElementAsText(TDatabase& db, std::ostream& out, int32_t element, const TTextExportOptions& options) {
  try {
    ICollectionView* view = db.ComponentData->Database;
    TComponentData own(view), merged(view), templ(view);
    db.MergeComponentData(element, own, merged, templ);
    merged.ParentElement = element;
    std::vector<std::string> lines;
    WriteElementText(db, merged, lines, {.Components = options.Components, .History = options.History});
    WriteIndentedLines(out, lines);
    out << "\r\n";
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write text of element #" + std::to_string(element), e);
  }
}

void WriteLearningBackupHeader(TDatabase& db, std::ostream& out, const std::string& fileName) {
  out << "Learning process backup for: " << db.CollectionPath << "\r\n"
      << "Created on: " << LongDateTimeText(Now()) << "\r\n\r\n"
      << "FirstDay=" << FormatDateTime("dd.mm.yy", DayToDateTime(db.DataRecord.FirstDay)) << "\r\n"
      << "UserProfileFile=" << fs::path(fileName).replace_extension(".LR1").string() << "\r\n\r\n";
}

bool ExportBranchAsText(TDatabase& db, int32_t root, const std::string& fileName, const TTextExportOptions& options) {
  try {
    // The file appears whole when the export ends: a cancel leaves a
    // shorter file, a failure the old one. Elements go out in blocks.
    TAtomicReplace target(fileName);
    std::ostringstream out;
    auto flush = [&] {
      const std::string block = out.str();
      target.File().Write(block.data(), block.size());
      out.str({});
    };
    TProgressBox box;
    box.Start("Exporting to " + fileName, static_cast<int64_t>(db.GetDescendantCount(root)) + 1);
    const int32_t last = db.GetLastDescendant(root);
    const int32_t end = db.GetNextInTree(last > 0 ? last : root);
    const bool learning = LearningMode(options.Mode);
    if (learning) WriteLearningBackupHeader(db, out, fileName);
    int64_t i = 0;
    for (int32_t e = root; e > 0 && e != end; e = db.GetNextInTree(e), ++i) {
      if (i % 3 == 0) {
        box.ShowDone(i);
        if (box.Break()) break;
      }
      if (db.IsDeleted(e)) continue;
      if (options.Mode == TTextExportMode::LearningMemorized && !db.IsMemorized(e)) continue;
      WriteElementAsText(db, out, e, options);
      if (out.tellp() > (1 << 20)) flush();
    }
    flush();
    box.Finish();
    target.Commit();
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot export the branch as text to " + fileName, e);
    return false;
  }
}

void ExportLearningProcess(TDatabase& db, int32_t root) {
  try {
    const fs::path folder = ProgramFolder() / "backup";
    fs::create_directories(folder);
    std::string file;
    ShellSeam->AskTextFileName(folder.string(), db.CollectionName, file);
    if (file.empty()) return;
    if (fs::path(file).extension().empty()) file += ".txt";
    if (!ConfirmOverwrite(file)) return;
    const std::string profile = fs::path(file).replace_extension(".LR1").string();
    if (root == 1 && !ConfirmOverwrite(profile)) return;
    const std::string method =
        SelectChoice("Choose learning export method?", {"M", "A"}, {"Only &memorized material", "All material"});
    if (method.empty()) return;
    TTextExportOptions options;
    options.Mode = method == "A" ? TTextExportMode::LearningAll : TTextExportMode::LearningMemorized;
    options.Components = false;
    if (!ExportBranchAsText(db, root, file, options)) return;
    ShellOpenFile(file);
    if (root == 1) CopyFileChecked(db.CollectionFile("info\\kv8opt.dat"), profile);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot export learning process as text", e);
  }
}

}  // namespace kv
