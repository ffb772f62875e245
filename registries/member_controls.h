#pragma once
// The controls that show registry members' objects, as the registries fill
// them: an image control, a media player and the stand-in of an OLE
// container (an embedded file opened by the desktop's handler). The element
// window's widgets implement them; the Qt forms are in registries/ui.
#include <string>

namespace kv {

class IImageView {
 public:
  virtual ~IImageView() = default;
  virtual void ClearPicture() = 0;
  // Loads the file as the member's format code says (image formats 0 to 5).
  virtual void LoadPicture(const std::string& file, int formatCode) = 0;
};

class IMediaPlayerControl {
 public:
  virtual ~IMediaPlayerControl() = default;
  // The file to play; "" leaves the player without one.
  virtual void SetFileName(const std::string& file) = 0;
  // Plays the file from its start.
  virtual void Play() = 0;
  virtual void Close() = 0;
};

class IOleContainer {
 public:
  virtual ~IOleContainer() = default;
  virtual void LoadFromFile(const std::string& file) = 0;
  virtual void SaveToFile(const std::string& file) = 0;
  virtual bool HoldsObject() const = 0;
  // The object's server is open on it; it is closed before saving.
  virtual bool IsActive() const { return false; }
  virtual void CloseActive() {}
  virtual void SetModified(bool modified) = 0;
};

}  // namespace kv
