/*
 * Plays sound and video files through a QMediaPlayer that is made only when needed, and records
 * sound into wave files. Until Load makes that player, open_, position_, start_ and end_ hold the
 * state, so a file can be opened and positioned beforehand. A stop is carried out as a pause, and
 * stopped_ tells the two apart. The end of a section and the end of the file both lead to
 * Finished, which posts OnCompleted to the event loop.
 */
#include "element_window/ui/qt_media_player.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QAudioOutput>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QMediaRecorder>
#include <QTimer>
#include <QUrl>
#include <QVideoWidget>
#include <algorithm>
#include <stdexcept>

#include "foundation/ui/sound_output.h"

namespace kv {

TQtMediaPlayer::TQtMediaPlayer(QObject* parent, TMediaLoading loading) : QObject(parent), loading_(loading) {}

// Cleared before the base class deletes the child player, so that nothing is announced during
// destruction.
TQtMediaPlayer::~TQtMediaPlayer() { OnCompleted = nullptr; }

void TQtMediaPlayer::SetVideoOutput(QVideoWidget* video) {
  video_ = video;
  if (player_) player_->setVideoOutput(video);
}

// False without a sound device leaves player_ null and open_ as it was, so a later Play tries
// again. Without a device a video gets no audio output and is played mute.
bool TQtMediaPlayer::Load() {
  if (player_) return true;
  // A sound needs a device; a video shows its picture without one only
  // when it has no sound of its own, so it is tried.
  if (!video_ && !SoundOutputOrTell(this)) return false;
  player_ = new QMediaPlayer(this);
  if (SoundOutputAvailable()) {
    output_ = new QAudioOutput(this);
    player_->setAudioOutput(output_);
  }
  if (video_) player_->setVideoOutput(video_);
  connect(player_, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
    // Positions are reported at intervals and may jump past the end, hence the >=. The check for
    // PlayingState keeps a seek beyond the end of a paused file from completing it, and keeps
    // Finished, which pauses, from being repeated by later reports.
    if (end_ > 0 && position >= end_ && player_->playbackState() == QMediaPlayer::PlayingState) Finished();
  });
  connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
    if (status == QMediaPlayer::EndOfMedia) Finished();
    else if (status == QMediaPlayer::InvalidMedia) open_ = false;
    // A position asked for before the file was read is taken now.
    else if (status == QMediaPlayer::LoadedMedia && position_ > 0) player_->setPosition(position_);
  });
  player_->setSource(QUrl::fromLocalFile(QString::fromStdString(file_)));
  // The file may be refused or read during setSource or only later; this covers the first case and
  // the status handler the second.
  if (player_->mediaStatus() == QMediaPlayer::InvalidMedia || player_->error() != QMediaPlayer::NoError) open_ = false;
  else if (position_ > 0) player_->setPosition(position_);
  return open_;
}

// An empty name or a path that is no file leaves the player closed. If loading does not happen at
// opening, the QMediaPlayer is first made by Play.
bool TQtMediaPlayer::Open() {
  Close();
  if (file_.empty() || !QFileInfo(QString::fromStdString(file_)).isFile()) return false;
  open_ = true;
  stopped_ = true;
  position_ = 0;
  if (player_) {
    // Made for an earlier file: it takes this one now.
    player_->setSource(QUrl::fromLocalFile(QString::fromStdString(file_)));
    open_ = player_->mediaStatus() != QMediaPlayer::InvalidMedia && player_->error() == QMediaPlayer::NoError;
  } else if (loading_ == TMediaLoading::WhenOpened) {
    Load();
  }
  return open_;
}

void TQtMediaPlayer::Close() {
  if (!open_) return;
  open_ = false;
  if (!player_) return;
  player_->stop();
  player_->setSource(QUrl());
}

TPlayerMode TQtMediaPlayer::Mode() const {
  if (!open_) return TPlayerMode::NotReady;
  if (!player_) return TPlayerMode::Stopped;
  switch (player_->playbackState()) {
    case QMediaPlayer::PlayingState: return TPlayerMode::Playing;
    // Stop and Finished leave the QMediaPlayer paused too, so only stopped_ separates Stopped from
    // Paused.
    case QMediaPlayer::PausedState: return stopped_ ? TPlayerMode::Stopped : TPlayerMode::Paused;
    case QMediaPlayer::StoppedState: return TPlayerMode::Stopped;
  }
  return TPlayerMode::Stopped;
}

// Unknown (0) until the file was first played.
int32_t TQtMediaPlayer::Length() const { return open_ && player_ ? static_cast<int32_t>(player_->duration()) : 0; }

int32_t TQtMediaPlayer::Position() const {
  if (!open_) return 0;
  return player_ ? static_cast<int32_t>(player_->position()) : position_;
}

// Before the QMediaPlayer exists the position is only remembered; Load passes it on.
void TQtMediaPlayer::Seek(int32_t position) {
  if (!open_) return;
  position_ = std::max(position, 0);
  if (player_) player_->setPosition(position_);
}

void TQtMediaPlayer::Play() {
  if (!open_) return;
  if (!player_) {
    // With a section from 2000 to 5000, a position of 0 or 5000 becomes 2000 and 3000 is kept.
    // This has to precede Load, which hands position_ to the new player.
    if (position_ < start_ || (end_ > 0 && position_ >= end_)) position_ = start_;
    if (!Load()) return;  // refused (no sound device): stays stopped
  }
  const qint64 at = player_->position();
  // The same rule for the player's real position, which matters when the player was made earlier
  // and has run to the section's end.
  if (at < start_ || (end_ > 0 && at >= end_)) player_->setPosition(start_);
  stopped_ = false;
  player_->play();
}

void TQtMediaPlayer::Stop() {
  if (!open_ || !player_) return;
  stopped_ = true;
  // Pausing keeps the position, whereas QMediaPlayer's own stop would go back to the beginning.
  player_->pause();
}

// Works as a switch: it pauses a playing file and resumes a paused one, but does not start a
// stopped one.
void TQtMediaPlayer::Pause() {
  if (!open_ || !player_) return;
  if (player_->playbackState() == QMediaPlayer::PlayingState) {
    stopped_ = false;
    player_->pause();
  } else if (!stopped_) {
    player_->play();
  }
}

void TQtMediaPlayer::Finished() {
  stopped_ = true;
  player_->pause();
  // Announced after the signal that found it, so that a handler may play
  // again at once.
  QTimer::singleShot(0, this, [this] {
    // Tested when the timer fires, because the handler may have been cleared since the end was
    // found.
    if (OnCompleted) OnCompleted();
  });
}

// ---------------------------------------------------------------- recording

TQtSoundRecorder::TQtSoundRecorder(QObject* parent) : QObject(parent) {
  session_ = new QMediaCaptureSession(this);
  recorder_ = new QMediaRecorder(this);
  session_->setRecorder(recorder_);
}

TQtSoundRecorder::~TQtSoundRecorder() {
  if (Recording()) recorder_->stop();
}

// Throws without an input device or when the recorder reports an error straight after record().
// The audio input is made at the first start and reused.
void TQtSoundRecorder::Start(const std::string& file) {
  if (QMediaDevices::audioInputs().isEmpty()) throw std::runtime_error("No sound input device");
  if (!input_) {
    input_ = new QAudioInput(this);
    session_->setAudioInput(input_);
  }
  QMediaFormat format(QMediaFormat::Wave);
  format.setAudioCodec(QMediaFormat::AudioCodec::Wave);
  recorder_->setMediaFormat(format);
  recorder_->setQuality(QMediaRecorder::NormalQuality);
  recorder_->setOutputLocation(QUrl::fromLocalFile(QString::fromStdString(file)));
  recorder_->record();
  if (recorder_->error() != QMediaRecorder::NoError) throw std::runtime_error(recorder_->errorString().toStdString());
}

void TQtSoundRecorder::Stop() {
  if (!Recording()) return;
  recorder_->stop();
  // The file is complete once the recorder has stopped.
  QEventLoop wait;
  // Bounds the wait to two seconds, so a recorder that never reports its stop cannot hold the
  // caller.
  QTimer::singleShot(2000, &wait, &QEventLoop::quit);
  connect(recorder_, &QMediaRecorder::recorderStateChanged, &wait, [&wait](QMediaRecorder::RecorderState state) {
    if (state == QMediaRecorder::StoppedState) wait.quit();
  });
  // The state is tested after the signal is connected: a recorder that has already stopped sends
  // no further signal, and the loop would run its full two seconds.
  if (recorder_->recorderState() != QMediaRecorder::StoppedState) wait.exec();
}

bool TQtSoundRecorder::Recording() const { return recorder_->recorderState() == QMediaRecorder::RecordingState; }

}  // namespace kv
