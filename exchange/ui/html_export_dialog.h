#pragma once
// "HTML Export": the title, author data, status, download addresses and
// template of the web-site export; OK saves them and writes the site.
#include <QDialog>
#include <cstdint>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kv {

class TDatabase;

class THTMLForm final : public QDialog {
  Q_OBJECT

 public:
  THTMLForm(TDatabase& db, int32_t root, QWidget* owner = nullptr);

  QLineEdit *TheTitleEdit, *AuthorEdit, *EMailEdit, *WebsiteEdit, *AddressEdit;
  QRadioButton *Free, *Shareware, *Commercial;
  QLineEdit *DownloadURLEdit, *InfoURLEdit, *PriceEdit;
  QCheckBox* UseTemplateBox;
  QLineEdit* TemplateFileEdit;
  QPushButton *FindTemplate, *OKButton, *CancelButton;

 private:
  void ShowSettings();
  void FindTemplateClick();
  void OKClick();
  // Entering or clicking the price makes the collection commercial too.
  bool eventFilter(QObject* watched, QEvent* event) override;

  TDatabase& db_;
  int32_t root_;
};

// Shows the dialog for the branch of root (1: the whole collection); true
// when the site was written.
bool ShowHTMLExport(TDatabase& db, int32_t root, QWidget* owner);

}  // namespace kv
