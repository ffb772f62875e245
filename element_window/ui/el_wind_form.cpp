#include "element_window/ui/el_wind_form.h"

#include "element_window/component_tests.h"
#include "gui/qt_fonts.h"
#include "platform/codepage.h"

#include <QApplication>
#include <QPainter>
#include <QCloseEvent>
#include <QContextMenuEvent>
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
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolBar>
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
#include "element_window/template_el_wind.h"
#include "element_window/window_input.h"
#include "element_window/ui/component_drag.h"
#include "element_window/ui/component_editor.h"
#include "element_window/ui/component_viewers.h"
#include "element_window/ui/text_viewers.h"
#include "element_window/ui/title_editor.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/ui/desktop_services.h"
#include "foundation/ui/find_dialog.h"
#include "foundation/ui/program_windows.h"
#include "foundation/ui/qt_message_bus.h"
#include "registries/ui/pronunciation_dialogs.h"
#include "scheduling/ui/leech_manager_dialog.h"
#include "scheduling/ui/pending_queue_dialog.h"

namespace kv {

namespace {

// The bottom notebook's place in the window, outside the window's layouts:
// a page shown lays out the notebook alone, and the window follows only
// when the notebook's size hints change. Inside the column's layout, each
// page shown laid out the whole window again, its toolbars and status bar
// with it (three times a learning step).
class TBottomPlace final : public QWidget {
 public:
  explicit TBottomPlace(QWidget* notebook) : notebook_(notebook) {
    notebook->setParent(this);
    setSizePolicy(notebook->sizePolicy());
    Remember();
  }
  QSize sizeHint() const override { return notebook_->sizeHint(); }
  QSize minimumSizeHint() const override { return notebook_->minimumSizeHint(); }

 protected:
  void resizeEvent(QResizeEvent*) override { notebook_->setGeometry(rect()); }
  bool event(QEvent* event) override {
    // Posted by the notebook whenever it was laid out.
    if (event->type() == QEvent::LayoutRequest) {
      if (notebook_->sizeHint() != hint_ || notebook_->minimumSizeHint() != minimum_) {
        Remember();
        updateGeometry();
      }
      return true;
    }
    return QWidget::event(event);
  }

 private:
  void Remember() {
    hint_ = notebook_->sizeHint();
    minimum_ = notebook_->minimumSizeHint();
  }
  QWidget* notebook_;
  QSize hint_, minimum_;
};

// The paint box: the component area inside the scroll box. It fills the
// scroll box and grows downwards to hold components placed below its end.
class TPaintBox final : public QWidget {
 public:
  using QWidget::QWidget;
  QSize minimumSizeHint() const override {
    const QRect used = childrenRect();
    return QSize(0, used.isEmpty() ? 0 : used.bottom() + 1);
  }
  std::function<void(QPainter&)> OnPaint;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QWidget::paintEvent(event);
    if (!OnPaint) return;
    QPainter painter(this);
    OnPaint(painter);
  }
};

// The component number tags: the number in bold black on a navy frame, the
// type in maroon, the registered name and member in blue.
void PaintTags(QPainter& painter, const std::vector<TElWind::TComponentTag>& tags) {
  painter.fillRect(painter.viewport(), Qt::white);
  for (const TElWind::TComponentTag& tag : tags) {
    QFont font(QStringLiteral("Arial"), 8);
    QColor color(0, 0, 255);
    using K = TElWind::TComponentTag::TKind;
    switch (tag.Kind) {
      case K::Name: break;
      case K::Type: color = QColor(128, 0, 0); break;
      case K::Number:
        font.setPointSize(9);
        font.setBold(true);
        color = Qt::black;
        break;
    }
    painter.setFont(font);
    const QString text = AnsiToQString(tag.Text);
    QRect box = painter.fontMetrics().boundingRect(text).adjusted(-2, -1, 2, 1);
    box.moveTopLeft(QPoint(tag.Left, tag.Top));
    painter.fillRect(box, Qt::white);
    painter.setPen(tag.Kind == K::Number ? QColor(0, 0, 128) : color);
    painter.drawRect(box);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, text);
  }
}

void PressIntoEditor(TElWind& engine, int component, const QMouseEvent& mouse);

}  // namespace

TElWindForm::TElWindForm(TDatabase& db, QWidget* parent, TElWindRole role) : QMainWindow(parent), role_(role) {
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
  auto* paintBox = new TPaintBox;
  area_ = paintBox;
  area_->setObjectName(QStringLiteral("PaintBox1"));
  paintBox->OnPaint = [this](QPainter& painter) {
    if (engine_ && engine_->TagsShown) PaintTags(painter, engine_->ComponentTags());
    else if (engine_ && (!background_.isNull() || !backgroundFrame_.isNull())) PaintBackground(painter);
    if (engine_ && engine_->Creating) PaintCreationLine(painter);
  };
  area_->setAutoFillBackground(true);
  area_->setAcceptDrops(true);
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
  bottomPlace_ = new TBottomPlace(bottom_);
  column->addWidget(bottomPlace_);
  setCentralWidget(central);

  if (role_ == TElWindRole::Template) {
    engine_ = std::make_unique<TTemplateElWind>(*this, db);
    engine_->Learning().SetView(this);
    BuildNavigationBar();
    BuildCommands();
    // Inside the panel of the registry window: no border, no navigation,
    // no learning buttons.
    setWindowFlags(Qt::Widget);
    navigation_->hide();
    ShowBottomNotebook(false);
    SetAreaColor(clBtnFace);
    return;
  }
  engine_ = std::make_unique<TElWind>(*this, db);
  engine_->Learning().SetView(this);
  services_ = std::make_unique<TElWindServices>(*engine_);
  BuildNavigationBar();
  BuildCommands();
  TLearningController& learning = engine_->Learning();
  // Only the user's choice: the engine's own setting of the list does not
  // come back as a change.
  connect(gradeCombo_, &QComboBox::activated, this, [&learning](int index) { learning.GradeComboChange(index); });
  // What may be pasted follows the clipboard.
  engine_->Clipboard().OnChanged([this] { RefreshCommands(); });
  pendingDialog_ = std::make_unique<TQtPendingQueueDialog>();
  previousPendingDialog_ = PendingQueueDialogSeam.Install(pendingDialog_.get());
  if (auto* bus = dynamic_cast<TQtMessageBus*>(MessageBusSeam.Get())) bus->Register(TWindowId::ElementWindow, this);
  ElWind = this;
  SetAreaColor(clBtnFace);
  engine_->Learning().ApplyAccessAndLevel();
  // The grade list is filled here too.
  ApplyInterfaceTexts();
}

TElWindForm::~TElWindForm() {
  if (role_ == TElWindRole::Element) {
    if (auto* bus = dynamic_cast<TQtMessageBus*>(MessageBusSeam.Get())) bus->Unregister(TWindowId::ElementWindow);
    PendingQueueDialogSeam.Install(previousPendingDialog_);
  }
  services_.reset();
  // The component objects own controls in the area: they go first.
  engine_.reset();
  if (busy_ > 0) QApplication::restoreOverrideCursor();
}

void TElWindForm::BuildBottomNotebook() {
  bottom_ = new QStackedWidget;
  bottom_->setObjectName(QStringLiteral("BottomNotebook"));
  // The pages in the order of TBottomPage; their buttons come from the
  // command table.
  for (const char* name : {"Display", "Show Answer", "Grade", "Next Repetition"}) {
    auto* p = new QWidget(bottom_);
    p->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(p);
    row->setContentsMargins(4, 2, 4, 2);
    bottom_->addWidget(p);
  }
  topicStatus_ = new QLabel(bottom_->widget(bpDisplay));
  topicStatus_->setObjectName(QStringLiteral("TopicStatus"));
  QWidget* next = bottom_->widget(bpNextRepetition);
  gradeCombo_ = new QComboBox(next);
  gradeCombo_->setObjectName(QStringLiteral("GradeCombo"));
  gradeCombo_->setToolTip(QStringLiteral(
      "Change the grade after the repetition and/or inspect the grade's impact on the new interval, etc."));
  datePanel_ = new QLabel(next);
  datePanel_->setObjectName(QStringLiteral("DatePanel"));
  datePanel_->setToolTip(QStringLiteral("Date of the next repetition of the current element"));
  datePanel_->installEventFilter(this);
}

void TElWindForm::ShowBottomNotebook(bool shown) {
  bottom_->setVisible(shown);
  bottomPlace_->setVisible(shown);
}

QPushButton* TElWindForm::Button(const char* name) const {
  return bottom_->findChild<QPushButton*>(QString::fromLatin1(name));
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
  if (page >= bottom_->count()) return;
  pendingPage_ = page;
  if (commandHolds_ == 0) ShowPendingPage();
}

void TElWindForm::ShowPendingPage() {
  if (pendingPage_ < 0) return;
  bottom_->setCurrentIndex(std::exchange(pendingPage_, -1));
}

void TElWindForm::SetCaption(const std::string& caption) {
  setWindowTitle(caption.empty() ? QStringLiteral("Element") : AnsiToQString(caption));
}

void TElWindForm::ShowTitleEditor(int32_t element, const std::string& title) {
  if (titleEditor_) {
    // One editor at a time; it keeps its element.
    titleEditor_->show();
    titleEditor_->raise();
    return;
  }
  TTitleEditorCalls calls;
  calls.Preview = [this](const std::string& text) { SetCaption(text); };
  calls.Save = [this](int32_t edited, const std::string& text) { engine_->SaveEditedTitle(edited, text); };
  calls.Cancel = [this] { engine_->CancelTitleEdit(); };
  calls.StoredTitle = [this](int32_t edited) { return engine_->Db().GetTitleText(edited); };
  titleEditor_ = new TTitleEdit(this, element, title, std::move(calls));
}

void TElWindForm::AskPronunciation() {
  std::string word, transcription;
  kv::AskPronunciation(this, word, transcription);
}

bool TElWindForm::CloseTitleEditor() {
  auto* editor = dynamic_cast<TTitleEdit*>(titleEditor_.data());
  if (editor == nullptr) return false;
  try {
    editor->CloseClick();
  } catch (const std::exception& e) {
    ShowExceptionError("Error closing the title editor", e);
  }
  return true;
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
  // Behind the current frame; over the components while a new one is drawn.
  if (engine_ && engine_->Creating) shadow_->raise();
  else shadow_->lower();
}

void TElWindForm::SetStatusText(const std::string& text, bool warning) {
  warning_ = warning;
  topicStatus_->setText(QString::fromStdString(text));
  topicStatus_->setStyleSheet(warning ? QStringLiteral("color: red") : QString());
  // Where the level hides the panel, it still shows while it says what a
  // command did.
  topicStatus_->setVisible(layout_.TopicStatusVisible || !text.empty());
}

void TElWindForm::HideSpellResult() { spellResult_->hide(); }

void TElWindForm::ShowSpellResult(const TSpellResult& result) {
  TFont font = result.Font;
  font.Color = result.FontColor;
  ApplyWidgetFont(spellResult_, font);
  QPalette p = spellResult_->palette();
  p.setColor(QPalette::Base, ToQColor(result.BackColor));
  spellResult_->setPalette(p);
  spellResult_->setPlainText(QString::fromStdString(result.Text));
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

void TElWindForm::SetUpdatesEnabled(bool enabled) {
  // A key's work draws nothing before it ends (the drawing waits for the
  // event loop), so within it the area goes on taking the changes' updates:
  // updates turned on again repaint the whole area, which every key of a
  // learning step did (the question and the window behind it drawn anew
  // for a grade, sent to the screen and read back there).
  if (!enabled && commandHolds_ == 0 && area_->updatesEnabled()) {
    area_->setUpdatesEnabled(false);
    areaHeld_ = true;
  } else if (enabled && areaHeld_) {
    area_->setUpdatesEnabled(true);
    areaHeld_ = false;
  }
  // While the window is held, the engine asks for the commands' states
  // several times over (a learning step did so five times): they are set
  // once, as the hold ends.
  refreshHeld_ = !enabled;
  if (enabled && refreshWanted_ && commandHolds_ == 0) RefreshCommandsNow();
}

// Only the outermost holder changes the cursor: each change is a request to
// the display server for every window, and a learning step nests four.
void TElWindForm::SetBusyCursor(bool busy) {
  if (busy) {
    if (busy_++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
  } else if (busy_ > 0 && --busy_ == 0) {
    QApplication::restoreOverrideCursor();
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
  // The default button depends on what the buttons allow now, on the page
  // shown; while a key works, the menus wait for its end.
  ShowPendingPage();
  if (refreshWanted_ && commandHolds_ > 0) RefreshButtonsNow();
  else if (refreshWanted_) RefreshCommandsNow();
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
  cancel->setText(AnsiToQString(caption));
  cancel->setToolTip(QString::fromStdString(hint));
}

void TElWindForm::ShowGradeCombo(bool visible, int index) {
  gradeCombo_->setVisible(visible);
  if (index >= 0 && index < gradeCombo_->count()) gradeCombo_->setCurrentIndex(index);
}

void TElWindForm::SetDatePanel(const std::string& text) { datePanel_->setText(QString::fromStdString(text)); }

// The buttons follow the command table's availability, which reads the
// same state; the layout keeps what is not a command.
void TElWindForm::ApplyButtons(const TDisplayButtons&) { RefreshCommands(); }

void TElWindForm::ApplyAccessLayout(const TAccessLayout& layout) {
  layout_ = layout;
  ShowBottomNotebook(layout.BottomNotebookVisible);
  topicStatus_->setVisible(layout.TopicStatusVisible || !topicStatus_->text().isEmpty());
  ApplyNavigationLayout(layout);
  RefreshCommands();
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
  if (engine_ && CreationEvent(watched, event)) return true;
  if (engine_ && type == QEvent::KeyPress && ComponentTabEvent(watched, *static_cast<QKeyEvent*>(event))) return true;
  if (engine_) MouseOverEvent(watched, event);
  if (engine_ && watched == datePanel_ && event->type() == QEvent::MouseButtonDblClick) {
    ElementWindowHostSeam->ShowRepetitionHistory(engine_->ElementNo);
    return true;
  }
  if (engine_ && dragLabel_ != 0 && LabelDragEvent(event)) return true;
  // The window system asks for a context menu after a right press; when
  // the press opened one of the window's menus, the control shows none of
  // its own over it.
  if (engine_ && event->type() == QEvent::ContextMenu &&
      static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse &&
      (ComponentMenu()->isVisible() || ElementMenu()->isVisible()))
    return true;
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
    const int component = ComponentOfWidget(qobject_cast<QWidget*>(watched));
    if (QWidget* control = ComponentControl(component)) {
      const QPoint local = control->mapFromGlobal(at);
      click.X = local.x();
      click.Y = local.y();
    }
    const bool wasEditing = component != 0 && engine_->GetComponentState(component) == emEditing;
    switch (HandleMouseDown(*engine_, component, click)) {
      case TClickResult::Handled:
        // A press that put a text into editing goes on to its editor, so
        // that the drag it starts selects at once.
        if (!wasEditing && mouse->button() == Qt::LeftButton && keys == Qt::NoModifier)
          PressIntoEditor(*engine_, component, *mouse);
        return true;
      case TClickResult::DragLabel:
        dragLabel_ = component;
        if (QWidget* label = ComponentControl(component)) label->raise();
        return true;
      // A menu the level leaves empty does not open.
      case TClickResult::ElementMenu: OpenPopup(ElementMenu(), at); return true;
      case TClickResult::ComponentMenu: OpenPopup(ComponentMenu(), at); return true;
      // The press goes no further (the background would open the element
      // menu); the context-menu request that follows opens the control's.
      case TClickResult::OwnMenu: return true;
      case TClickResult::DragToClipBox:
        StartComponentDrag(qobject_cast<QWidget*>(watched),
                           new TComponentDragData(TComponentDragKind::Component, 0, engine_->ElementNo));
        return true;
      case TClickResult::Nothing: break;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

namespace {

// Hands a press that put a text into editing on to the editor under it, so
// that the drag it starts selects.
void PressIntoEditor(TElWind& engine, int component, const QMouseEvent& mouse) {
  if (component == 0 || engine.GetComponentState(component) != emEditing) return;
  const QPoint at = mouse.globalPosition().toPoint();
  QWidget* under = QApplication::widgetAt(at);
  if (under == nullptr) return;
  QWidget* editor = under->parentWidget();
  if (!qobject_cast<QTextEdit*>(editor) && !qobject_cast<QPlainTextEdit*>(editor)) return;
  if (ComponentOfWidget(editor) != component) return;
  QMouseEvent press(QEvent::MouseButtonPress, under->mapFromGlobal(mouse.globalPosition()), mouse.globalPosition(),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(under, &press);
}

}  // namespace

// Tab and Shift+Tab typed in a component go to the next or the previous
// component, as between the fields of a form, where the element may be
// changed; elsewhere they keep their own meaning.
bool TElWindForm::ComponentTabEvent(QObject* watched, const QKeyEvent& key) {
  const bool tab = key.key() == Qt::Key_Tab, backTab = key.key() == Qt::Key_Backtab;
  if ((!tab && !backTab) || (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
  if (ComponentOfWidget(qobject_cast<QWidget*>(watched)) == 0 || !engine_->ComponentsSelectable()) return false;
  engine_->SelectComponent(tab ? 1 : 255);
  return true;
}

// The label of a drag-and-match test follows the mouse until released; the
// drop is judged at the mouse's place in the component area.
bool TElWindForm::LabelDragEvent(QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) return false;
  const QPoint at = area_->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
  const int label = dragLabel_;
  if (QWidget* control = ComponentControl(label)) {
    const TComponentTestState& s = engine_->Tests().State();
    control->move(at - QPoint(s.LabelGrabX, s.LabelGrabY));
  }
  if (type == QEvent::MouseButtonRelease) {
    dragLabel_ = 0;
    engine_->Tests().DropTest(label, at.x(), at.y());
  }
  return true;
}

void TElWindForm::keyPressEvent(QKeyEvent* event) {
  RunHeld([this, event] { HandleKey(event); });
}

void TElWindForm::HandleKey(QKeyEvent* event) {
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
