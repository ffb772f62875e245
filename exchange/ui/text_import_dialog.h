#pragma once
// "Import Text": the question-and-answer text import with the templates its
// new items are built on. The template registry answers a "Choose from template registry"
// choice through a link request.
#include <QDialog>

#include "exchange/text_import_templates.h"
#include "registries/registry_window.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kv {

class TDatabase;

class TImportTXTDlg final : public QDialog, public IMemberRequester {
  Q_OBJECT

 public:
  // xml: "Import XML learning material", each element of the file a new one.
  TImportTXTDlg(TDatabase& db, bool xml, QWidget* owner = nullptr);
  ~TImportTXTDlg() override;

  QGroupBox *QAChoiceBox, *MCTChoiceBox;
  QButtonGroup *QAChoiceGroup, *MCTChoiceGroup;
  QRadioButton *QAChoices[3], *MCTChoices[3];
  QPushButton *OKBtn, *CancelBtn, *ChangeFile;
  QLineEdit* Edit1;
  QCheckBox* DecodeUTFBox;

  // The template registry's answer to a "Choose from template registry".
  void MemberAccepted(const TLinkRequest& request, int32_t member) override;

 private:
  void ChoiceClicked(TImportTemplateKind kind, int item);
  void ChangeFileClick();
  void OKBtnClick();
  TImportTemplateChoices Choices() const;

  TDatabase& db_;
  bool xml_;
};

// The main window's "Q&A text" and "Q&A XML": a file is picked, then the
// dialog runs modally.
void ShowTextImport(TDatabase& db, QWidget* owner, bool xml = false);

}  // namespace kv
