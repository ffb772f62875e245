/*
 * Shows question and answer pairs one at a time and lets the user remember, postpone or delete
 * each. The engine holds the set of pairs; the buttons change it and pass the result to ShowNext,
 * which fills the two memos or closes the window when no pair is left. Every change stays in the
 * engine until done stores it.
 */
#include "shell/ui/question_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/errors.h"
#include "foundation/ui/window_placement_ui.h"

namespace kv {

// The check box handler keeps a reference to showTips and writes to it on each toggle, so the
// caller's variable must outlive the dialog.
TQODDlg::TQODDlg(const std::string& tipsFile, bool& showTips,
                 std::function<bool(const std::string&, const std::string&)> remember,
                 std::function<bool(const TTip&)> offered, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint), engine_(tipsFile, showTips), remember_(std::move(remember)) {
  engine_.Offered = std::move(offered);
  setObjectName("QODDlg");
  setWindowTitle("Question of the Day");
  // Below the main window's menu bar, never over it.
  PlaceWhenShown(this);
  if (owner) setFont(owner->font());
  auto* layout = new QVBoxLayout(this);
  const auto memo = [&](const char* name, const char* caption) {
    layout->addWidget(new QLabel(caption, this));
    auto* edit = new QPlainTextEdit(this);
    edit->setObjectName(name);
    layout->addWidget(edit);
    return edit;
  };
  Question = memo("Question", "Question:");
  Answer = memo("Answer", "Answer:");
  auto* buttons = new QHBoxLayout;
  const auto button = [&](const char* name, const char* caption, const char* hint) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setToolTip(hint);
    // Keeps Enter from pressing whichever button has the focus or comes first.
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  RememberButton = button("RememberButton", "&Remember", "Add this question to standard repetitions in Kelvandor");
  NextButton = button("NextButton", "&Next question", "Show this question again later");
  DeleteButton = button("DeleteButton", "&Delete", "Delete this question from the question set");
  CloseButton = button("CloseButton", "Cl&ose", "Close the Question of the Day");
  layout->addLayout(buttons);
  ShowTipsBox = new QCheckBox("&Show Question of the Day on starting Kelvandor", this);
  ShowTipsBox->setObjectName("ShowTipsBox");
  ShowTipsBox->setChecked(showTips);
  layout->addWidget(ShowTipsBox);
  connect(ShowTipsBox, &QCheckBox::toggled, this, [&showTips](bool on) { showTips = on; });

  // The memos can be edited, so their present text is handed over, not the pair as it was loaded.
  connect(NextButton, &QPushButton::clicked, this,
          [this] { ShowNext(engine_.Next(Text(Question), Text(Answer))); });
  connect(DeleteButton, &QPushButton::clicked, this, [this] { ShowNext(engine_.Delete()); });
  connect(RememberButton, &QPushButton::clicked, this, [this] {
    // The pair leaves the set only once it is an item of the collection.
    const TTip tip = engine_.Shown();
    // With no callback, or when it fails, the pair stays in the set and on the screen.
    if (!remember_ || !remember_(tip.Question, tip.Answer)) return;
    engine_.TakeFirst();
    ShowNext(engine_.ShowNext());
    raise();
    activateWindow();
  });
  // Close keeps the shown pair for later, as "Next question" does.
  connect(CloseButton, &QPushButton::clicked, this, [this] {
    engine_.Set.MoveToEnd(Text(Question), Text(Answer));
    accept();
  });

  // A failed load is reported and construction goes on; ShowNext then decides whether there is a
  // pair to show.
  try {
    engine_.Load();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot read the next tip", e);
  }
  ShowTipsBox->setChecked(showTips);
  ShowNext(engine_.ShowNext());
}

std::string TQODDlg::Text(const QPlainTextEdit* memo) const {
  // One line a question: the file holds a pair in two lines.
  return memo->toPlainText().replace('\n', ' ').toStdString();
}

void TQODDlg::ShowNext(bool found) {
  if (!found) {
    // Unchecking also runs the toggled handler, so the caller's showTips becomes false.
    ShowTipsBox->setChecked(false);
    // Closed once the running slot returns.
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    // The constructor can get here too, before the dialog is run; the queued reject then waits for
    // the event loop.
    return;
  }
  Question->setPlainText(QString::fromStdString(engine_.Shown().Question));
  Answer->setPlainText(QString::fromStdString(engine_.Shown().Answer));
}

// Both accept and reject end here, so this is the one place that stores the set. The flag keeps a
// second closing, such as a queued reject after Close, from storing it again.
void TQODDlg::done(int result) {
  if (!stored_) {
    stored_ = true;
    engine_.Store();
  }
  QDialog::done(result);
}

}  // namespace kv
