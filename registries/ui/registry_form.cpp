/*
 * Shows one registry as a top-level window with a find box, a member list, a preview chosen by
 * kind and a list of users. User input goes from the widgets to engine_, which answers by calling
 * back the Show, Set and Focus methods here. Member positions in the engine start at 1 and model
 * rows at 0, and syncing_ keeps the form's own list changes from being taken for user input. The
 * functions at the end keep at most one open window per kind, and a window must pass Setup before
 * it is shown.
 */
#include "registries/ui/registry_form.h"

#include <QAction>
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QVideoWidget>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <map>

#include "collection/database.h"
#include "foundation/errors.h"
#include "foundation/shell_services.h"
#include "foundation/ui/find_dialog.h"
#include "registries/member_controls.h"
#include "registries/registry.h"
#include "platform/codepage.h"
#include "registries/ui/category_editor_form.h"
#include "registries/ui/member_views.h"
#include "registries/ui/pronunciation_dialogs.h"
#include "registries/ui/registry_member_model.h"
#include "registries/ui/registry_replace_dialog.h"
#include "registries/ui/registry_web_view.h"
#include "registries/ui/tasklist_editor_form.h"

namespace kv {

namespace {

// Indexed by registry kind; null means that the kind has no open window. A form is entered here
// only after its Setup succeeded, and leaves when it closes or is destroyed.
std::array<TRegistryForm*, 17> Windows{};
// The registry window activated last.
TRegistryForm* Current = nullptr;

using C = TRegistryCommand;

// The button panel, in its order, and the commands behind the buttons.
constexpr std::pair<C, const char*> Buttons[] = {
    {C::Insert, "Insert"}, {C::Accept, "Accept"},        {C::Rename, "Rename"},     {C::ListElements, "List"},
    {C::Browse, "Browse"}, {C::Add, "Add"}, {C::GoToElement, "Go to"},
};

// Reads the bytes as UTF-8. Text in the ANSI code page has to go through AnsiToQString instead, as
// in ReplaceEditorSelection.
QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Builds what all kinds share; Setup adds the parts that depend on the kind and can fail. The
// engine is given this form before a single widget exists, so calls back into the form make sense
// only once this body has run.
TRegistryForm::TRegistryForm(TRegistryKind kind, QWidget* parent)
    : QWidget(parent, Qt::Window), engine_(kind, *this) {
  setObjectName("RegistryForm");
  // close() therefore also destroys the form, but later, through the event loop. Code running
  // after close() still has a live object, hidden and no longer listed in Windows.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);

  SpeedBar = new QToolBar(this);
  SpeedBar->setObjectName("SpeedBar");
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  auto* popUp = new QToolButton(this);
  popUp->setObjectName("PopUpButton");
  popUp->setText("Menu");
  popUp->setMenu(PopupMenu1);
  popUp->setPopupMode(QToolButton::InstantPopup);
  SpeedBar->addWidget(popUp);
  layout->addWidget(SpeedBar);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  auto* left = new QWidget(splitter);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  ComboBox1 = new QComboBox(left);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->setEditable(true);
  // Text entered by the user is only something to look for, so Enter must not add it to the
  // drop-down list.
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  ComboBox1->setMaxVisibleItems(21);
  ComboBox1->lineEdit()->setMaxLength(MaxFindText);
  leftLayout->addWidget(ComboBox1);
  MemberListBox = new QTableView(left);
  MemberListBox->setObjectName("MemberListBox");
  // One column of rows of one fixed height: the view places a row by its
  // number alone and never lays out the million rows of a large registry
  // (a list view walks every row once when its model is set).
  MemberListBox->horizontalHeader()->hide();
  MemberListBox->horizontalHeader()->setStretchLastSection(true);
  MemberListBox->verticalHeader()->hide();
  MemberListBox->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // VisibleRows divides by this same height, so the rows must stay uniform for its result to hold.
  MemberListBox->verticalHeader()->setDefaultSectionSize(MemberListBox->fontMetrics().height() + 4);
  MemberListBox->setShowGrid(false);
  MemberListBox->setWordWrap(false);
  MemberListBox->setSelectionBehavior(QAbstractItemView::SelectRows);
  MemberListBox->setTabKeyNavigation(false);  // Tab leaves the list as it leaves a list box
  MemberListBox->setSelectionMode(QAbstractItemView::SingleSelection);
  MemberListBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
  model_ = new TRegistryMemberModel(engine_, this);
  // setModel gives the view a new selection model. The currentChanged connection below must come
  // after it, or it would hang on the old one.
  MemberListBox->setModel(model_);
  leftLayout->addWidget(MemberListBox);

  auto* right = right_ = new QSplitter(Qt::Vertical, splitter);
  preview_ = new QStackedWidget(right);
  WebView = new QTextEdit(preview_);
  WebView->setObjectName("WebView");
  ImageView = new QLabel(preview_);
  ImageView->setObjectName("ImageView");
  ImageView->setAlignment(Qt::AlignCenter);
  ImageView->setScaledContents(false);
  Editor = new QPlainTextEdit(preview_);
  Editor->setObjectName("Editor");
  Editor->setReadOnly(true);
  preview_->addWidget(WebView);
  preview_->addWidget(ImageView);
  preview_->addWidget(Editor);
  ElementListBox = new QListWidget(right);
  ElementListBox->setObjectName("ElementListBox");
  // The preview gets three parts of the height to one for the users. Setup changes this share when
  // it puts the translation between them.
  right->setStretchFactor(0, 3);
  right->setStretchFactor(1, 1);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 2);
  layout->addWidget(splitter, 1);

  PathPanel = new QWidget(this);
  PathPanel->setObjectName("PathPanel");
  auto* pathLayout = new QHBoxLayout(PathPanel);
  pathLayout->setContentsMargins(2, 0, 2, 0);
  for (auto [label, name] : {std::pair{&IndexLabel, "IndexLabel"}, std::pair{&UserLabel, "UserLabel"},
                             std::pair{&PositLabel, "PositLabel"}, std::pair{&SlotLabel, "SlotLabel"},
                             std::pair{&PathLabel, "PathLabel"}}) {
    *label = new QLabel(PathPanel);
    (*label)->setObjectName(name);
    pathLayout->addWidget(*label, *label == PathLabel ? 1 : 0);
  }
  layout->addWidget(PathPanel);
  ButtonPanel = new QWidget(this);
  ButtonPanel->setObjectName("ButtonPanel");
  // Left empty here. BuildCommands fetches this layout and casts it to QHBoxLayout, so it must
  // exist, and be of this type, before that call.
  new QHBoxLayout(ButtonPanel);
  layout->addWidget(ButtonPanel);

  web_ = std::make_unique<TRegistryWebView>(WebView);
  image_ = std::make_unique<TLabelImageView>(ImageView);
  BuildCommands();

  // The filter sees keys before the widgets do, which lets ListKey and ComboKey replace their
  // usual handling. The combo box and its inner line edit are both watched, since either can be
  // the one that receives the key.
  MemberListBox->installEventFilter(this);
  ComboBox1->installEventFilter(this);
  ComboBox1->lineEdit()->installEventFilter(this);
  // This signal also comes when ShowList sets the current row itself; RowChosen tells the two
  // apart by syncing_.
  connect(MemberListBox->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& index) { RowChosen(index); });
  connect(MemberListBox, &QAbstractItemView::doubleClicked, this, [this] {
    // The lexicon's words are looked at through the texts that hold them.
    RunCommand(engine_.Linking()                 ? C::Accept
               : engine_.Kind() == rkLexicon ? C::Browse
                                              : C::ListElements);
  });
  // textEdited reports typing but not setEditText, so text set by the form starts no lookup.
  // ListKey, which uses setEditText, calls Typed on its own for that reason.
  connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, &TRegistryForm::Typed);
  connect(ComboBox1, qOverload<int>(&QComboBox::activated), this,
          [this](int) { engine_.LocateByName(ComboBox1->currentText().toStdString()); });
  // The row is -1 when nothing is chosen. ShowUsers blocks this signal while it refills the list,
  // so that emptying it does not overwrite SelectedUser.
  connect(ElementListBox, &QListWidget::currentRowChanged, this, [this](int row) { engine_.SelectedUser = row; });
  connect(ElementListBox, &QListWidget::itemDoubleClicked, this, [this] { RunCommand(C::GoToElement); });
  connect(MemberListBox->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    if (syncing_) return;
    // Asks which row lies at the top left of the viewport. The index is invalid when the list is
    // empty, and then there is nothing to report.
    const QModelIndex top = MemberListBox->indexAt(QPoint(1, 1));
    if (top.isValid()) {
      TListPlace p = engine_.Place();
      // Scrolling keeps the current member; only the top moves.
      syncing_ = true;
      // Row 0 is member 1, hence the added one. With syncing_ set, a ShowList called from here
      // returns at once instead of scrolling the view under the user's hand.
      engine_.ShowMembers(top.row() + 1, p.Current);
      syncing_ = false;
    }
  });
  resize(760, 480);
}

// closeEvent has cleared these pointers already after a normal close. This covers a form destroyed
// without one, for example together with its parent.
TRegistryForm::~TRegistryForm() {
  for (auto& w : Windows)
    if (w == this) w = nullptr;
  if (Current == this) Current = nullptr;
}

// Turns each row of the command table into one action, then adds the panel buttons and two extra
// keys. All of them end in RunCommand or PopUpMenu, so a command behaves the same from a menu, a
// key or a button.
void TRegistryForm::BuildCommands() {
  std::map<TRegistryMenu, QMenu*> menus;
  // Made in advance so that these three submenus come first and in this order. The others are
  // added by menuOf when the first command that belongs to them turns up.
  for (TRegistryMenu m : {TRegistryMenu::View, TRegistryMenu::Edit, TRegistryMenu::Search}) {
    menus[m] = PopupMenu1->addMenu(RegistryMenuCaption(m));
  }
  auto menuOf = [&](TRegistryMenu m) -> QMenu* {
    if (m == TRegistryMenu::Top) return PopupMenu1;
    if (m == TRegistryMenu::Buttons) return nullptr;
    auto found = menus.find(m);
    if (found != menus.end()) return found->second;
    return menus[m] = PopupMenu1->addMenu(RegistryMenuCaption(m));
  };
  for (const TRegistryCommandRow& row : RegistryCommands()) {
    auto* a = new QAction(row.Caption, this);
    if (*row.Shortcut != '\0') a->setShortcut(QKeySequence(row.Shortcut));
    a->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only while its action belongs to a widget. Adding it to the form gives a
    // key even to the commands of TRegistryMenu::Buttons, which are put in no menu.
    addAction(a);
    const C id = row.Id;
    connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
    actions_.emplace_back(id, a);
    if (QMenu* m = menuOf(row.Menu)) m->addAction(a);
    if (id == C::PhoneticChar) {
      SpeedBar->addAction(a);
      // The tool button exists only once the action is on the bar, so the name has to be set after
      // addAction.
      SpeedBar->widgetForAction(a)->setObjectName("TranscrButton");
    }
  }
  auto* buttonLayout = static_cast<QHBoxLayout*>(ButtonPanel->layout());
  for (const auto& [id, caption] : Buttons) {
    auto* b = new QPushButton(caption, ButtonPanel);
    // The blank is dropped from the object name: "Go to" gives "GotoButton".
    b->setObjectName(QString(caption).remove(' ') + "Button");
    b->setAutoDefault(false);
    // A structured binding cannot be captured by a lambda before C++20, so the id is copied into a
    // plain variable.
    const C command = id;
    connect(b, &QPushButton::clicked, this, [this, command] { RunCommand(command); });
    buttons_.emplace_back(id, b);
    buttonLayout->addWidget(b);
  }
  // Ctrl+A adds as Alt+A does; Alt+B browses and Alt+F10 opens the menu.
  addKey_ = new QAction(this);
  addKey_->setShortcut(QKeySequence("Ctrl+A"));
  connect(addKey_, &QAction::triggered, this, [this] { RunCommand(C::Add); });
  addAction(addKey_);
  auto* popUpKey = new QAction(this);
  popUpKey->setShortcut(QKeySequence("Alt+F10"));
  connect(popUpKey, &QAction::triggered, this, [this] { PopUpMenu(); });
  addAction(popUpKey);
  buttonLayout->addStretch();
}

// Null when the id has no row in the command table, so the caller has to check.
QAction* TRegistryForm::Action(TRegistryCommand id) const {
  for (const auto& [command, action] : actions_)
    if (command == id) return action;
  return nullptr;
}

// Chooses what Enter does in the list and the find box, and which button is marked as default. A
// pending link comes first. Otherwise the first Enter lists the users of a member and the next one
// goes to the chosen user: with member 5 current and its users listed, ListedIndex is 5 and
// GoToElement results; after a move to member 6 it is ListElements again.
TRegistryCommand TRegistryForm::DefaultCommand() const {
  if (engine_.Linking()) return C::Accept;
  if (engine_.ListedIndex() != 0 && engine_.ListedIndex() == engine_.Place().Current) return C::GoToElement;
  return C::ListElements;
}

// Nothing here follows the engine by itself: the states are read anew on each call. Whatever
// changes the current member, the link or the users has to be followed by this call, or menus and
// buttons keep showing the old state.
void TRegistryForm::RefreshCommands() {
  for (const auto& [id, action] : actions_) {
    const TRegistryCommandState s = engine_.State(id);
    action->setVisible(s.Visible);
    action->setEnabled(s.Enabled);
  }
  // The second key of Add follows Add: it offers nothing where Add is not.
  addKey_->setEnabled(engine_.State(C::Add).Enabled);
  const C defaultCommand = DefaultCommand();
  for (const auto& [id, button] : buttons_) {
    const TRegistryCommandState s = engine_.State(id);
    button->setEnabled(s.Enabled);
    button->setDefault(id == defaultCommand);
  }
  const bool full = CollectionAccess == amFullAccess;
  // The tool bar and the buttons need both a user level above basic and full access to the
  // collection; the path panel depends on the level alone.
  SpeedBar->setVisible(UserLevel > ulBasic && full);
  ButtonPanel->setVisible(UserLevel > ulBasic && full);
  PathPanel->setVisible(UserLevel > ulBasic);
  if (recordEditor_) recordEditor_->RefreshCommands();
  setWindowTitle(Q(engine_.Caption()));
}

// The one way in for menu items, shortcuts, buttons, double clicks and Enter. Clear is handled
// here and not by the engine, because its effect depends on which widget has the focus.
void TRegistryForm::RunCommand(TRegistryCommand id) {
  if (id == C::Clear) {
    // The window comes to the front, so that the focus it moves is seen.
    activateWindow();
    raise();
    Escape();
  } else {
    engine_.Run(id);
  }
  // The command may have closed this window. The object still exists at this point, as its
  // deletion is deferred, but there is nothing left to refresh.
  if (!isVisible()) return;
  RefreshCommands();
}

void TRegistryForm::BeginLink(const TLinkRequest& request) {
  engine_.BeginLink(request);
  RefreshCommands();
  raise();
  activateWindow();
}

// Must run once, before the form is shown; on false the form is unusable and OpenRegistryWindow
// deletes it. It picks the preview page for the kind, adds the translation where the engine has
// one, and only then shows the first member, since showing a member fills those widgets.
bool TRegistryForm::Setup() {
  if (!engine_.Setup()) return false;
  switch (engine_.Kind()) {
    case rkText: preview_->setCurrentWidget(WebView); break;
    case rkImage: preview_->setCurrentWidget(ImageView); break;
    case rkVideo: {
      // The video plays on the panel.
      Player();
      // The player maker is expected to put a widget of this name on the stack, so the player is
      // created before the search. A maker that adds none leaves the plain editor as the page.
      auto* display = preview_->findChild<QWidget*>("PlayerDisplay");
      preview_->setCurrentWidget(display ? display : static_cast<QWidget*>(Editor));
      break;
    }
    case rkNone:
    case rkFont:
    case rkLexicon:
    case rkSound:
    case rkScript:
    case rkProgram:
    case rkTranslation:
    case rkPhoneticWord:
    case rkPhoneticTranscription:
    case rkComment:
    case rkOLE: preview_->setCurrentWidget(Editor); break;
    case rkTemplate:
      // Both the hook and its result may be null; in either case the plain editor stands in and
      // ShowTemplate returns false.
      if (MakeTemplatePreview) templatePreview_ = MakeTemplatePreview(preview_);
      if (templatePreview_) {
        preview_->addWidget(templatePreview_->Widget());
        preview_->setCurrentWidget(templatePreview_->Widget());
      } else {
        preview_->setCurrentWidget(Editor);
      }
      break;
    case rkCategory:
    case rkTasklist: {
      // Lets the record editor hand the focus to the member list without knowing this form.
      auto focusList = [this] { MemberListBox->setFocus(); };
      if (engine_.Kind() == rkCategory) recordEditor_ = new TCategoryEditorForm(focusList, preview_);
      else recordEditor_ = new TTasklistEditorForm(focusList, preview_);
      preview_->addWidget(recordEditor_);
      preview_->setCurrentWidget(recordEditor_);
      break;
    }
  }
  if (engine_.HasTranslationMemo()) {
    // Below the preview, a third of the panel above the users.
    TranslationMemo = new QPlainTextEdit(right_);
    TranslationMemo->setObjectName("TranslationMemo");
    // The splitter appends a new child at its end, below the users, so it is moved to index 1. The
    // users shift to index 2 and keep their stretch of 1, which makes the shares 2, 1 and 1.
    right_->insertWidget(1, TranslationMemo);
    right_->setStretchFactor(1, 1);
    right_->setStretchFactor(0, 2);
    TranslationMemo->installEventFilter(this);
  }
  // Makes member 1 both the top and the current one.
  engine_.ShowMembers(1, 1);
  RefreshCommands();
  return true;
}

// ---------------------------------------------------------------- the list

void TRegistryForm::ShowList() {
  // A changed count goes on to the full update even during a scroll, since the rows in view may no
  // longer exist.
  if (syncing_ && modelCount_ == engine_.Count()) {
    // A scroll of the view itself: the rows are in place.
    return;
  }
  // Saved and put back rather than simply cleared: ShowList can run inside RowChosen or the scroll
  // handler, which still need the flag after it returns.
  const bool was = syncing_;
  syncing_ = true;
  // A full reset happens only when the number of members changed. A list of equal length with
  // other contents is brought up to date by dataChanged alone.
  if (modelCount_ != engine_.Count()) {
    modelCount_ = engine_.Count();
    model_->Reset();
  } else if (modelCount_ > 0) {
    // Only the rows in view are read again: names and marks of the others
    // are read when they come into view.
    const QModelIndex top = MemberListBox->indexAt(QPoint(1, 1));
    const int first = top.isValid() ? top.row() : 0;
    // The extra row covers one cut off at the bottom. With row 100 at the top and 20 visible rows,
    // last is 121; in a list of 110 members it is held to 109.
    const int last = std::min(modelCount_ - 1, first + VisibleRows() + 1);
    emit model_->dataChanged(model_->index(first), model_->index(last));
  }
  const TListPlace p = engine_.Place();
  if (modelCount_ > 0) {
    // The engine's top row is placed first. The current row then moves the view only if it is
    // still out of sight, so the top is kept whenever both fit.
    MemberListBox->scrollTo(model_->index(p.Top - 1), QAbstractItemView::PositionAtTop);
    const QModelIndex current = model_->index(p.Current - 1);
    MemberListBox->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    MemberListBox->scrollTo(current, QAbstractItemView::EnsureVisible);
  }
  syncing_ = was;
  setWindowTitle(Q(engine_.Caption()));
}

// The number of whole rows that fit: a viewport 405 pixels high with rows of 20 gives 20. It is at
// least 1, even for a view too low for a single row.
int TRegistryForm::VisibleRows() {
  const int height = MemberListBox->verticalHeader()->defaultSectionSize();
  if (height <= 0) return 1;
  return std::max(1, MemberListBox->viewport()->height() / height);
}

// Runs for a click or for a key the view handles itself, such as an arrow. syncing_ is set around
// the engine call so that the list is not repositioned while the view is still changing its
// current row.
void TRegistryForm::RowChosen(const QModelIndex& index) {
  if (syncing_ || !index.isValid()) return;
  const QModelIndex top = MemberListBox->indexAt(QPoint(1, 1));
  syncing_ = true;
  // A click shows the member and adds it to the history.
  engine_.ShowMembers(top.isValid() ? top.row() + 1 : index.row() + 1, index.row() + 1);
  engine_.AddToHistory(engine_.TitleAt(index.row() + 1));
  syncing_ = false;
  // The engine stayed on the old member, so the view is moved back to it. syncing_ is off by now,
  // which lets ShowList do its full work; it sets the flag itself, so moving the selection does
  // not lead back here.
  if (engine_.Place().Current != index.row() + 1) ShowList();  // a failed save kept the member
  RefreshCommands();
}

void TRegistryForm::Typed(const QString& text) {
  // A sort result is not in name order: nothing to look up there.
  if (engine_.Registry().KeySorted) return;
  engine_.LocateByName(text.toStdString());
  RefreshCommands();
}

// True means the key is used up and the view never sees it. Up and Down carry no text and return
// false, so the view moves the row and RowChosen follows.
bool TRegistryForm::ListKey(QKeyEvent* key) {
  switch (key->key()) {
    case Qt::Key_Home: engine_.MoveBy(TListKey::Home); break;
    case Qt::Key_End: engine_.MoveBy(TListKey::End); break;
    case Qt::Key_PageUp: engine_.MoveBy(TListKey::PageUp); break;
    case Qt::Key_PageDown: engine_.MoveBy(TListKey::PageDown); break;
    case Qt::Key_Delete: RunCommand(C::Delete); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: RunCommand(DefaultCommand()); return true;
    default: {
      // Typing in the list looks the name up through the find box, which
      // holds no more than its limit.
      const QString text = key->text();
      // Control characters such as Tab, and keys held with Ctrl or Alt, are left to the view and
      // the shortcuts.
      if (text.isEmpty() || !text.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
      QString typed = ComboBox1->currentText() + text;
      // The key is swallowed when the box is full. Returning false would let the table start its
      // own keyboard search.
      if (typed.size() > MaxFindText) return true;
      ComboBox1->setEditText(typed);
      // Further typing goes straight into the box. With "ab" in it, pressing c in the list gives
      // "abc" and looks that up.
      ComboBox1->setFocus();
      Typed(typed);
      return true;
    }
  }
  RefreshCommands();
  return true;
}

// Lets the find box drive the list. The paging keys move the list by a page, while Up and Down
// only pass the focus to it; consuming them keeps the combo box from stepping through its own
// items.
bool TRegistryForm::ComboKey(QKeyEvent* key) {
  switch (key->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      MemberListBox->setFocus();
      engine_.MoveBy(key->key() == Qt::Key_PageUp ? TListKey::PageUp : TListKey::PageDown);
      RefreshCommands();
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down: MemberListBox->setFocus(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: RunCommand(DefaultCommand()); return true;
    default: return false;
  }
}

// Only key presses on the list and the find box are consumed. The focus event of the translation
// is passed on after the save, so the widget still handles it.
bool TRegistryForm::eventFilter(QObject* watched, QEvent* event) {
  // Leaving the translation saves it.
  if (watched == TranslationMemo && event->type() == QEvent::FocusOut) engine_.SaveEdits();
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == MemberListBox) return ListKey(key);
    if (watched == ComboBox1 || watched == ComboBox1->lineEdit()) return ComboKey(key);
  }
  return QWidget::eventFilter(watched, event);
}

// Sorts the focused widget into one of a few groups and leaves the choice of action to
// EscapeAction, which also weighs whether the find box is empty. A record editor is the exception:
// it gets its own Quit and the form does nothing more.
void TRegistryForm::Escape() {
  TEscapeFocus focus = TEscapeFocus::Other;
  // The window's own focus: from its menu, or while another window is
  // active, the application's focus is elsewhere.
  QWidget* f = focusWidget();
  // The extra test of f below matters when nothing has the focus and this kind has no translation:
  // both pointers are then null and would compare equal, and the case would be taken for an
  // editor.
  if (f == ElementListBox) focus = TEscapeFocus::ElementList;
  else if (f == WebView || f == Editor || (f && f == TranslationMemo)) focus = TEscapeFocus::Editor;
  else if (f == MemberListBox) focus = TEscapeFocus::MemberList;
  else if (f == ComboBox1 || f == ComboBox1->lineEdit()) focus = TEscapeFocus::Combo;
  else if (recordEditor_ && recordEditor_->isAncestorOf(f)) {
    recordEditor_->Quit();
    return;
  }
  switch (EscapeAction(focus, ComboBox1->currentText().isEmpty(), false)) {
    case TEscapeAction::FocusList:
      // Leaving the editor saves what was edited.
      engine_.SaveEdits();
      MemberListBox->setFocus();
      break;
    case TEscapeAction::EmptyAndFocusCombo:
      ComboBox1->setEditText({});
      ComboBox1->setFocus();
      break;
    case TEscapeAction::EmptyCombo: ComboBox1->setEditText({}); break;
    case TEscapeAction::CloseWindow: close(); break;
    case TEscapeAction::FocusCombo: ComboBox1->setFocus(); break;
  }
}

// ---------------------------------------------------------------- preview and users

void TRegistryForm::ShowUsers(const std::vector<std::pair<std::string, int32_t>>& users, int selected) {
  // With signals blocked, neither the clearing nor the choice of a row reaches
  // engine_.SelectedUser; the caller already knows which row it asked for.
  ElementListBox->blockSignals(true);
  ElementListBox->clear();
  for (const auto& [title, element] : users) ElementListBox->addItem(Q(title));
  // A number outside the list, such as -1, leaves no row selected.
  if (selected >= 0 && selected < ElementListBox->count()) ElementListBox->setCurrentRow(selected);
  ElementListBox->blockSignals(false);
}

void TRegistryForm::ShowLabels(const TRegistryLabels& l) {
  IndexLabel->setText(Q(l.Index));
  UserLabel->setText(Q(l.Users));
  PositLabel->setText(Q(l.Position));
  SlotLabel->setText(Q(l.Slot));
  PathLabel->setText(Q(l.Path));
  // A deleted member takes precedence: with Deleted and PathMissing both set the path is red, not
  // fuchsia.
  PathLabel->setStyleSheet(l.Deleted ? "color: red" : l.PathMissing ? "color: fuchsia" : "");
}

IWebText& TRegistryForm::Web() { return *web_; }
IImageView& TRegistryForm::Image() { return *image_; }

// Created on first use, so kinds that never play anything carry no player. Setup forces it for
// videos, because their preview page comes from it.
IMediaPlayerControl& TRegistryForm::Player() {
  if (!player_) player_ = MakeRegistryPlayer(preview_);
  return *player_;
}

void TRegistryForm::ShowPlainPreview(const std::string& utf8) { Editor->setPlainText(Q(utf8)); }

void TRegistryForm::ShowRecordMember(int32_t position) {
  if (recordEditor_) recordEditor_->ShowMember(position);
}

// False means that this form has no template preview, so the caller knows that nothing was shown.
bool TRegistryForm::ShowTemplate(int32_t position) {
  if (!templatePreview_) return false;
  templatePreview_->ShowTemplate(position);
  return true;
}

void TRegistryForm::SaveTemplate() {
  if (templatePreview_) templatePreview_->SaveTemplate();
}

void TRegistryForm::AskPronunciation(std::string& word, std::string& transcription) {
  // The kv:: prefix is needed: without it the name would find this method and not the free
  // function that opens the dialog.
  kv::AskPronunciation(this, word, transcription);
}

char TRegistryForm::PickPhoneticChar() { return kv::PickPhoneticChar(this); }

void TRegistryForm::TypeIntoFind(char c) {
  QLineEdit* find = ComboBox1->lineEdit();
  // A caret at the very start is taken as not placed by the user, so the character goes to the
  // end: "ab" becomes "abc". Anywhere else it is inserted at the caret or replaces the selection.
  if (find->cursorPosition() == 0) find->end(false);
  find->insert(QString(QChar(c)));
  Typed(find->text());
}

// Inserts at the caret when nothing is selected. Going through a cursor works although Editor is
// read-only, since that setting holds back only the user's own input.
void TRegistryForm::ReplaceEditorSelection(const std::string& text) {
  QTextCursor cursor = Editor->textCursor();
  cursor.insertText(AnsiToQString(text));
  Editor->setTextCursor(cursor);
}

void TRegistryForm::ShowTranslation(const std::string& utf8, bool readOnly) {
  if (!TranslationMemo) return;
  TranslationMemo->setPlainText(Q(utf8));
  TranslationMemo->setReadOnly(readOnly);
  // Cleared after the text is loaded, so that TranslationModified reports only what was edited
  // since.
  TranslationMemo->document()->setModified(false);
}

std::string TRegistryForm::TranslationText() {
  return TranslationMemo ? TranslationMemo->toPlainText().toStdString() : std::string();
}

bool TRegistryForm::TranslationModified() { return TranslationMemo && TranslationMemo->document()->isModified(); }

void TRegistryForm::SetTranslationModified(bool modified) {
  if (TranslationMemo) TranslationMemo->document()->setModified(modified);
}

void TRegistryForm::FocusTranslation() {
  if (TranslationMemo) TranslationMemo->setFocus();
}

void TRegistryForm::CopyToClipboard(const std::string& utf8) { QGuiApplication::clipboard()->setText(Q(utf8)); }

void TRegistryForm::ClearPreview() {
  // Positions start at 1, so 0 stands for no member.
  if (recordEditor_) recordEditor_->ShowMember(0);
  if (TranslationMemo) ShowTranslation({}, true);
  web_->ClearDocument();
  image_->ClearPicture();
  Editor->clear();
  PathLabel->clear();
}

// The web view exists in every form, but only in a text registry does it hold the member being
// edited, so the kind is checked first.
bool TRegistryForm::WebModified() { return engine_.Kind() == rkText && web_->Modified(); }
void TRegistryForm::SetWebModified(bool modified) { web_->SetModified(modified); }
void TRegistryForm::SetWebReadOnly(bool readOnly) { WebView->setReadOnly(readOnly); }
std::string TRegistryForm::WebRtf() { return web_->Rtf(); }

void TRegistryForm::FocusEditor() {
  // The caret shows where typing goes: at the end of the text, unless the
  // user placed it already.
  const auto toEnd = [](auto* editor) {
    editor->setFocus();
    QTextCursor caret = editor->textCursor();
    if (!caret.hasSelection() && caret.position() == 0) {
      caret.movePosition(QTextCursor::End);
      editor->setTextCursor(caret);
    }
    editor->ensureCursorVisible();
  };
  if (preview_->currentWidget() == WebView) toEnd(WebView);
  else toEnd(Editor);
}

void TRegistryForm::FocusUsers() { ElementListBox->setFocus(); }

void TRegistryForm::CloseWindow() { close(); }

// ---------------------------------------------------------------- find and replace

void TRegistryForm::OpenFindDialog(TRegistryFindMode mode, const std::string& text) {
  // Hides both dialogs first, so that the find and the replace dialog are never up together.
  CloseFindDialogs();
  if (!findDialog_) {
    // The dialog is made once and reused for both modes. Its handler therefore reads findMode_ at
    // the time of the search; a captured mode would stay that of the first opening.
    findDialog_ = new TFindDialog(this, [this](const TFindRequest& r) {
      TRegistryFind find;
      find.Text = r.Text;
      find.MatchCase = r.MatchCase;
      find.WholeWord = r.WholeWord;
      find.Down = !r.Backward;
      engine_.SearchMembers(findMode_, find);
      if (findMode_ == TRegistryFindMode::FindFirst && findDialog_->isVisible()) findDialog_->raise();
      // The form may have been closed during the search; a hidden one is not refreshed.
      if (isVisible()) RefreshCommands();
    });
    findDialog_->setObjectName("RegistryFindDialog");
  }
  findMode_ = mode;
  // A registry search goes through the whole subset.
  findDialog_->SetDirectionEnabled(mode == TRegistryFindMode::FindFirst);
  findDialog_->Open(text);
}

// Like the find dialog it is created on first use and kept. Each button press comes back as an
// action, which goes to the engine together with the search text and options current at that
// moment.
void TRegistryForm::OpenReplaceDialog(const std::string& text) {
  CloseFindDialogs();
  if (!replaceDialog_) {
    replaceDialog_ = new TRegistryReplaceDialog(
        this, [this](TReplaceAction action, const TRegistryFind& find, const std::string& replacement) {
          switch (action) {
            case TReplaceAction::Find: engine_.FindText(find); break;
            case TReplaceAction::Replace:
              // The present match is dealt with before the search moves on, so repeated presses
              // walk through the matches one by one.
              engine_.ReplaceCurrent(find, replacement);
              engine_.FindText(find);
              break;
            case TReplaceAction::ReplaceAll: engine_.ReplaceAll(find, replacement); break;
          }
          if (isVisible()) RefreshCommands();
        });
    replaceDialog_->setObjectName("RegistryReplaceDialog");
  }
  replaceDialog_->Open(text);
}

void TRegistryForm::CloseFindDialogs() {
  if (findDialog_) findDialog_->hide();
  if (replaceDialog_) replaceDialog_->hide();
}

// A sorted result is not in name order, so the box is emptied and locked while it shows. The empty
// style sheet brings back the normal look.
void TRegistryForm::SetSortedView(bool sorted) {
  if (sorted) ComboBox1->setEditText({});
  ComboBox1->setEnabled(!sorted);
  ComboBox1->setStyleSheet(sorted ? "QComboBox { background: palette(dark); }" : QString());
}

// For text that comes from the engine. setEditText does not emit textEdited, so the name shown
// here is not looked up again.
void TRegistryForm::SetFindBoxText(const std::string& utf8) {
  const bool was = syncing_;
  syncing_ = true;
  ComboBox1->setEditText(Q(utf8));
  syncing_ = was;
}

std::string TRegistryForm::FindBoxText() { return ComboBox1->currentText().toStdString(); }

void TRegistryForm::FocusList() { MemberListBox->setFocus(); }

// The menu opens just below the tool bar. popup() takes screen coordinates and returns at once,
// without waiting for a choice.
void TRegistryForm::PopUpMenu() { PopupMenu1->popup(mapToGlobal(QPoint(0, SpeedBar->height()))); }

void TRegistryForm::changeEvent(QEvent* event) {
  // Current is not cleared when the window loses activation, so CurrentRegistryWindow still names
  // the last one used while the focus is in another window.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) Current = this;
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
    // Leaving the window saves the edits; Accept waits for a new request.
    engine_.SaveEdits();
    if (engine_.Linking()) engine_.Deactivate();
    RefreshCommands();
  }
  QWidget::changeEvent(event);
}

// Edits are saved and the link is ended while the engine and widgets are intact. The form is
// destroyed only later, so its slot is emptied here; otherwise a request arriving in between would
// be given a window about to vanish.
void TRegistryForm::closeEvent(QCloseEvent* event) {
  CloseFindDialogs();
  engine_.SaveEdits();
  engine_.EndLink();
  // The kind is no longer open: the next request makes a new window.
  for (auto& w : Windows)
    if (w == this) w = nullptr;
  if (Current == this) Current = nullptr;
  QWidget::closeEvent(event);
}

// ---------------------------------------------------------------- the windows

namespace {
// The panel owns the player and the display through Qt's parent links, and the player owns its
// audio output. The display's object name is what Setup searches for, so the two must agree.
std::unique_ptr<IMediaPlayerControl> MakeQtPlayer(QWidget* panel) {
  auto* player = new QMediaPlayer(panel);
  player->setAudioOutput(new QAudioOutput(player));
  auto* display = new QVideoWidget(panel);
  display->setObjectName("PlayerDisplay");
  player->setVideoOutput(display);
  // On a stack the display has to be added as a page before setCurrentWidget can show it.
  if (auto* stack = qobject_cast<QStackedWidget*>(panel)) stack->addWidget(display);
  return std::make_unique<TMediaPlayerControl>(player);
}
}  // namespace

// Can be replaced to supply another player. Player() calls it unchecked and uses the result, so
// neither may be null.
TRegistryPlayerMaker MakeRegistryPlayer = MakeQtPlayer;
// May stay null: Setup tests it and shows the plain editor for templates.
TTemplatePreviewMaker MakeTemplatePreview = nullptr;

// Brings the window of this kind to the front, or makes one. False means the kind is outside the
// table or Setup failed; after true, RegistryWindow(kind) gives the form, which the callers below
// rely on.
bool OpenRegistryWindow(TRegistryKind kind, QWidget* parent) {
  if (kind == rkNone || kind >= Windows.size()) return false;
  if (TRegistryForm* open = Windows[kind]) {
    // Also brings the window back when it was minimized.
    open->showNormal();
    open->raise();
    open->activateWindow();
    return true;
  }
  auto* form = new TRegistryForm(kind, parent);
  if (!form->Setup()) {
    // Deleted directly: it was never shown or entered in Windows, so no close is needed.
    delete form;
    return false;
  }
  // Entered before show(), so that code run by the window's first events already finds it.
  Windows[kind] = form;
  form->show();
  form->raise();
  form->activateWindow();
  return true;
}

// Null when the kind has no open window or lies outside the table.
TRegistryForm* RegistryWindow(TRegistryKind kind) { return kind < Windows.size() ? Windows[kind] : nullptr; }

// After the last active window has closed, Current is null. The open window with the lowest kind
// then takes its place and is remembered until another is activated. Null means that none is open.
TRegistryForm* CurrentRegistryWindow() {
  if (Current) return Current;
  for (TRegistryForm* w : Windows)
    if (w) return Current = w;
  return nullptr;
}

bool AnyRegistryWindowOpen() {
  for (const TRegistryForm* w : Windows)
    if (w) return true;
  return false;
}

bool OpenRegistrySubset(TRegistryKind kind, int subset, QWidget* parent) {
  if (!OpenRegistryWindow(kind, parent)) return false;
  TRegistryForm* form = RegistryWindow(kind);
  form->Engine().SwitchSubset(subset);
  form->RefreshCommands();
  return true;
}

bool RequestRegistryMember(TRegistryKind kind, const TLinkRequest& request, QWidget* parent, const QPoint* at) {
  // Has to be read before OpenRegistryWindow, which fills the slot. An open window is neither
  // checked for members nor moved.
  const bool isNew = RegistryWindow(kind) == nullptr;
  // A link needs a member to pick.
  if (isNew && Database != nullptr)
    if (auto* registry = dynamic_cast<TRegistry*>(Database->Registries.Get(kind)); registry && registry->SubsetCount(0) == 0) {
      ShowInformation(registry->Name() + " registry is empty");
      return false;
    }
  if (!OpenRegistryWindow(kind, parent)) return false;
  TRegistryForm* form = RegistryWindow(kind);
  if (isNew && at) {
    // Kept well inside the screen.
    QPoint corner = *at;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect r = screen->availableGeometry();
      // Limits the corner to six tenths of the usable screen. On an area 1920 wide starting at 0,
      // x = 1800 becomes 1152, while x = 300 stays.
      corner.setX(std::min(corner.x(), r.left() + r.width() * 6 / 10));
      corner.setY(std::min(corner.y(), r.top() + r.height() * 6 / 10));
    }
    form->move(corner);
  }
  // Comes last, as it needs a window that has been set up; it also raises and activates it.
  form->BeginLink(request);
  return true;
}

// Gives no position, so a new window is left where the platform puts it.
bool TQtRegistryWindows::OpenLink(TRegistryKind kind, const TLinkRequest& request) {
  return RequestRegistryMember(kind, request, owner_);
}

// Ends the link in each window that would answer this requester. It is to be called before the
// requester is destroyed, since the link holds a plain pointer to it. Links of other requesters
// stay.
void WithdrawMemberRequests(const IMemberRequester* requester) {
  for (TRegistryForm* w : Windows)
    if (w && w->Engine().Link().Requester == requester) w->Engine().EndLink();
}

void CloseRegistryWindows() {
  for (TRegistryForm*& w : Windows) {
    if (!w) continue;
    TRegistryForm* closing = w;
    // Emptied before close(), so whatever runs during the closing already sees this kind as not
    // open. The pointer is kept in a local because w is a reference to the slot.
    w = nullptr;
    closing->close();
  }
}

}  // namespace kv
