#pragma once
// "Translation export options": the texts of the collection with their
// translations, ordered by the texts, by the translations or by where the
// texts occur in the elements (all, a subset file or a range).
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kv {

class TDatabase;

class TTranslationExportDlg final : public QDialog {
  Q_OBJECT

 public:
  explicit TTranslationExportDlg(TDatabase& db, QWidget* owner = nullptr);

  QRadioButton *ByOriginal, *ByTranslation, *ByOccurrence;
  QRadioButton *WholeSystem, *Subset, *Range;
  QRadioButton *Translated, *Untranslated, *All;
  QCheckBox *NotDuplicated, *Context;
  QLineEdit *SubsetFileEdit, *RangeEdit;
  QPushButton *BrowseButton, *OKButton, *CancelButton;

 private:
  void SortingClicked();
  void OutputTextClicked();
  void UpdateFields();
  void BrowseClick();
  void OKClick();

  TDatabase& db_;
};

// The main window's "Translation": the element window lets go of its
// element, then the dialog runs modally.
void ShowTranslationExport(TDatabase& db, QWidget* owner);

}  // namespace kv
