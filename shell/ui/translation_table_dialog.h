#pragma once
// "Localization table": the interface texts of the current language beside
// their English originals, edited in the right-hand grid. OK saves the table
// to the user's copy of the language's file; Export writes it elsewhere,
// Import reads another table's texts into this one, Delete removes the
// user's table and goes back to English, Font sets the font of the
// translated buttons. The two grids scroll and select together.
#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace kv {

class TInterfaceTranslation;

class TTranslationTable final : public QDialog {
  Q_OBJECT

 public:
  TTranslationTable(TInterfaceTranslation& translation, QWidget* owner = nullptr);

  void accept() override;

  QTableWidget *StringGrid1, *StringGrid2;
  QLabel* FontName;
  QPushButton *OKBtn, *CancelBtn, *ExportBtn, *ImportBtn, *DeleteBtn, *FontBtn;

  // True once Delete removed the table: the caller shows the languages anew.
  bool Deleted() const { return deleted_; }

 private:
  void Fill();
  void ShowFont();
  void Export();
  void Import();
  void Delete();
  void ChooseFont();
  // The grid's texts into the table, each cut to its length.
  void TakeTexts();

  TInterfaceTranslation& translation_;
  bool syncing_ = false;
  bool deleted_ = false;
};

}  // namespace kv
