#pragma once
// The about box, which is also the splash screen while the program starts:
// the picture (the user's own when he chose one), the build and its date,
// and from the about box the picture choice, the contributions box and the
// maker's address box.
#include <QDialog>

class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace kv {

class TAboutBox final : public QDialog {
  Q_OBJECT

 public:
  // splash: shown without its bottom panel, half transparent, without owner.
  TAboutBox(bool splash, QWidget* owner = nullptr);
  ~TAboutBox() override;

  QLabel* AboutPic;
  QLabel *Label1, *Label2;
  QWidget* BottomPanel;
  QLabel *Version, *Date;
  QPushButton *ChangePictureLabel, *Reseller, *ContributionsButton;
  QToolButton* SpeedButton1;

  // "Choose picture": another picture, or the built-in one back.
  void ChoosePicture();

 protected:
  // A click on the bottom panel chooses a picture.
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The box shown is the one RepaintShownAboutBox draws.
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void ShowPicture();
  bool splash_;
};

// Draws the about box again at once while it is shown (message boxes call
// it when they close, so that the splash screen stays whole during start-up
// questions); nothing otherwise.
void RepaintShownAboutBox();

// Help : About, modal over owner.
void ShowAboutBox(QWidget* owner);
// The maker's address box and the contributions box, modal.
void ShowAddressDialog(QWidget* owner);
void ShowContributions(QWidget* owner);

}  // namespace kv
