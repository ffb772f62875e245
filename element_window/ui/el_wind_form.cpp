#include "element_window/ui/el_wind_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <QAction>
#include <QTimer>
#include <QKeyEvent>
#include <QMenu>

#include "collection/database.h"
#include "element_window/el_wind_services.h"
#include "element_window/element_actions.h"
#include "element_window/element_window_host.h"
#include "element_window/window_input.h"
#include "element_window/ui/component_editor.h"
#include "element_window/ui/component_viewers.h"
#include "element_window/ui/text_viewers.h"
#include "foundation/conversions.h"
#include "foundation/ui/desktop_services.h"
#include "foundation/ui/find_dialog.h"
#include "foundation/ui/program_windows.h"
#include "foundation/ui/qt_message_bus.h"
#include "scheduling/ui/leech_manager_dialog.h"
#include "scheduling/ui/pending_queue_dialog.h"

namespace kv {

namespace {

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The paint box: the component area inside the scroll box. It fills the
// scroll box and grows downwards to hold components placed below its end.
class TPaintBox final : public QWidget {
 public:
  using QWidget::QWidget;
  QSize minimumSizeHint() const override {
    const QRect used = childrenRect();
    return QSize(0, used.isEmpty() ? 0 : used.bottom() + 1);
  }
};

}  // namespace

TElWindForm::TElWindForm(TDatabase& db, QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("ElWind"));
  setWindowTitle(QStringLiteral("Element"));
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  scroll_ = new QScrollArea(central);
  scroll_->setObjectName(QStringLiteral("ScrollBox1"));
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  // Components are laid out on the window's width; only what lies below its
  // end scrolls.
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area_ = new TPaintBox;
  area_->setObjectName(QStringLiteral("PaintBox1"));
  area_->setAutoFillBackground(true);
  scroll_->setWidget(area_);
  column->addWidget(scroll_, 1);
  WatchMouse(area_);

  shadow_ = new QWidget(area_);
  shadow_->setObjectName(QStringLiteral("Shadow"));
  QPalette shade = shadow_->palette();
  shade.setColor(QPalette::Window, ToQColor(clBtnShadow));
  shadow_->setPalette(shade);
  shadow_->setAutoFillBackground(true);
  shadow_->hide();

  spellResult_ = new QPlainTextEdit(area_);
  spellResult_->setObjectName(QStringLiteral("SpellResult"));
  spellResult_->setReadOnly(true);
  spellResult_->hide();

  BuildBottomNotebook();
  column->addWidget(bottom_);
  setCentralWidget(central);

  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(esc, &QShortcut::activated, this, [this] { engine_->ExecuteEsc(); });
  auto* deleteComponent = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), this);
  connect(deleteComponent, &QShortcut::activated, this, [this] {
    if (engine_->HasCurrentComponent()) engine_->DeleteComponent(engine_->CurrentComponent, true);
  });

  engine_ = std::make_unique<TElWind>(*this, db);
  engine_->Learning().SetView(this);
  services_ = std::make_unique<TElWindServices>(*engine_);
  ConnectBottomButtons();
  BuildNavigationBar();
  BuildElementMenu();
  BuildComponentMenu();
  pendingDialog_ = std::make_unique<TQtPendingQueueDialog>();
  previousPendingDialog_ = PendingQueueDialogSeam.Install(pendingDialog_.get());
  if (auto* bus = dynamic_cast<TQtMessageBus*>(MessageBusSeam.Get())) bus->Register(TWindowId::ElementWindow, this);
  ElWind = this;
  SetAreaColor(clBtnFace);
  engine_->Learning().ApplyAccessAndLevel();
}

TElWindForm::~TElWindForm() {
  if (auto* bus = dynamic_cast<TQtMessageBus*>(MessageBusSeam.Get())) bus->Unregister(TWindowId::ElementWindow);
  PendingQueueDialogSeam.Install(previousPendingDialog_);
  services_.reset();
  // The component objects own controls in the area: they go first.
  engine_.reset();
  while (busy_-- > 0) QApplication::restoreOverrideCursor();
}

QPushButton* TElWindForm::AddButton(QWidget* page, const char* name, const char* caption, const char* hint) {
  auto* button = new QPushButton(QString::fromUtf8(caption), page);
  button->setObjectName(QString::fromLatin1(name));
  if (hint) button->setToolTip(QString::fromUtf8(hint));
  page->layout()->addWidget(button);
  return button;
}

void TElWindForm::BuildBottomNotebook() {
  bottom_ = new QStackedWidget;
  bottom_->setObjectName(QStringLiteral("BottomNotebook"));
  auto page = [this](const char* name) {
    auto* p = new QWidget(bottom_);
    p->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(p);
    row->setContentsMargins(4, 2, 4, 2);
    bottom_->addWidget(p);
    return p;
  };
  // The pages in the order of TBottomPage.
  QWidget* display = page("Display");
  AddButton(display, "Dismiss", "&Dismiss", "Ignore the displayed element in the learning process (Ctrl+D)");
  AddButton(display, "ResetButton", "Fo&rget", "Remove the currently displayed element from repetitions (Ctrl+R)");
  AddButton(display, "Commit", "Re&member",
            "Memorize the currently displayed element (i.e. enter it into the learning process)(Ctrl+M)");
  topicStatus_ = new QLabel(display);
  topicStatus_->setObjectName(QStringLiteral("TopicStatus"));
  display->layout()->addWidget(topicStatus_);
  static_cast<QHBoxLayout*>(display->layout())->addStretch(1);
  AddButton(display, "Learn", "Learn", "Review and learn (Ctrl+L)")->setDefault(true);
  AddButton(display, "AddNew", "Add new");

  QWidget* answer = page("Show Answer");
  AddButton(answer, "ShowAnswer", "Show Answer", "Display the answer (e.g. press Enter)")->setDefault(true);
  AddButton(answer, "ShowAnswerCancel", "Cancel", "Cancel the repetition");

  QWidget* grade = page("Grade");
  AddButton(grade, "CancelAtGrade", "Cancel");
  AddButton(grade, "Null", "Null", "Zero recall - complete blackout (shortcut 0)");
  AddButton(grade, "Bad", "Bad", "Completely wrong response (shortcut 1)");
  AddButton(grade, "Fail", "Fail", "Wrong response that was a near miss (shortcut 2)");
  AddButton(grade, "Pass", "Pass", "Rather correct response recalled with substantial effort (shortcut 3)")
      ->setDefault(true);
  AddButton(grade, "Good", "Good", "Correct response (shortcut 4)");
  AddButton(grade, "Bright", "Bright", "Excellent response given without hesitation (keyboard shortcut 5)");

  QWidget* next = page("Next Repetition");
  AddButton(next, "NextRepetition", "&Next Repetition", "Proceed with the repetition of the next element (Enter)")
      ->setDefault(true);
  AddButton(next, "StopButton", "Stop", "Stop learning after completing the current repetition (same as Esc)");
  AddButton(next, "RepetitionCancel", "Cancel");
  gradeCombo_ = new QComboBox(next);
  gradeCombo_->setObjectName(QStringLiteral("GradeCombo"));
  gradeCombo_->addItems({"Bright", "Good", "Pass", "Fail", "Bad", "Null"});
  gradeCombo_->setToolTip(QStringLiteral(
      "Change the grade after the repetition and/or inspect the grade's impact on the new interval, etc."));
  next->layout()->addWidget(gradeCombo_);
  datePanel_ = new QLabel(next);
  datePanel_->setObjectName(QStringLiteral("DatePanel"));
  datePanel_->setToolTip(QStringLiteral("Date of the next repetition of the current element"));
  datePanel_->installEventFilter(this);
  next->layout()->addWidget(datePanel_);
}

QPushButton* TElWindForm::Button(const char* name) const {
  return bottom_->findChild<QPushButton*>(QString::fromLatin1(name));
}

void TElWindForm::ConnectBottomButtons() {
  TLearningController& learning = engine_->Learning();
  TElementActions& actions = engine_->Actions();
  auto on = [this](const char* name, std::function<void()> run) {
    connect(Button(name), &QPushButton::clicked, this, std::move(run));
  };
  on("Learn", [&learning] { learning.StartLearning(1); });
  on("AddNew", [this] { engine_->AddElement(nkItem, false); });
  on("Commit", [&actions] { actions.MemorizeCommand(false); });
  on("ResetButton", [&actions] { actions.ForgetCommand(false, true); });
  on("Dismiss", [&actions] { actions.DismissCommand(); });
  on("ShowAnswer", [&learning] { learning.ShowAnswerClick(); });
  on("ShowAnswerCancel", [&learning] { learning.ShowAnswerCancelClick(); });
  on("CancelAtGrade", [&learning] { learning.CancelAtGradeClick(); });
  const char* const grades[6] = {"Null", "Bad", "Fail", "Pass", "Good", "Bright"};
  for (uint8_t g = 0; g < 6; ++g) on(grades[g], [&learning, g] { learning.GradeClick(g); });
  on("NextRepetition", [&learning] { learning.NextRepetitionClick(); });
  on("StopButton", [&learning] { learning.StopClick(); });
  on("RepetitionCancel", [&learning] { learning.CancelGrade(); });
  // Only the user's choice: the engine's own setting of the list does not
  // come back as a change.
  connect(gradeCombo_, &QComboBox::activated, this, [&learning](int index) { learning.GradeComboChange(index); });
}

QAction* TElWindForm::AddAction(QMenu* menu, const char* caption, const QKeySequence& shortcut, const char* hint,
                                std::function<void()> run) {
  QAction* action = menu->addAction(QString::fromUtf8(caption));
  if (!shortcut.isEmpty()) {
    action->setShortcut(shortcut);
    addAction(action);  // the shortcut works while the menu is closed
  }
  if (hint) action->setStatusTip(QString::fromUtf8(hint));
  connect(action, &QAction::triggered, this, std::move(run));
  return action;
}

void TElWindForm::BuildElementMenu() {
  using I = TElementMenuItem;
  TLearningController& learning = engine_->Learning();
  TElementActions& actions = engine_->Actions();
  elementMenu_ = new QMenu(this);
  elementMenu_->setObjectName(QStringLiteral("ElementMenu"));
  connect(elementMenu_, &QMenu::aboutToShow, this, [this] { ElementMenuPopup(); });

  QMenu* learn = elementMenu_->addMenu(QStringLiteral("&Learning"));
  elementItems_[I::Learning] = learn->menuAction();
  const auto ctrl = Qt::CTRL, shift = Qt::SHIFT, alt = Qt::ALT;
  AddAction(learn, "&Execute repetition", ctrl | shift | Qt::Key_R, "Execute element's repetition today",
            [&actions] { actions.ExecuteRepetitionCommand(); });
  AddAction(learn, "&Reschedule", ctrl | Qt::Key_J, "Schedule the next repetition on a given day",
            [&actions] { actions.RescheduleCommand(); });
  AddAction(learn, "Re&member", ctrl | Qt::Key_M, "Memorize the element and introduce it into the learning process",
            [&actions] { actions.MemorizeCommand(true); });
  AddAction(learn, "Fo&rget", ctrl | Qt::Key_R, "Remove the currently displayed element from the learning process",
            [&actions] { actions.ForgetCommand(true, false); });
  AddAction(learn, "&Dismiss", ctrl | Qt::Key_D, "Ignore the current element in the learning process",
            [&actions] { actions.DismissCommand(); });
  AddAction(learn, "Done", ctrl | shift | Qt::Key_Return, "Terminate the life of the element in incremental reading",
            [&actions] { actions.DoneOptions(); });
  QMenu* priority = learn->addMenu(QStringLiteral("Priority"));
  AddAction(priority, "Increase", ctrl | shift | Qt::Key_Up, "Increase element priority in the learning process",
            [&actions] { actions.ChangePriority(1); });
  AddAction(priority, "Decrease", ctrl | shift | Qt::Key_Down, "Decrease element priority in the learning process",
            [&actions] { actions.ChangePriority(-1); });
  AddAction(priority, "&Add to drill", ctrl | shift | Qt::Key_D, "Add the element to the final drill queue",
            [&actions] { actions.AddToDrill(); });
  AddAction(learn, "Show repetition history", ctrl | shift | Qt::Key_H,
            "Show the history of repetitions for the current element",
            [this] { ElementWindowHostSeam->ShowRepetitionHistory(engine_->ElementNo); });
  AddAction(learn, "Reset repetition history", {}, "Delete the history of repetitions",
            [&actions] { actions.ResetRepetitionHistory(); });
  learn->addSeparator();
  AddAction(learn, "&Learn branch", ctrl | alt | Qt::Key_L, "Make repetitions only in the current branch",
            [&learning] { learning.BranchOperation(TBranchCommand::Learn); });
  AddAction(learn, "&Postpone branch", ctrl | alt | Qt::Key_P, nullptr,
            [&learning] { learning.BranchOperation(TBranchCommand::Postpone); });
  AddAction(learn, "Test repetition c&ycle", ctrl | shift | Qt::Key_L, "Simulate all stages of a repetition",
            [&learning] { learning.TestRepetitionCycle(); });

  QMenu* edit = elementMenu_->addMenu(QStringLiteral("&Edit"));
  elementItems_[I::Edit] = edit->menuAction();
  AddAction(edit, "Element &parameters", ctrl | shift | Qt::Key_P, "Edit or view item parameters", [this, &learning] {
    ElementWindowHostSeam->EditElementParameters(engine_->ElementNo);
    learning.RestoreLearningMode();
  });
  QMenu* type = elementMenu_->addMenu(QStringLiteral("Ty&pe"));
  const char* const types[3] = {"&Topic", "&Item", "Tas&k"};
  for (uint8_t t = 0; t < 3; ++t) {
    typeItems_[t] = AddAction(type, types[t], {}, nullptr, [&actions, t] { actions.SetElementType(t); });
    typeItems_[t]->setCheckable(true);
  }
  connect(type, &QMenu::aboutToShow, this, [this] {
    const uint8_t current = engine_->GetElementType();
    for (uint8_t t = 0; t < 3; ++t) typeItems_[t]->setChecked(t == current);
  });
  elementItems_[I::DeleteElement] = AddAction(elementMenu_, "Delete element", ctrl | shift | Qt::Key_Delete, nullptr,
                                              [&actions] { actions.DeleteElement(); });
  elementItems_[I::DeleteComponents] =
      AddAction(elementMenu_, "Delete components", {}, nullptr, [this] { engine_->DeleteComponentsCommand(); });
  QAction* scaled = AddAction(elementMenu_, "Scaled", {}, nullptr, [this] {
    engine_->SetScaled(engine_->ComponentData->Parameters.Scaled == 0);
  });
  scaled->setCheckable(true);
  elementItems_[I::Scaled] = scaled;
  QMenu* goTo = elementMenu_->addMenu(QStringLiteral("Go to"));
  elementItems_[I::GoTo] = goTo->menuAction();
  BuildGoToMenu(goTo);
}

void TElWindForm::BuildComponentMenu() {
  using I = TComponentMenuItem;
  componentMenu_ = new QMenu(this);
  componentMenu_->setObjectName(QStringLiteral("ComponentMenu"));
  connect(componentMenu_, &QMenu::aboutToShow, this, [this] { ComponentMenuPopup(); });
  QMenu* mct = componentMenu_->addMenu(QStringLiteral("&MCT"));
  componentItems_[I::MCT] = mct->menuAction();
  const char* const roles[3] = {"&None", "&Wrong", "&Correct"};
  for (uint8_t role = 0; role < 3; ++role) {
    mctItems_[role] = AddAction(mct, roles[role], {}, nullptr, [this, role] {
      engine_->Learning().SetTestElement(engine_->CurrentComponent, role);
    });
    mctItems_[role]->setCheckable(true);
  }
  AddAction(componentMenu_, "Delete component", {}, nullptr,
            [this] { engine_->DeleteComponent(engine_->CurrentComponent, true); });
}

void TElWindForm::ElementMenuPopup() {
  TElementMenuContext c;
  c.ElementShown = engine_->ElementNo != 0;
  c.ComponentCount = c.ElementShown ? engine_->GetComponentNo() : 0;
  c.Scaled = c.ElementShown && engine_->ComponentData->Parameters.Scaled != 0;
  c.AutoPlay = c.ElementShown && engine_->ComponentData->Parameters.AutoPlay != 0;
  c.Access = CollectionAccess;
  for (auto& [item, action] : elementItems_) {
    const TMenuItemState state = ElementMenuItemState(item, c);
    action->setVisible(state.Visible);
    action->setEnabled(state.Enabled);
    if (action->isCheckable()) action->setChecked(state.Checked);
  }
}

void TElWindForm::ComponentMenuPopup() {
  const int k = engine_->CurrentComponent;
  engine_->BringComponentToFront(k);
  TComponentMenuContext c;
  c.Type = engine_->GetType(k);
  c.ElementShown = engine_->ElementNo != 0;
  c.AnswerComponent = engine_->IsAnswerComponent(k);
  c.Editing = engine_->GetComponentState(k) == emEditing;
  for (auto& [item, action] : componentItems_) {
    if (!action) continue;
    const TMenuItemState state = ComponentMenuItemState(item, c);
    action->setVisible(state.Visible);
    action->setEnabled(state.Enabled);
  }
  const uint8_t role = engine_->ComponentData->GetTestElement(k);
  for (uint8_t r = 0; r < 3; ++r) mctItems_[r]->setChecked(r == role);
}

void TElWindForm::WatchMouse(QWidget* widget) {
  widget->installEventFilter(this);
  for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

QWidget* TElWindForm::ComponentControl(int component) const {
  if (component < 1 || component > MaxComponents) return nullptr;
  auto* viewer = dynamic_cast<TComponentViewer*>(engine_->Viewers[component].get());
  return viewer ? viewer->Control() : nullptr;
}

// ---------------------------------------------------------------- the view

void TElWindForm::GetComponentAreaSize(int& width, int& height) {
  // The size without the scroll bar, so that a scaled layout does not
  // change when the bar comes and goes.
  const QSize size = scroll_->maximumViewportSize();
  width = size.width();
  height = size.height();
}

std::unique_ptr<IComponentViewer> TElWindForm::CreateViewer(int, uint8_t type) {
  std::unique_ptr<TComponentViewer> viewer = CreateComponentViewer(*engine_, area_, type);
  WatchMouse(viewer->Control());
  return viewer;
}

std::unique_ptr<IComponentFrame> TElWindForm::CreateFrame(int, uint8_t type) {
  auto frame = std::make_unique<TComponentEditor>(*engine_, area_, type);
  WatchMouse(frame.get());
  return frame;
}

void TElWindForm::GetFrameMargins(int& dx, int& dy) { dx = dy = TComponentEditor::Border; }

// Frames and controls are children of the scrolled paint box, so their
// places need no scroll correction.
void TElWindForm::GetScrollPosition(int& x, int& y) { x = y = 0; }

void TElWindForm::SetBottomPage(uint8_t page) {
  if (page < bottom_->count()) bottom_->setCurrentIndex(page);
}

void TElWindForm::SetCaption(const std::string& caption) {
  setWindowTitle(caption.empty() ? QStringLiteral("Element") : Utf8(caption));
}

void TElWindForm::SetAreaColor(TColor color) {
  areaColor_ = color;
  QPalette p = area_->palette();
  p.setColor(QPalette::Window, ToQColor(color));
  area_->setPalette(p);
}

void TElWindForm::ShowShadow(bool show, const TRect& bounds) {
  if (!show) {
    shadow_->hide();
    return;
  }
  shadow_->setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
  shadow_->show();
  shadow_->lower();
}

void TElWindForm::SetStatusText(const std::string& text, bool warning) {
  warning_ = warning;
  topicStatus_->setText(Utf8(text));
  topicStatus_->setStyleSheet(warning ? QStringLiteral("color: red") : QString());
}

void TElWindForm::HideSpellResult() { spellResult_->hide(); }

void TElWindForm::ShowSpellResult(const TSpellResult& result) {
  TFont font = result.Font;
  font.Color = result.FontColor;
  ApplyWidgetFont(spellResult_, font);
  QPalette p = spellResult_->palette();
  p.setColor(QPalette::Base, ToQColor(result.BackColor));
  spellResult_->setPalette(p);
  spellResult_->setPlainText(Utf8(result.Text));
  spellResult_->setGeometry(result.Bounds.Left, result.Bounds.Top, result.Bounds.Width, result.Bounds.Height);
  spellResult_->show();
  spellResult_->raise();
}

bool TElWindForm::SpellResultShown() const { return spellResult_->isVisible(); }

int TElWindForm::AverageCharWidth() { return QFontMetrics(font()).averageCharWidth(); }

bool TElWindForm::ChooseFont(TFont& font) {
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, ToQFont(font), this);
  if (ok) font = FromQFont(chosen, font.Color);
  return ok;
}

bool TElWindForm::ChooseColor(TColor& color) {
  const QColor chosen = QColorDialog::getColor(ToQColor(color), this);
  if (!chosen.isValid()) return false;
  color = chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
  return true;
}

void TElWindForm::OpenTextSearch(int) {
  if (!textSearch_) {
    textSearch_ = new TFindDialog(this, [this](const TFindRequest& r) {
      engine_->TextSearchFind(r.Text, r.MatchCase, r.WholeWord, r.Backward);
    });
    textSearch_->setObjectName("TextSearchDlg");
  }
  textSearch_->Open(engine_->FindString);
}

void TElWindForm::OpenAddress(const std::string& address) { ShellOpen(address); }

void TElWindForm::SetUpdatesEnabled(bool enabled) { area_->setUpdatesEnabled(enabled); }

void TElWindForm::SetBusyCursor(bool busy) {
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++busy_;
  } else if (busy_ > 0) {
    QApplication::restoreOverrideCursor();
    --busy_;
  }
}

void TElWindForm::RestoreFromMinimized() {
  if (isMinimized()) showNormal();
}

void TElWindForm::BringToFront() {
  raise();
  activateWindow();
}

void TElWindForm::FocusDefaultButton() {
  if (!isVisible()) return;
  const int page = bottom_->currentIndex();
  if (page < 0 || page > 3) return;
  const QPushButton* learn = Button("Learn");
  const std::string name = DefaultButtonOf(static_cast<TBottomPage>(page), Button("Pass")->isEnabled(),
                                           learn->isVisible() && learn->isEnabled());
  if (QPushButton* button = Button(name.c_str()); button && button->isVisible() && button->isEnabled())
    button->setFocus();
}

void TElWindForm::Repaint() { area_->update(); }

void TElWindForm::ScrollIntoView(const TRect& bounds) {
  // The scroll box learns the paint box's new extent first.
  area_->updateGeometry();
  QCoreApplication::sendPostedEvents(scroll_->viewport(), QEvent::LayoutRequest);
  scroll_->ensureVisible(bounds.Left + bounds.Width / 2, bounds.Top + bounds.Height / 2, bounds.Width / 2,
                         bounds.Height / 2);
}

// ---------------------------------------------------------------- the learning controls

void TElWindForm::SetRepetitionCancel(const std::string& caption, const std::string& hint) {
  QPushButton* cancel = Button("RepetitionCancel");
  cancel->setText(Utf8(caption));
  cancel->setToolTip(Utf8(hint));
}

void TElWindForm::ShowGradeCombo(bool visible, int index) {
  gradeCombo_->setVisible(visible);
  if (index >= 0 && index < gradeCombo_->count()) gradeCombo_->setCurrentIndex(index);
}

void TElWindForm::SetDatePanel(const std::string& text) { datePanel_->setText(Utf8(text)); }

void TElWindForm::ApplyButtons(const TDisplayButtons& b) {
  Button("Learn")->setEnabled(b.Learn && layout_.LearnEnabled);
  Button("Commit")->setEnabled(b.Memorize);
  Button("ResetButton")->setEnabled(b.Forget);
  Button("Dismiss")->setEnabled(b.Dismiss);
  if (navigation_) NavigationButton("HyperlinkBtn")->setEnabled(b.Hyperlink);
}

void TElWindForm::ApplyAccessLayout(const TAccessLayout& layout) {
  layout_ = layout;
  bottom_->setVisible(layout.BottomNotebookVisible);
  topicStatus_->setVisible(layout.TopicStatusVisible);
  Button("Learn")->setEnabled(layout.LearnEnabled);
  QPushButton* addNew = Button("AddNew");
  addNew->setEnabled(layout.AddNewEnabled);
  addNew->setVisible(layout.AddNewVisible);
  for (const char* name : {"Commit", "ResetButton", "Dismiss"}) Button(name)->setVisible(layout.StatusButtonsVisible);
  ApplyNavigationLayout(layout);
}

void TElWindForm::FlashWindow(int times, int pauseMs) {
  if (times <= 0) return;
  if (!flashTimer_) {
    flashTimer_ = new QTimer(this);
    connect(flashTimer_, &QTimer::timeout, this, [this] {
      if (flashesLeft_ <= 0) {
        flashTimer_->stop();
        return;
      }
      --flashesLeft_;
      QApplication::alert(this, 50);
    });
  }
  // A new series joins one still flashing, at the new pace.
  flashesLeft_ += times - 1;
  QApplication::alert(this, 50);
  flashTimer_->start(pauseMs);
}

void TElWindForm::Beep(bool) { QApplication::beep(); }

void TElWindForm::ShowLeechAlert(int32_t element) {
  if (element != engine_->ElementNo || engine_->ElementNo == 0) return;
  // The dialog needs the window painted behind it.
  const bool locked = engine_->UpdateLocked;
  if (locked) SetUpdatesEnabled(true);
  ShowLeechManager(element, engine_->Learning());
  if (locked) SetUpdatesEnabled(false);
}

// ---------------------------------------------------------------- events

bool TElWindForm::event(QEvent* event) {
  if (event->type() == TUserMessageEvent::EventType) {
    auto* m = static_cast<TUserMessageEvent*>(event);
    if (m->Message == UM_ShowLeechAlert) ShowLeechAlert(static_cast<int32_t>(m->LParam));
    else engine_->HandleMessage(m->Message, m->WParam, m->LParam);
    return true;
  }
  return QMainWindow::event(event);
}

// A left click on a link of a page that is not being edited belongs to the
// page, which follows the link, not to the window's click handling.
bool TElWindForm::PageLinkClick(QObject* watched, const QMouseEvent& mouse) {
  if (mouse.button() != Qt::LeftButton || (mouse.modifiers() & Qt::AltModifier)) return false;
  auto* page = qobject_cast<QTextEdit*>(watched->parent());
  const int k = ComponentOfWidget(qobject_cast<QWidget*>(watched));
  return page && page->isReadOnly() && k >= 1 && k <= engine_->GetComponentNo() && engine_->GetType(k) == ctHTML &&
         !page->anchorAt(mouse.position().toPoint()).isEmpty();
}

bool TElWindForm::eventFilter(QObject* watched, QEvent* event) {
  // A component control or frame that moved, grew or appeared may change
  // how far the paint box reaches.
  const QEvent::Type type = event->type();
  if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide)
    if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->parentWidget() == area_)
      area_->updateGeometry();
  if (engine_ && watched == datePanel_ && event->type() == QEvent::MouseButtonDblClick) {
    ElementWindowHostSeam->ShowRepetitionHistory(engine_->ElementNo);
    return true;
  }
  if (engine_ && event->type() == QEvent::MouseButtonPress && watched != datePanel_) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (PageLinkClick(watched, *mouse)) return false;  // the page follows it
    const Qt::KeyboardModifiers keys = mouse->modifiers();
    TMouseClick click;
    click.Right = mouse->button() == Qt::RightButton;
    click.Middle = mouse->button() == Qt::MiddleButton;
    click.Shift = keys & Qt::ShiftModifier;
    click.Ctrl = keys & Qt::ControlModifier;
    click.Alt = keys & Qt::AltModifier;
    const QPoint at = mouse->globalPosition().toPoint();
    switch (HandleMouseDown(*engine_, ComponentOfWidget(qobject_cast<QWidget*>(watched)), click)) {
      case TClickResult::Handled: return true;
      case TClickResult::ElementMenu: elementMenu_->popup(at); return true;
      case TClickResult::ComponentMenu: componentMenu_->popup(at); return true;
      case TClickResult::Nothing: break;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TElWindForm::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers keys = event->modifiers();
  const bool shift = keys & Qt::ShiftModifier, ctrl = keys & Qt::ControlModifier, alt = keys & Qt::AltModifier;
  const int key = event->key();
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !alt && !ctrl && bottom_->isVisible()) {
    // Enter presses the focused button of the bottom page, else its default.
    auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    if (!focused || !bottom_->currentWidget()->isAncestorOf(focused)) {
      const QPushButton* learn = Button("Learn");
      focused = Button(DefaultButtonOf(static_cast<TBottomPage>(bottom_->currentIndex()), Button("Pass")->isEnabled(),
                                       learn->isVisible() && learn->isEnabled())
                           .c_str());
    }
    if (focused && focused->isVisible() && focused->isEnabled()) focused->click();
    event->accept();
    return;
  }
  int code = 0;
  switch (key) {
    case Qt::Key_PageUp: code = wkPageUp; break;
    case Qt::Key_PageDown: code = wkPageDown; break;
    case Qt::Key_End: code = wkEnd; break;
    case Qt::Key_Home: code = wkHome; break;
    case Qt::Key_Insert: code = wkInsert; break;
    case Qt::Key_Delete: code = wkDelete; break;
    default:
      if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) code = key;
  }
  if (code != 0 && HandleWindowKey(*engine_, code, shift, ctrl, alt)) {
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void TElWindForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::ActivationChange || !engine_) return;
  if (isActiveWindow()) engine_->FormActivate();
  else engine_->FormDeactivate();
}

void TElWindForm::closeEvent(QCloseEvent* event) {
  if (engine_->FormClose()) event->accept();
  else event->ignore();
}

void TElWindForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (engine_) engine_->RescaleComponents();
}

}  // namespace kv
