#pragma once
// The password prompt ("Password"): a request text, an edit that shows every
// typed character as "*", OK and Cancel. OK hands the typed text to the
// check; a refused text is cleared and the dialog stays open. Cancel and the
// close box end it. The text typed never stays in the edit.
#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class TPasswordDlg final : public QDialog {
  Q_OBJECT

 public:
  TPasswordDlg(const std::string& request, std::function<bool(const std::string&)> accept,
               QWidget* owner = nullptr);

  QLabel* PasswordCommand;
  QLineEdit* PasswordEdit;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  void accept() override;
  void reject() override;

 private:
  std::function<bool(const std::string&)> accept_;
};

}  // namespace kv
