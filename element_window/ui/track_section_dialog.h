#pragma once
// "Extracting track sections": the dialog in which the user plays a track
// and marks the beginning and end of the section a component plays.
#include <QDialog>

#include "element_window/track_sections.h"

class QLabel;
class QLineEdit;
class QScrollBar;
class QTimer;

namespace kv {

class TQtMediaPlayer;

class TTrackSectionDialog final : public QDialog {
 public:
  TTrackSectionDialog(const std::string& file, TTrackSection section, QWidget* parent = nullptr);
  ~TTrackSectionDialog() override;
  TTrackSection Section() const { return editor_.Section; }
  TQtMediaPlayer& Player() { return *player_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void ShowBoxes();
  void ReadBoxes();
  TQtMediaPlayer* player_;
  TTrackSectionEditor editor_;
  QLabel* posit_;
  QScrollBar* scroll_;
  QLineEdit* start_;
  QLineEdit* end_;
  QTimer* timer_;
  bool scrollUpdates_ = true;
};

}  // namespace kv
