/*
 * Puts the engine's element set on screen as a grid with a tool bar, a popup menu and a status
 * line. User input goes through RunCommand, SortByColumn or the grid's signals into engine_, and
 * the engine answers by calling back through the IBrowserView methods, for which the form
 * registers itself once its widgets exist. After a command has run, RefreshCommands works out the
 * state of the actions again. The column layout is shared through the global BrowserColumns:
 * SetupColumns reads it, and StoreColumnLayout writes it back when a column is moved and when the
 * window closes. The grid shows a model that lives inside engine_, so the grid has to be destroyed
 * first.
 */
#include "contents/ui/browser_form.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QMenu>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "collection/database.h"
#include "contents/search_settings.h"
#include "contents/ui/element_filter_form.h"
#include "contents/ui/member_requests.h"
#include "contents/ui/process_menu.h"
#include "foundation/text_search.h"
#include "foundation/ui/find_dialog.h"
#include "scheduling/ui/postpone_dialog.h"
#include "contents/ui/state_images.h"
#include "foundation/collection_access.h"
#include "foundation/element_window_services.h"
#include "foundation/shell_services.h"
#include "foundation/ui/program_windows.h"
#include "foundation/ui/window_placement_ui.h"
#include "foundation/window_placement.h"
#include "platform/codepage.h"
#include "scheduling/ui/mercy_window.h"

namespace kv {

namespace {
constexpr const char* PlacementName = "Browser";

// Type cells write their word smaller beside the state image, so that the
// narrow column holds both.
class TBrowserCellDelegate final : public QStyledItemDelegate {
 public:
  // Holds the model by reference. The delegate is a child of the grid, and the form's destructor
  // deletes the grid while engine_ still exists, so the reference stays valid.
  TBrowserCellDelegate(TBrowserModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

 protected:
  // The base class fills the option from the model first, so the changes below have to follow it.
  // A 10 point font becomes 6 points in type cells. Fonts of 8 points or less stay as they are,
  // and so does a font set in pixels, whose point size reads as -1.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->decorationSize = QSize(14, 14);
    if (model_.FieldOfColumn(index.column()) == bfType && option->font.pointSizeF() > 8)
      option->font.setPointSizeF(std::round(option->font.pointSizeF() * 0.6));
  }

 private:
  TBrowserModel& model_;
};
}  // namespace

TBrowserForm::TBrowserForm(TDatabase& db, TBrowserKind kind, QWidget* parent)
    : QWidget(parent, Qt::Window), engine_(db, kind, BrowserColumns) {
  setObjectName("Browser");
  setWindowTitle("Collecting ...");
  StringGrid1 = new QTableView(this);
  StringGrid1->setObjectName("StringGrid1");
  StringGrid1->setModel(&engine_.Model());
  StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->setWordWrap(false);
  StringGrid1->verticalHeader()->hide();
  StringGrid1->horizontalHeader()->setSectionsMovable(true);
  StringGrid1->horizontalHeader()->setHighlightSections(false);
  // The filter sees the grid's key presses before the table does, so eventFilter can give Enter,
  // Home and End their own meaning.
  StringGrid1->installEventFilter(this);
  // Presses and drags in the cells and the header count towards telling a
  // header click from the end of a column drag.
  StringGrid1->viewport()->installEventFilter(this);
  StringGrid1->horizontalHeader()->viewport()->installEventFilter(this);
  StringGrid1->setItemDelegate(new TBrowserCellDelegate(engine_.Model(), StringGrid1));
  engine_.Model().StateImages = ItemImageDecorations();
  // Rows are as high as the knowledge tree's font asks.
  const int rowHeight = static_cast<int>(std::lround(std::abs(fontMetrics().height()) * 1.3));
  StringGrid1->verticalHeader()->setDefaultSectionSize(rowHeight);
  StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

  SpeedBar = new QToolBar(this);
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  // Needs SpeedBar and PopupMenu1, which it fills.
  BuildCommands();
  StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  // The point arrives in the viewport's coordinates, so it is the viewport that maps it to the
  // screen. Without full access, or while a translation is in use, a right click shows nothing.
  connect(StringGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (CollectionAccess == amFullAccess && !ShellSeam->TranslationInUse())
      PopupMenu1->popup(StringGrid1->viewport()->mapToGlobal(at));
  });

  // Must come after setModel, which creates the selection model. The slot uses StatusLine, which
  // is made further down, so no row may be selected before that. While the engine is filling the
  // model, changes of the current row are not passed on to it as a choice of row.
  connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            StatusLine->clear();
            if (!engine_.Filling) engine_.RowSelected(current.row());
          });
  connect(StringGrid1, &QTableView::doubleClicked, this, [this] { RunCommand(TBrowserCommand::View); });
  // A click in the selection column marks or unmarks the row.
  connect(StringGrid1, &QTableView::clicked, this, [this](const QModelIndex& index) {
    // The engine counts rows from 1 here, while the model counts from 0: a click in the top row
    // passes 1.
    if (engine_.Model().FieldOfColumn(index.column()) == bfSel) engine_.ToggleRow(index.row() + 1, false);
  });
  // Resizing a column does not come through here; new widths are stored at the next move or when
  // the window closes.
  connect(StringGrid1->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { StoreColumnLayout(); });
  StringGrid1->horizontalHeader()->setSectionsClickable(true);
  connect(StringGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) {
    // Posted, as the header's own click handling is not over yet.
    QTimer::singleShot(0, this, [this, logical] { SortByColumn(logical); });
  });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(SpeedBar);
  layout->addWidget(StringGrid1, 1);
  auto* status = new QStatusBar(this);
  status->setSizeGripEnabled(false);
  StatusLine = new QLabel(status);
  StatusLine->setObjectName("StatusLine");
  status->addWidget(StatusLine, 1);
  layout->addWidget(status);
  // The answer to a member request arrives through this callback, separately from the command that
  // asked, so the actions are refreshed here as well.
  requests_ = std::make_unique<TMemberRequests>(
      this, [this](TRegistryKind kind, const TLinkRequest& request, int32_t member) {
        engine_.MemberAccepted(kind, request, member);
        RefreshCommands();
      });
  // Registered this late because the engine's calls reach the grid, StatusLine and requests_,
  // which must all exist by then.
  engine_.SetView(this);
  SetupColumns();
  resize(640, 480);
}

// The order matters. requests_ goes first because its callback uses engine_ and the actions. The
// view is then cleared so that the engine no longer calls a form being taken apart, and the
// filters are removed because eventFilter reads StringGrid1. The grid is deleted by hand because
// the members, engine_ with its model among them, are destroyed before QWidget deletes its
// children.
TBrowserForm::~TBrowserForm() {
  requests_.reset();
  engine_.SetView(nullptr);
  StringGrid1->removeEventFilter(this);
  StringGrid1->viewport()->removeEventFilter(this);
  StringGrid1->horizontalHeader()->viewport()->removeEventFilter(this);
  delete StringGrid1;  // before the model it shows
}

// Makes one action for each row of the command table and lets the row's placement decide where it
// appears. A submenu is created when its first command turns up, so it stands in the popup at that
// place and is absent when no row asks for it. A tool button shares its action with the menu, so
// one refresh of the action serves both.
void TBrowserForm::BuildCommands() {
  QMenu* subset = nullptr;
  // A reference to the member, so that the submenu made in the loop is left in ChildMenu, where
  // RefreshCommands looks for it.
  QMenu*& child = ChildMenu;
  QMenu* sort = nullptr;
  auto addButton = [this](QAction* a, const char* text) {
    auto* b = new QToolButton(SpeedBar);
    b->setDefaultAction(a);
    // Set after the default action, because setDefaultAction puts the action's own text on the
    // button.
    b->setText(text);
    SpeedBar->addWidget(b);
  };
  for (const TBrowserCommandRow& row : BrowserCommands()) {
    QAction* a = NewCommandAction(this, row);
    switch (row.Placement) {
      case TBrowserPlacement::Menu: PopupMenu1->addAction(a); break;
      case TBrowserPlacement::MenuAndToolbar: PopupMenu1->addAction(a); [[fallthrough]];
      case TBrowserPlacement::Toolbar:
      case TBrowserPlacement::HiddenAndToolbar: addButton(a, row.ToolText); break;
      case TBrowserPlacement::Subset:
        if (subset == nullptr) subset = PopupMenu1->addMenu("&Subset");
        subset->addAction(a);
        break;
      case TBrowserPlacement::Child:
      case TBrowserPlacement::ChildAndToolbar:
        if (child == nullptr) child = PopupMenu1->addMenu("&Child");
        child->addAction(a);
        if (row.Placement == TBrowserPlacement::ChildAndToolbar) addButton(a, row.ToolText);
        break;
      case TBrowserPlacement::Sort:
        if (sort == nullptr) sort = PopupMenu1->addMenu("S&ort");
        sort->addAction(a);
        break;
      // The action gets no menu entry and no button, but it is still connected and kept in
      // actions_ below, so Action finds it and triggering it runs the command.
      case TBrowserPlacement::Hidden: break;
    }
    const TBrowserCommand id = row.Id;
    // A checkable action has already flipped its state; the engine's rule
    // decides it.
    connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
    actions_.Add(id, a);
  }
  // Finds a button by the action it carries, so it works only after the loop above has filled the
  // tool bar. A command without a button gives null, and the member then stays null.
  auto button = [this](TBrowserCommand id, const char* name) {
    for (QToolButton* b : SpeedBar->findChildren<QToolButton*>())
      if (b->defaultAction() == Action(id)) {
        b->setObjectName(name);
        return b;
      }
    return static_cast<QToolButton*>(nullptr);
  };
  GoToButton = button(TBrowserCommand::View, "GoToButton");
  GoToElWindElement = button(TBrowserCommand::FindCurrent, "GoToElWindElement");
  SynchButton = button(TBrowserCommand::Synch, "Synch");
  RandomBtn = button(TBrowserCommand::Randomize, "RandomBtn");
  ProcessElementsButton = button(TBrowserCommand::ProcessBrowser, "ProcessElementsButton");
  MemorizedButton = button(TBrowserCommand::ChildMemorized, "MemorizedButton");
  ToolButton1 = button(TBrowserCommand::ChildItems, "ToolButton1");
  TopicsBtn = button(TBrowserCommand::ChildTopics, "TopicsBtn");
  PostponeBtn = button(TBrowserCommand::Postpone, "PostponeBtn");
  SaveRepsButton = button(TBrowserCommand::SaveRepetitions, "SaveRepsButton");
  FindBtn = button(TBrowserCommand::Find, "FindBtn");
}

QAction* TBrowserForm::Action(TBrowserCommand id) const {
  return actions_.Find(id);
}

void TBrowserForm::SortByColumn(int logical) {
  // The engine knows columns by their place in the grid, as the user left
  // them, and their header text.
  QHeaderView* header = StringGrid1->horizontalHeader();
  // The call was posted by the click, so the index is checked again on arrival before it is used.
  if (logical < 0 || logical >= BrowserColumnCount) return;
  // A column with logical index 2 that was dragged to the front is passed as place 0, together
  // with the header text of model column 2.
  engine_.SortByColumn(header->visualIndex(logical), engine_.Model().Header(logical));
  RefreshCommands();
}

// The status line is cleared before the command runs, so that a message the command sets through
// SetStatus stays visible afterwards.
void TBrowserForm::RunCommand(TBrowserCommand id) {
  StatusLine->clear();
  engine_.Run(id);
  RefreshCommands();
}

// The context is taken once, so all actions are judged against the same state. The Child submenu's
// own entry has no row in the command table and has to be shown or hidden separately.
void TBrowserForm::RefreshCommands() {
  const TBrowserCommandContext context = engine_.CommandContext();
  actions_.Refresh([&context](TBrowserCommand command) { return BrowserCommandState(command, context); });
  if (ChildMenu != nullptr) ChildMenu->menuAction()->setVisible(context.Access != amReadOnly);
}

void TBrowserForm::Open(const TBrowserParameters& parameters) {
  engine_.Open(parameters);
  RefreshCommands();
}

// Reads the global user level on every call, so a change of level shows in the grid at the next
// SetupColumns.
bool TBrowserForm::Reduced() const { return UserLevel <= ulBasic; }

void TBrowserForm::SetupColumns() {
  QHeaderView* header = StringGrid1->horizontalHeader();
  if (Reduced()) {
    // Beginners see the titles only, across the window.
    for (int c = 0; c < BrowserColumnCount; ++c)
      header->resizeSection(c, engine_.Model().FieldOfColumn(c) == bfTitle ? std::max(width() - 20, 0) : 0);
    for (int c = 0; c < BrowserColumnCount; ++c) StringGrid1->setColumnHidden(c, header->sectionSize(c) == 0);
    header->hide();
    SpeedBar->hide();
    StringGrid1->setShowGrid(false);
    return;
  }
  for (int c = 0; c < BrowserColumnCount; ++c) {
    // Width 0 stands for a hidden column, the same convention StoreColumnLayout writes, so a
    // hidden column survives closing and reopening.
    StringGrid1->setColumnHidden(c, BrowserColumns[c].Width == 0);
    if (BrowserColumns[c].Width > 0) header->resizeSection(c, BrowserColumns[c].Width);
  }
  header->show();
  SpeedBar->show();
  StringGrid1->setShowGrid(true);
}

void TBrowserForm::StoreColumnLayout() {
  // In the reduced view all columns but the title are hidden, and storing that would overwrite the
  // full layout with zero widths.
  if (Reduced()) return;
  QHeaderView* header = StringGrid1->horizontalHeader();
  // Every column keeps its header once, in the order the user left them.
  for (int visual = 0; visual < BrowserColumnCount; ++visual) {
    // With the column of logical index 2 dragged to the front, visual 0 maps to logical 2 and
    // visual 1 to logical 0. Entry 0 of BrowserColumns then takes the moved column's name and
    // width, and entry 1 those of the former first column.
    const int logical = header->logicalIndex(visual);
    TBrowserColumn& column = BrowserColumns[visual];
    column.Name = BrowserColumnName(engine_.Model().Header(logical));
    column.Width = StringGrid1->isColumnHidden(logical) ? 0 : header->sectionSize(logical);
  }
}

// On a 1920 by 1080 screen w is 1917 and h is 1077. The reduced window goes to 191, 107 with a
// size of 639 by 359. Otherwise the browser takes the left 958 pixels, its right edge is 957, and
// the neighbours start at 958 with a width of 962. The browser is placed first because the others
// are measured from its edge.
void TBrowserForm::StandardLayout() {
  const int w = ScreenWidth - 3, h = ScreenHeight - 3;
  if (Reduced()) {
    setGeometry(w / 10, h / 10, w / 3, h / 3);
    return;
  }
  showNormal();
  setGeometry(0, 0, w / 2, h);
  if (ElWind) {
    ElWind->showNormal();
    ElWind->setGeometry(geometry().right() + 1, 0, ScreenWidth - geometry().right() - 1, ElWind->height());
  }
  if (ElementDataWindow) {
    ElementDataWindow->showNormal();
    const int top = ElWind ? ElWind->height() : 0;
    ElementDataWindow->setGeometry(geometry().right() + 1, top, ScreenWidth - geometry().right() - 1, h - top);
  }
  ElementWindowSeam->ShowElementWindow();
}

void TBrowserForm::ArrangeNeighbours() {
  // The element window and the element data window fill the screen to the
  // browser's right.
  const int left = frameGeometry().right() + 1;
  // When the browser reaches the screen's right edge nothing is left over, and the width is held
  // at 1 instead of falling to 0 or below. Each neighbour keeps its own top and height.
  const int width = std::max(ScreenWidth - left, 1);
  for (QWidget* w : {ElWind.data(), ElementDataWindow.data()})
    if (w != nullptr && w->isVisible()) w->setGeometry(left, w->y(), width, w->height());
}

void TBrowserForm::BringUp() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

// ---- IBrowserView ----------------------------------------------------------------------------

int TBrowserForm::CurrentRow() { return StringGrid1->currentIndex().isValid() ? StringGrid1->currentIndex().row() : -1; }

// Keeps the cell cursor in its column and falls back to column 0 when there is no current cell.
// Changing the row fires currentRowChanged, so this also clears the status line and, unless the
// engine is filling, reports the row to it.
void TBrowserForm::SetCurrentRow(int row) {
  QModelIndex current = StringGrid1->currentIndex();
  const int column = current.isValid() ? current.column() : 0;
  StringGrid1->setCurrentIndex(engine_.Model().index(row, column));
  StringGrid1->scrollTo(StringGrid1->currentIndex());
}

// Engine text is in the ANSI code page and is converted before Qt shows it.
void TBrowserForm::SetCaption(const std::string& caption) { setWindowTitle(AnsiToQString(caption)); }

void TBrowserForm::FocusGrid() { StringGrid1->setFocus(); }

void TBrowserForm::SetStatus(const std::string& text) { StatusLine->setText(AnsiToQString(text)); }

void TBrowserForm::CloseWindow() { close(); }

void TBrowserForm::BrowseSubsetFile(const std::string& fileName) {
  // Without a handler from the owner the request is dropped.
  if (OnBrowseSubset) OnBrowseSubset(fileName);
}

void TBrowserForm::ShowMercy(const std::vector<int32_t>& elements) { ShowMercyRescheduling(&elements); }

void TBrowserForm::OpenFindDialog(TTitleFind mode, const std::string& text) {
  // The dialog is built once and reused, so its callback reads the mode from this member when the
  // user confirms. A captured argument would keep the mode of the first opening.
  findMode_ = mode;
  if (FindDialog == nullptr) {
    FindDialog = new TFindDialog(this, [this](const TFindRequest& request) {
      // The text becomes the program's search text, which every title
      // search and F3 offer from then on.
      TakeFindSettings(SearchSettings, CutAtCharacter(request.Text), request.MatchCase, request.WholeWord);
      SearchSettings.Kind = findMode_ == TTitleFind::All ? TSearchKind::BrowserFindAll : TSearchKind::BrowserFind;
      TTitleSearch search;
      // The search text is held as UTF-8 while the engine compares ANSI text, hence the
      // conversion.
      search.Text = QStringToAnsi(QString::fromStdString(SearchSettings.SearchText));
      // Direction is a single bit: a forward search with matching case gives soDown and
      // soMatchCase, and a backward one leaves soDown out.
      search.Options = static_cast<uint16_t>((request.Backward ? 0 : soDown) | (request.MatchCase ? soMatchCase : 0) |
                                             (request.WholeWord ? soWholeWord : 0));
      switch (findMode_) {
        case TTitleFind::Next: engine_.FindNext(search); break;
        case TTitleFind::All: engine_.FindAll(search); break;
      }
      RefreshCommands();
    });
    FindDialog->setObjectName("BrowserFind");
  }
  FindDialog->setWindowTitle(mode == TTitleFind::All ? "Find all in the browser" : "Find in the browser");
  FindDialog->Open(AnsiToQString(text).toStdString());
}

void TBrowserForm::CloseFindDialog() {
  if (FindDialog != nullptr) FindDialog->close();
}

bool TBrowserForm::AskFilter() { return ShowElementFilter(engine_.Database(), TFilterMode::Current); }

bool TBrowserForm::HasProcessMenu() { return ProgramProcessMenu() != nullptr; }

bool TBrowserForm::RequestMember(TRegistryKind kind, const TLinkRequest& request) {
  return requests_->Request(kind, request);
}

// The position passed is 15 pixels left of and above the pointer: with the pointer at 400, 300 it
// is 385, 285. The chosen command bypasses RunCommand, so the actions are refreshed here.
void TBrowserForm::PopupProcessMenu() {
  PopupProcessMenuOver(this, QCursor::pos() - QPoint(15, 15), [this](TContentsCommand id) {
    engine_.RunProcessCommand(id);
    RefreshCommands();
  });
}

void TBrowserForm::ShowPostpone(const TPostponeData& data) { ShowPostponeDialog(data); }

void TBrowserForm::PrefixClipboard(const std::string& line) {
  QClipboard* clipboard = QApplication::clipboard();
  // The new line goes in front: "b" over a clipboard holding "a" gives "b", a line break and "a".
  // If the clipboard holds no text, the old part is empty, and its other content is replaced.
  clipboard->setText(AnsiToQString(line) + "\r\n" + clipboard->text());
}

// A caller sees the element change only after the event loop has run again. With the form as
// context, a call still waiting is dropped if the form is destroyed first.
void TBrowserForm::PostShowElement(int32_t element) {
  // After the grid's own event has finished.
  QTimer::singleShot(0, this, [this, element] { engine_.ShowBrowserElement(element); });
}

// ---- events ------------------------------------------------------------------------------------

bool TBrowserForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == StringGrid1->viewport() || watched == StringGrid1->horizontalHeader()->viewport()) {
    // The count restarts at a press and is left alone at the release, so the posted SortByColumn
    // still finds the moves of the gesture that led to it. The event is passed on, and the grid
    // and header handle it as usual.
    if (event->type() == QEvent::MouseButtonPress) engine_.DragMoves = 0;
    if (event->type() == QEvent::MouseMove && (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton))
      ++engine_.DragMoves;
    return QWidget::eventFilter(watched, event);
  }
  if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Returning true keeps the key from the table.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
      engine_.GoToSelected();
      return true;
    }
    // Home and End go to the first and last row; with 8 elements End selects row 7. In an empty
    // set, or with a modifier held, the key falls through to the table's own handling.
    if (key->key() == Qt::Key_Home && key->modifiers() == Qt::NoModifier && engine_.ElementCount() > 0) {
      SetCurrentRow(0);
      return true;
    }
    if (key->key() == Qt::Key_End && key->modifiers() == Qt::NoModifier && engine_.ElementCount() > 0) {
      SetCurrentRow(engine_.ElementCount() - 1);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TBrowserForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The reduced title column is sized from the window's width, so it has to be fitted again.
  // Neighbours are moved only once the window is visible, so sizing it beforehand leaves them in
  // place.
  if (Reduced()) SetupColumns();
  if (isVisible()) ArrangeNeighbours();
}

void TBrowserForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Qt sends this event on losing activation as well as on gaining it, so the second test picks
  // out the gain.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && OnActivated) OnActivated();
}

// Placement and columns are stored while the window still has them. OnClosed comes last because
// the owner lets go of the form there, and nothing in this method touches the form afterwards.
void TBrowserForm::closeEvent(QCloseEvent* event) {
  SaveWindowPlacement(this, PlacementName);
  StoreColumnLayout();
  QWidget::closeEvent(event);
  if (OnClosed) OnClosed();
}

}  // namespace kv
