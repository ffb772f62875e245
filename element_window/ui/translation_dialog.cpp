/*
 * Shows a text and its translation in two memos placed over a component, and hands changed texts
 * to OnSave. Prepare fills the window for one request and can be called again while it is shown;
 * it stores the earlier edits, then applies fonts, texts and position. The modified flags of the
 * two documents decide whether there is anything to store. Each way of hiding leads to hideEvent
 * and so to SaveTexts, and closing is turned into hiding.
 */
#include "element_window/ui/translation_dialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>
#include <initializer_list>

#include "element_window/ui/component_viewers.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "gui/qt_fonts.h"

namespace kv {

namespace {

QPlainTextEdit* NewMemo(const char* name, QWidget* parent) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setObjectName(name);
  memo->setTabChangesFocus(false);
  return memo;
}

// Alignment 1 is right and 2 is centred; 0 and any other value give left. Only the background and
// text colours of the palette are replaced.
void ApplyLook(QPlainTextEdit* memo, const TFont& font, TColor back, uint8_t alignment) {
  memo->setFont(ToQFont(font));
  QPalette palette = memo->palette();
  palette.setColor(QPalette::Base, ToQColor(back));
  palette.setColor(QPalette::Text, ToQColor(font.Color));
  memo->setPalette(palette);
  QTextOption option = memo->document()->defaultTextOption();
  option.setAlignment(alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
  memo->document()->setDefaultTextOption(option);
}

}  // namespace

TTranslationDlg::TTranslationDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("TranslationDlg");
  setWindowTitle("Translation");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setModal(false);
  text_ = NewMemo("TextMemo", this);
  translation_ = NewMemo("TranslationMemo", this);
  for (QPlainTextEdit* memo : {text_, translation_}) memo->installEventFilter(this);
  // The pop-up menu of both memos and of the window.
  auto* menu = new QMenu(this);
  QAction* close = menu->addAction("Close");
  close->setShortcut(QKeySequence(Qt::Key_Escape));
  QAction* hide = menu->addAction("Hide");
  hide->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
  for (QAction* a : {close, hide}) {
    a->setShortcutContext(Qt::WindowShortcut);
    // A window shortcut works only for an action that belongs to a widget of the window. Being in
    // the pop-up menu is not enough, so both actions are added to the dialog too.
    addAction(a);
    connect(a, &QAction::triggered, this, &QWidget::hide);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{this, text_, translation_}) {
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this,
            [menu, w](const QPoint& at) { menu->popup(w->mapToGlobal(at)); });
  }
}

void TTranslationDlg::Prepare(const TTranslationRequest& request, const TScreenRect& component) {
  // This must come before request_ is replaced: SaveTexts passes request_ along with the memo
  // texts, and the old edits would otherwise be stored under the new request. A hidden dialog has
  // stored its edits in hideEvent.
  if (isVisible()) SaveTexts();
  request_ = request;
  component_ = component;
  const QString language = QString::fromStdString(request.Caption);
  setWindowTitle(language.isEmpty() ? QStringLiteral("Translation") : language);
  ApplyLook(text_, request.TextFont, request.BackColor, request.Alignment);
  ApplyLook(translation_, request.TranslationFont, request.BackColor, request.Alignment);
  text_->setPlainText(QString::fromStdString(request.Text));
  translation_->setPlainText(QString::fromStdString(request.Translation));
  for (QPlainTextEdit* memo : {text_, translation_}) {
    memo->setReadOnly(!request.Editable);
    // Cleared after the look and the text are set, so that only what the user does from here on
    // counts as a change.
    memo->document()->setModified(false);
  }
  // No translation yet: the "?" is selected, so that typing replaces it.
  if (request.Translation == "?") translation_->selectAll();
  // From now on component_ holds a real rectangle, and resizeEvent may lay out the memos.
  notPlaced_ = false;
  Place();
  show();
  raise();
  activateWindow();
  translation_->setFocus();
}

void TTranslationDlg::SaveTexts() {
  if (!text_->document()->isModified() && !translation_->document()->isModified()) return;
  // The flags are cleared before the callback, so a hide or a Prepare that happens during OnSave
  // does not store the same edits again. Both texts are passed even when only one was changed.
  for (QPlainTextEdit* memo : {text_, translation_}) memo->document()->setModified(false);
  if (OnSave) OnSave(request_, text_->toPlainText().toStdString(), translation_->toPlainText().toStdString());
}

void TTranslationDlg::Place() {
  try {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    TWindowFrame frame;
    frame.FrameWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    frame.FrameHeight = frame.FrameWidth;
    frame.CaptionHeight = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const TScreenRect r = PlaceTranslationDialog(component_.Left, component_.Top, component_.Width, component_.Height,
                                                 frame, area.width(), area.height());
    // The placed rectangle includes the frame and caption, while resize takes the inner size. With
    // a width of 400, a height of 300, a frame of 2 and a caption of 24, the inner size is 394 by
    // 270. The lower limit of 1 keeps a tiny rectangle from giving a zero or negative size.
    resize(std::max(1, r.Width - 2 * frame.FrameWidth - 2),
           std::max(1, r.Height - frame.CaptionHeight - 2 * frame.FrameHeight - 2));
    move(r.Left, r.Top);
    // Called directly, because Qt holds back the resize event of a window that is not shown yet,
    // and sends none when the size stays the same.
    Layout();
  } catch (const std::exception& e) {
    ShowExceptionError("Error sizing translation dialog", e);
  }
}

void TTranslationDlg::Layout() {
  // Keeps a resize that arrives during the layout from starting another one. Errors are caught
  // below, so the flag is cleared after them too.
  if (resizing_) return;
  resizing_ = true;
  try {
    const TTranslationLayout l =
        LayOutTranslationMemos(width(), height(), std::max(1, component_.Width), std::max(1, component_.Height));
    text_->setGeometry(l.Text.Left, l.Text.Top, l.Text.Width, l.Text.Height);
    translation_->setGeometry(l.Translation.Left, l.Translation.Top, l.Translation.Width, l.Translation.Height);
  } catch (const std::exception& e) {
    ShowExceptionError("Resizing error", e);
  }
  resizing_ = false;
}

bool TTranslationDlg::eventFilter(QObject* watched, QEvent* event) {
  // Tab, Page Up and Page Down move to the other memo.
  if (event->type() == QEvent::KeyPress && (watched == text_ || watched == translation_)) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
      (watched == text_ ? translation_ : text_)->setFocus();
      // The key is consumed, so Tab types no tab character and the page keys do not scroll the
      // memo.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TTranslationDlg::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  SaveTexts();
}

void TTranslationDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Before the first Prepare there is no component to take the proportions from.
  if (!notPlaced_) Layout();
}

void TTranslationDlg::closeEvent(QCloseEvent* event) {
  // Closing hides: the dialog is used again for the next text.
  event->ignore();
  hide();
}

}  // namespace kv
