#pragma once
// "Import": the import of an older version's collection (through the
// configured converter) or of a question-and-answer text of the older form.
#include <QDialog>

#include "exchange/older_import.h"

class QCheckBox;
class QPushButton;

namespace kv {

class TDatabase;

class TKV7Import final : public QDialog {
  Q_OBJECT

 public:
  TKV7Import(TDatabase& db, TOlderImportKind kind, QWidget* owner = nullptr);

  QPushButton *OK, *Cancel;
  QCheckBox *SoundBox, *ImageBox, *FontBox;
  // True once items came in (the collection is then opened again).
  bool Imported() const { return imported_; }

 private:
  void OKClick();
  std::string ChooseOlderFile();

  TDatabase& db_;
  TOlderImportKind kind_;
  bool imported_ = false;
};

// The main window's "Kelvandor 6 or 7" (converted) and "Other Kelvandors"
// (text); true when items were imported.
bool ShowOlderImportDialog(TDatabase& db, TOlderImportKind kind, QWidget* owner);

}  // namespace kv
