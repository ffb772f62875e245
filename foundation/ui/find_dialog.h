#pragma once
// The standard find dialog: a text, "Match case", "Match whole word only" and
// the direction. It stays open beside its window (modeless); each "Find Next"
// hands the request to the owner, which searches and reports what it found.
#include <QDialog>
#include <functional>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kv {

struct TFindRequest {
  std::string Text;  // UTF-8, never empty
  bool MatchCase = false;
  bool WholeWord = false;
  bool Backward = false;
  bool operator==(const TFindRequest&) const = default;
};

class TFindDialog final : public QDialog {
 public:
  TFindDialog(QWidget* parent, std::function<void(const TFindRequest&)> find);

  // Shown (or raised) with the text preset and selected; the options stay as
  // the user left them.
  void Open(const std::string& text);
  TFindRequest Request() const;
  // A search that goes through everything has no direction to choose.
  void SetDirectionEnabled(bool enabled);

 private:
  void FindNext();

  std::function<void(const TFindRequest&)> find_;
  QLineEdit* text_;
  QCheckBox* matchCase_;
  QCheckBox* wholeWord_;
  QRadioButton* up_;
  QRadioButton* down_;
  QPushButton* findNext_;
};

}  // namespace kv
