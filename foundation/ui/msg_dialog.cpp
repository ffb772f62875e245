/*
 * Shows the program's messages in one dialog whose look, buttons and keys depend on the request's
 * kind, and serves the message-box seam with it and with Qt's standard boxes. The constructor
 * makes each button hidden, Setup chooses text, colours, button mask and default, and showing the
 * box runs FormShow, which sizes and places it. Buttons store their result in Answer and close the
 * box; Run returns that value. The layout reads the screen and caption sizes that
 * ReadSystemMetrics fills, and TopmostDisabled decides whether windows may stay on top.
 */
#include "foundation/ui/msg_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QUrl>

#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/exchange_services.h"
#include "foundation/help_pages.h"
#include "foundation/help_seam.h"
#include "foundation/shell_services.h"
#include "foundation/ui/desktop_services.h"
#include "foundation/ui/program_windows.h"
#include "foundation/window_placement.h"
#include "platform/codepage.h"

namespace kv {

TMsgDialog* MsgDialog = nullptr;

namespace {
constexpr int kButtonWidth = 78;
constexpr int kLabelTop = 15;

}  // namespace

// Buttons appear on the bar in the order they are made here. All of them start hidden, so a box
// shown without Setup has no buttons.
TMsgDialog::TMsgDialog(QWidget* owner) : QDialog(owner) {
  setObjectName("MsgDialog");
  setWindowTitle("Message");
  setModal(true);
  setAutoFillBackground(true);
  // Set before the first show, so that SetFormTopmost in FormShow finds the flag in place and need
  // not hide and show the box again.
  if (!TopmostDisabled) setWindowFlag(Qt::WindowStaysOnTopHint, true);
  QFont font("MS Sans Serif");
  // The main window's font wins when that window exists; the child widgets inherit it from the
  // box.
  if (QWidget* main = KV8Main.data()) font = main->font();
  setFont(font);

  Bevel1 = new QFrame(this);
  Bevel1->setObjectName("Bevel1");
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);

  MsgLabel = new QLabel(this);
  MsgLabel->setObjectName("MsgLabel");
  MsgLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // Plain text keeps angle brackets in a message from being read as markup.
  MsgLabel->setTextFormat(Qt::PlainText);
  MsgLabel->setWordWrap(true);
  // A label has no clicked signal, so eventFilter watches it for mouse presses.
  MsgLabel->installEventFilter(this);

  ToolBar1 = new QWidget(this);
  ToolBar1->setObjectName("ToolBar1");
  auto* bar = new QHBoxLayout(ToolBar1);
  bar->setContentsMargins(2, 2, 2, 2);
  bar->setSpacing(0);
  Ok = AddButton("Ok", "&OK", "Close this message");
  Yes = AddButton("Yes", "&Yes", nullptr);
  No = AddButton("No", "&No", nullptr);
  Copy = AddButton("Copy", "Co&py", "Copy this message to the clipboard");
  EMailBtn = AddButton("EMailBtn", "&E-Mail", "E-mail this message (to anyone)");
  Report = AddButton("Report", "&Report", "Send this message to the makers of Kelvandor");
  Help = AddButton("Help", "&Help", "See help for more information");
  Info = AddButton("Info", "&Info", "See help for more information");
  Cancel = AddButton("Cancel", "&Cancel", nullptr);
  bar->addStretch();
  Info->setCursor(Qt::PointingHandCursor);

  // OK stores no answer, so a box with only OK returns the initial mrCancel.
  connect(Ok, &QToolButton::clicked, this, [this] { close(); });
  connect(Yes, &QToolButton::clicked, this, [this] {
    Answer = mrYes;
    close();
  });
  connect(No, &QToolButton::clicked, this, [this] {
    Answer = mrNo;
    close();
  });
  connect(Cancel, &QToolButton::clicked, this, [this] {
    Answer = mrCancel;
    close();
  });
  // Copies the label as it stands, including the click line that SetLinkText adds.
  connect(Copy, &QToolButton::clicked, this,
          [this] { QGuiApplication::clipboard()->setText(MsgLabel->text()); });
  // No address is given here, whereas Report passes BugReportAddress.
  connect(EMailBtn, &QToolButton::clicked, this, [this] { MailMessage({}); });
  connect(Report, &QToolButton::clicked, this, [this] { MailMessage(BugReportAddress); });
  connect(Help, &QToolButton::clicked, this, [this] { OpenInfoURL(); });
  connect(Info, &QToolButton::clicked, this, [this] { OpenInfoURL(); });
}

// Clears the global only while it still names this box, as another box may have been shown since.
TMsgDialog::~TMsgDialog() {
  if (MsgDialog == this) MsgDialog = nullptr;
}

// The bar owns the button. A null hint leaves it without a tooltip.
QToolButton* TMsgDialog::AddButton(const char* name, const char* caption, const char* hint) {
  auto* b = new QToolButton(ToolBar1);
  b->setObjectName(name);
  b->setText(caption);
  if (hint) b->setToolTip(hint);
  b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  b->setMinimumWidth(kButtonWidth);
  b->setFocusPolicy(Qt::NoFocus);  // keys go to the box, which routes them
  // Hidden explicitly, so that showing the box does not bring up buttons the mask leaves out.
  b->setVisible(false);
  ToolBar1->layout()->addWidget(b);
  return b;
}

// The colours go on the box's palette, from which the children inherit; the weight changes on the
// label alone, so the buttons keep theirs.
void TMsgDialog::SetColors(const QColor& back, const QColor& text, bool bold) {
  QPalette p = palette();
  p.setColor(QPalette::Window, back);
  p.setColor(QPalette::WindowText, text);
  setPalette(p);
  QFont f = MsgLabel->font();
  f.setBold(bold);
  MsgLabel->setFont(f);
}

// Replaces the label's text with the message, a blank line and the click line. The blue goes on
// the label's own palette, so the buttons keep the box's text colour.
void TMsgDialog::SetLinkText(const QString& text, const char* clickText) {
  MsgLabel->setText(text + "\n\n" + clickText);
  QFont f = MsgLabel->font();
  f.setUnderline(true);
  MsgLabel->setFont(f);
  QPalette p = MsgLabel->palette();
  p.setColor(QPalette::WindowText, Qt::blue);
  MsgLabel->setPalette(p);
  MsgLabel->setCursor(Qt::PointingHandCursor);
}

// Call it once, before the box is shown, because FormShow measures the text and buttons chosen
// here. It does not undo the captions, colours, link or fixed position of an earlier call. Kinds
// without a SetColors call keep the inherited palette.
void TMsgDialog::Setup(const TMsgRequest& r) {
  const QColor question(0xD7, 0xFF, 0xFF);  // $FFFFD7 (blue, green, red)
  setWindowTitle(AnsiToQString(r.Caption));
  MsgLabel->setText(AnsiToQString(r.Text));
  EscCloses = true;
  switch (r.Kind) {
    case TMsgKind::YesNo:
      SetColors(question, Qt::black, false);
      ButtonMask = mbYes | mbNo;
      // Esc does nothing here; the box's close button still ends it with mrCancel.
      EscCloses = false;
      SetDefaultButton(Yes);
      break;
    case TMsgKind::YesNoCancel:
      SetColors(question, Qt::black, false);
      // The mask is a sum of bits: 64 + 128 + 256 + 2 = 450.
      ButtonMask = mbYes | mbNo | mbCancel | mbCopy;
      SetDefaultButton(Yes);
      break;
    case TMsgKind::YesNoCancelDefaultNo:
      SetColors(question, Qt::black, false);
      ButtonMask = mbYes | mbNo | mbCancel;
      SetDefaultButton(No);
      break;
    case TMsgKind::Information:
      ButtonMask = mbOk | mbCopy;
      SetDefaultButton(Ok);
      break;
    case TMsgKind::InformationAt:
      ButtonMask = mbOk;
      SetDefaultButton(Ok);
      FixedLeft = r.Left;
      FixedTop = r.Top;
      break;
    case TMsgKind::InformationLink:
      ButtonMask = mbOk | mbInfo;
      // With Info as the default, Enter and Space open the link and leave the box open; Esc or OK
      // closes it.
      SetDefaultButton(Info);
      // A link to a folder (where finished work put its file) opens it.
      SetLinkText(AnsiToQString(r.Text), QFileInfo(AnsiToQString(r.Url)).isDir() ? "Click this text to open the folder"
                                                          : "Click this text for more information");
      InfoURL = AnsiToQString(r.Url);
      break;
    case TMsgKind::Error:
      SetColors(Qt::yellow, Qt::black, false);
      ButtonMask = mbOk | mbCopy | mbEMail | mbReport;
      SetDefaultButton(Ok);
      break;
    case TMsgKind::ErrorLink:
      SetColors(Qt::yellow, Qt::black, false);
      ButtonMask = mbOk | mbCopy | mbEMail | mbReport | mbHelp;
      SetDefaultButton(Ok);
      SetLinkText(AnsiToQString(r.Text), "Click this message for more information");
      InfoURL = AnsiToQString(r.Url);
      break;
    case TMsgKind::Fatal:
      SetColors(Qt::red, Qt::white, true);
      // Continue and Abort are the Yes and No buttons under other captions, so callers get mrYes
      // for continue and mrNo for abort.
      ButtonMask = mbCopy | mbEMail | mbReport | mbYes | mbNo;
      EscCloses = false;
      Yes->setText("Continue");
      No->setText("&Abort");
      Report->setText("&Report this error!!!   ");
      SetDefaultButton(No);
      break;
  }
  // Comes last, since new captions and the bold default change the widths it adds up.
  ShowButtons();
}

// Applies ButtonMask and adds up the widths of the chosen buttons; FormShow never makes the box
// narrower than that sum. Two buttons of the minimum width give 2 * 78 = 156.
void TMsgDialog::ShowButtons() {
  ButtonsWidth = 0;
  const std::pair<QToolButton*, uint16_t> buttons[] = {
      {Ok, mbOk},         {Yes, mbYes},   {No, mbNo},     {Copy, mbCopy},     {EMailBtn, mbEMail},
      {Report, mbReport}, {Help, mbHelp}, {Info, mbInfo}, {Cancel, mbCancel},
  };
  for (auto [b, bit] : buttons) {
    const bool on = (ButtonMask & bit) != 0;
    b->setVisible(on);
    if (on) ButtonsWidth += std::max(kButtonWidth, b->sizeHint().width());
  }
}

// Also called by the arrow keys while the box is open, so it resets the font of each button rather
// than only the old default's.
void TMsgDialog::SetDefaultButton(QToolButton* button) {
  DefaultButton = button;
  // The default is drawn in bold; the OK button is never marked.
  for (QToolButton* b : {Ok, Yes, No, Copy, EMailBtn, Report, Help, Info, Cancel}) {
    QFont f = b->font();
    f.setBold(b == button && b != Ok);
    b->setFont(f);
  }
}

// The box stays open afterwards, so the message can be mailed first and answered later.
void TMsgDialog::MailMessage(const std::string& address) {
  // The exchange side presents the composed mail for review before anything
  // is sent: it carries the system report (user, host, address).
  ExchangeSeam->SendErrorReport(QStringToAnsi(MsgLabel->text()), address);
}

void TMsgDialog::OpenInfoURL() {
  // Kinds without a link leave InfoURL empty, so a press on their text does nothing.
  if (InfoURL.isEmpty()) return;
  // A page of the program's own help opens as the Help menu opens it.
  if (const std::string topic = HelpTopicOfLink(QStringToAnsi(InfoURL)); !topic.empty()) {
    HelpPagesSeam->ShowTopic(topic);
    return;
  }
  // A bare host name becomes a web address, a bare path a file.
  ShellOpen(QStringToAnsi(QUrl::fromUserInput(InfoURL).toString()));
}

void TMsgDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormShow();
}

// Runs as soon as the box closes, so MsgDialog is already null while the box object still exists.
void TMsgDialog::hideEvent(QHideEvent* e) {
  if (MsgDialog == this) MsgDialog = nullptr;
  QDialog::hideEvent(e);
}

// Measures the wrapped text and derives the rest from it. With a 300 by 40 label, a caption of 20
// and a bar of 30, the width 360 rises to 400 and the height is 15 + 20 + 3 + 40 + 20 + 30 = 128,
// of which 108 is client area. On a 1024 by 768 screen the box then goes to 312, 320.
void TMsgDialog::FormShow() {
  MsgDialog = this;
  // The label wraps within the screen less 100 pixels each way.
  const QRect limit(0, 0, ScreenWidth - 100, ScreenHeight - 100);
  QRect text = MsgLabel->fontMetrics().boundingRect(limit, Qt::TextWordWrap | Qt::AlignHCenter,
                                                    MsgLabel->text());
  // The 2 extra pixels keep the label from wrapping tighter than measured; the limit caps text too
  // long for the screen.
  const int labelWidth = std::min(text.width() + 2, limit.width());
  const int labelHeight = std::min(text.height() + 2, limit.height());
  const int toolBarHeight = ToolBar1->sizeHint().height();

  int width = labelWidth + 60;
  if (width < ButtonsWidth) width = ButtonsWidth;
  if (width < 400) width = 400;
  const int height = kLabelTop + CaptionHeight + 3 + labelHeight + 20 + toolBarHeight;
  // setFixedSize takes the size without the title bar, while the centring below uses the full
  // height.
  const int clientHeight = height - CaptionHeight;

  setFixedSize(width, clientHeight);
  MsgLabel->setGeometry((width - labelWidth) / 2, kLabelTop, labelWidth, labelHeight);
  ToolBar1->setGeometry(0, clientHeight - toolBarHeight, width, toolBarHeight);
  Bevel1->setGeometry(0, 0, width, clientHeight - toolBarHeight);
  // The frame covers the label's area, so it must lie beneath it.
  Bevel1->lower();
  // -1 means centred, separately for each axis.
  move(FixedLeft == -1 ? (ScreenWidth - width) / 2 : FixedLeft,
       FixedTop == -1 ? (ScreenHeight - height) / 2 : FixedTop);
  SetFormTopmost(this, true);
}

// The buttons take no focus, so keys arrive here. A handled key is accepted even when it changes
// nothing.
void TMsgDialog::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Escape:
      // Esc must not reach QDialog, which would close the box even when EscCloses is false.
      if (EscCloses) close();
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      // A click by key runs the same handler as one by mouse.
      if (DefaultButton) DefaultButton->click();
      break;
    case Qt::Key_Right:
      // Yes leads to No, and No to Cancel if the kind has it; otherwise the default stays on No.
      // isHidden tells whether the button was left out, whatever the state of the box.
      if (DefaultButton == Yes)
        SetDefaultButton(No);
      else if (DefaultButton == No && !Cancel->isHidden())
        SetDefaultButton(Cancel);
      break;
    case Qt::Key_Left:
      if (DefaultButton == No)
        SetDefaultButton(Yes);
      else if (DefaultButton == Cancel) {
        if (!No->isHidden())
          SetDefaultButton(No);
        else if (!Ok->isHidden())
          SetDefaultButton(Ok);
      }
      break;
    default:
      QDialog::keyPressEvent(e);
      return;
  }
  e->accept();
}

// The press is passed on after the link opens.
bool TMsgDialog::eventFilter(QObject* watched, QEvent* e) {
  if (watched == MsgLabel && e->type() == QEvent::MouseButtonPress) OpenInfoURL();
  return QDialog::eventFilter(watched, e);
}

// The result comes from Answer, not from exec, because the buttons only call close.
TModalResult TMsgDialog::Run(const TMsgRequest& request) {
  TMsgDialog box(ElWind.data());
  box.Setup(request);
  box.exec();
  return box.Answer;
}

// --- TQtMessageBox ---

TModalResult TQtMessageBox::Show(const TMsgRequest& request) { return TMsgDialog::Run(request); }

// Offers just the buttons whose bits are set. "All" is Qt's YesToAll and returns mrAll; a result
// other than these three counts as mrCancel.
TModalResult TQtMessageBox::Confirm(const std::string& text, unsigned buttons) {
  QMessageBox box(QMessageBox::Question, "Confirm", AnsiToQString(text), QMessageBox::NoButton,
                  ElWind.data());
  if (buttons & cbYes) box.addButton(QMessageBox::Yes);
  if (buttons & cbNo) box.addButton(QMessageBox::No);
  if (buttons & cbCancel) box.addButton(QMessageBox::Cancel);
  if (buttons & cbAll) box.addButton(QMessageBox::YesToAll);
  switch (box.exec()) {
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    case QMessageBox::YesToAll: return mrAll;
    default: return mrCancel;
  }
}

void TQtMessageBox::PlainMessage(const std::string& text) {
  QMessageBox::information(nullptr, QApplication::applicationName(), AnsiToQString(text));
}

// value supplies the initial text and changes only on OK; an empty text confirmed with OK is
// stored and returns true.
bool TQtMessageBox::InputQuery(const std::string& caption, const std::string& prompt,
                               std::string& value) {
  bool ok = false;
  QString text = QInputDialog::getText(ElWind.data(), AnsiToQString(caption), AnsiToQString(prompt),
                                       QLineEdit::Normal, AnsiToQString(value), &ok);
  if (ok) value = QStringToAnsi(text);
  return ok;
}

// --- Small window helpers ---

void SetWindowZOrder(QWidget* form, TZOrderMarker insertAfter) {
  if (!form) return;
  switch (insertAfter) {
    case TZOrderMarker::Top:
      form->raise();
      break;
    case TZOrderMarker::Bottom:
      form->lower();
      break;
    case TZOrderMarker::Topmost:
    case TZOrderMarker::NotTopmost: {
      const bool onTop = insertAfter == TZOrderMarker::Topmost;
      // Leaving early spares the window a needless hide and show.
      if (form->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
      // Must be read before the flag changes, since that change hides the window.
      const bool visible = form->isVisible();
      const bool noActivate = form->testAttribute(Qt::WA_ShowWithoutActivating);
      // Keeps the renewed show from taking the focus; the window's own setting is put back
      // afterwards.
      form->setAttribute(Qt::WA_ShowWithoutActivating, true);
      form->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
      if (visible) form->show();  // changing the flags hides a shown window
      form->setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
      break;
    }
  }
}

void SetWindowZOrder(QWidget* form, QWidget* insertAfter) {
  if (form && insertAfter) form->stackUnder(insertAfter);
}

// While TopmostDisabled is set, the flag is neither set nor cleared.
void SetFormTopmost(QWidget* form, bool onTop) {
  if (TopmostDisabled) return;
  SetWindowZOrder(form, onTop ? TZOrderMarker::Topmost : TZOrderMarker::NotTopmost);
}

void SetMenuItemAvailable(QAction* item, bool value) {
  if (!item) return;
  item->setEnabled(value);
  item->setVisible(value);
}

// Both windows must exist. Over a window at x 100 and 600 wide, a form 400 wide goes to 100 + 300
// - 200 = 200.
void CenterFormOver(QWidget* form, QWidget* other) {
  try {
    form->move(other->x() + other->width() / 2 - form->width() / 2,
               other->y() + other->height() / 2 - form->height() / 2);
  } catch (const std::exception& e) {
    ShowExceptionError("Error centering form", e);
  }
}

void StartErrorPath() {
  ReadSystemMetrics();
  TopmostDisabled = true;
}

// Needs a live QApplication for its style and font. Without a primary screen the earlier screen
// size stays.
void ReadSystemMetrics() {
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    ScreenWidth = screen->size().width();
    ScreenHeight = screen->size().height();
  }
  QStyle* style = QApplication::style();
  CaptionHeight = style->pixelMetric(QStyle::PM_TitleBarHeight);
  // Two margins and one line of text: margins of 2 and a line of 16 give 20.
  MenuHeight = style->pixelMetric(QStyle::PM_MenuBarVMargin) * 2 + QFontMetrics(QApplication::font()).height();
  HScrollHeight = style->pixelMetric(QStyle::PM_ScrollBarExtent);
  // Qt has one extent for scroll bars of both directions.
  VScrollWidth = HScrollHeight;
  BorderWidth = BorderHeight = style->pixelMetric(QStyle::PM_DefaultFrameWidth);
  FrameWidth = FrameHeight = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
}

}  // namespace kv
