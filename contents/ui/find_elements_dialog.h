#pragma once
// The "Find elements" dialog: a find text, AND, OR and NOT phrase lists
// below a fold ("details"), saved search definitions and a web search of
// the same terms. Modeless; its owner closes it and runs the search when
// "&Find" is pressed (OnFind). It comes back where it was last left, by
// the placement named "Find".
#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "contents/find_request.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace kv {

class TFindElementsDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit TFindElementsDialog(QWidget* parent = nullptr);

  // The search.ini of the open collection; empty without one.
  std::function<std::string()> DefinitionsFile;
  // "&Find" after the fields were read into the settings and saved as
  // "Last used".
  std::function<void()> OnFind;

  // Shows the dialog as the search of the settings: the lists cleared, the
  // find text from the settings, the definitions listed.
  void Present();
  // The fields into the search settings (the find text, the lists and the
  // options); true when the May-find memo was ignored.
  bool ReadDialog();
  // The fields as a multi-term search: read, folded, the find text leading.
  void TakeSettings();
  void ShowDetails(bool show);
  bool DetailsShown() const;
  void RunCommand(TFindCommand command);

  QLineEdit* FindText() const { return findText_; }

 protected:
  // The dialog's keys are its own while it is the active window, even where
  // the program has a key of the same name for everywhere (Ctrl+R).
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // The command of the dialog's table whose key the event is.
  std::optional<TFindCommand> CommandOfKey(const QKeyEvent& key) const;
  TFindFields Fields() const;
  void FocusMemo(QPlainTextEdit* memo);
  void ClearLists();
  void FillFromSettings();
  void ListDefinitions(const std::string& shown);
  void LoadDefinition(const std::string& name);
  void FindClicked();
  void SaveClicked();
  void DeleteClicked();
  void WebSearchClicked();

  QLineEdit* findText_;
  QCheckBox* matchWords_;
  QCheckBox* matchCase_;
  QPushButton* find_;
  QPushButton* details_;
  QPushButton* save_;
  QPushButton* google_;
  QToolButton* lastUsed_;
  QToolButton* delete_;
  QComboBox* definitions_;
  QFrame* detailsPanel_;
  QPlainTextEdit* mustFind_;
  QPlainTextEdit* mayFind_;
  QPlainTextEdit* mustNotFind_;
};

}  // namespace kv
