#pragma once
// The Select dialog (check boxes) and the Choices dialog (radio buttons) of
// the choice questions (choice_dialogs.h). Both open where the user last
// closed one of them (ChoiceX, ChoiceY), or centred on the screen when both
// are 0, and remember where they were closed.
#include <QDialog>
#include <string>
#include <vector>

#include "foundation/message_box.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kv {

class TChecksDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TChecksDlg(QWidget* owner = nullptr);
  ~TChecksDlg() override;

  // One check box per caption; letter i belongs to caption i, an upper-case
  // letter starts checked.
  void Setup(const TChoiceRequest& request);
  // The letters in the case of their boxes; "" unless closed with OK.
  const std::string& Result() const { return result_; }

  QLabel* MessageLabel;
  QListWidget* CheckListBox1;
  QPushButton* OK;
  QPushButton* Cancel;

 protected:
  void showEvent(QShowEvent* e) override;

 public:
  void done(int r) override;

 private:
  void OKClick();
  std::string letters_;
  std::string result_;
};

class TChoicesDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TChoicesDlg(QWidget* owner = nullptr);
  ~TChoicesDlg() override;

  // One radio button per caption, the first one selected.
  void Setup(const TChoiceRequest& request);
  // The key of the option chosen: set by OK, and at once by a click on an
  // option (so that the close box keeps it); "" after Cancel.
  const std::string& Result() const { return result_; }

  QLabel* MessageLabel;
  QGroupBox* RadioGroup1;
  std::vector<QRadioButton*> Options;
  QPushButton* OK;
  QPushButton* Cancel;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 public:
  void done(int r) override;

 private:
  int SelectedIndex() const;
  void RadioGroup1Click(int index);
  void OKClick();
  void CancelClick();
  std::vector<std::string> keys_;
  std::string result_;
};

// The dialog while it is shown.
extern TChecksDlg* ChecksDlg;
extern TChoicesDlg* ChoicesDlg;

// Creates the dialog the request names (owned by the element window when it
// exists), shows it modally and returns its answer.
std::string RunChoiceDialog(const TChoiceRequest& request);

}  // namespace kv
