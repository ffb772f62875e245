/*
 * Owns the tree windows, the element data window and the ancestors window, and carries out what
 * other modules ask for through ContentsSeam, mostly by handing the call on to a window or its
 * engine. While a second tree window exists, the two engines point at each other through Other. A
 * tree window reaches back here through its Windows pointer, which is set and cleared by hand as
 * windows come and go. ElWind and TaskManager are globals that may be null, so they are tested
 * before being dereferenced.
 */
#include "contents/ui/contents_windows.h"

#include <QTableWidget>

#include "collection/database.h"
#include "contents/ui/contents_form.h"
#include "contents/edit_settings.h"
#include "contents/window_arrangement.h"
#include "contents/ui/element_pars_dialog.h"
#include "contents/ui/interval_dialog_form.h"
#include "contents/ui/params_form.h"
#include "contents/ui/path_list_form.h"
#include "contents/ui/task_manager_form.h"
#include "foundation/conversions.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/ui/program_windows.h"
#include "foundation/window_placement.h"
#include "gui/qt_fonts.h"

namespace kv {

// previous_ is initialized last, by declaration order, so calls through the seam find the windows
// already made.
TContentsWindows::TContentsWindows(TDatabase& db)
    : db_(db),
      contents_(std::make_unique<TContentsForm>(db)),
      params_(std::make_unique<TParamsForm>(db)),
      pathList_(std::make_unique<TPathListForm>(db)),
      previous_(ContentsSeam.Install(this)) {
  contents_->Windows = this;
  // The ancestors window lists in the tree's font.
  contents_->FontChosen = [this](const QFont& font) { pathList_->SetListFont(font); };
}

// The pointers are cleared first because the windows are destroyed only after this body and must
// not call back into an object that is going. The seam then returns to what was installed before,
// so nested objects of this class must go in reverse order of their making.
TContentsWindows::~TContentsWindows() {
  contents_->Windows = nullptr;
  if (mirror_) mirror_->Windows = nullptr;
  ContentsSeam.Install(previous_ == this ? nullptr : previous_);
}

namespace {

// x() and y() include the window frame, width() and height() leave it out; move() and resize() in
// Place count the same way, so a placement read here can be written back unchanged.
TWindowPlacement PlacementOf(const QWidget& w) { return {w.x(), w.y(), w.width(), w.height()}; }

void Place(QWidget& w, const TWindowPlacement& p) {
  w.move(p.Left, p.Top);
  w.resize(p.Width, p.Height);
}

}  // namespace

void TContentsWindows::OpenMirror() {
  TContentsForm& main = *contents_;
  main.show();
  if (!mirror_) {
    mirror_ = std::make_unique<TContentsForm>(db_, true);
    mirror_->Engine().Other = &main.Engine();
    main.Engine().Other = &mirror_->Engine();
    mirror_->ApplyAccessMode();
  }
  const TMirrorArrangement at = MirrorArrangement(ScreenWidth, ScreenHeight);
  main.showNormal();
  Place(main, at.Main);
  Place(*mirror_, at.Mirror);
  mirror_->Engine().UpdateCaption();
  mirror_->SetTreeFont(main.TreeFont());
  mirror_->show();
  mirror_->raise();
  // Told of moves and closes only once it stands where it belongs.
  mirror_->Windows = this;
}

// release() empties mirror_ at once, so a second call returns early, even one made while the
// window hides. deleteLater then deletes the window once control is back in the event loop. Both
// Other links are cut before that, or the main engine would keep a pointer to a deleted one.
void TContentsWindows::CloseMirror() {
  if (!mirror_) return;
  TContentsForm* mirror = mirror_.release();
  // A branch it waits to move has nowhere to go.
  contents_->Engine().EndElementChoiceOf(&mirror->Engine());
  mirror->Windows = nullptr;
  contents_->Engine().Other = nullptr;
  mirror->Engine().Other = nullptr;
  mirror->hide();
  mirror->deleteLater();
}

void TContentsWindows::ArrangeForReview(TContentsForm& tree) {
  QWidget* element = ElWind;
  // Without an element window half the screen's height stands in: 1000 gives 500.
  const TReviewArrangement at =
      ReviewArrangement(ScreenWidth, ScreenHeight, element != nullptr ? element->height() : ScreenHeight / 2);
  tree.showNormal();
  Place(tree, at.Contents);
  Place(*params_, at.Params);
  params_->showNormal();
  params_->raise();
  if (element != nullptr) {
    element->showNormal();
    Place(*element, at.Element);
  }
  ElementWindowSeam->ShowElementWindow();
  tree.Engine().BringUp(true);
  tree.Engine().SynchClick(true);
  tree.ShowOptions();
}

void TContentsWindows::FollowNeighbours(TContentsForm& tree) {
  if (mirror_) {
    // While OpenMirror is still placing a new mirror its Windows is null, so a resize of the main
    // window does not move it yet.
    if (&tree == contents_.get() && mirror_->Windows != nullptr)
      Place(*mirror_, MirrorBeside(PlacementOf(tree), ScreenWidth));
    return;
  }
  QWidget* element = ElWind;
  if (element == nullptr) return;
  const TWindowPlacement edge = PlacementOf(tree);
  const std::optional<TWindowPlacement> at = FollowingNeighbour(edge, PlacementOf(*element), ScreenWidth);
  if (!at) return;
  Place(*element, *at);
  // The data window keeps its own Top and Height and takes only the element window's column: if
  // that moves to Left 400 with Width 600, so does this one.
  TWindowPlacement data = PlacementOf(*params_);
  data.Left = at->Left;
  data.Width = at->Width;
  Place(*params_, data);
}

void TContentsWindows::ShowAncestors(int32_t element) {
  pathList_->SetListFont(contents_->TreeFont());
  pathList_->ShowFor(element);
}

// Restores only a window that is minimized: a plain showNormal() would also shrink a maximized
// window and show a hidden one.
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

void TContentsWindows::ApplyInterfaceTexts() {
  contents_->ApplyInterfaceTexts();
  if (mirror_) mirror_->ApplyInterfaceTexts();
}

void TContentsWindows::ApplyContentsAccess() { contents_->ApplyAccessMode(); }

void TContentsWindows::StartElementChoice(const TElementChoice& choice) {
  contents_->Engine().StartElementChoice(choice);
  contents_->ShowOptions();
}

void TContentsWindows::EndElementChoiceOf(IElementChoiceCaller* caller) {
  if (contents_) contents_->Engine().EndElementChoiceOf(caller);
}

void TContentsWindows::MoveElementTo(int32_t element, int32_t target) {
  contents_->Engine().MoveElementTo(element, target, DragDropMode);
}

void TContentsWindows::MoveElementToCategory(int32_t element, int32_t category, bool ask, int32_t templ) {
  contents_->Engine().MoveElementToCategory(element, category, ask, templ);
}

void TContentsWindows::CloseContents() { contents_->close(); }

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

// An exception from making or running the dialog is shown as an error and leaves ok false, so the
// caller gets the same result as for a cancel, and the focus still goes back.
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

// The kv:: is needed: inside the class the plain name finds this member, which hides the free
// function.
bool TContentsWindows::AskForInterval(int32_t& interval, int32_t min, int32_t max) {
  return kv::AskForInterval(&db_, interval, min, max);
}

bool TContentsWindows::AskForDate(TDateTime& date) { return kv::AskForDate(&db_, date); }

bool TContentsWindows::TaskManagerOpen() { return TaskManager != nullptr; }

void TContentsWindows::TaskManagerFocusGrid() {
  if (TaskManager) TaskManager->Grid()->setFocus();
}

// Does nothing while no task manager is open; otherwise the refresh is given the task selected at
// that moment.
void TContentsWindows::LoadTasklist(bool force) {
  if (TaskManager) TaskManager->Engine().Refresh(TaskManager->Engine().SelectedTask(), force);
}

}  // namespace kv
