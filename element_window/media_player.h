#pragma once
// The media player of sound and video components, of the track-section
// dialog and of the learner's own recordings, as the element window sees it.
// The program gives it Qt Multimedia; tests give it a recording fake, since
// a test machine has no audio device. Positions and lengths are in
// milliseconds of the opened file, the same units everywhere (panel, slider,
// track sections).
#include <cstdint>
#include <functional>
#include <string>

namespace kv {

// The modes a player reports.
enum class TPlayerMode : uint8_t {
  NotReady = 0,
  Stopped = 1,
  Playing = 2,
  Recording = 3,
  Seeking = 4,
  Paused = 5,
  Open = 6,
};

class IMediaPlayer {
 public:
  virtual ~IMediaPlayer() = default;
  // The file the next Open opens.
  virtual void SetFile(const std::string& file) = 0;
  virtual std::string File() const = 0;
  // Opens the device on the file; false when it cannot (no file, no device,
  // no media the player can read). A missing file leaves it closed.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual TPlayerMode Mode() const = 0;
  virtual int32_t Length() const = 0;
  virtual int32_t Position() const = 0;
  virtual void Seek(int32_t position) = 0;
  // The section Play plays: from the start position to the end position
  // (0: to the end of the track). Playing stops when the position reaches
  // the end, which counts as a completed playback.
  virtual void SetStartPosition(int32_t position) = 0;
  virtual int32_t StartPosition() const = 0;
  virtual void SetEndPosition(int32_t position) = 0;
  virtual int32_t EndPosition() const = 0;
  // To the start position.
  virtual void Rewind() = 0;
  virtual void Play() = 0;
  virtual void Stop() = 0;
  // Pauses while playing, resumes while paused.
  virtual void Pause() = 0;
  // Frames a video's Step and Back buttons move by.
  virtual void SetFrames(int frames) = 0;
  virtual int Frames() const = 0;
  // Called once when a playback reaches the end of its section or track.
  std::function<void()> OnCompleted;
};

// Records the learner's voice into a sound file.
class ISoundRecorder {
 public:
  virtual ~ISoundRecorder() = default;
  // Starts recording into file; throws with the device's error text when no
  // recording can start.
  virtual void Start(const std::string& file) = 0;
  // Stops and writes the file.
  virtual void Stop() = 0;
  virtual bool Recording() const = 0;
};

}  // namespace kv
