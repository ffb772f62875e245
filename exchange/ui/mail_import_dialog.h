#pragma once
// "Import Mail": the mail of a local mailbox listed by sender and by
// subject; chosen mails become topics, are shown whole, answered, skipped,
// moved to an archive Maildir or deleted into the mailbox's trash.
#include <QDialog>

#include "exchange/mail_import.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace kv {

class TDatabase;

class TImportMailDlg : public QDialog {
  Q_OBJECT

 public:
  TImportMailDlg(TDatabase& db, QWidget* parent);
  TMailImport& Engine() { return engine_; }

 private:
  void LoadMail();
  void FillLists();
  void ShowMail();
  void SelectRow(int row);
  void PickInboxClick();
  void PickArchiveClick();
  void ImportClick();
  void ImportAllClick();
  void SkipClick();
  void ToArchiveClick();
  void MoveClick();
  void DeleteClick();
  void ViewMailClick();
  void ReplyClick();
  void SortClick(TMailImport::TSort by);
  void SwitchClick();
  int32_t Hook() const;
  // The list that has the focus is white, the other silver.
  bool eventFilter(QObject* watched, QEvent* event) override;

  TDatabase& db_;
  TMailImport engine_;
  QListWidget* senders_;
  QListWidget* subjects_;
  QLabel *from_, *to_, *sent_, *subject_, *fromLabel_;
  QPlainTextEdit* preview_;
  QLineEdit *importFolder_, *archiveFolder_;
  QPushButton *import_, *importAll_, *skip_, *toArchive_, *move_, *delete_, *view_, *reply_;
};

// The menu command: the dialog on the collection's import mailbox.
void ShowMailImport(TDatabase& db, QWidget* owner);

}  // namespace kv
