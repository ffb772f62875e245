#pragma once
// The layouts dialog ("Layouts"): the stored layouts with the collection's
// default and the current one; applies, deletes, saves and sets the default
// through the main window.
#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace kv {

class TKV8Main;

class TLayoutsDialog final : public QDialog {
  Q_OBJECT

 public:
  TLayoutsDialog(TKV8Main& main, QWidget* parent);

  QListWidget* ListBox1;
  QLabel* DefaultLayout;
  QLabel* CurrentLayout;
  QPushButton *ApplyButton, *DeleteButton, *SaveButton, *DefaultButton, *CloseButton;

  // The list, the default's and the current layout's names read again.
  void Refresh();
  void Apply();
  void Delete();
  void Save();
  void MakeDefault();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::string Selected() const;
  void ToFront();
  TKV8Main& main_;
};

}  // namespace kv
