// Verification of a tasklist against its elements: each task's element must
// exist and name this tasklist and this position as its task.
#include <stdexcept>

#include "collection/database.h"
#include "collection/element_links.h"
#include "contents/tasklist_store.h"
#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "foundation/queue.h"

namespace kv {

// Walks the queue, not the record file, so only tasks in the order are checked. Findings go to the
// progress box as messages, and deletions are left until the walk is over.
void TTasklist::Verify() {
  if (!Database || !Database->CollectionOpen) return;
  TDatabase& db = *Database;
  const std::string indent = "\r\n   ";
  const bool reporting = OpenReportFile("taskrecov", false);
  try {
    bool opened = false;
    OpenFile(opened);
    // Deleting during the walk would shift the queue: with positions 4, 7, 9, removing 7 at i = 2
    // moves 9 into its place, and i = 3 would miss it.
    TQueue mismatches("", false);
    {
      TProgressBox box;
      const int32_t n = queue_.Count();
      box.Start("Recovering tasklist " + base_, n);
      for (int32_t i = 1; i <= n; ++i) {
        if (i % 100 == 0) {
          box.ShowDone(i);
          // A break ends only the checking; mismatches found so far are still deleted below.
          if (box.Break()) break;
        }
        const int32_t p = queue_.GetItem(i);
        try {
          const int32_t element = GetTaskElement(p);
          // The range is tested before IsDeleted, which is thus asked only about numbers within
          // the collection.
          if (element <= 0 || element > db.GetElementCount() || db.IsDeleted(element)) {
            box.AddMessage("Tasklist element does not exist" + indent + TaskAtPosText(p) + indent +
                               db.ElementCaption(element) + indent,
                           true);
            continue;
          }
          int32_t q = 0, list = 0;
          db.GetTaskData(element, q, list);
          // A foreign list alone is reported and the task kept; only a differing position, tested
          // next, leads to deletion.
          if (list != CurrentTasklist)
            box.AddMessage("Tasklist mismatach:" + indent + TaskAtPosText(p) + indent + "Current list: \"" +
                               GetCurrentTasklistName() + "\"" + indent + "In element data: \"" +
                               db.GetTasklistName(list) + "\"" + indent + db.ElementCaption(element),
                           true);
          if (q != p) {
            box.AddMessage("Task position mismatch:" + indent + TaskAtPosText(p) + indent +
                               "Position in tasklist: " + std::to_string(p) + indent +
                               "Position in element data: " + std::to_string(q) + indent + db.ElementCaption(element),
                           true);
            mismatches.Add(p, false);
          }
        } catch (const std::exception& e) {
          // Caught for each task, so one unreadable element does not stop the check of the rest.
          box.AddMessage("Error verifying task #" + std::to_string(p) + "\r\n" + e.what(), true);
        }
      }
      box.ShowDone(n);
      for (int32_t i = 1; i <= mismatches.Count(); ++i) {
        const int32_t p = mismatches.GetItem(i);
        if (p == 0) continue;
        ShowInformation("Deleting mismatched " + TaskAtPosText(p));
        DeleteTask(p);
      }
      box.Finish();
    }
    CloseFile(opened);
  } catch (const std::exception& e) {
    ShowExceptionError("Error verifying tasklist " + base_, e);
  }
  if (reporting) CloseReportFile(true);
}

}  // namespace kv
