// Finding a text among the titles of the browser's rows. Rows are read only
// as the search reaches them.
#include <cstdlib>

#include "collection/database.h"
#include "contents/browser.h"
#include "contents/search_settings.h"
#include "foundation/cursor.h"
#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "foundation/text_search.h"
#include "platform/codepage.h"

namespace kv {

namespace {
// Forcing soDown leaves the direction bit to mean only which way FindNext walks the rows. A result
// of 0 counts as no match.
bool TitleHolds(const TBrowserRow& row, const TTitleSearch& search) {
  // The whole title is searched, whichever way the dialog looks.
  return SearchString(row.Texts[bfTitle], search.Text, static_cast<TSearchOptions>(search.Options | soDown)) != 0;
}
}  // namespace

// The text is converted to the stored encoding because it is compared with row texts. Direction is
// carried over from LastSearch, while case and whole-word matching come from SearchSettings.
TTitleSearch TBrowser::CurrentSearch() const {
  TTitleSearch search;
  const std::string ini = db_.CollectionOpen ? db_.CollectionFile("search.ini") : std::string();
  search.Text = Utf8ToStored(CurrentSearchText(ini));
  search.Options = static_cast<uint16_t>((LastSearch.Options & soDown) | (SearchSettings.CaseSensitive ? soMatchCase : 0) |
                                         (SearchSettings.MatchWords ? soWholeWord : 0));
  return search;
}

// Walks from the row next to the current one to the end of the set in the search direction,
// without wrapping round. Returns true only after moving the grid to a match.
bool TBrowser::FindNext(const TTitleSearch& search) {
  if (search.Text.empty() || view_ == nullptr) return false;
  LastSearch = search;
  try {
    TWaitCursor wait;
    TRegistryFiles texts(db_.GetRegistry(1));
    const int step = (search.Options & soDown) != 0 ? 1 : -1;
    const int start = view_->CurrentRow();  // 0-based; -1 before the first row
    const int end = step > 0 ? ElementCount() : -1;
    TProgressBox progress(false);
    bool opened = false;
    // With no current row, start is -1. Searching down then begins at row 0, but searching up
    // begins at -2, already past end, and only the row >= 0 test stops the loop.
    for (int row = start + step; row != end && row >= 0; row += step) {
      // The progress box opens at the first row reached whose 1-based number divides by 40, so a
      // short search shows none.
      if ((row + 1) % 40 == 0) {
        if (!opened) {
          progress.Start("Searching for \"" + search.Text + "\"", std::abs(end - start));
          opened = true;
        }
        progress.ShowDone(std::abs(row - start));
        // An interrupted search leaves here, before the "Text not found" message.
        if (progress.Break()) return false;
      }
      if (TitleHolds(model_.FillRow(row), search)) {
        view_->SetCurrentRow(row);
        view_->CloseFindDialog();
        return true;
      }
    }
    ShowInformation("Text not found\r\n\"" + search.Text + "\"");
  } catch (const std::exception& e) {
    ShowExceptionError("Error searching for " + search.Text, e);
  }
  return false;
}

// Marks every matching row from the top, whatever the current row or direction, then opens a
// subset child.
void TBrowser::FindAll(const TTitleSearch& search) {
  if (search.Text.empty() || view_ == nullptr) return;
  LastSearch = search;
  const std::string caption = Title();
  try {
    TRegistryFiles texts(db_.GetRegistry(1));
    int32_t found = 0;
    TProgressBox progress(false);
    bool opened = false;
    for (int row = 0; row < ElementCount(); ++row) {
      if ((row + 1) % 40 == 0) {
        if (!opened) {
          progress.Start("Searching for \"" + search.Text + "\" in browser: " + caption, ElementCount());
          opened = true;
        }
        progress.ShowDone(row + 1);
        // Leaves only the loop, so the rows marked so far still go on to the child.
        if (progress.Break()) break;
      }
      if (TitleHolds(model_.FillRow(row), search)) {
        model_.SetMark(row, TRowMark::Selected);
        ++found;
      }
    }
    progress.Finish();
    if (found > 0)
      view_->CloseFindDialog();
    else
      ShowInformation("Text not found\r\n\"" + caption + "\"");
    // Rows marked before stay marked, so the child shows them too.
    OpenChildBrowser(bkSubset);
  } catch (const std::exception& e) {
    ShowExceptionError("Error searching for " + caption, e);
  }
}

}  // namespace kv
