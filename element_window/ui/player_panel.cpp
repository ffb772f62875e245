/*
 * Presents a sound or video component as a framed panel, with the text or picture above and at
 * most one control strip below, and ties the strips to a media player. TPlayerPanel only builds
 * the widgets; TPlayerViewer gives them their behaviour. Its Load hands text and file to the panel
 * and the player and ends in SetPanelKind, which picks the strip. Play, pause and stop go through
 * the element window, while seeking and stepping act on the player directly. For the slider kind a
 * timer copies the player's position and mode to the strip.
 */
#include "element_window/ui/player_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoWidget>

#include "collection/database.h"
#include "element_window/el_wind.h"
#include "element_window/player_panel_rules.h"
#include "element_window/ui/qt_media_player.h"
#include "element_window/ui/text_viewers.h"

namespace kv {

namespace {


QToolButton* StripButton(QWidget* parent, const char* name, const QString& text, const char* hint) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(text);
  button->setToolTip(QString::fromUtf8(hint));
  return button;
}

// The recorder strip places its buttons itself, by the panel's width.
class TRecorderStrip final : public QWidget {
 public:
  explicit TRecorderStrip(QWidget* parent) : QWidget(parent) {
    OPlay = StripButton(this, "OPlay", QStringLiteral("Play"),
                        "Play the original sound associated with the sound component");
    UPlay = StripButton(this, "UPlay", QStringLiteral("Mine"),
                        "Play the sound recorded by the user (for comparison with the original sound)");
    URecord = StripButton(this, "URecord", QStringLiteral("Rec"),
                          "Record sound for comparison with the original recording");
    URecord->setCheckable(true);
    UCancel = StripButton(this, "UCancel", QStringLiteral("Del"), "Delete recorded file (if any)");
  }
  QToolButton *OPlay, *UPlay, *URecord, *UCancel;

  // LayoutRecorder decides from the sizes which of the optional buttons are shown and how large
  // they are. The strip's height is then fixed, so the panel's column leaves the rest to the text.
  void Layout(int panelWidth, int panelHeight) {
    const TRecorderLayout r = LayoutRecorder(panelWidth, panelHeight, width());
    setFixedHeight(r.StripHeight);
    OPlay->setVisible(r.Original);
    UCancel->setVisible(r.Cancel);
    int x = r.Left;
    for (QToolButton* b : {OPlay, UPlay, URecord, UCancel}) {
      // A button left out does not advance x, so the row has no gap. With Left 4, ButtonWidth 30
      // and no Original, the others stand at 4, 34 and 64.
      if ((b == OPlay && !r.Original) || (b == UCancel && !r.Cancel)) continue;
      b->setGeometry(x, 0, r.ButtonWidth, r.ButtonHeight);
      x += r.ButtonWidth;
    }
  }
};

// A video panel has Video, a sound panel has Memo and Recorder; the pointers of the other kind
// stay null, so code that serves both kinds tests them first.
class TPlayerPanel final : public QFrame {
 public:
  TPlayerPanel(QWidget* parent, bool video) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    if (video) {
      Video = new QVideoWidget(this);
      Video->setObjectName(QStringLiteral("Screen"));
      column->addWidget(Video, 1);
    } else {
      Memo = new QLabel(this);
      Memo->setObjectName(QStringLiteral("Memo1"));
      Memo->setWordWrap(true);
      column->addWidget(Memo, 1);
      Recorder = new TRecorderStrip(this);
      Recorder->setObjectName(QStringLiteral("RecorderPanel"));
      Recorder->hide();
      column->addWidget(Recorder);
    }
    Buttons = new QWidget(this);
    Buttons->setObjectName(QStringLiteral("ButtonsPanel"));
    auto* row = new QHBoxLayout(Buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // A mask of TPlayerButton bits; a button whose bit is not in it is not created at all.
    const uint16_t shown = video ? VideoPanelButtons : SoundPanelButtons;
    const struct {
      TPlayerButton Bit;
      const char* Name;
      const char* Text;
    } buttons[] = {{pbPlay, "BtnPlay", "Play"}, {pbPause, "BtnPause", "Pause"}, {pbStop, "BtnStop", "Stop"},
                   {pbNext, "BtnNext", "Next"}, {pbPrev, "BtnPrev", "Prev"},   {pbStep, "BtnStep", "Step"},
                   {pbBack, "BtnBack", "Back"}};
    for (const auto& b : buttons) {
      if (!(shown & b.Bit)) continue;
      QToolButton* button = StripButton(Buttons, b.Name, QString::fromLatin1(b.Text), "Operate the device");
      // The bit travels with the button: the viewer reads it back to enable the button and to tell
      // which one was clicked.
      button->setProperty("kvButton", static_cast<int>(b.Bit));
      row->addWidget(button);
      PlayerButtons.push_back(button);
    }
    row->addStretch();
    // The strips start hidden and wait for SetPanelKind.
    Buttons->hide();
    column->addWidget(Buttons);
    Slider = new QWidget(this);
    Slider->setObjectName(QStringLiteral("SliderPanel"));
    auto* line = new QHBoxLayout(Slider);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    SliderPause = StripButton(Slider, "SliderPause", QStringLiteral("||"), "Pause playing sound or video");
    SliderStop = StripButton(Slider, "SliderStop", QStringLiteral("\u25A0"), "Stop playing and rewind to the beginning");
    SliderPlay = StripButton(Slider, "SliderPlay", QStringLiteral("\u25B6"), "Play the sound or video");
    TrackBar = new QSlider(Qt::Horizontal, Slider);
    TrackBar->setObjectName(QStringLiteral("TrackBar"));
    for (QWidget* wdg : {static_cast<QWidget*>(SliderPause), static_cast<QWidget*>(SliderStop),
                         static_cast<QWidget*>(SliderPlay), static_cast<QWidget*>(TrackBar)})
      line->addWidget(wdg);
    line->setStretchFactor(TrackBar, 1);
    Slider->hide();
    column->addWidget(Slider);
    Timer = new QTimer(this);
    Timer->setInterval(300);
  }
  QLabel* Memo = nullptr;
  QVideoWidget* Video = nullptr;
  TRecorderStrip* Recorder = nullptr;
  QWidget* Buttons = nullptr;
  std::vector<QToolButton*> PlayerButtons;
  QWidget* Slider = nullptr;
  QToolButton *SliderPause = nullptr, *SliderStop = nullptr, *SliderPlay = nullptr;
  QSlider* TrackBar = nullptr;
  QTimer* Timer = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QFrame::resizeEvent(event);
    // The recorder's buttons are in no Qt layout, so they are placed again whenever the panel
    // changes size. isVisibleTo asks whether the strip itself is hidden, which gives the right
    // answer even before the panel is on screen; a hidden strip is laid out when SetPanelKind
    // shows it.
    if (Recorder && Recorder->isVisibleTo(this)) Recorder->Layout(width(), height());
  }
};

class TPlayerViewer final : public TComponentViewer {
 public:
  TPlayerViewer(TElWind& w, QWidget* area, bool video)
      : TComponentViewer(w, new TPlayerPanel(area, video)), video_(video) {
    // The player is a child of the panel, which deletes it. The video output is set before a file
    // is opened, because the player's Load treats a player without one as a sound and asks for a
    // sound device.
    player_ = new TQtMediaPlayer(Control());
    if (video) player_->SetVideoOutput(panel()->Video);
    Connect();
  }
  // The file has to be set before Open, which checks it. Zero positions remove the section of an
  // earlier file. SetPanelKind comes last because it reads the player's length and mode. With
  // BlockPlayers set, Open is left out here, so a player not yet opened reports NotReady and the
  // slider's buttons are disabled.
  void Load() override {
    if (panel()->Memo) panel()->Memo->setText(QString::fromStdString(MemberText()));
    player_->SetFile(MemberFile());
    if (!w_.Db().Settings.BlockPlayers) player_->Open();
    player_->SetStartPosition(0);
    player_->SetEndPosition(0);
    SetPanelKind(w_.ComponentData->GetPanel(component_));
  }
  void ReloadMembers() override { Load(); }
  void Play() override { w_.PlayMedia(component_, false); }
  void Stop() override {
    if (player_->IsOpen()) player_->Stop();
    UpdatePlayerButtons(player_->Mode());
  }
  IMediaPlayer* MediaPlayer() override { return player_; }
  // A kind that matches none of the three strips hides them all. The timer runs only while the
  // slider is the chosen strip.
  void SetPanelKind(uint8_t kind) override {
    TPlayerPanel* p = panel();
    if (p->Recorder) {
      p->Recorder->setVisible(kind == pkRecorder);
      if (kind == pkRecorder) p->Recorder->Layout(p->width(), p->height());
    }
    p->Buttons->setVisible(kind == pkButtons);
    p->Slider->setVisible(kind == pkSlider);
    if (kind == pkSlider) {
      SetupTrackBar();
      p->Timer->start();
    } else {
      p->Timer->stop();
    }
    UpdatePlayerButtons(player_->Mode());
  }
  // On an open player, the slider's Play is the opposite of its Pause and Stop: either Play can be
  // clicked or the other two. On a closed player all three are disabled.
  void UpdatePlayerButtons(TPlayerMode mode) override {
    TPlayerPanel* p = panel();
    const uint16_t enabled = EnabledPlayerButtons(mode, player_->IsOpen());
    for (QToolButton* b : p->PlayerButtons) b->setEnabled(enabled & b->property("kvButton").toInt());
    const bool play = player_->IsOpen() && SliderPlayEnabled(mode);
    p->SliderPlay->setEnabled(play);
    p->SliderPause->setEnabled(player_->IsOpen() && !play);
    p->SliderStop->setEnabled(player_->IsOpen() && !play);
  }
  // A new range can clamp the slider's value and so emit valueChanged: a value of 5000 becomes
  // 3000 when the maximum drops to 3000. With updating_ set, the slider's handler does not take
  // this for a seek.
  void SetupTrackBar() override {
    int32_t start = 0, end = 0;
    w_.ComponentData->GetPlayRange(component_, start, end);
    const TTrackBarRange r = TrackBarRange(start, end, player_->Length());
    updating_ = true;
    panel()->TrackBar->setRange(r.Min, r.Max);
    // Qt reads an interval of 0 as a request to choose one itself, so a Tick of 0 is raised to 1.
    panel()->TrackBar->setTickInterval(std::max(r.Tick, 1));
    updating_ = false;
  }
  // A video, which has no text, gives -1, as distinct from 0 for a sound with an empty text.
  int TextLength() const override { return panel()->Memo ? static_cast<int>(panel()->Memo->text().size()) : -1; }
  void ShowText(const std::string& utf8) override {
    if (panel()->Memo) panel()->Memo->setText(QString::fromStdString(utf8));
  }
  void SetTextFont(const TFont& font) override {
    if (panel()->Memo) ApplyWidgetFont(panel()->Memo, font);
  }
  void SetTextAlignment(TAlignment alignment) override {
    if (!panel()->Memo) return;
    // An alignment other than centred or right is shown as left; the text stays at the top in each
    // case.
    panel()->Memo->setAlignment((alignment == taCenter         ? Qt::AlignHCenter
                                 : alignment == taRightJustify ? Qt::AlignRight
                                                               : Qt::AlignLeft) |
                                Qt::AlignTop);
  }

 protected:
  bool EditedInMemo() const override { return !video_; }

 private:
  TPlayerPanel* panel() const { return static_cast<TPlayerPanel*>(Control()); }

  // Called once, after player_ is made, since the handlers use it unchecked. The panel is the
  // context of the connections, so Qt drops them when it is destroyed.
  void Connect() {
    TPlayerPanel* p = panel();
    for (QToolButton* b : p->PlayerButtons) {
      const int bit = b->property("kvButton").toInt();
      QObject::connect(b, &QToolButton::clicked, p, [this, bit] { ButtonClick(static_cast<TPlayerButton>(bit)); });
    }
    QObject::connect(p->SliderPlay, &QToolButton::clicked, p, [this] {
      w_.PlayMedia(component_, false);
    });
    QObject::connect(p->SliderPause, &QToolButton::clicked, p, [this] { w_.PauseMedia(component_); });
    QObject::connect(p->SliderStop, &QToolButton::clicked, p, [this] {
      // Stopped at the section's start.
      w_.PlayMedia(component_, true);
      w_.StopMedia(component_);
    });
    QObject::connect(p->Timer, &QTimer::timeout, p, [this] {
      if (!player_->IsOpen()) return;
      updating_ = true;
      // The length is 0 until the player has read the file, so the range set by SetPanelKind may
      // still end at 0; a later tick sets it again once a length is known.
      if (panel()->TrackBar->maximum() == 0 && player_->Length() > 0) SetupTrackBar();
      panel()->TrackBar->setValue(player_->Position());
      updating_ = false;
      UpdatePlayerButtons(player_->Mode());
    });
    // The signal comes from setRange and setValue as well as from the learner's drag; the flag is
    // how the handler tells them apart.
    QObject::connect(p->TrackBar, &QSlider::valueChanged, p, [this](int value) {
      if (!updating_ && player_->IsOpen()) player_->Seek(value);
    });
    // A video has no recorder strip, so its connections end here.
    if (!p->Recorder) return;
    TRecorderStrip* r = p->Recorder;
    QObject::connect(r->OPlay, &QToolButton::clicked, p, [this] { w_.PlayOriginalSound(component_); });
    QObject::connect(r->UPlay, &QToolButton::clicked, p, [this] {
      w_.PlayUserSound();
      panel()->Recorder->URecord->setChecked(false);
    });
    // The click has already switched the checkable button, so the result decides its final state:
    // if recording did not start, the button comes up again. setChecked emits no clicked signal,
    // so this handler is not entered twice.
    QObject::connect(r->URecord, &QToolButton::clicked, p, [this](bool down) {
      const bool recording = w_.RecordUserSound(down);
      panel()->Recorder->URecord->setChecked(recording);
    });
    QObject::connect(r->UCancel, &QToolButton::clicked, p, [this] {
      w_.DeleteUserSound();
      panel()->Recorder->URecord->setChecked(false);
    });
  }

  void ButtonClick(TPlayerButton button) {
    // In milliseconds: Frames of 5 gives 200, so Step goes from 1000 to 1200 and Back from 1000 to
    // 800. A Frames of 0 counts as 1 and gives 40.
    const int32_t step = 40 * std::max(player_->Frames(), 1);  // a frame at 25 per second
    switch (button) {
      // The cases that return skip the button update at the end; those that move the position
      // directly go through it.
      case pbPlay: w_.PlayMedia(component_, false); return;
      case pbPause: w_.PauseMedia(component_); return;
      case pbStop: w_.StopMedia(component_); return;
      case pbPrev: player_->Rewind(); break;
      // An end of 0 means that no section end is set. With an end of 8000 in a file of 20000 this
      // goes to 8000, without one to 20000.
      case pbNext: player_->Seek(player_->EndPosition() > 0 ? player_->EndPosition() : player_->Length()); break;
      case pbStep: player_->Seek(player_->Position() + step); break;
      // Near the beginning the target may be negative, such as 100 - 200; Seek raises it to 0.
      case pbBack: player_->Seek(player_->Position() - step); break;
      case pbRecord: return;
    }
    UpdatePlayerButtons(player_->Mode());
  }

  bool video_;
  bool updating_ = false;
  TQtMediaPlayer* player_ = nullptr;
};

}  // namespace

std::unique_ptr<TComponentViewer> CreatePlayerViewer(TElWind& window, QWidget* area, bool video) {
  return std::make_unique<TPlayerViewer>(window, area, video);
}

}  // namespace kv
