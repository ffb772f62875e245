#include "contents/ui/contents_windows.h"

#include <QTableWidget>

#include "collection/database.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/element_pars_dialog.h"
#include "contents/ui/interval_dialog_form.h"
#include "contents/ui/params_form.h"
#include "contents/ui/path_list_form.h"
#include "contents/ui/task_manager_form.h"
#include "foundation/conversions.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/ui/program_windows.h"

namespace kv {

TContentsWindows::TContentsWindows(TDatabase& db)
    : db_(db),
      contents_(std::make_unique<TContentsForm>(db)),
      params_(std::make_unique<TParamsForm>(db)),
      pathList_(std::make_unique<TPathListForm>(db)),
      previous_(ContentsSeam.Install(this)) {
  // The ancestors window lists in the tree's font.
  contents_->FontChosen = [this](const QFont& font) { pathList_->SetListFont(font); };
}

TContentsWindows::~TContentsWindows() { ContentsSeam.Install(previous_ == this ? nullptr : previous_); }

void TContentsWindows::ShowAncestors(int32_t element) {
  pathList_->SetListFont(contents_->TreeFont());
  pathList_->ShowFor(element);
}

void TContentsWindows::SetContentsMinimized(bool minimized) {
  if (minimized)
    contents_->showMinimized();
  else if (contents_->isMinimized())
    contents_->showNormal();
}

void TContentsWindows::InvalidateTree() {
  // Read again from the collection when it is next shown.
  contents_->Engine().Tree().Reset();
}

void TContentsWindows::GetContentsOptions(TContentsOptions& options) { options = contents_->Engine().Options; }

void TContentsWindows::SetContentsOptions(const TContentsOptions& options) {
  contents_->Engine().Options = options;
  contents_->ShowOptions();
}

void TContentsWindows::GetContentsFont(TFontRecord& font) {
  FontToFontRecord(FromQFont(contents_->TreeFont()), font);
}

void TContentsWindows::SetContentsFont(const TFontRecord& record) {
  TFont font;
  FontRecordToFont(font, record);
  contents_->SetTreeFont(ToQFont(font));
  pathList_->SetListFont(contents_->TreeFont());
}

void TContentsWindows::MakeVisible(int32_t element, bool resetSelection) {
  contents_->Engine().MakeVisible(element, resetSelection);
}

void TContentsWindows::RestoreElementNode(int32_t element) { contents_->Engine().RestoreElementNode(element); }

void TContentsWindows::UnrestoreNode(int32_t element) { contents_->Engine().UnrestoreNode(element); }

void TContentsWindows::UpdateCaption() { contents_->Engine().UpdateCaption(); }

void TContentsWindows::ApplyContentsAccess() { contents_->ApplyAccessMode(); }

void TContentsWindows::StartElementChoice(const TElementChoice& choice) {
  contents_->Engine().StartElementChoice(choice);
  contents_->ShowOptions();
}

void TContentsWindows::EndElementChoiceOf(IElementChoiceCaller* caller) {
  if (contents_) contents_->Engine().EndElementChoiceOf(caller);
}

void TContentsWindows::SetParamsMinimized(bool minimized) {
  if (minimized)
    params_->showMinimized();
  else if (params_->isMinimized())
    params_->showNormal();
}

void TContentsWindows::ParamsClearData() { params_->ClearData(); }

void TContentsWindows::ParamsShowElementData(int32_t element) { params_->ShowElementData(element); }

void TContentsWindows::ParamsShowRepetitionResults(const TRepetitionData& data) { params_->ShowRepetitionData(data); }

void TContentsWindows::ParamsShowTopicRepetitionData(const TItemInfo& info) { params_->ShowTopicRepetitionData(info); }

bool TContentsWindows::EditElementParameters(int32_t element) {
  bool ok = false;
  try {
    TElementParsDlg dialog(db_, element, ElWind);
    ok = dialog.exec() == QDialog::Accepted;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot open element parameters", e);
  }
  // Back to the element window, as from the interval dialog.
  ElementWindowSeam->SetDefaultFocus();
  return ok;
}

bool TContentsWindows::AskForInterval(int32_t& interval, int32_t min, int32_t max) {
  return kv::AskForInterval(&db_, interval, min, max);
}

bool TContentsWindows::AskForDate(TDateTime& date) { return kv::AskForDate(&db_, date); }

bool TContentsWindows::TaskManagerOpen() { return TaskManager != nullptr; }

void TContentsWindows::TaskManagerFocusGrid() {
  if (TaskManager) TaskManager->Grid()->setFocus();
}

void TContentsWindows::LoadTasklist(bool force) {
  if (TaskManager) TaskManager->Engine().Refresh(TaskManager->Engine().SelectedTask(), force);
}

}  // namespace kv
