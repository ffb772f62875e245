#pragma once
// Mail turned into topics: the listing of a mailbox by sender and subject,
// the import of one mail as a topic (header block, sanitised body,
// attachments as registry members), and the archive after an import of all.
// Engine only; the dialog is exchange/ui/mail_import_dialog.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exchange/mail_box.h"
#include "exchange/mail_message.h"

namespace kv {

class TDatabase;

// The coloured header block of an imported mail: sender, recipients, date
// and subject, every text escaped. In UTF-8.
std::string MailHeaderHTML(const TMailItem& item);
// The body as HTML: the HTML body sanitised, else the plain body escaped with
// its line breaks kept, and a line saying what was left out of a mail
// nested too deeply. In UTF-8.
std::string MailBodyHTML(const TMailItem& item);
inline constexpr const char* kMailPartsLeftOut =
    "Parts of this mail nested too deeply to be read are left out: only the text of the parts above them is kept.";
// "mmm dd, yyyy" of a mail's date (local time); empty without a date.
std::string MailDateText(int64_t date, bool withTime);

// The registry kind an attachment is kept in: by its extension, but never a
// program or a script (mail is no source of programs): those, and unknown
// kinds, become embedded files opened by the desktop.
uint8_t AttachmentRegistryKind(const std::string& name);

// After an import of all: what may be archived. Only mails imported
// successfully, by identity; nothing when mail arrived since the listing
// (the person reviews first).
struct TArchiveDecision {
  bool NewMailArrived = false;
  std::vector<std::string> ToArchive;
};
TArchiveDecision DecideArchive(const std::vector<std::string>& listedAtStart, const std::vector<std::string>& inFolderNow,
                               const std::vector<std::string>& imported);

// One mail as a new topic under hook: its HTML component holds the header,
// the body and links to the attachments, which become registry members and
// components beside it. Its first review comes in interval days. The new
// element, 0 on failure (reported).
int32_t ImportMailItem(TDatabase& db, int32_t hook, const TMailItem& item, int32_t interval);

// The dialog's state: the mails listed, the current one, the sort.
class TMailImport {
 public:
  explicit TMailImport(TDatabase& db);

  // Settings: the import and archive mailboxes, kept in the collection's
  // settings (section "Mail").
  const std::string& ImportFolder() const { return importFolder_; }
  const std::string& ArchiveFolder() const { return archiveFolder_; }
  void SetImportFolder(const std::string& path);
  void SetArchiveFolder(const std::string& path);

  // Lists the import mailbox anew; false (reported) when it cannot be read.
  bool LoadMail();
  const std::vector<TMailItem>& Mails() const { return mails_; }
  bool CanArchive() const { return box_ && box_->CanMove(); }
  // The identities of the mails in the import mailbox when it was listed.
  const std::vector<std::string>& ListedIdentities() const { return listed_; }

  // The current mail: an index into Mails(), -1 for none.
  int Current() const { return current_; }
  void SetCurrent(int index);
  const TMailItem* CurrentMail() const;
  // Removes the current mail from the list; the next one (or the new last
  // one) becomes current.
  void RemoveCurrentMail();

  enum class TSort : uint8_t { Senders, Subjects };
  void Sort(TSort by);

  // The current mail as a topic; true when imported (it leaves the list).
  bool ImportCurrent(int32_t hook, int32_t interval);
  // Moves the current mail to the archive mailbox, or to another Maildir;
  // true when moved. An mbox is never changed: the user is told why.
  bool ArchiveCurrent() { return MoveCurrent(archiveFolder_); }
  bool MoveCurrent(const std::string& target);
  // After the user's Yes, moves the current mail to the mailbox's trash
  // (IMailbox::Trash); true when it went. An mbox is never changed: the
  // user is told why.
  bool DeleteCurrent();
  // Every listed mail as a topic, in list order, then the archive of those
  // imported (see DecideArchive). A cancel stops the import; what was
  // imported before it is still archived, nothing else. The run's errors
  // go into the report "MailImport", which is opened when there were any.
  void ImportAll(int32_t hook, int32_t interval);

 private:
  TDatabase& db_;
  std::string importFolder_, archiveFolder_;
  std::unique_ptr<IMailbox> box_;
  std::vector<TMailItem> mails_;
  std::vector<std::string> listed_;
  int current_ = -1;

  // False, after telling the user why, when the mailbox cannot change.
  bool MailboxMayChange();
  // The import and the archive of ImportAll; errors tells whether either
  // counted one. The warning to show when nothing was archived, or "".
  std::string ImportAndArchive(int32_t hook, int32_t interval, bool& errors);
};

}  // namespace kv
