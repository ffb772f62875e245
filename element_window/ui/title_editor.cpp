/*
 * Puts a narrow edit strip above a window and hands what is typed to four callbacks. The
 * constructor builds the buttons and the memo, places them and shows them; from then on each text
 * change may go out through Preview. The buttons, and Enter and Esc through eventFilter, end in
 * SaveClick or CloseClick. These two share closing_, so the first one decides and a second call
 * does nothing.
 */
#include "element_window/ui/title_editor.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/shell_services.h"
#include "platform/codepage.h"

namespace kv {

TTitleEdit::TTitleEdit(QWidget* window, int32_t element, const std::string& title, TTitleEditorCalls calls)
    : QWidget(window, Qt::Tool | Qt::WindowStaysOnTopHint), element_(element), calls_(std::move(calls)) {
  setObjectName(QStringLiteral("TitleEdit"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromStdString(ShellSeam->TranslatedText(18)));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* buttons = new QWidget(this);
  buttons->setObjectName(QStringLiteral("ButtonPanel"));
  auto* column = new QHBoxLayout(buttons);
  column->setContentsMargins(0, 0, 0, 0);
  const struct {
    const char* Name;
    const char* Caption;
    const char* Hint;
    void (TTitleEdit::*Click)();
  } items[] = {{"Save", "Save", "Save the currently edited title (Enter)", &TTitleEdit::SaveClick},
               {"RestoreTitle", "Restore", "Restore the previously saved title", &TTitleEdit::RestoreClick},
               {"CloseButton", "Close", "Quit without saving (Esc)", &TTitleEdit::CloseClick}};
  for (const auto& item : items) {
    auto* button = new QPushButton(QString::fromLatin1(item.Caption), buttons);
    button->setObjectName(QString::fromLatin1(item.Name));
    button->setToolTip(QString::fromLatin1(item.Hint));
    connect(button, &QPushButton::clicked, this, item.Click);
    column->addWidget(button);
  }
  row->addWidget(buttons);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName(QStringLiteral("TitleMemo"));
  memo_->setFont(window->font());
  memo_->setPlainText(AnsiToQString(title));
  memo_->installEventFilter(this);
  row->addWidget(memo_, 1);
  // Connected after the memo got its first text, so filling it sends no preview. Empty text and
  // text with a line break, as a paste can bring, are not previewed.
  connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = memo_->toPlainText();
    if (!text.isEmpty() && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
      calls_.Preview(QStringToAnsi(text));
  });
  // The memo stands exactly over the element window, one line high.
  const int height = QFontMetrics(memo_->font()).height() + 10;
  memo_->setFixedHeight(height);
  buttons->adjustSize();
  const QRect frame = window->frameGeometry();
  const int panel = buttons->sizeHint().width();
  // The strip starts one panel width further left, so that the memo and not the buttons lines up
  // with the window. With the frame at left 300 and top 200, a panel of 150 and a height of 26, it
  // stands at 150, 174. Near the left or top edge of the screen the position stops at 0.
  setGeometry(std::max(0, frame.left() - panel), std::max(0, frame.top() - height), frame.width() + panel, height);
  show();
  memo_->setFocus();
  memo_->selectAll();
}

void TTitleEdit::SaveClick() {
  if (closing_) return;
  closing_ = true;
  const std::string title = QStringToAnsi(memo_->toPlainText());
  // The widget deletes itself on close, but Qt puts that off until control is back in the event
  // loop, so calls_ and element_ can still be used on the next line.
  close();
  calls_.Save(element_, title);
}

void TTitleEdit::CloseClick() {
  if (closing_) return;
  closing_ = true;
  close();
  calls_.Cancel();
}

// Setting the text fires textChanged, so the restored title is previewed as well. The strip stays
// open.
void TTitleEdit::RestoreClick() { memo_->setPlainText(AnsiToQString(calls_.StoredTitle(element_))); }

bool TTitleEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == memo_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // The key is consumed, so Enter puts no line break into the one-line memo.
      SaveClick();
      return true;
    }
    if (key == Qt::Key_Escape) {
      CloseClick();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kv
