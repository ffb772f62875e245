#pragma once
// The Qt forms of the controls registry members are loaded into: an image
// label read through Qt's image reader and a media player of Qt Multimedia.
#include <string>

#include "registries/member_controls.h"

class QLabel;
class QMediaPlayer;

namespace kv {

class TLabelImageView final : public IImageView {
 public:
  explicit TLabelImageView(QLabel* label) : label_(label) {}
  void ClearPicture() override;
  void LoadPicture(const std::string& file, int formatCode) override;

 private:
  QLabel* label_;
};

class TMediaPlayerControl final : public IMediaPlayerControl {
 public:
  explicit TMediaPlayerControl(QMediaPlayer* player) : player_(player) {}
  void SetFileName(const std::string& file) override;
  void Play() override;
  void Close() override;

 private:
  QMediaPlayer* player_;
};

}  // namespace kv
