/*
 * Lets the user play a track and choose a part of it. The buttons and boxes work on editor_, which
 * drives player_ and holds the section and the box texts; ShowBoxes and ReadBoxes copy those texts
 * to and from the line edits. While the track plays, timer_ moves the scroll bar and the time
 * label, and scrollUpdates_ tells these moves from the user's own. Leaving the dialog goes through
 * done, which may refuse an OK.
 */
#include "element_window/ui/track_section_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVideoWidget>

#include "element_window/ui/el_wind_form.h"
#include "element_window/ui/qt_media_player.h"

namespace kv {

namespace {

// Auto-default is off, so a button that has the focus does not become the default one. Enter stays
// with OK, which the constructor makes the default.
QPushButton* DialogButton(QWidget* parent, const char* name, const char* text, const char* hint) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(QString::fromUtf8(hint));
  button->setAutoDefault(false);
  return button;
}

}  // namespace

TTrackSectionDialog::TTrackSectionDialog(const std::string& file, TTrackSection section, QWidget* parent)
    : QDialog(parent), player_(new TQtMediaPlayer(this, TMediaLoading::WhenOpened)), editor_(*player_, section) {
  setObjectName(QStringLiteral("Extracter"));
  setWindowTitle(QStringLiteral("Extracting track sections"));
  // The file has to be set before editor_.Open() further down.
  player_->SetFile(file);
  auto* column = new QVBoxLayout(this);
  posit_ = new QLabel(QStringLiteral("Time: 0"), this);
  posit_->setObjectName(QStringLiteral("Posit"));
  posit_->setToolTip(QStringLiteral("Current video position"));
  column->addWidget(posit_);
  auto* picture = new QVideoWidget(this);
  picture->setObjectName(QStringLiteral("Panel1"));
  picture->setMinimumSize(240, 120);
  player_->SetVideoOutput(picture);
  column->addWidget(picture, 1);
  auto* device = new QHBoxLayout;
  const struct {
    const char* Name;
    const char* Text;
  } deviceButtons[] = {{"PlayButton", "Play"}, {"PauseButton", "Pause"}, {"StopButton", "Stop"}};
  for (const auto& b : deviceButtons) {
    QPushButton* button = DialogButton(this, b.Name, b.Text, "Operate the device");
    device->addWidget(button);
    // Each button's handler keeps its own copy of the name and picks the player call by it.
    const std::string name = b.Name;
    connect(button, &QPushButton::clicked, this, [this, name] {
      if (name == "PlayButton") {
        player_->Play();
        // The timer runs only for showing progress, so it starts with playing and stops with Pause
        // and Stop.
        timer_->start();
      } else {
        if (name == "PauseButton") player_->Pause();
        else player_->Stop();
        timer_->stop();
      }
    });
  }
  device->addStretch();
  column->addLayout(device);
  scroll_ = new QScrollBar(Qt::Horizontal, this);
  scroll_->setObjectName(QStringLiteral("ScrollBar1"));
  scroll_->setToolTip(QStringLiteral("Set the track position"));
  column->addWidget(scroll_);
  auto* grid = new QGridLayout;
  QPushButton* startButton = DialogButton(this, "StartButton", "&Start", "Mark the beginning of the extracted fragment");
  QPushButton* endButton = DialogButton(this, "EndButton", "&End", "Mark the end of the extracted fragment");
  QPushButton* testButton = DialogButton(this, "TestButton", "&Test", "Play the extracted fragment");
  start_ = new QLineEdit(this);
  start_->setObjectName(QStringLiteral("Start"));
  start_->setToolTip(QStringLiteral("Beginning of the extracted fragment"));
  end_ = new QLineEdit(this);
  end_->setObjectName(QStringLiteral("End_"));
  end_->setToolTip(QStringLiteral("End of the extracted fragment"));
  grid->addWidget(startButton, 0, 0);
  grid->addWidget(start_, 0, 1);
  grid->addWidget(endButton, 1, 0);
  grid->addWidget(end_, 1, 1);
  grid->addWidget(testButton, 0, 2);
  column->addLayout(grid);
  auto* bottom = new QHBoxLayout;
  QPushButton* reset = DialogButton(this, "Button1", "Reset", "Let the whole sound play (reset the selection)");
  QPushButton* ok = DialogButton(this, "OK", "&OK", "");
  ok->setDefault(true);
  QPushButton* cancel = DialogButton(this, "Cancel", "&Cancel", "");
  bottom->addWidget(reset);
  bottom->addStretch();
  bottom->addWidget(ok);
  bottom->addWidget(cancel);
  column->addLayout(bottom);

  timer_ = new QTimer(this);
  timer_->setInterval(100);
  // Ten times a second the label and the scroll bar follow the player. scrollUpdates_ is off
  // meanwhile, because setValue fires valueChanged, and the handler below would take that for the
  // user's move and send the player to the position it has just reported.
  connect(timer_, &QTimer::timeout, this, [this] {
    posit_->setText(QString::fromStdString(TrackTimeText(player_->Position())));
    scrollUpdates_ = false;
    // The length may not be known yet when the dialog is built, which leaves the bar without a
    // useful range. The first tick that finds a length above 1 sets it.
    if (scroll_->maximum() <= 1 && player_->Length() > 1) scroll_->setRange(1, editor_.ScrollMax());
    scroll_->setValue(player_->Position());
    scrollUpdates_ = true;
  });
  // Gets here with scrollUpdates_ on only when the bar was moved by the user, and then moves the
  // track to that place.
  connect(scroll_, &QScrollBar::valueChanged, this, [this](int value) {
    if (!scrollUpdates_) return;
    editor_.ScrollTo(value);
    posit_->setText(QString::number(value));
  });
  connect(startButton, &QPushButton::clicked, this, [this] {
    editor_.MarkStart();
    ShowBoxes();
  });
  connect(endButton, &QPushButton::clicked, this, [this] {
    editor_.MarkEnd();
    ShowBoxes();
  });
  // The boxes are read first, so that numbers typed by hand are played and not the marks set
  // before.
  connect(testButton, &QPushButton::clicked, this, [this] {
    ReadBoxes();
    if (editor_.Test()) timer_->start();
  });
  connect(reset, &QPushButton::clicked, this, [this] {
    editor_.Reset();
    ShowBoxes();
  });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  editor_.Open();
  // A new scroll bar stands at 0 in a range from 0 to 99. Raising the minimum to 1 moves its value
  // and fires valueChanged, which must not reach ScrollTo.
  scrollUpdates_ = false;
  scroll_->setRange(1, editor_.ScrollMax());
  scrollUpdates_ = true;
  ShowBoxes();
}

// Also covers a dialog destroyed without passing through done. After a normal end Close runs a
// second time here.
TTrackSectionDialog::~TTrackSectionDialog() { editor_.Close(); }

void TTrackSectionDialog::ShowBoxes() {
  start_->setText(QString::fromStdString(editor_.StartText));
  end_->setText(QString::fromStdString(editor_.EndText));
}

void TTrackSectionDialog::ReadBoxes() {
  editor_.StartText = start_->text().toStdString();
  editor_.EndText = end_->text().toStdString();
}

void TTrackSectionDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The section plays as the dialog opens.
  if (editor_.Test()) timer_->start();
}

// OK, Cancel and the close box all end here. Only OK reads and checks the boxes, so a wrong number
// never keeps the user from cancelling.
void TTrackSectionDialog::done(int result) {
  if (result == QDialog::Accepted) {
    ReadBoxes();
    // A wrong number keeps the dialog open for a correction.
    if (!editor_.Accept()) return;
  }
  // The timer stops before the editor closes, so no further tick asks the player for its position.
  timer_->stop();
  editor_.Close();
  QDialog::done(result);
}

// ---------------------------------------------------------------- the window's players

std::unique_ptr<IMediaPlayer> TElWindForm::CreateMediaPlayer() { return std::make_unique<TQtMediaPlayer>(); }

std::unique_ptr<ISoundRecorder> TElWindForm::CreateSoundRecorder() { return std::make_unique<TQtSoundRecorder>(); }

// Runs the dialog modally. The caller's section is written only after OK; on Cancel it keeps its
// value and the result is false.
bool TElWindForm::EditTrackSection(const std::string& file, TTrackSection& section) {
  TTrackSectionDialog dialog(file, section, this);
  if (dialog.exec() != QDialog::Accepted) return false;
  section = dialog.Section();
  return true;
}

}  // namespace kv
