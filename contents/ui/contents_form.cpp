/*
 * Builds the Contents window, a tree view between tool pages and a row of buttons, around an
 * engine that owns the model, the selection and the options. Commands go through RunCommand, which
 * lets the engine act and then has ShowOptions bring checks and availability in line. In the other
 * direction the engine calls this window, its view, for what needs widgets: expanding nodes,
 * editing titles, dialogs. The class serves both the main tree and its mirror, and reaches the
 * other windows through Windows, which may be null. Event filters take keys, clicks and drags
 * before the tree view sees them, and a timer scrolls near its edges.
 */
#include "contents/ui/contents_form.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QCloseEvent>
#include <QHideEvent>
#include <QResizeEvent>
#include <QCursor>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <map>
#include <tuple>

#include "collection/database.h"
#include "contents/search_settings.h"
#include "contents/ui/branch_options_dialog.h"
#include "contents/ui/category_wizard_dialog.h"
#include "contents/ui/contents_windows.h"
#include "contents/ui/member_requests.h"
#include "contents/ui/path_list_form.h"
#include "contents/ui/process_menu.h"
#include "contents/ui/state_images.h"
#include "foundation/collection_access.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/ui/find_dialog.h"
#include "foundation/ui/window_placement_ui.h"
#include "foundation/shell_services.h"
#include "platform/codepage.h"
#include "scheduling/ui/mercy_window.h"
#include "scheduling/ui/postpone_dialog.h"

namespace kv {

namespace {

// The bar becomes the button's parent and places it after the buttons already there, so the order
// of the calls is the order on the bar. The caller connects the click.
QToolButton* AddTool(QToolBar* bar, const char* name, const char* caption, const char* hint, bool checkable = false) {
  auto* b = new QToolButton(bar);
  b->setObjectName(name);
  b->setText(caption);
  b->setToolTip(hint);
  b->setCheckable(checkable);
  bar->addWidget(b);
  return b;
}

}  // namespace

// The engine is a member and so exists before the widgets that show its model. The order of the
// steps matters: tool pages, then the menu that inserts buttons among them, then the bottom bar,
// and SetView after all of them, because the engine may call back into any widget from then on.
TContentsForm::TContentsForm(TDatabase& db, bool mirror, QWidget* parent)
    : QWidget(parent, Qt::Window), engine_(db, mirror) {
  setObjectName(mirror ? "ContentsMirror" : "Contents");
  setWindowTitle("Contents");
  Outline1 = new QTreeView(this);
  // At least twenty rows of the tree show, whatever a layout or a stored
  // place asks.
  Outline1->setMinimumHeight(MinimumTreeRows * (Outline1->fontMetrics().height() + 4) + 2 * Outline1->frameWidth());
  Outline1->setObjectName("Outline1");
  Outline1->setHeaderHidden(true);
  Outline1->setUniformRowHeights(true);  // a branch of any size lays out at once
  Outline1->setIndentation(30);
  Outline1->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  Outline1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Outline1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Drops are the window's own (DragEvent): the view only starts drags.
  Outline1->setDragEnabled(true);
  Outline1->setAcceptDrops(true);
  Outline1->setDragDropMode(QAbstractItemView::DragDrop);
  Outline1->setDefaultDropAction(Qt::MoveAction);
  Outline1->setModel(&engine_.Tree());
  // Must follow setModel, which gives the view a selection model of its own; this replaces it with
  // the engine's, so that both work on one selection.
  Outline1->setSelectionModel(&engine_.Selection());
  Outline1->setContextMenuPolicy(Qt::CustomContextMenu);
  // Moves must arrive with no button pressed too, as auto-scroll starts from them.
  Outline1->viewport()->setMouseTracking(true);
  // Two filters are needed: keys arrive at the tree itself, mouse and drag events at its viewport.
  Outline1->installEventFilter(this);
  Outline1->viewport()->installEventFilter(this);
  engine_.Tree().StateImages = ItemImageDecorations();

  scrollTimer_ = new QTimer(this);
  scrollTimer_->setObjectName("ScrollTimer");
  connect(scrollTimer_, &QTimer::timeout, this, &TContentsForm::ScrollStep);

  BuildToolPages();
  BuildMenu();

  BottomBar = new QWidget(this);
  BottomBar->setObjectName("BottomBar");
  auto* bottom = new QHBoxLayout(BottomBar);
  bottom->setContentsMargins(0, 0, 0, 0);
  ViewBottomButton = new QPushButton(BottomBar);
  bottom->addWidget(ViewBottomButton);
  LearnButton = new QPushButton(BottomBar);
  LearnButton->setObjectName("LearnButton");
  bottom->addWidget(LearnButton);
  bottom->addStretch();
  AcceptButton = new QPushButton("Accept", BottomBar);
  AcceptButton->setObjectName("AcceptButton");
  bottom->addWidget(AcceptButton);
  connect(AcceptButton, &QPushButton::clicked, this, [this] { RunCommand(TContentsCommand::Accept); });
  connect(ViewBottomButton, &QPushButton::clicked, this, [this] { engine_.ViewSelected(); });
  connect(LearnButton, &QPushButton::clicked, this, [this] { RunCommand(TContentsCommand::Learn); });
  AddButton = new QPushButton(BottomBar);
  InsertButton = new QPushButton(BottomBar);
  DeleteButton = new QPushButton(BottomBar);
  // These buttons take no focus, so a click on one leaves the keyboard where it was. Their
  // captions come from ApplyInterfaceTexts.
  for (auto [button, id] : {std::pair{AddButton, TContentsCommand::AddChild},
                            std::pair{InsertButton, TContentsCommand::InsertElement},
                            std::pair{DeleteButton, TContentsCommand::Delete}}) {
    button->setFocusPolicy(Qt::NoFocus);
    bottom->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, command = id] { RunCommand(command); });
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(ToolBar);
  layout->addWidget(Outline1, 1);
  layout->addWidget(BottomBar);

  connect(&engine_.Selection(), &QItemSelectionModel::currentChanged, this, [this] { engine_.SelectionChanged(); });
  connect(Outline1, &QTreeView::expanded, this, [this](const QModelIndex& i) { engine_.NodeExpanded(i, true); });
  connect(Outline1, &QTreeView::collapsed, this, [this](const QModelIndex& i) { engine_.NodeExpanded(i, false); });
  // A double click does nothing while the wizard holds the tree, accepts the node while a choice
  // is being made, and otherwise views the selected element.
  connect(Outline1, &QTreeView::doubleClicked, this, [this] {
    if (engine_.WizardActive) return;
    if (engine_.ChoiceActive)
      RunCommand(TContentsCommand::Accept);
    else
      engine_.ViewSelected();
  });
  // Access is worked out at each right click, so a changed mode or user level counts at once
  // without connecting again.
  connect(Outline1, &QTreeView::customContextMenuRequested, this, [this](const QPoint& at) {
    if (ContentsAccess(CollectionAccess, UserLevel, ShellSeam->TranslationInUse()).PopupOnRightClick)
      PopupMenu1->popup(Outline1->viewport()->mapToGlobal(at));
  });

  // An answer from a registry goes to the engine first; ShowOptions then shows the state it left.
  requests_ = std::make_unique<TMemberRequests>(
      this, [this](TRegistryKind kind, const TLinkRequest& request, int32_t member) {
        engine_.MemberAccepted(kind, request, member);
        ShowOptions();
      });
  engine_.SetView(this);
  ApplyInterfaceTexts();
  ShowOptions();
  resize(360, 560);
}

// The requests go first, since their callback uses the engine and the widgets, and the engine then
// loses its view. The tree is deleted by hand because the engine, a member, is destroyed before
// the base class would delete the child widgets.
TContentsForm::~TContentsForm() {
  requests_.reset();
  engine_.SetView(nullptr);
  // The view goes before the model and the selection it shows.
  Outline1->viewport()->removeEventFilter(this);
  Outline1->removeEventFilter(this);
  delete Outline1;
}

// The page order is relied on elsewhere: index 0 is "Edit", which BuildMenu and ApplyAccessMode
// look up by number, and index 1 is "Data", whose text is filled when the page is shown.
void TContentsForm::BuildToolPages() {
  ToolBar = new QTabWidget(this);
  ToolBar->setObjectName("ToolBar");
  auto* edit = new QToolBar(ToolBar);
  auto* menuButton = AddTool(edit, "MenuButton", "Menu", "Open Contents context menu (Alt+F10)");
  connect(menuButton, &QToolButton::clicked, this,
          [this, menuButton] { PopupMenu1->popup(menuButton->mapToGlobal(QPoint(0, menuButton->height()))); });
  ProcessButton = AddTool(edit, "ProcessButton", "Process", "Process the elements of the selected branch");
  connect(ProcessButton, &QToolButton::clicked, this,
          [this] { ProcessMenu->popup(ProcessButton->mapToGlobal(QPoint(0, ProcessButton->height()))); });
  CollapseButton = AddTool(edit, "Collapse", "Collapse", "Collapse the branch of the selected element");
  Synch = AddTool(edit, "Synch", "Synch", "Show the selected element in the element window", true);
  SynchPar = AddTool(edit, "SynchPar", "Data", "Show the data of the selected element in the element data window", true);
  SelectTheElement = AddTool(edit, "SelectTheElement", "Select",
                             "Select the element currently displayed in the element window");
  ViewButton = AddTool(edit, "ViewButton", "View", "Go to the element currently selected in the Contents window");
  FindButton = AddTool(edit, "FindButton", "Find", "Search the texts of the selected branch (Ctrl+F)");
  InfoButton = AddTool(edit, "InfoButton", "Info", "Display information about the currently selected node");
  MISave = AddTool(edit, "MISave", "Save", "Save the contents into a text file (as currently expanded)");
  ModeCombo = new QComboBox(edit);
  ModeCombo->setObjectName("ModeCombo");
  ModeCombo->addItems({"Add as last child ", "Replace target"});
  ModeCombo->setToolTip("Where a dragged element goes");
  // The bar's action for the box is kept because a widget on a tool bar is shown or hidden through
  // that action, as ApplyAccessMode does.
  modeAction_ = edit->addWidget(ModeCombo);
  TypeCombo = new QComboBox(edit);
  TypeCombo->setObjectName("TypeCombo");
  TypeCombo->addItems({"Topics", "Items"});
  TypeCombo->setToolTip("The type of new elements");
  typeAction_ = edit->addWidget(TypeCombo);
  connect(ModeCombo, &QComboBox::activated, this, [this] {
    // The mode is read from the caption: "Replace target" gives 1, the other entry 0. A reworded
    // entry must keep "Replace", and ShowOptions expects it at index 1.
    DragDropMode = ModeCombo->currentText().contains("Replace") ? 1 : 0;
    FocusTree();
  });
  connect(TypeCombo, &QComboBox::activated, this, [this] {
    // Read from the caption in the same way: "Topics" holds "Topic", and whatever does not counts
    // as an item.
    NewElementType = TypeCombo->currentText().contains("Topic") ? etTopic : etItem;
    FocusTree();
  });
  ToolBar->addTab(edit, "Edit");
  DataPanel = new QLabel(ToolBar);
  DataPanel->setObjectName("DataPanel");
  ToolBar->addTab(DataPanel, "&Data");
  // Keeps the tool pages at the height they ask for, so that spare height goes to the tree.
  ToolBar->setMaximumHeight(ToolBar->sizeHint().height());

  connect(CollapseButton, &QToolButton::clicked, this, [this] { engine_.CollapseClick(); });
  // The click has already flipped the button. ShowOptions sets it again from the engine's options,
  // so it ends up showing what the engine kept.
  connect(Synch, &QToolButton::clicked, this, [this](bool down) {
    engine_.SynchClick(down);
    ShowOptions();
  });
  connect(SynchPar, &QToolButton::clicked, this, [this](bool down) {
    engine_.SynchParClick(down);
    ShowOptions();
  });
  connect(SelectTheElement, &QToolButton::clicked, this, [this] { engine_.SelectTheElementClick(); });
  connect(ViewButton, &QToolButton::clicked, this, [this] { engine_.ViewSelected(); });
  connect(InfoButton, &QToolButton::clicked, this, [this] {
    ShowInformation(engine_.NodeInformation());
    FocusTree();
  });
  // Connected after the tabs are added, because adding the first one changes the current page and
  // would already call the tree or the engine.
  connect(ToolBar, &QTabWidget::currentChanged, this, [this](int page) {
    if (page == 1)
      engine_.ShowNodeData(engine_.GetSelectedElement());
    else
      FocusTree();
  });
}

// Walks the command table once and gives each row outside the process menu an action, kept in
// actions_. The buttons added afterwards borrow those actions, so they must come after the loop.
void TContentsForm::BuildMenu() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  ProcessMenu = new QMenu("&Process branch", this);
  ProcessMenu->setObjectName("ProcessMenu");
  // A submenu is made when the first row of its placement comes, and later rows of that placement
  // join it even if others stand between.
  std::map<TContentsPlacement, QMenu*> submenus;
  bool processPlaced = false;
  for (const TContentsCommandRow& row : ContentsCommands()) {
    const TContentsPlacement placement = row.Placement;
    if (InProcessMenu(placement)) {
      // The process menu stands in the context menu where its first row
      // comes.
      if (!processPlaced) {
        PopupMenu1->addMenu(ProcessMenu);
        // The whole process menu is filled in this one call, so its remaining rows are skipped. It
        // gets actions_ as well, the list that Action and ShowOptions read.
        FillProcessMenu(this, ProcessMenu, actions_, [this](TContentsCommand id) { RunCommand(id); });
        processPlaced = true;
      }
      continue;
    }
    // The action belongs to the window and not just to a menu, so a row placed as Hidden appears
    // in no menu but its shortcut still works.
    QAction* a = NewCommandAction(this, row);
    if (const char* caption = ContentsSubmenuCaption(placement)) {
      QMenu*& submenu = submenus[placement];
      if (submenu == nullptr) submenu = PopupMenu1->addMenu(caption);
      submenu->addAction(a);
    } else if (placement != TContentsPlacement::Hidden) {
      PopupMenu1->addAction(a);
    }
    const TContentsCommand id = row.Id;
    connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
    actions_.Add(id, a);
  }
  // The split buttons stand first on the "Edit" page and carry their
  // commands' actions, so that availability reaches them.
  auto* edit = static_cast<QToolBar*>(ToolBar->widget(0));
  // Index 2 is the Collapse button at this moment. Both split buttons are inserted before it,
  // giving Menu, Process, SplitWithElement, SplitWithContents, Collapse.
  QAction* first = edit->actions().value(2);  // after the menu and process buttons
  for (auto [button, id, name] : {std::tuple{&SplitWithElement, TContentsCommand::SplitWithElement, "SplitWithElement"},
                                  std::tuple{&SplitWithContents, TContentsCommand::SplitWithContents, "SplitWithContents"}}) {
    *button = new QToolButton(edit);
    (*button)->setObjectName(name);
    (*button)->setDefaultAction(Action(id));
    edit->insertWidget(first, *button);
  }
  // The tool bar's action of one of its widgets, to insert others before it.
  auto placeOf = [edit](QWidget* w) {
    for (QAction* a : edit->actions())
      if (edit->widgetForAction(a) == w) return a;
    // With no place found the null makes insertWidget append the new button at the end.
    return static_cast<QAction*>(nullptr);
  };
  auto commandButton = [&](const char* name, TContentsCommand id, QWidget* before) {
    auto* b = new QToolButton(edit);
    b->setObjectName(name);
    // The default action gives the button its caption, hint and enabled state and runs the command
    // on a click, so no connection of its own is needed.
    b->setDefaultAction(Action(id));
    edit->insertWidget(placeOf(before), b);
    return b;
  };
  PostponeBtn = commandButton("PostponeBtn", TContentsCommand::Postpone, SelectTheElement);
  // Three buttons go before the same neighbour, so they stand in the order of these calls: Commit,
  // Reset, Dismiss, then Save.
  CommitButton = commandButton("CommitButton", TContentsCommand::Remember, MISave);
  ResetButton = commandButton("ResetButton", TContentsCommand::Forget, MISave);
  DismissButton = commandButton("DismissButton", TContentsCommand::DismissBranch, MISave);
  HookButton = commandButton("HookButton", TContentsCommand::SetCategoryHook, InfoButton);
  // Find and Save have captions of their own instead of a command's action, so their clicks are
  // connected here and ShowOptions enables them by hand.
  connect(FindButton, &QToolButton::clicked, this, [this] { RunCommand(TContentsCommand::SearchBranch); });
  connect(MISave, &QToolButton::clicked, this, [this] { RunCommand(TContentsCommand::SaveReport); });
}

QAction* TContentsForm::Action(TContentsCommand id) const {
  // Gives nullptr for a command without an action. ShowOptions uses SearchBranch, Learn,
  // SaveReport and Accept without a test, so the table must keep those rows.
  return actions_.Find(id);
}

void TContentsForm::RunCommand(TContentsCommand id) {
  engine_.Run(id);
  ShowOptions();
}

// Copies state one way, from the engine to the widgets. The handlers listen to clicked and
// activated, which come from the user and not from setChecked or setCurrentIndex, so nothing runs
// back into the engine from here.
void TContentsForm::ShowOptions() {
  const TContentsOptions& o = engine_.Options;
  Synch->setChecked(o.Synch);
  SynchPar->setChecked(o.SynchPar);
  engine_.Tree().Sorted = o.Sorted;
  ModeCombo->setCurrentIndex(DragDropMode == 1 ? 1 : 0);
  TypeCombo->setCurrentIndex(NewElementType == etTopic ? 0 : 1);
  // The tree follows the pointer while it shows the element window's way.
  Outline1->setAttribute(Qt::WA_Hover, o.Synch);
  // The context is taken once and shared by the whole refresh, so the actions are judged by the
  // same state.
  const TContentsCommandContext context = engine_.CommandContext();
  actions_.Refresh([&context](TContentsCommand command) { return ContentsCommandState(command, context); });
  FindButton->setEnabled(Action(TContentsCommand::SearchBranch)->isEnabled());
  LearnButton->setEnabled(Action(TContentsCommand::Learn)->isEnabled());
  MISave->setEnabled(Action(TContentsCommand::SaveReport)->isEnabled());
  // "Accept" waits while the window is inactive (another window is in front).
  AcceptButton->setEnabled(Action(TContentsCommand::Accept)->isEnabled() && isActiveWindow());
}

void TContentsForm::ApplyAccessMode() {
  // Sets which controls are visible under the current access; whether they are enabled is left to
  // ShowOptions at the end.
  const TContentsAccess a = engine_.ApplyAccessMode();
  FindButton->setVisible(a.AdvancedControls);
  // A tool bar shows or hides its buttons by their places in it.
  auto* edit = static_cast<QToolBar*>(ToolBar->widget(0));
  for (QAction* place : edit->actions())
    if (QWidget* w = edit->widgetForAction(place); w == CommitButton || w == ResetButton || w == DismissButton)
      place->setVisible(a.AdvancedControls);
  AcceptButton->setVisible(a.AdvancedControls);
  // The mirror drops and adds with the main window's settings.
  modeAction_->setVisible(a.AdvancedControls && !engine_.IsMirror());
  typeAction_->setVisible(a.AdvancedControls && !engine_.IsMirror());
  for (QPushButton* b : {AddButton, InsertButton, DeleteButton}) b->setVisible(a.EditButtons);
  ToolBar->setVisible(a.AdvancedControls);
  BottomBar->setVisible(a.BottomBar);
  // An empty list takes the images away from the model, and the repaint below makes the change
  // show at once.
  engine_.Tree().StateImages = a.StateImages ? ItemImageDecorations() : std::vector<QVariant>{};
  Outline1->viewport()->update();
  ShowOptions();
}

void TContentsForm::SetTreeFont(const QFont& font) { Outline1->setFont(font); }

QFont TContentsForm::TreeFont() const { return Outline1->font(); }

// The kv:: is needed: without it the name would find this method, which would then call itself.
// ShowBranchOptions has the same need.
void TContentsForm::ShowPostponeDialog(const TPostponeData& data) { kv::ShowPostponeDialog(data); }

void TContentsForm::ShowMercy(const std::vector<int32_t>& elements) { ShowMercyRescheduling(&elements); }

void TContentsForm::EditNode(const QModelIndex& index) {
  // Titles are edited with full access only.
  if (!index.isValid() || CollectionAccess != amFullAccess || !Outline1->isVisible()) return;
  // The view has no edit triggers, so a title is opened for editing by this explicit call and not
  // by a click or key.
  Outline1->setCurrentIndex(index);
  Outline1->edit(index);
}

bool TContentsForm::ShowBranchOptions(TBranchOperation operation, TBranchOptions& options) {
  return kv::ShowBranchOptions(operation, options, this);
}

void TContentsForm::OpenMirror() {
  // While Windows is null, this and the other calls that concern further windows do nothing.
  if (Windows != nullptr) Windows->OpenMirror();
}

void TContentsForm::RefreshAncestors() {
  if (Windows != nullptr) Windows->PathList().RefreshPathList();
}

void TContentsForm::RunCategoryWizard(bool createTasklist) {
  // The wizard borrows the main tree window's tree control.
  TContentsForm& main = Windows != nullptr ? Windows->Contents() : *this;
  kv::RunCategoryWizard(main, createTasklist, main.parentWidget());
}

void TContentsForm::ArrangeForReview() {
  if (Windows != nullptr) Windows->ArrangeForReview(*this);
}

void TContentsForm::ChooseFont() {
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, Outline1->font(), this);
  // The collection takes the tree's font into its settings when it writes them.
  if (!ok) return;
  // SetTreeFont does not report the change; FontChosen is called here, so a font set from outside
  // is not announced as the user's choice.
  SetTreeFont(font);
  if (FontChosen) FontChosen(font);
}

// ---- IContentsView --------------------------------------------------------------------------

void TContentsForm::SetExpanded(const QModelIndex& index, bool expanded) { Outline1->setExpanded(index, expanded); }

// Reduces an extended selection to the current node, without moving the current node itself.
void TContentsForm::ResetMultiSelection() {
  const QModelIndex current = engine_.Selection().currentIndex();
  engine_.Selection().select(current, QItemSelectionModel::ClearAndSelect);
}

void TContentsForm::ApplyInterfaceTexts() {
  // Each row holds the button, the number of its text in the translation, and the caption used
  // when no translation is in use.
  const std::tuple<QPushButton*, int, const char*> buttons[] = {{ViewBottomButton, 34, "&View"},
                                                                {LearnButton, 19, "&Learn"},
                                                                {AddButton, 35, "&Add"},
                                                                {InsertButton, 37, "&Insert"},
                                                                {DeleteButton, 38, "Delete"}};
  const bool inUse = ShellSeam->TranslationInUse();
  for (const auto& [button, text, own] : buttons)
    button->setText(inUse ? AnsiToQString(ShellSeam->TranslatedText(text)) : QString::fromUtf8(own));
  engine_.ShowInterfaceCaption();
}

void TContentsForm::SetCaption(const std::string& caption) { setWindowTitle(AnsiToQString(caption)); }

void TContentsForm::SetDataText(const std::string& text) { DataPanel->setText(AnsiToQString(text)); }

bool TContentsForm::IsActive() { return isActiveWindow(); }

void TContentsForm::BringToFront(bool show) {
  if (show) {
    // A window coming up is kept on the screen; one already up stays where
    // the user or an arrangement put it.
    const bool opening = !isVisible();
    // A minimized window still counts as visible to Qt, so it is restored here but not taken for
    // one that is opening, and keeps its place.
    if (isMinimized()) showNormal();
    // The this-> is needed because the parameter of the same name hides the method.
    this->show();
    if (opening) FitWindowToScreen(this);
  }
  raise();
  activateWindow();
}

bool TContentsForm::CloseFindDialog() {
  // The result tells the caller whether a dialog was open and has been closed.
  if (branchFind_.isNull() || !branchFind_->isVisible()) return false;
  branchFind_->close();
  return true;
}

void TContentsForm::OpenBranchSearch() {
  // The dialog is made at the first search and used again later. It opens with the text last
  // stored in SearchSettings.
  if (branchFind_.isNull()) {
    branchFind_ = new TFindDialog(this, [this](const TFindRequest& request) {
      TakeFindSettings(SearchSettings, request.Text, request.MatchCase, request.WholeWord);
      // These fields are set at each search, so that a kind, registry or subset left from an
      // earlier one does not carry over into the branch search.
      SearchSettings.Kind = TSearchKind::Branch;
      SearchSettings.RegistryKind = rkText;
      SearchSettings.Subset = 0;
      branchFind_->close();
      if (Windows != nullptr && Windows->SearchBranch) Windows->SearchBranch(engine_);
    });
    branchFind_->setObjectName("BranchSearch");
    branchFind_->setWindowTitle("Search branch");
    branchFind_->SetDirectionEnabled(false);
  }
  branchFind_->Open(SearchSettings.SearchText);
}

bool TContentsForm::RequestMember(TRegistryKind kind, const TLinkRequest& request) {
  return requests_->Request(kind, request);
}

void TContentsForm::BrowseSubsetFile(const std::string& file) {
  if (Windows != nullptr && Windows->BrowseSubset) Windows->BrowseSubset(file);
}

void TContentsForm::OpenOptions() {
  // Without a handler the window stays open as well. The handler is copied into the timer's lambda
  // and the application is the timer's context, so the call does not depend on this window still
  // being there.
  if (Windows == nullptr || !Windows->OpenOptions) return;
  // The window closes first (a mirror goes); the dialog opens once this
  // command has returned.
  QTimer::singleShot(0, qApp, [open = Windows->OpenOptions] { open(); });
  close();
}

void TContentsForm::ShowEditPage() { ToolBar->setCurrentIndex(0); }

void TContentsForm::CloseWindow() { close(); }

void TContentsForm::FocusTree() { Outline1->setFocus(); }

// ---- keys, mouse and auto-scroll ---------------------------------------------------------------

bool TContentsForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Outline1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Enter alone is the engine's and is kept from the tree. With a modifier the result is false
      // and the key goes on to the view.
      if (key->modifiers() == Qt::NoModifier) {
        engine_.EnterKey();
        ShowOptions();
      }
      return key->modifiers() == Qt::NoModifier;
    }
    // A and Q belong to the element window (Q arrives as a shortcut); the
    // tree's type-ahead must not move the selection with them.
    if ((key->key() == Qt::Key_A || key->key() == Qt::Key_Q) && key->modifiers() == Qt::NoModifier) return true;
  }
  if (watched == Outline1->viewport()) {
    // Drags are asked first: a true result means the view does not see the event, so its own drop
    // handling does not start.
    if (DragEvent(event)) return true;
    if (event->type() == QEvent::MouseButtonPress) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // In extended selection a Ctrl+click would toggle the node. Here it makes the node the
      // single selection and views it, and returning true keeps the view from toggling it
      // afterwards. The wizard turns this off.
      if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ControlModifier) && !engine_.WizardActive) {
        const QModelIndex at = Outline1->indexAt(mouse->position().toPoint());
        if (at.isValid()) {
          engine_.Selection().setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
          engine_.ViewSelected();
          return true;
        }
      }
    } else if (event->type() == QEvent::MouseMove && engine_.Options.AutoScroll && isActiveWindow()) {
      // The timer is left alone while it runs; restarting it at each move would keep pushing the
      // first delay back and the scrolling would not begin.
      const int y = static_cast<QMouseEvent*>(event)->position().toPoint().y();
      if (StartsAutoScroll(y, Outline1->viewport()->height()) && !scrollTimer_->isActive())
        scrollTimer_->start(AutoScrollFirstDelay);
    }
  }
  return QWidget::eventFilter(watched, event);
}

// The drag carries the tag of the tree it began in. It is matched against this tree and then the
// other one, which gives the engine to drop from; null means the drag comes from neither.
TContents* TContentsForm::DragSource(const QDropEvent* event) {
  const QMimeData* data = event->mimeData();
  if (data == nullptr || !data->hasFormat(TContentsTree::DragMime)) return nullptr;
  const QByteArray tag = data->data(TContentsTree::DragMime);
  if (tag == engine_.Tree().DragTag) return &engine_;
  if (engine_.Other != nullptr && tag == engine_.Other->Tree().DragTag) return engine_.Other;
  return nullptr;
}

bool TContentsForm::DragEvent(QEvent* event) {
  const QEvent::Type type = event->type();
  // Answered before the cast below, since a leave event is not a QDropEvent, while enter, move and
  // drop events are.
  if (type == QEvent::DragLeave) return true;
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
  auto* drag = static_cast<QDropEvent*>(event);
  TContents* source = DragSource(drag);
  const QPoint at = drag->position().toPoint();
  // Over empty space the index is invalid and its data converts to 0, so AcceptsDrop is asked
  // about target 0.
  const int32_t target = Outline1->indexAt(at).data(TContentsTree::ElementRole).toInt();
  if (type == QEvent::Drop) {
    // Asked again at the drop itself, with the target under the pointer now. The elements come
    // from the source tree, which may be the other window's.
    if (source != nullptr && engine_.AcceptsDrop(source->GetSelectedElement(), target)) {
      engine_.DropSelection(*source, target);
      drag->setDropAction(Qt::CopyAction);  // the view that started the drag removes no rows
      drag->accept();
    } else {
      drag->ignore();
    }
    return true;
  }
  // Near an edge the tree scrolls during a drag too. Unlike a plain mouse move this does not ask
  // for the active window, as the drag may come from the other tree.
  if (engine_.Options.AutoScroll && StartsAutoScroll(at.y(), Outline1->viewport()->height()) &&
      !scrollTimer_->isActive())
    scrollTimer_->start(AutoScrollFirstDelay);
  // The enter is taken for any drag of the trees, so that the moves over
  // the nodes come; each move says whether a drop there is taken.
  const bool accepted =
      source != nullptr && (type == QEvent::DragEnter || engine_.AcceptsDrop(source->GetSelectedElement(), target));
  if (accepted) {
    drag->setDropAction(Qt::MoveAction);
    drag->accept();
  } else {
    drag->ignore();
  }
  return true;
}

void TContentsForm::ScrollStep() {
  // The position is read from the cursor and not from an event, because scrolling must go on while
  // the pointer rests and no moves arrive.
  const int y = Outline1->viewport()->mapFromGlobal(QCursor::pos()).y();
  const int step = AutoScrollStep(y, Outline1->viewport()->height());
  QScrollBar* bar = Outline1->verticalScrollBar();
  // Stops when the pointer has left the edge zones or the bar has reached its end in that
  // direction: at the minimum a negative step stops, while a positive one still scrolls.
  if (step == 0 || (step < 0 && bar->value() == bar->minimum()) || (step > 0 && bar->value() == bar->maximum())) {
    scrollTimer_->stop();
    return;
  }
  // The view scrolls by item, so the bar counts rows: a step of 1 moves the tree down one row.
  bar->setValue(bar->value() + step);
  // Starting again replaces the longer or shorter first delay with the repeat delay for the steps
  // that follow.
  scrollTimer_->start(AutoScrollRepeatDelay);
}

void TContentsForm::changeEvent(QEvent* event) {
  // "Accept" depends on the window being active, so its state is worked out again whenever that
  // changes.
  if (event->type() == QEvent::ActivationChange) ShowOptions();
  // A minimized tree window, either of the two, takes the mirror away.
  if (event->type() == QEvent::WindowStateChange && isMinimized() && Windows != nullptr) Windows->CloseMirror();
  QWidget::changeEvent(event);
}

void TContentsForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (Windows != nullptr) Windows->FollowNeighbours(*this);
}

void TContentsForm::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A spontaneous hide comes from the window system. The mirror goes here when the program hides
  // the window itself; minimizing is dealt with in changeEvent.
  if (Windows != nullptr && !event->spontaneous()) Windows->CloseMirror();
}

void TContentsForm::closeEvent(QCloseEvent* event) {
  // The main tree window lives for the whole run: closing hides it. The
  // mirror goes.
  event->ignore();
  // A mirror without Windows has nobody to take it away, so it is hidden like the main window.
  if (engine_.IsMirror() && Windows != nullptr)
    Windows->CloseMirror();
  else
    hide();
}

}  // namespace kv
