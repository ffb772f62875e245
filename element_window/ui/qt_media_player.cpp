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
#include <stdexcept>

namespace kv {

TQtMediaPlayer::TQtMediaPlayer(QObject* parent) : QObject(parent) {
  player_ = new QMediaPlayer(this);
  output_ = new QAudioOutput(this);
  player_->setAudioOutput(output_);
  connect(player_, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
    if (end_ > 0 && position >= end_ && player_->playbackState() == QMediaPlayer::PlayingState) Finished();
  });
  connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
    if (status == QMediaPlayer::EndOfMedia) Finished();
    else if (status == QMediaPlayer::InvalidMedia) open_ = false;
  });
}

TQtMediaPlayer::~TQtMediaPlayer() { OnCompleted = nullptr; }

void TQtMediaPlayer::SetVideoOutput(QVideoWidget* video) { player_->setVideoOutput(video); }

bool TQtMediaPlayer::Open() {
  Close();
  const QString file = QString::fromStdString(file_);
  if (file_.empty() || !QFileInfo(file).isFile()) return false;
  player_->setSource(QUrl::fromLocalFile(file));
  open_ = player_->mediaStatus() != QMediaPlayer::InvalidMedia && player_->error() == QMediaPlayer::NoError;
  stopped_ = true;
  return open_;
}

void TQtMediaPlayer::Close() {
  if (!open_) return;
  open_ = false;
  player_->stop();
  player_->setSource(QUrl());
}

TPlayerMode TQtMediaPlayer::Mode() const {
  if (!open_) return TPlayerMode::NotReady;
  switch (player_->playbackState()) {
    case QMediaPlayer::PlayingState: return TPlayerMode::Playing;
    case QMediaPlayer::PausedState: return stopped_ ? TPlayerMode::Stopped : TPlayerMode::Paused;
    case QMediaPlayer::StoppedState: return TPlayerMode::Stopped;
  }
  return TPlayerMode::Stopped;
}

int32_t TQtMediaPlayer::Length() const { return open_ ? static_cast<int32_t>(player_->duration()) : 0; }

int32_t TQtMediaPlayer::Position() const { return open_ ? static_cast<int32_t>(player_->position()) : 0; }

void TQtMediaPlayer::Seek(int32_t position) {
  if (open_) player_->setPosition(std::max(position, 0));
}

void TQtMediaPlayer::Play() {
  if (!open_) return;
  const qint64 at = player_->position();
  if (at < start_ || (end_ > 0 && at >= end_)) player_->setPosition(start_);
  stopped_ = false;
  player_->play();
}

void TQtMediaPlayer::Stop() {
  if (!open_) return;
  stopped_ = true;
  player_->pause();
}

void TQtMediaPlayer::Pause() {
  if (!open_) return;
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
  QTimer::singleShot(2000, &wait, &QEventLoop::quit);
  connect(recorder_, &QMediaRecorder::recorderStateChanged, &wait, [&wait](QMediaRecorder::RecorderState state) {
    if (state == QMediaRecorder::StoppedState) wait.quit();
  });
  if (recorder_->recorderState() != QMediaRecorder::StoppedState) wait.exec();
}

bool TQtSoundRecorder::Recording() const { return recorder_->recorderState() == QMediaRecorder::RecordingState; }

}  // namespace kv
