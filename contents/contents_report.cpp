// The contents report (MISave): the tree as currently unfolded written to a
// text file in the collection's reports folder, then opened.
#include "contents/contents_report.h"

#include <cmath>
#include <filesystem>
#include <vector>

#include "collection/database.h"
#include "contents/contents.h"
#include "foundation/cursor.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/message_box.h"
#include "foundation/number_format.h"
#include "foundation/shell_open.h"
#include "foundation/shell_services.h"
#include "platform/file_handle.h"

namespace kv {

std::string BurdenText(double branchBurden, double totalBurden) {
  const std::string burden = std::isfinite(branchBurden) ? FormatFloat("0.###", branchBurden) : "n/a";
  // Worked out before the total is checked: floating-point division by 0 gives infinity or NaN,
  // which the test below turns into n/a. A burden of 1.5 in a total of 4 gives 37.5.
  const double percent = 100 * branchBurden / totalBurden;
  const std::string share =
      totalBurden != 0 && std::isfinite(percent) ? FormatFloat("0.##", percent) + "%" : std::string("n/a");
  return " (Burden=" + burden + " which is " + share + ")";
}

namespace {
void WriteLine(TFileHandle& file, const std::string& line) {
  const std::string text = line + "\r\n";
  file.Write(text.data(), text.size());
}
}  // namespace

// Catches its own exceptions, so a node that cannot be read ends the outline early, but
// SaveContentsReport still goes on to close the history and the file.
void TContents::WriteOutline(TFileHandle& file, const TOutlineOptions& options) {
  try {
    const double total = Real48ToDouble(db_.DataRecord.ItemBurden) + Real48ToDouble(db_.DataRecord.TopicBurden);
    // Pre-order over the nodes the view shows: the root and the children of
    // every unfolded node.
    std::vector<std::pair<const TContentsNode*, int>> stack;
    if (tree_.Root() != nullptr) stack.emplace_back(tree_.Root(), 0);
    while (!stack.empty()) {
      // Copied out of the stack, because pop_back destroys the entry and the pushes below may move
      // the rest.
      const auto [node, level] = stack.back();
      stack.pop_back();
      std::string line = std::string(2 * static_cast<size_t>(level), ' ') + tree_.Title(node);
      if (options.WithDescendants) {
        const int32_t descendants = db_.GetContentsRecord(node->Element).DescendantCount;
        if (descendants > 0) line += " (" + std::to_string(descendants) + ")";
      }
      if (options.WithBurden) line += BurdenText(db_.GetBranchBurden(node->Element), total);
      WriteLine(file, line);
      // Pushed last child first, so that the first child comes off next and its visible branch is
      // written before its sibling: Gamma, Beta, Alpha go on, and Alpha comes off first.
      if (node->Expanded)
        for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it)
          stack.emplace_back(it->get(), level + 1);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write outline to file", e);
  }
}

void TContents::SaveContentsReport() {
  if (!db_.CollectionOpen || db_.IsReadOnly()) return;
  try {
    TOutlineOptions options;
    options.WithDescendants = AskYesNo("Add descendant counts?") == mrYes;
    options.WithBurden = AskYesNo("Add burden figures?") == mrYes;
    std::string folder;
    if (!db_.GetReportsFolder(folder)) return;
    std::string name;
    ShellSeam->AskTextFileName(folder, ContentsReportName, name);
    if (name.empty()) return;
    // Asked before Create touches the file, so a refusal leaves an existing report as it was.
    if (std::filesystem::exists(name) && !ConfirmOverwrite(name)) return;
    {
      // The cursor and the file handle live in this block, so both are gone before
      // ShowFinishedFile opens the report.
      TWaitCursor wait;
      TFileHandle file = TFileHandle::Open(name, TOpenMode::Create);
      // The history stays open for the whole report, not reopened per node.
      bool opened = false;
      db_.OpenRepHist(opened);
      WriteOutline(file, options);
      db_.CloseRepHist(opened);
      file.Close();
    }
    ShowFinishedFile(name);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot save contents as text", e);
  }
}

}  // namespace kv
