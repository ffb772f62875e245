// Element mail: the shown element, its texts, its source text, an HTML page
// of it or a selected fragment handed to the mail program, the sent fragment
// marked in its text, and the title of a pasted mail made from its headers.
#include <filesystem>

#include "collection/database.h"
#include "element_window/el_wind.h"
#include "element_window/element_html_page.h"
#include "element_window/mail_answer.h"
#include "element_window/processed_styles.h"
#include "element_window/reference.h"
#include "element_window/text_document.h"
#include "foundation/choice_dialogs.h"
#include "foundation/clock.h"
#include "foundation/day_numbers.h"
#include "foundation/long_date_time.h"
#include "foundation/errors.h"
#include "foundation/mapi_mail.h"
#include "foundation/message_box.h"
#include "foundation/shell_open.h"
#include "foundation/text_utils.h"
#include "platform/codepage.h"

namespace fs = std::filesystem;

namespace kv {

namespace {

// Builds mails from the shown element and hands them to the mail program. Each sending method
// saves the editors directly, or through ElementReference or MailSelectionAndMark, then parses a
// reference out of the texts for the addressee and title, and adds the reference as a block of
// text to the body. Temporary files that were attached are noted in MailAttachments and stay on
// disk until DeleteMailAttachments runs. MailSelection leaves the sent fragment selected and its
// addressee in LastAddressee, and MailSelectionAndMark relies on both when it marks the text.
std::string PlainOfTag(std::string tag) {
  ReplaceAllEx(tag, "<br>", "", 0);
  std::string plain;
  HtmlToAnsiText(tag, plain);
  return plain;
}

// The message through the mail routines (the address rules, each recipient
// checked by SendMail). False when its address was refused (the user was
// told why); a failure is thrown with its cause.
bool SendOrThrow(const TMailMessage& message) {
  std::string error;
  switch (SendMapiMail(message, error)) {
    case TMailResult::Sent: return true;
    case TMailResult::Refused: return false;
    // The callers' catch blocks show this text to the user, so a failure needs no return value of
    // its own.
    case TMailResult::Failed: throw std::runtime_error(error);
  }
  return false;
}

}  // namespace

// For element 12 the title "Trip" gives "Trip [Kelvandor #12]", or "Trip [Kelvandor HTML Element
// #12]" with html set. An empty title is replaced by the window's caption.
std::string TElWind::MailSubject(const std::string& title, bool html) {
  return (title.empty() ? Caption : title) + (html ? " [Kelvandor HTML Element #" : " [Kelvandor #") +
         std::to_string(ElementNo) + "]";
}

// Returns the parsed fields, for the address and subject, and fills block with the same reference
// as text for the body. The editors are saved first so that the tag is looked up in current texts.
TReference TElWind::ElementReference(std::string& block) {
  SaveEditors();
  TReference r = ParseReference(PlainOfTag(FindReferenceTag()), "", Caption);
  TReferenceSetting setting;
  setting.ElementTitle = db_.GetTitleText(ElementNo);
  setting.CollectionName = db_.CollectionName;
  block = ReferenceToText(r, TReferenceForm::Element, setting);
  return r;
}

void TElWind::MailTexts(TMailTextKind kind) {
  if (!Shown()) return;
  try {
    std::string block;
    const TReference r = ElementReference(block);
    // The kind chooses what is sent: question and answer texts, all texts, or the element's source
    // as a single entry.
    std::vector<std::string> lines;
    if (kind == TMailTextKind::QuestionAnswer) ComponentData->GetQuestionAnswerTexts(lines, 0, false, false);
    else if (kind == TMailTextKind::AllTexts) ComponentData->GetQuestionAnswerTexts(lines, 1, false, false);
    else lines.push_back(ElementToText());
    std::string body;
    for (const std::string& line : lines) body += line + "\r\n";
    // The result is not needed: after a refusal the user has been told already, and nothing
    // follows the sending.
    SendOrThrow({r.From, r.FromEMail, MailSubject(r.Title, false), body + block, {}});
  } catch (const std::exception& e) {
    ShowExceptionError("Error sending element texts via e-mail", e);
  }
}

void TElWind::SendElement(bool withTexts) {
  if (!Shown()) return;
  try {
    std::string block;
    const TReference r = ElementReference(block);
    std::string body;
    if (withTexts) {
      std::vector<std::string> lines;
      ComponentData->GetQuestionAnswerTexts(lines, 0, false, false);
      // An element without question or answer texts sends all its texts instead of an empty body.
      if (lines.empty()) ComponentData->GetQuestionAnswerTexts(lines, 1, false, false);
      for (const std::string& line : lines) body += line + "\r\n";
      body += block;
    } else {
      body = "Please see the attachment\r\nIt includes a Kelvandor element for review\r\n" + block;
    }
    std::vector<std::string> files;
    for (int k = 1; k <= GetComponentNo(); ++k) {
      const std::string file = GetComponentFile(k);
      // Components without a file and those whose file is a .txt, in capitals or not, are not
      // attached.
      if (file.empty() || UpperCaseAscii(fs::path(file).extension().string()) == ".TXT") continue;
      files.push_back(file);
    }
    // The mail program reads the files after it returns: the temporary ones
    // stay until the collection closes.
    std::string temp;
    // Noted before sending, so the files are deleted later even if the sending fails. Files
    // outside the temporary folder stay off the list, since everything on it gets deleted.
    if (db_.GetTempFolder(temp))
      for (const std::string& file : files)
        if (IsMailTempFile(temp, file)) MailAttachments.push_back(file);
    SendFilesByMail({r.From, r.FromEMail, MailSubject(r.Title, false), body, files});
  } catch (const std::exception& e) {
    ShowExceptionError("Error sending element via e-mail", e);
  }
}

bool TElWind::IsMailTempFile(const std::string& tempFolder, const std::string& file) const {
  // Only this element's own files: "12-1.rtf" is element 12's, "123-1.rtf"
  // is not.
  const fs::path path(file);
  // The hyphen is what separates 12 from 123. Searching backwards from position 0 can match only
  // at the start of the name, and the file must lie directly in the temporary folder, not in a
  // folder below it.
  const std::string prefix = std::to_string(ElementNo) + "-";
  return path.parent_path() == fs::path(tempFolder) && path.filename().string().rfind(prefix, 0) == 0;
}

// A file that cannot be removed raises no error, and the list is emptied all the same, so it is
// not tried again.
void TElWind::DeleteMailAttachments() {
  std::error_code ec;
  for (const std::string& file : MailAttachments) fs::remove(file, ec);
  MailAttachments.clear();
}

void TElWind::MailAsHTML() {
  if (!Shown()) return;
  try {
    SaveEditors();
    std::vector<std::string> lines;
    ComponentData->GetQuestionAnswerTexts(lines, 1, false, false);
    std::string texts;
    for (const std::string& line : lines) texts += line + "\r\n";
    // Here the reference is parsed from all the element's texts, not from its reference tag as in
    // ElementReference.
    const TReference r = ParseReference(texts, "", Caption);
    TReferenceSetting setting;
    setting.ElementTitle = db_.GetTitleText(ElementNo);
    setting.CollectionName = db_.CollectionName;
    const std::string block = ReferenceToText(r, TReferenceForm::Element, setting);
    std::string temp;
    if (!db_.GetTempFolder(temp)) throw std::runtime_error("No temp folder");
    // Element 12 gives "12.htm". Without the hyphen IsMailTempFile would not recognise it, so the
    // file is put on the attachment list directly below.
    const std::string file = (fs::path(temp) / (std::to_string(ElementNo) + ".htm")).string();
    // Cancel leaves nothing behind: the page is written after the question.
    const TModalResult answer = AskYesNoCancel("Preview HTML file?");
    if (answer == mrCancel) return;
    if (!ElementHtmlPageSeam->WriteBranchHTMLPage(ElementNo, file)) return;
    // Yes opens the page and then sends it; No sends it without a preview.
    if (answer == mrYes) ShellOpenFile(file);
    MailAttachments.push_back(file);
    SendOrThrow({r.From, r.FromEMail, MailSubject(r.Title, true),
                 "The attachment contains an HTML Kelvandor element\r\n\r\n" + block, {file}});
  } catch (const std::exception& e) {
    ShowExceptionError("Error sending element template via e-mail", e);
  }
}

// Returns true only once the text was sent or answered. The caller then finds the reference in r
// and the sent fragment still selected in component k.
bool TElWind::MailSelection(int k, bool faq, TReference& r) {
  try {
    if (GetComponentState(k) != emEditing) SetComponentState(k, emEditing);
    TTextDocument* control = TextControl(k);
    if (!control) return false;
    std::string text = control->SelectedText();
    // With nothing selected the whole text is sent, and it is selected as well so that the marking
    // afterwards covers what was sent.
    if (text.empty()) {
      text = control->PlainText();
      SelectAllText(k);
    }
    r = ParseReference(text, GetComponentText(k), Caption);
    if (r.Title.empty()) r.Title = Caption;
    r.Title += " [Kelvandor #" + std::to_string(ElementNo) + "]";
    TReferenceSetting setting;
    setting.ElementTitle = db_.GetTitleText(ElementNo);
    setting.CollectionName = db_.CollectionName;
    setting.Generated = LongDateTimeText(Now());
    setting.Software = "Kelvandor";
    if (faq) {
      // The response dialog sends the answer and keeps the FAQ entry.
      TMailQuestion q{r.From, r.FromEMail, r.Title, r.Date, text, {},
                      ReferenceToText(r, TReferenceForm::Mail, setting), ElementNo};
      if (!MailAnswerSeam->AnswerQuestionByMail(q)) return false;
      // Taken back from the dialog's record, because the caller may insert this question and
      // answer into the text.
      r.Question = q.Question;
      r.Answer = q.Answer;
    } else {
      if (!SendOrThrow({r.From, r.FromEMail, r.Title,
                        text + "\r\n\r\nSender ID: " + db_.Settings.MailUser + "\r\n" +
                            ReferenceToText(r, TReferenceForm::Mail, setting),
                        {}}))
        return false;
    }
    // The e-mail address is preferred to the name. It is set only after a successful sending and
    // is offered as the addressee when the text is marked.
    LastAddressee = r.FromEMail.empty() ? r.From : r.FromEMail;
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error sending component text via e-mail", e);
    return false;
  }
}

void TElWind::MailSelectionAndMark(bool faq) {
  if (!HasCurrentComponent()) return;
  const int k = CurrentComponent;
  const uint8_t type = GetType(k);
  if (type != ctText && type != ctRTF && type != ctHTML) return;
  try {
    SaveEditors();
    TReference r;
    if (!MailSelection(k, faq, r)) return;
    // Marking changes the element: only with full access.
    if (Access() != amFullAccess) return;
    SetReadPoint();
    // Plain text can be sent, and its read point is set, but it cannot carry the styles of a mark.
    if (type != ctRTF && type != ctHTML) return;
    std::vector<std::string> options = {"Append recipient's name", "Append date stamp",
                                        "Change the font of the sent fragment"};
    if (faq) options.push_back("Insert question and answer");
    // The answer is read by place: index 0 for the name, 1 for the date, 2 for the font and, with
    // faq, 3 for the question and answer. An empty answer ends the method with no mark made.
    const std::string answer =
        SelectChecks(faq ? "Mark the response:" : "Mark the sent text:", faq ? "ADCQ" : "ADC", options);
    if (answer.empty()) return;
    const bool name = answer[0] == 'A', date = answer[1] == 'D', font = answer[2] == 'C';
    const bool qa = faq && answer[3] == 'Q';
    const std::string stamp = "(" + LongDateTimeText(Now()) + ")";
    std::string mark;
    if (date) mark = " " + stamp + "\r\n";
    if (name) {
      std::string addressee = LastAddressee;
      if (!MessageBoxSeam->InputQuery("Has been sent to:", "Addressee", addressee)) return;
      // Replaces the mark made for the date alone. The addressee Ann without a date gives " >>>
      // [mailto:Ann]"; with a date the stamp follows after a blank.
      mark = " >>> [mailto:" + addressee + "]" + (date ? " " + stamp : std::string());
    }
    TTextDocument* control = TextControl(k);
    if (!control) return;
    const int start = control->SelStart(), length = control->SelLength();
    // Comes before the insertions, while the selection is still exactly the sent fragment.
    if (font) SetProcessedStyle(k, ptsMail1);
    // Each insertion goes in at the end of the sent fragment, which stays
    // selected: the mark first, then the question and answer behind it.
    auto insertAfter = [&](const std::string& text, uint8_t style) {
      // The state is checked and the control fetched anew around each insertion, because the
      // component may have left editing and the earlier pointer may no longer be its control.
      if (GetComponentState(k) != emEditing) SetComponentState(k, emEditing);
      TTextDocument* doc = TextControl(k);
      doc->SetSelection(start + length, 0);
      InsertStyledText(k, text, style);
      if (GetComponentState(k) != emEditing) SetComponentState(k, emEditing);
      TextControl(k)->SetSelection(start, length);
    };
    const std::string line(50, '_');
    if (qa) {
      // Each piece goes in at the same spot and pushes the earlier ones back, so they are inserted
      // in reverse. The text then reads: fragment, mark, question, answer.
      insertAfter(line + "\r\n" + r.Answer + "\r\n" + line + "\r\n", ptsMail3);
      insertAfter("\r\n" + line + "\r\n" + r.Question + "\r\n", ptsMail2);
    }
    // The question block begins with a line break of its own, so the mark needs one added only
    // when there is no such block.
    if (!mark.empty()) insertAfter(qa ? mark : mark + "\r\n", ptsIgnored);
  } catch (const std::exception& e) {
    ShowExceptionError("Error marking the sent text", e);
  }
}

void TElWind::SetTitleFromMailHeaders(int k) {
  if (!ValidComponent(k)) return;
  try {
    const std::string text = GetComponentText(k);
    std::string sender = GetHeaderField(text, "From:");
    if (sender.empty()) sender = GetHeaderField(text, "mailto:");
    std::string subject = GetHeaderField(text, "Subject:");
    // Bracketed parts are dropped only from a subject that is too long: one of 80 characters with
    // a 20-character "[...]" shrinks to 60 and is not cut.
    if (subject.size() > 65) RemoveTagBlocks(subject, "[", "]");
    TrimCharSet(subject, MakeCharSet(" ,-.;"), true, true);
    if (subject.size() > 65) {
      subject.resize(65);
      // The cut may fall right behind a blank or a comma, so the end is trimmed once more.
      TrimCharSet(subject, MakeCharSet(" ,-.;"), false, true);
    }
    RemoveTagBlocks(sender, "[", "]");
    TrimCharSet(sender, MakeCharSet(" "), true, true);
    if (sender.size() > 20) sender.resize(20);
    // The sender "Ann Lee" and the subject "Trip plans" give "Ann Lee (Trip plans)".
    std::string title = sender + " (" + subject + ")";
    MakeTitleLine(title);
    SetElementTitle(title);
    // The title now comes from the mail's headers, so no component counts as its source.
    TitleComponent = 0;
  } catch (const std::exception& e) {
    ShowExceptionError("Error generating e-mail tag", e);
  }
}

}  // namespace kv
