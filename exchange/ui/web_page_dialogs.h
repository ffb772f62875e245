#pragma once
// "Add web page" (one address as a link or a live page) and "Web articles
// available" (the addresses of the clipboard, of dropped links or of a
// pasted list, imported as links, live pages, local pages or one page of
// links).
#include <QDialog>
#include <string>
#include <vector>

#include "exchange/web_page_import.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kv {

class TDatabase;

class TURLDlg final : public QDialog {
  Q_OBJECT

 public:
  explicit TURLDlg(QWidget* owner = nullptr);
  QLineEdit *URLEdit, *DescriptionEdit;
  QCheckBox* LiveBox;
  QPushButton *OKButton, *CancelButton;
};

// "Web page" and "URL": the clipboard's address proposed, the dialog, and
// the new element made by make (kind 0 topic, 2 task). The element, or 0.
int32_t AddWebPageElement(uint8_t kind, const TWebElementMaker& make, QWidget* owner);

class TURLsDlg final : public QDialog {
  Q_OBJECT

 public:
  TURLsDlg(TDatabase& db, TWebElementMaker make, QWidget* owner = nullptr);

  QListWidget* ListBox1;
  QPushButton *ImportURLs, *Cancel, *SelectAll, *PasteButton;
  QRadioButton* ImportMode[4];

  // Adds the addresses of the text to the list (each once).
  void AddAddresses(const std::string& text);
  std::vector<std::string> TickedAddresses() const;
  TWebImportMode Mode() const;
  // The elements made by the last import.
  int Imported = 0;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void UpdateCaption();
  void PasteClick();
  void ImportURLsClick();

  TDatabase& db_;
  TWebElementMaker make_;
};

// "Import web pages": the dialog modally, its list started from the
// clipboard.
void ShowWebPagesImport(TDatabase& db, const TWebElementMaker& make, QWidget* owner);

}  // namespace kv
