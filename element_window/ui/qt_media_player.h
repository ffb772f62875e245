#pragma once
// The media player and the sound recorder over Qt Multimedia. The player
// ends a section by watching the position; its Stop keeps the position (a
// later Play goes on from there), as the panel's buttons expect.
//
// Its media objects are made when the file is first played (or, for the
// track section editor, which needs the length at once, when it is opened),
// not when an element with sounds is shown: showing an element starts no
// media back end. Without a sound device a sound is not played and nothing
// is made; the person is told (sound_output.h).
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <memory>

#include "element_window/media_player.h"

class QAudioInput;
class QAudioOutput;
class QMediaCaptureSession;
class QMediaPlayer;
class QMediaRecorder;
class QVideoWidget;

namespace kv {

// When the player makes its media objects.
enum class TMediaLoading : uint8_t { WhenPlayed, WhenOpened };

class TQtMediaPlayer final : public QObject, public IMediaPlayer {
 public:
  explicit TQtMediaPlayer(QObject* parent = nullptr, TMediaLoading loading = TMediaLoading::WhenPlayed);
  ~TQtMediaPlayer() override;

  // A video shows its picture in this widget.
  void SetVideoOutput(QVideoWidget* video);

  void SetFile(const std::string& file) override { file_ = file; }
  std::string File() const override { return file_; }
  bool Open() override;
  void Close() override;
  bool IsOpen() const override { return open_; }
  TPlayerMode Mode() const override;
  int32_t Length() const override;
  int32_t Position() const override;
  void Seek(int32_t position) override;
  void SetStartPosition(int32_t position) override { start_ = position; }
  int32_t StartPosition() const override { return start_; }
  void SetEndPosition(int32_t position) override { end_ = position; }
  int32_t EndPosition() const override { return end_; }
  void Rewind() override { Seek(start_); }
  void Play() override;
  void Stop() override;
  void Pause() override;
  void SetFrames(int frames) override { frames_ = frames; }
  int Frames() const override { return frames_; }

 private:
  // Makes the media objects on the open file; false when none can play it.
  bool Load();
  void Finished();
  TMediaLoading loading_;
  std::string file_;
  bool open_ = false;
  bool stopped_ = true;  // paused by Stop rather than by Pause
  int32_t start_ = 0, end_ = 0;
  int32_t position_ = 0;  // while no media objects are made
  int frames_ = 1;
  QPointer<QObject> video_;  // where a video shows its picture
  QMediaPlayer* player_ = nullptr;
  QAudioOutput* output_ = nullptr;
};

class TQtSoundRecorder final : public QObject, public ISoundRecorder {
 public:
  explicit TQtSoundRecorder(QObject* parent = nullptr);
  ~TQtSoundRecorder() override;
  void Start(const std::string& file) override;
  void Stop() override;
  bool Recording() const override;

 private:
  QMediaCaptureSession* session_ = nullptr;
  QAudioInput* input_ = nullptr;
  QMediaRecorder* recorder_ = nullptr;
};

}  // namespace kv
