#pragma once
// A media player and a sound recorder without a device: they keep the
// positions, mode and calls as a real one would, and the test ends a
// playback with Finish.
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "element_window/media_player.h"

namespace kv::testing {

class TFakeMediaPlayer final : public IMediaPlayer {
 public:
  int32_t TrackLength = 10000;  // what the opened file reports
  bool Openable = true;         // false: the file cannot be played
  std::vector<std::string> Calls;
  int Plays = 0;

  void SetFile(const std::string& file) override { file_ = file; }
  std::string File() const override { return file_; }
  bool Open() override {
    Calls.push_back("Open");
    open_ = Openable;
    mode_ = open_ ? TPlayerMode::Stopped : TPlayerMode::NotReady;
    position_ = 0;
    return open_;
  }
  void Close() override {
    Calls.push_back("Close");
    open_ = false;
    mode_ = TPlayerMode::NotReady;
  }
  bool IsOpen() const override { return open_; }
  TPlayerMode Mode() const override { return mode_; }
  int32_t Length() const override { return open_ ? TrackLength : 0; }
  int32_t Position() const override { return position_; }
  void Seek(int32_t position) override { position_ = position; }
  void SetStartPosition(int32_t position) override { start_ = position; }
  int32_t StartPosition() const override { return start_; }
  void SetEndPosition(int32_t position) override { end_ = position; }
  int32_t EndPosition() const override { return end_; }
  void Rewind() override { position_ = start_; }
  void Play() override {
    if (!open_) return;
    Calls.push_back("Play");
    ++Plays;
    mode_ = TPlayerMode::Playing;
  }
  void Stop() override {
    if (!open_) return;
    Calls.push_back("Stop");
    mode_ = TPlayerMode::Stopped;
  }
  void Pause() override {
    if (mode_ == TPlayerMode::Playing) mode_ = TPlayerMode::Paused;
    else if (mode_ == TPlayerMode::Paused) mode_ = TPlayerMode::Playing;
  }
  void SetFrames(int frames) override { frames_ = frames; }
  int Frames() const override { return frames_; }

  // The playback reached the end of its section.
  void Finish() {
    position_ = end_ > 0 ? end_ : TrackLength;
    mode_ = TPlayerMode::Stopped;
    if (OnCompleted) OnCompleted();
  }

 private:
  std::string file_;
  bool open_ = false;
  TPlayerMode mode_ = TPlayerMode::NotReady;
  int32_t position_ = 0, start_ = 0, end_ = 0;
  int frames_ = 1;
};

// Writes a few bytes as the recording when stopped.
class TFakeSoundRecorder final : public ISoundRecorder {
 public:
  bool Fails = false;  // no input device
  std::string File;
  void Start(const std::string& file) override {
    if (Fails) throw std::runtime_error("No sound input device");
    File = file;
    recording_ = true;
  }
  void Stop() override {
    if (!recording_) return;
    recording_ = false;
    std::ofstream(File, std::ios::binary) << "RIFF";
  }
  bool Recording() const override { return recording_; }

 private:
  bool recording_ = false;
};

}  // namespace kv::testing
