// The question-and-answer text export.
#include "exchange/qa_text_export.h"

#include <filesystem>
#include <sstream>

#include "collection/component_data.h"
#include "collection/database.h"
#include "exchange/replace_filter.h"
#include "exchange/replace_filter_runs.h"
#include "foundation/choice_dialogs.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/progress_box.h"
#include "foundation/shell_open.h"
#include "foundation/shell_services.h"
#include "platform/atomic_replace.h"

namespace kv {

namespace fs = std::filesystem;

// Writes the question-and-answer lines of a list of elements to a stream, and runs the whole
// export around that. ExportQAText settles the options, the filter and the file name first, and
// any refusal there ends it before a file is written. WriteQAText then fills a memory stream,
// which goes to the target in one write. One counter, replaced, collects the filter's replacements
// from titles and texts alike.
bool WriteQAText(TDatabase& db, const std::vector<int32_t>& elements, const TQAExportOptions& options,
                 std::ostream& out, int32_t& replaced,
                 const std::string& fileName) {
  TProgressBox box;
  box.Start("Exporting to " + fileName, static_cast<int64_t>(elements.size()));
  std::vector<std::string> lines;
  for (size_t n = 1; n <= elements.size(); ++n) {
    // n starts at 1, so progress and cancel are handled first at the 50th element, before it is
    // written; a shorter list is never interrupted.
    if (n % 50 == 0) {
      box.ShowDone(static_cast<int64_t>(n));
      if (box.Break()) return false;
    }
    const int32_t e = elements[n - 1];
    if (!db.IsValidElement(e) || db.IsDeleted(e)) continue;
    if (options.Titles) {
      std::string title = db.GetTitleText(e);
      if (options.Filter) ReplaceFilter.FilterStringWithReport(title, true, replaced);
      // Written before the components are looked at, so an element without any still shows its
      // title.
      out << "\r\nT: " << title << "\r\n";
    }
    TComponentData data(db.ComponentData->Database);
    data.LoadElement(e);
    if (data.ComponentNo == 0) continue;
    data.ParentElement = e;
    data.GetQuestionAnswerTexts(lines, options.AllTexts ? 1 : 0, options.ElementIDs, true);
    if (options.Filter) ReplaceFilter.FilterStringList(lines, false, replaced);
    if (lines.empty()) continue;
    for (const std::string& line : lines) out << line << "\r\n";
    out << "\r\n";
  }
  box.Finish();
  return true;
}

void ExportQAText(TDatabase& db, const std::vector<int32_t>& elements, bool allTexts) {
  const std::string checks = SelectChecks("Question&&Answer export options:", "fti",
                                          {"Use export filter", "Export branch titles", "Export element IDs"});
  // A result of any other length ends the export, and the three indexes below rely on it.
  if (checks.size() != 3) return;
  TQAExportOptions options;
  options.AllTexts = allTexts;
  options.Filter = checks[0] == 'F';
  options.Titles = checks[1] == 'T';
  options.ElementIDs = checks[2] == 'I';
  if (options.Filter) {
    if (!db.Settings.ReplaceFilterPath.empty()) {
      const TModalResult use = AskYesNoCancel("Use the default filter\r\n" + db.Settings.ReplaceFilterPath);
      if (use == mrCancel) return;
      // The empty path stays in db.Settings even if the export is given up later.
      if (use == mrNo) db.Settings.ReplaceFilterPath.clear();
    }
    if (!LoadCollectionFilter(db)) return;
  }
  std::string folder;
  db.GetReportsFolder(folder);
  std::string file;
  ShellSeam->AskTextFileName(folder, "Q&A_" + db.CollectionName, file);
  if (file.empty()) return;
  // Added before the overwrite question, so that it asks about the name really written.
  if (fs::path(file).extension().empty()) file += ".txt";
  if (!ConfirmOverwrite(file)) return;
  int32_t replaced = 0;
  try {
    if (options.Filter && !OpenReportFile("ApplyFilterReport", false)) return;
    ElementWindowSeam->RefreshElement();
    // Collected in memory, so an exception while the elements are read leaves an existing file of
    // that name untouched.
    std::ostringstream out;
    WriteQAText(db, elements, options, out, replaced, file);
    // A cancel keeps what was written so far.
    TAtomicReplace target(file);
    const std::string text = out.str();
    target.File().Write(text.data(), text.size());
    target.Commit();
    if (options.Filter) {
      CloseReportFile(false);
      if (replaced > 0) ShowInformation("Strings replaced: " + std::to_string(replaced));
    }
  } catch (const std::exception& e) {
    // The exception may have come before the report was opened, hence the test of ReportToFile.
    if (options.Filter && ReportToFile) CloseReportFile(false);
    ShowExceptionError("Error exporting Q&A text to " + file, e);
    return;
  }
  ShowFinishedFile(file);
}

}  // namespace kv
