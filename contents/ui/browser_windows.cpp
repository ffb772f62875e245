/*
 * Keeps one slot and one bit per browser kind, and opens, refreshes, raises and closes the windows
 * by them. OpenBrowser first asks for what the kind needs, then reuses the open window or closes
 * the others and makes a new one, fills it, and sets the bit at the end. Browser hands out a
 * slot's window while the bit is set, so the refreshing and raising methods pass over the rest.
 * The windows delete themselves on closing, which is why the slots are guarded pointers.
 */
#include "contents/ui/browser_windows.h"

#include <QTableView>
#include <filesystem>

#include "collection/database.h"
#include "contents/ui/browser_form.h"
#include "contents/ui/element_filter_form.h"
#include "foundation/cursor.h"
#include "foundation/errors.h"
#include "foundation/file_selection.h"
#include "foundation/ui/window_placement_ui.h"

namespace kv {

TBrowserWindows::TBrowserWindows(TDatabase& db, QWidget* elementData) : db_(db), elementData_(elementData) {}

TBrowserWindows::~TBrowserWindows() {
  // OnClosed is dropped before the delete because it writes to openKinds_ and current_ of an
  // object already being destroyed. A slot whose window has gone holds null, and deleting null
  // does nothing.
  for (auto& form : forms_) {
    if (form) form->OnClosed = nullptr;
    delete form.data();
  }
}

TBrowserForm* TBrowserWindows::Browser(TBrowserKind kind) const {
  // The range test stands first, since IsOpen shifts by the kind and the array is indexed with it:
  // 19 gives nullptr before either happens.
  return kind < BrowserKindCount && IsOpen(kind) ? forms_[kind].data() : nullptr;
}

TBrowserForm* TBrowserWindows::CurrentBrowser() const { return current_.data(); }

bool TBrowserWindows::PrepareBrowserParameters(TBrowserKind kind, TBrowserParameters& p) {
  try {
    switch (kind) {
      case bkFiltered: return ShowElementFilter(db_, TFilterMode::Current);
      case bkLeeches:
      case bkSemiLeeches: return ShowElementFilter(db_, TFilterMode::Leech);
      case bkSubset:
        if (p.SubsetFile.empty()) p.SubsetFile = BrowseForSubsetFile();
        return !p.SubsetFile.empty();
      case bkElementRange: {
        int32_t from = 1, to = db_.GetElementCount();
        if (!InputRange(from, to, 1, db_.GetElementCount())) return false;
        p.FromElement = from;
        p.ToElement = to;
        return true;
      }
      default: return true;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error processing browser dialog", e);
    return false;
  }
}

void TBrowserWindows::OpenBrowser(TBrowserKind kind, const TBrowserParameters& parameters) {
  if (kind >= BrowserKindCount) return;
  try {
    // A copy, because the questions write their answers (file, range) into it and the caller's
    // parameters are const.
    TBrowserParameters p = parameters;
    if (!PrepareBrowserParameters(kind, p)) return;
    // Made after the questions, so that their dialogs do not run under the wait cursor.
    TWaitCursor wait;
    TBrowserForm* form = Browser(kind);
    bool created = false;
    if (form != nullptr) {
      if (current_ == form) current_ = nullptr;
    } else {
      CloseBrowsers();
      form = new TBrowserForm(db_, kind);
      form->setAttribute(Qt::WA_DeleteOnClose);
      form->ElementDataWindow = elementData_;
      form->OnClosed = [this, kind] {
        // Clears this kind's bit alone: for kind 3 the mask is ~8.
        openKinds_ &= ~(1u << kind);
        if (current_ == forms_[kind]) current_ = nullptr;
      };
      form->OnActivated = [this, form] { current_ = form; };
      form->OnBrowseSubset = [this](const std::string& file) { BrowseSubsetFile(file); };
      forms_[kind] = form;
      created = true;
    }
    try {
      form->Open(p);
    } catch (...) {
      // A window made by this call goes again when its set cannot be opened, and its slot turns
      // null by itself. A window that was open before is kept. The outer handler reports the
      // error.
      if (created) delete form;
      throw;
    }
    RestoreWindowPlacement(form, "Browser");
    if (form->Engine().Model().Items() == nullptr) return;
    form->BringUp();
    form->FocusGrid();
    openKinds_ |= 1u << kind;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot open the browser", e);
  }
}

void TBrowserWindows::BrowseSubsetFile(const std::string& fileName) {
  TBrowserParameters p;
  p.SubsetFile = fileName;
  OpenBrowser(bkSubset, p);
}

bool TBrowserWindows::BrowseSubsetIfAny(const std::string& fileName) {
  std::error_code ec;
  // With the error code nothing is thrown: a file that cannot be measured, for instance a missing
  // one, takes the same path as an empty one.
  const auto size = std::filesystem::file_size(fileName, ec);
  if (!ec && size > 0) {
    BrowseSubsetFile(fileName);
    return true;
  }
  std::filesystem::remove(fileName, ec);
  ShowInformation("No elements found");
  return false;
}

void TBrowserWindows::BrowseDayRange(int32_t firstDay, int32_t lastDay, uint8_t flag) {
  TBrowserParameters p;
  // Days are passed on in 16 bits. Clamping first turns -5 into 0 and 70000 into 65535, where the
  // bare cast would wrap 70000 to 4464.
  p.FromDay = static_cast<uint16_t>(std::clamp(firstDay, 0, 65535));
  p.ToDay = static_cast<uint16_t>(std::clamp(lastDay, 0, 65535));
  p.TypeFilter = flag;
  OpenBrowser(bkOutstandingDays, p);
}

void TBrowserWindows::CloseBrowsers() {
  try {
    for (int kind = 0; kind < BrowserKindCount; ++kind)
      if (IsOpen(static_cast<TBrowserKind>(kind)) && forms_[kind]) forms_[kind]->close();
  } catch (const std::exception&) {
    ShowError("Error closing browsers");
  }
}

void TBrowserWindows::RefreshBrowsers() {
  try {
    for (int kind = 0; kind < BrowserKindCount; ++kind)
      if (TBrowserForm* form = Browser(static_cast<TBrowserKind>(kind))) {
        form->Engine().RefreshGrid();
        form->StringGrid1->viewport()->update();
      }
  } catch (const std::exception& e) {
    ShowExceptionError("Error refreshing browsers", e);
  }
}

void TBrowserWindows::RefreshBrowserRows(int32_t element) {
  try {
    for (int kind = 0; kind < BrowserKindCount; ++kind) {
      TBrowserForm* form = Browser(static_cast<TBrowserKind>(kind));
      if (form == nullptr || form->Engine().Model().Items() == nullptr) continue;
      const int32_t position = form->Engine().Model().Items()->IndexOf(element);
      // Positions count from 1 and grid rows from 0, so position 1 is row 0; an element outside
      // the set gives no row to refresh.
      if (position > 0) form->Engine().Model().RefreshRow(position - 1);
      form->StringGrid1->viewport()->update();
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error refreshing the browser", e);
  }
}

void TBrowserWindows::BringUpFirstBrowser() {
  for (int kind = 0; kind < BrowserKindCount; ++kind)
    if (TBrowserForm* form = Browser(static_cast<TBrowserKind>(kind))) {
      form->BringUp();
      return;
    }
}

bool TBrowserWindows::BringUpAnyBrowser() {
  try {
    for (int kind = 0; kind < BrowserKindCount; ++kind)
      if (TBrowserForm* form = Browser(static_cast<TBrowserKind>(kind))) {
        form->BringUp();
        return true;
      }
  } catch (const std::exception& e) {
    ShowExceptionError("Error activating browser", e);
  }
  return false;
}

}  // namespace kv
