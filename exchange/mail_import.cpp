/*
 * Turns the mails of a mailbox into topics of the collection, and keeps the state of the dialog in
 * which they are listed, sorted, moved, deleted and imported. ImportMailItem makes one topic:
 * header, attachment links and body are joined into its HTML text, and the attachments become
 * registry members shown in components beside it. LoadMail must come first: it opens the mailbox
 * and fills the list, the identities and the current index that the other methods work on.
 * ImportAll imports the whole list and then archives what it imported, unless a mail has arrived
 * in the mailbox since LoadMail.
 */
#include "exchange/mail_import.h"

#include <QByteArray>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>

#include "collection/component_data.h"
#include "collection/database.h"
#include "collection/element_state.h"
#include "collection/file_formats.h"
#include "foundation/collection_access.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/html_sanitizer.h"
#include "foundation/progress_box.h"
#include "foundation/text_utils.h"
#include "platform/codepage.h"
#include "platform/ini_file.h"
#include "registries/registry.h"
#include "scheduling/algorithm_services.h"

namespace fs = std::filesystem;

namespace kv {

namespace {

// Attachments beyond this number are not imported; the grid and the loop both use the capped
// count.
constexpr int MaxAttachments = 100;

std::string Escaped(const std::string& utf8) { return HtmlEscape(utf8, false); }

// The first size characters of a UTF-8 text (never a part of one).
std::string Shortened(const std::string& utf8, size_t size) {
  // Bytes of the form 10xxxxxx continue a character, so only the others are counted, and the cut
  // falls where the character after the last wanted one begins. With size 2, "aéb" is cut before
  // byte 3 and gives "aé".
  size_t characters = 0;
  for (size_t i = 0; i < utf8.size(); ++i)
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && characters++ == size) return utf8.substr(0, i);
  return utf8;
}

// Title of the topic: sender + " (" + subject + ")", as a title line.
std::string MailTitle(const TMailItem& item) {
  // Shortened counts UTF-8 characters, so it must run before the conversion to the collection's
  // code page. The prefixes go first, so that they use up none of the 65 characters.
  std::string title = Utf8ToStored(Shortened(item.SenderName, 20)) + " (" +
                      Utf8ToStored(Shortened(StripSubjectPrefixes(item.Subject), 65)) + ")";
  MakeTitleLine(title);
  return title;
}

// A mail's links and pictures never name the collection's own elements,
// members or files: an address that would be taken for one of its internal
// links (in any case, percent-encoded or not) leads nowhere.
std::string WithoutInternalLinks(std::string html) {
  for (const std::string attribute : {"href=\"", "src=\""}) {
    // The replacement lies behind at, so at stays a valid place to resume from even though the
    // text has changed its length.
    for (size_t at = FindIgnoreCase(html, attribute); at != std::string::npos;
         at = FindIgnoreCase(html, attribute, at + 1)) {
      const size_t start = at + attribute.size(), end = html.find('"', start);
      if (end == std::string::npos) break;
      // Decoded for the comparison only: "%4Belvandor" is recognised as "Kelvandor", while an
      // address that does not match stays in the HTML as it was written.
      const std::string value = QByteArray::fromPercentEncoding(QByteArray::fromStdString(html.substr(start, end - start)))
                                    .toStdString();
      if (FindIgnoreCase(value, "kelvandor") != std::string::npos) html.replace(start, end - start, "#");
    }
  }
  return html;
}

}  // namespace

std::string MailDateText(int64_t date, bool withTime) {
  // 0 stands for a mail without a date and gives an empty text, not a day in 1970.
  if (date == 0) return {};
  const std::time_t t = static_cast<std::time_t>(date);
  std::tm tm{};
  // The time is shown in the computer's own time zone. tm_mon counts from 0 and so indexes the
  // table directly; the English names do not depend on the locale. A full text reads "Mar 05,
  // 2024, 14:07:09".
  localtime_r(&t, &tm);
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buf[64];
  if (withTime)
    snprintf(buf, sizeof buf, "%s %02d, %04d, %02d:%02d:%02d", months[tm.tm_mon], tm.tm_mday, tm.tm_year + 1900,
             tm.tm_hour, tm.tm_min, tm.tm_sec);
  else
    snprintf(buf, sizeof buf, "%s %02d, %04d", months[tm.tm_mon], tm.tm_mday, tm.tm_year + 1900);
  return buf;
}

// The result stays UTF-8, as the fields are: ImportMailItem converts the finished HTML in one
// step, and converting here as well would spoil it.
std::string MailHeaderHTML(const TMailItem& item) {
  const std::string reply = item.ReplyAddress.empty() ? "Unknown" : item.ReplyAddress;
  const std::string to = item.FirstRecipient.empty() ? "Unknown" : item.FirstRecipient;
  // The addresses are shown as text, never made links: mail decides none of
  // the program's addresses.
  return "<font style=\"BACKGROUND-COLOR: #ffff80\" size=\"1\"><b>From:</b> " + Escaped(item.SenderName) +
         " [mailto:" + Escaped(reply) + "]<br><b>To:</b> " + Escaped(item.Recipients) + " [mailto:" + Escaped(to) +
         "]<br><b>Sent:</b> " + Escaped(MailDateText(item.Date, true)) +
         "<br><b>Subject:</b> <font style=\"BACKGROUND-COLOR: #0000ff\" color=\"#ffffff\" size=\"2\"><strong>" +
         Escaped(item.Subject) + "</strong></font></font>";
}

std::string MailBodyHTML(const TMailItem& item) {
  std::string body;
  // The HTML version wins when a mail has both. The sanitizer runs first, so that the link check
  // sees the text that is really kept.
  if (!item.HtmlBody.empty()) {
    body = WithoutInternalLinks(SanitizeHtml(item.HtmlBody));
  } else {
    // Escaped first, so that the <br> tags added afterwards remain tags. Folding "\r\n" into "\n"
    // gives one break for each line end of either kind.
    body = Escaped(item.PlainBody);
    ReplaceAll(body, "\r\n", "\n");
    ReplaceAll(body, "\n", "<br>");
  }
  if (item.PartsLeftOut) body += "<p><i>[" + std::string(kMailPartsLeftOut) + "]</i></p>";
  return body;
}

uint8_t AttachmentRegistryKind(const std::string& name) {
  const std::string extension = fs::path(name).extension().string();
  // ExtensionToRegistryKind gets the extension without its dot, "png" for "a.png". A name without
  // extension starts as rkProgram, which the switch turns into rkOLE like each kind but images,
  // sounds and videos.
  const uint8_t kind = extension.empty() ? static_cast<uint8_t>(rkProgram) : ExtensionToRegistryKind(extension.substr(1));
  switch (kind) {
    case rkImage:
    case rkSound:
    case rkVideo: return kind;
    default: return rkOLE;
  }
}

TArchiveDecision DecideArchive(const std::vector<std::string>& listedAtStart, const std::vector<std::string>& inFolderNow,
                               const std::vector<std::string>& imported) {
  // A single identity that was not there at the start stops the archiving as a whole. Listed {a,
  // b} and now {a, b, c} gives NewMailArrived and an empty ToArchive.
  TArchiveDecision d;
  const std::set<std::string> start(listedAtStart.begin(), listedAtStart.end());
  for (const std::string& id : inFolderNow)
    if (!start.count(id)) d.NewMailArrived = true;
  if (d.NewMailArrived) return d;
  // A mail that has left the folder in the meantime cannot be moved and is dropped. Listed and
  // imported {a, b} with only b still there gives ToArchive {b}.
  const std::set<std::string> now(inFolderNow.begin(), inFolderNow.end());
  for (const std::string& id : imported)
    if (now.count(id)) d.ToArchive.push_back(id);
  return d;
}

// Returns the new element's number, or 0 on failure. Failures are reported here and not thrown, so
// callers need only test for a result above 0.
int32_t ImportMailItem(TDatabase& db, int32_t hook, const TMailItem& item, int32_t interval) {
  const std::string caption = Utf8ToStored(item.SenderName + ": " + item.Subject);
  try {
    db.CheckWriteAccess(TWriteKind::Content);
    // A hook that is no longer a valid element is replaced by element 1, so the mail still finds a
    // parent.
    if (!db.IsValidElement(hook)) hook = 1;
    std::string temp;
    if (!db.GetTempFolder(temp)) throw std::runtime_error("No temporary folder");
    // The topic joins the current category, as every new element does.
    int32_t category = CurrentCategory;
    // The current category may be out of range or deleted by now; the topic is then added with
    // category 0.
    IRegistry* categories = db.GetRegistry(rkCategory);
    if (category <= 0 || !categories || category > categories->CountMemberRecords() ||
        categories->IsMemberDeleted(category))
      category = 0;
    const int32_t element = db.AddNewElement(category, hook, etTopic, lmLastChild);
    if (element <= 0) throw std::runtime_error("Cannot add a topic");
    TComponentData data(&db.View());
    data.ParentElement = element;
    data.ResetElementParameters(true);
    // The category the addition gave it, with its user counted there.
    data.Parameters.Category = category;
    data.SetArticleLayout();
    data.RegisterMembers();
    std::string html = MailHeaderHTML(item);
    const int count = std::min<int>(static_cast<int>(item.Attachments.size()), MaxAttachments);
    if (count > 0) {
      // The text takes the left half, the attachments a grid on the right.
      data.SetBoundsPercent(1, 1, 2, 48, 93);
      int cols = 1, rows = 1;
      GetGridDimensions(count, cols, rows);
      html += "<br><font style=\"background-color: #ffff80\" size=\"1\" color=\"#FF0000\"><b>Attachments:</b> ";
      // n counts from 1 because it appears in the file name and in the error message; the list and
      // the grid cells count from 0, hence n - 1 there.
      for (int n = 1; n <= count; ++n) {
        const TMailAttachment& a = item.Attachments[n - 1];
        // SafeAttachmentName made it a base name: the file stays in temp.
        const std::string name = SafeAttachmentName(a.Name);
        const fs::path file = fs::path(temp) / ("Mail Attachment (" + std::to_string(n) + ") " + name);
        try {
          {
            // The inner block closes the stream, so the file is complete and no longer held open
            // when the registry reads it.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(a.Content.data(), static_cast<std::streamsize>(a.Content.size()));
            if (!out.flush()) throw std::runtime_error("Cannot write " + file.string());
          }
          const uint8_t kind = AttachmentRegistryKind(name);
          // Attachments are added without asking for each member's name.
          const bool unattended = UnattendedRegistryAdd;
          UnattendedRegistryAdd = true;
          // The flag is shared by the whole program, so its earlier value must come back however
          // this attachment ends. The destructor does that on a throw too, before the handler
          // below shows its message.
          struct TRestore {
            bool value;
            ~TRestore() { UnattendedRegistryAdd = value; }
          } restore{unattended};
          IRegistry* registry = db.GetRegistry(kind);
          if (!registry) throw std::runtime_error("No registry for the attachment");
          const std::string stored = Utf8ToStored(name);
          const int32_t member = registry->AddObjectFileNoUser(file.string(), stored);
          // The file was needed only for the addition and goes before the result is checked. With
          // the error code a failed removal does not throw and cannot turn a good attachment into
          // a failed one.
          std::error_code ec;
          fs::remove(file, ec);
          if (member <= 0) throw std::runtime_error("Cannot add the attachment to the registry");
          // The link opens the attachment's file. An embedded document has
          // none of its own: its component opens it.
          const std::string label = "[" + Escaped(Shortened(name, 40)) + "]";
          std::string memberFile;
          TMemberFileStatus status = mfsNone;
          int32_t position = member;
          if (kind != rkOLE) registry->GetMemberFile(position, 2, memberFile, false, status);
          const int32_t slot = registry->GetMemberSlot(member);
          // For rkOLE the status keeps its first value, mfsNone, so the label stays plain text.
          // The link is internal to the collection and survives because WithoutInternalLinks is
          // applied to the mail's own body alone.
          html += status == mfsPresent && slot > 0
                      ? "<a href=\"KelvandorSlotFile=(" + std::to_string(slot) + ")\">" + label + "</a> "
                      : label + " ";
          // Taken from ComponentNo and not from n: an attachment that failed earlier has used up
          // an n, perhaps without adding a component. Component 1 is the text.
          const int k = data.ComponentNo + 1;
          if (!data.AddComponent(k, RegistryKindToComponentType(kind))) throw std::runtime_error("Cannot add a component");
          int x = 0, y = 0, w = 0, h = 0;
          GetGridCell(n - 1, cols, rows, 50, 4, 49, 91, x, y, w, h);
          data.SetBoundsPercent(k, x, y, w, h);
          data.SetComponentMember(k, member, kind);
        } catch (const std::exception& e) {
          // One bad attachment does not stop the mail: the loop goes on with the next. The removal
          // is repeated because the failure may have come before the one above.
          std::error_code ec;
          fs::remove(file, ec);
          ShowExceptionError("Error adding attachment #" + std::to_string(n) + "\r\n" + caption, e);
        }
      }
      html += "</font><br>";
    }
    html += "<p>" + MailBodyHTML(item);
    if (item.PartsLeftOut) ShowInformation(caption + "\r\n" + kMailPartsLeftOut);
    // Set as the text only now, since the loop above was still adding attachment links to it.
    const std::string stored = Utf8ToStored(html);
    data.SetComponentTextFromString(1, stored);
    data.Modified = true;
    data.Save(element);
    std::string plain;
    // The A-Factor is to follow the length of the readable text, so the tags are taken out before
    // it is measured.
    HtmlToAnsiText(stored, plain);
    db.SetAFactor(element, AFactorFromTextLength(static_cast<int64_t>(plain.size())));
    db.SetTitleText(element, MailTitle(item));
    // The first repetition is at least one day ahead: an interval of 0 or less counts as 1.
    db.Reschedule(element, db.GetToday() + std::max<int32_t>(interval, 1));
    return element;
  } catch (const std::exception& e) {
    ShowExceptionError("Error importing mail\r\n" + caption, e);
    return 0;
  }
}

// ---- the dialog's state --------------------------------------------------------------

TMailImport::TMailImport(TDatabase& db) : db_(db) {
  // The folders are remembered with the collection. Without its ini file nothing is read here.
  if (db_.CollectionIni) {
    importFolder_ = db_.CollectionIni->ReadString("Mail", "Import folder", "");
    archiveFolder_ = db_.CollectionIni->ReadString("Mail", "Archive folder", "");
  }
}

void TMailImport::SetImportFolder(const std::string& path) {
  importFolder_ = path;
  // The choice holds for this object even when the collection may not be written; only the
  // remembering is left out.
  if (db_.CollectionIni && db_.MayWrite(TWriteKind::Content)) {
    db_.CollectionIni->WriteString("Mail", "Import folder", path);
    db_.CollectionIni->UpdateFile();
  }
}

void TMailImport::SetArchiveFolder(const std::string& path) {
  archiveFolder_ = path;
  // As for the import folder: used at once, stored only where writing is allowed.
  if (db_.CollectionIni && db_.MayWrite(TWriteKind::Content)) {
    db_.CollectionIni->WriteString("Mail", "Archive folder", path);
    db_.CollectionIni->UpdateFile();
  }
}

bool TMailImport::LoadMail() {
  // The old state goes before anything can fail, so no mail of the former folder stays listed next
  // to a new mailbox.
  mails_.clear();
  listed_.clear();
  current_ = -1;
  box_.reset();
  if (importFolder_.empty()) return false;
  try {
    std::string error;
    box_ = OpenMailbox(importFolder_, error);
    if (!box_) throw std::runtime_error(error);
    // Taken before the mails are read: one that arrives between the two calls is then missing from
    // listed_ and counts as new in DecideArchive. In the reverse order it would be in listed_
    // though the user never saw it.
    listed_ = box_->Identities();
    // A mail without a sender is not listed: it is no mail to learn from.
    for (TMailItem& item : box_->ReadAll()) {
      if (item.SenderName.empty()) continue;
      item.Subject = StripSubjectPrefixes(item.Subject);
      mails_.push_back(std::move(item));
    }
    if (!mails_.empty()) current_ = 0;
    // An empty mailbox is a success too; current_ then stays -1.
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error loading mail from " + importFolder_, e);
    return false;
  }
}

void TMailImport::SetCurrent(int index) {
  // Any index outside the list becomes -1, which means that no mail is current.
  current_ = index >= 0 && index < static_cast<int>(mails_.size()) ? index : -1;
}

// The pointer leads into mails_ and is valid only until the list changes, so callers must finish
// with it before RemoveCurrentMail.
const TMailItem* TMailImport::CurrentMail() const { return current_ >= 0 ? &mails_[current_] : nullptr; }

void TMailImport::RemoveCurrentMail() {
  if (current_ < 0) return;
  mails_.erase(mails_.begin() + current_);
  // The index stays, so the next mail becomes current. After the last of three is removed, 2
  // becomes 1; after the only one, 0 becomes -1.
  if (current_ >= static_cast<int>(mails_.size())) current_ = static_cast<int>(mails_.size()) - 1;
}

void TMailImport::Sort(TSort by) {
  // The sort moves the mails, so the current one is remembered by identity and looked up again
  // afterwards.
  const std::string id = current_ >= 0 ? mails_[current_].Id : std::string();
  // Case is ignored for ASCII letters. The stable sort keeps the former order among equals, so
  // sorting by subject and then by sender leaves each sender's mails in order of subject.
  std::stable_sort(mails_.begin(), mails_.end(), [by](const TMailItem& a, const TMailItem& b) {
    return by == TSort::Senders ? UpperCaseAscii(a.SenderName) < UpperCaseAscii(b.SenderName)
                                : UpperCaseAscii(a.Subject) < UpperCaseAscii(b.Subject);
  });
  for (size_t i = 0; i < mails_.size(); ++i)
    if (mails_[i].Id == id) current_ = static_cast<int>(i);
}

bool TMailImport::ImportCurrent(int32_t hook, int32_t interval) {
  const TMailItem* mail = CurrentMail();
  // On failure the mail stays in the list and can be tried again. Importing does not touch the
  // mailbox.
  if (!mail || ImportMailItem(db_, hook, *mail, interval) <= 0) return false;
  RemoveCurrentMail();
  return true;
}

bool TMailImport::MailboxMayChange() {
  // Without an open mailbox the answer is a silent no; for a read-only one the user is told why.
  if (!box_) return false;
  if (box_->CanMove()) return true;
  ShowInformation(ReadOnlyMailboxText(box_->Path()));
  return false;
}

bool TMailImport::MoveCurrent(const std::string& target) {
  const TMailItem* mail = CurrentMail();
  if (!mail || !MailboxMayChange()) return false;
  if (target.empty()) {
    ShowInformation("No archive folder is chosen\r\nChoose a Maildir folder with Pick Archive first");
    return false;
  }
  try {
    // Moved first, removed from the list second: a throw leaves the mail listed, and mail->Id must
    // be read while the pointer is still valid.
    box_->Move(mail->Id, target);
    RemoveCurrentMail();
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error moving mail to " + target, e);
    return false;
  }
}

bool TMailImport::DeleteCurrent() {
  const TMailItem* mail = CurrentMail();
  if (!mail || !MailboxMayChange()) return false;
  const std::string trash = box_->TrashFolder();
  // Any answer but Yes leaves both the mailbox and the list alone.
  if (AskYesNo(Utf8ToStored("Delete the selected e-mail?\r\nFrom: " + mail->SenderName + "\r\nSubject: " +
                            mail->Subject) +
               "\r\nIt goes to the trash folder " + trash) != mrYes)
    return false;
  try {
    box_->Trash(mail->Id);
    RemoveCurrentMail();
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error deleting mail\r\nTrash: " + trash, e);
    return false;
  }
}

void TMailImport::ImportAll(int32_t hook, int32_t interval) {
  try {
    // ImportMailItem makes the same check for each mail; asking once here gives one message
    // instead of one per mail.
    db_.CheckWriteAccess(TWriteKind::Content);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot import mail", e);
    return;
  }
  const bool report = OpenReportFile("MailImport", false);
  bool errors = false;
  const std::string warning = ImportAndArchive(hook, interval, errors);
  // Closed only if it was opened, and told whether the import or the archiving had errors.
  if (report) CloseReportFile(errors);
  // Shown once the report is closed: the user must see it.
  if (!warning.empty()) ShowInformation(warning);
}

// Returns the warning to be shown, or an empty text, and sets errors for the report.
std::string TMailImport::ImportAndArchive(int32_t hook, int32_t interval, bool& errors) {
  std::vector<std::string> imported;
  // A copy, because the loop erases imported mails from mails_ while it runs.
  const std::vector<TMailItem> mails = mails_;
  {
    TProgressBox progress;
    progress.Start("Importing mail", static_cast<int64_t>(mails.size()));
    int64_t done = 0;
    for (const TMailItem& mail : mails) {
      // A break ends the import but not the method: the mails imported so far are still archived
      // below.
      if (progress.Break()) break;
      progress.SetReportText(Utf8ToStored(mail.SenderName + ": " + mail.Subject));
      if (ImportMailItem(db_, hook, mail, interval) > 0) {
        imported.push_back(mail.Id);
        // Imported mails leave the list; the others stay for a second look.
        mails_.erase(std::remove_if(mails_.begin(), mails_.end(), [&](const TMailItem& m) { return m.Id == mail.Id; }),
                     mails_.end());
      }
      progress.ShowDone(++done);
    }
    // The count is read before Finish, and the block ends this box before the archiving opens its
    // own.
    errors = progress.ErrorCount() > 0;
    progress.Finish();
  }
  current_ = mails_.empty() ? -1 : 0;
  // Nothing is archived from a read-only mailbox, without an archive folder, or when no mail was
  // imported.
  if (!box_ || !box_->CanMove() || archiveFolder_.empty() || imported.empty()) return {};
  // The folder is listed again and compared with its state at LoadMail, so arrivals while the user
  // was still looking through the list count as well.
  const TArchiveDecision decision = DecideArchive(listed_, box_->Identities(), imported);
  if (decision.NewMailArrived)
    return "Warning! Some mail NOT imported!\r\nEither newly arrived or unimportable\r\nMail imported: " +
           std::to_string(imported.size()) + "\r\nMail in the folder: " + std::to_string(box_->Identities().size()) +
           "\r\nPlease review and archive manually";
  TProgressBox progress;
  progress.Start("Archiving mail", static_cast<int64_t>(decision.ToArchive.size()));
  int64_t done = 0;
  for (const std::string& id : decision.ToArchive) {
    // After a break the remaining imported mails stay in the mailbox. A mail that cannot be moved
    // is reported and the loop goes on with the next.
    if (progress.Break()) break;
    try {
      box_->Move(id, archiveFolder_);
    } catch (const std::exception& e) {
      ShowExceptionError("Error moving mail to the archive", e);
    }
    progress.ShowDone(++done);
  }
  // Errors of the import must not be lost when the archiving goes well, hence the or.
  errors = errors || progress.ErrorCount() > 0;
  progress.Finish();
  return {};
}

}  // namespace kv
