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
#include <QVBoxLayout>

#include "element_window/el_wind_services.h"
#include "element_window/ui/component_editor.h"
#include "element_window/ui/component_viewers.h"
#include "element_window/ui/text_viewers.h"
#include "foundation/conversions.h"
#include "foundation/ui/desktop_services.h"
#include "foundation/ui/find_dialog.h"
#include "foundation/ui/program_windows.h"
#include "foundation/ui/qt_message_bus.h"

namespace kv {

namespace {

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The paint box: the component area inside the scroll box.
class TPaintBox final : public QWidget {
 public:
  using QWidget::QWidget;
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
  services_ = std::make_unique<TElWindServices>(*engine_);
  if (auto* bus = dynamic_cast<TQtMessageBus*>(MessageBusSeam.Get())) bus->Register(TWindowId::ElementWindow, this);
  ElWind = this;
  SetAreaColor(clBtnFace);
}

TElWindForm::~TElWindForm() {
  if (auto* bus = dynamic_cast<TQtMessageBus*>(MessageBusSeam.Get())) bus->Unregister(TWindowId::ElementWindow);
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
  AddButton(display, "Dismiss", "&Dismiss");
  AddButton(display, "ResetButton", "Fo&rget");
  AddButton(display, "Commit", "Re&member");
  topicStatus_ = new QLabel(display);
  topicStatus_->setObjectName(QStringLiteral("TopicStatus"));
  display->layout()->addWidget(topicStatus_);
  static_cast<QHBoxLayout*>(display->layout())->addStretch(1);
  AddButton(display, "Learn", "Learn", "Review and learn (Ctrl+L)")->setDefault(true);
  QPushButton* addNew = AddButton(display, "AddNew", "Add new");
  connect(addNew, &QPushButton::clicked, this, [this] { engine_->AddElement(nkItem, false); });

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
  auto* gradeCombo = new QComboBox(next);
  gradeCombo->setObjectName(QStringLiteral("GradeCombo"));
  gradeCombo->addItems({"Bright", "Good", "Pass", "Fail", "Bad", "Null"});
  next->layout()->addWidget(gradeCombo);
  auto* datePanel = new QLabel(next);
  datePanel->setObjectName(QStringLiteral("DatePanel"));
  datePanel->setToolTip(QStringLiteral("Date of the next repetition of the current element"));
  next->layout()->addWidget(datePanel);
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
  const QSize size = scroll_->viewport()->size();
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
  static const char* const defaults[] = {"Learn", "ShowAnswer", "Pass", "NextRepetition"};
  const int page = bottom_->currentIndex();
  if (page < 0 || page > 3) return;
  if (auto* button = bottom_->currentWidget()->findChild<QPushButton*>(QString::fromLatin1(defaults[page])))
    button->setFocus();
}

void TElWindForm::Repaint() { area_->update(); }

// ---------------------------------------------------------------- events

bool TElWindForm::event(QEvent* event) {
  if (event->type() == TUserMessageEvent::EventType) {
    auto* m = static_cast<TUserMessageEvent*>(event);
    engine_->HandleMessage(m->Message, m->WParam, m->LParam);
    return true;
  }
  return QMainWindow::event(event);
}

bool TElWindForm::eventFilter(QObject* watched, QEvent* event) {
  if (engine_ && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::AltModifier)) {
      engine_->ToggleModeByClick(ComponentOfWidget(qobject_cast<QWidget*>(watched)));
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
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
