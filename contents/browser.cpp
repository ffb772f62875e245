#include "contents/browser.h"

#include <filesystem>
#include <string>

#include "collection/database.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/shell_services.h"

namespace kv {

TBrowser::TBrowser(TDatabase& db, TBrowserKind kind, const TBrowserColumns& columns)
    : Kind(kind), db_(db), model_(db, columns) {}

TBrowser::~TBrowser() { ContentsSeam->EndElementChoiceOf(this); }

void TBrowser::FillOut(const TBrowserParameters& parameters) {
  Parameters = parameters;
  Filling = true;
  auto items = std::make_unique<TItems>(db_, Kind);
  items->FillOut(parameters);
  model_.SetItems(std::move(items));
  Filling = false;
}

void TBrowser::Open(const TBrowserParameters& parameters) {
  FillOut(parameters);
  // The titles of the first rows are read with the text registry held open.
  TRegistryFiles texts(db_.GetRegistry(1));
  UpdateCaption();
  Synch = true;
  LocateShownElement(false);
  SaveLastBrowser();
  RefreshGrid();
}

std::string TBrowser::Title() { return BrowserTitle(db_, Kind, Parameters); }

void TBrowser::UpdateCaption() {
  try {
    if (view_ != nullptr) view_->SetCaption(BrowserCaption(Title(), ElementCount(), ShellSeam->TranslationInUse()));
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting browser caption", e);
  }
}

void TBrowser::RefreshGrid() {
  try {
    TRegistryFiles texts(db_.GetRegistry(1));
    model_.Refresh();
    if (view_ == nullptr) return;
    const int row = view_->CurrentRow();
    if (row >= 0 && ElementAtRow(row + 1) != ElementWindowSeam->ElementNo()) RowSelected(row);
  } catch (const std::exception& e) {
    ShowExceptionError("Error refreshing the browser", e);
  }
}

bool TBrowser::LocateElement(int32_t element, bool report) {
  try {
    const int32_t position = model_.Items() != nullptr ? model_.Items()->IndexOf(element) : 0;
    if (position == 0) {
      if (report)
        ShowInformation("Element not included in the browser:\r\n" + db_.ElementCaption(ElementWindowSeam->ElementNo()));
      return false;
    }
    model_.FillRow(position - 1);
    if (view_ != nullptr) {
      view_->SetCurrentRow(position - 1);
      // Asked for, the row is shown even when it was the current one.
      if (report) {
        view_->FocusGrid();
        view_->SetStatus("The element window's element is row " + std::to_string(position) + " of " +
                         std::to_string(ElementCount()));
      }
    }
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error locating element window element in the browser", e);
    return false;
  }
}

bool TBrowser::LocateShownElement(bool report) { return LocateElement(ElementWindowSeam->ElementNo(), report); }

void TBrowser::RowSelected(int row) {
  if (row < 0 || row >= ElementCount()) return;
  const TBrowserRow& r = model_.FillRow(row);
  if (Synch && !r.Deleted) ShowRowElement(row, false);
}

void TBrowser::ShowRowElement(int row, bool force) {
  try {
    const int32_t element = ElementAtRow(row + 1);
    if (element == ElementWindowSeam->ElementNo() && !force) return;
    if (element < 1 || element > db_.GetElementCount() || db_.IsDeleted(element)) {
      model_.MarkRowDeleted(row);
      if (view_ != nullptr) view_->FocusGrid();
      return;
    }
    if (view_ != nullptr)
      view_->PostShowElement(element);
    else
      ShowBrowserElement(element);
  } catch (const std::exception& e) {
    ShowExceptionError("Error displaying new element", e);
  }
}

void TBrowser::ShowBrowserElement(int32_t element) {
  Filling = true;
  ElementWindowSeam->GoToElement(element);
  Filling = false;
}

void TBrowser::GoToSelected() {
  if (view_ == nullptr) return;
  const int32_t element = ElementAtRow(view_->CurrentRow() + 1);
  if (element < 1 || element > db_.GetElementCount() || db_.IsDeleted(element)) return;
  ElementWindowSeam->ShowElementWindow();
  ShowBrowserElement(element);
}

void TBrowser::RandomReview() {
  if (view_ == nullptr || model_.Items() == nullptr) return;
  const int32_t position = model_.Items()->RandomIndex(view_->CurrentRow() + 1);
  if (position != 0) view_->SetCurrentRow(position - 1);
}

void TBrowser::SaveLastBrowser() {
  if (model_.Items() == nullptr || db_.IsReadOnly()) return;
  try {
    std::string folder;
    db_.GetSubsetsFolder(folder);
    const std::filesystem::path dir(folder);
    std::error_code ec;
    // The last set becomes the previous one: renamed, as it is replaced next.
    if (std::filesystem::exists(dir / LastBrowserFile, ec))
      std::filesystem::rename(dir / LastBrowserFile, dir / PreviousBrowserFile);
    TQueue& set = model_.Items()->Elements;
    const std::filesystem::path last = dir / LastBrowserFile;
    if (!set.SaveToFile(last.string())) return;
    const char* own = Kind == bkElements ? "last_all.sub" : Kind == bkPending ? "last_pending.sub"
                                        : Kind == bkMemorized ? "last_memorized.sub" : nullptr;
    if (own == nullptr) return;
    // Queue files are only ever replaced whole, never changed in place, so
    // the kind's file may share the last browser's bytes.
    std::filesystem::remove(dir / own, ec);
    if (set.Count() == 0) return;
    std::filesystem::create_hard_link(last, dir / own, ec);
    if (ec) set.SaveToFile((dir / own).string());
  } catch (const std::exception& e) {
    ShowExceptionError("Error saving last browser", e);
  }
}

}  // namespace kv
