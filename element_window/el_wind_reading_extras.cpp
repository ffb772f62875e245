// Incremental reading beyond extracts and clozes: task extracts on the
// current tasklist, locating the extracts of an article, and marking the
// reference labels of an HTML text and citing it.
#include <filesystem>

#include "collection/database.h"
#include "collection/element_links.h"
#include "collection/task_record.h"
#include "element_window/el_wind.h"
#include "element_window/element_window_host.h"
#include "element_window/reference.h"
#include "element_window/text_document.h"
#include "element_window/web.h"
#include "foundation/choice_dialogs.h"
#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "foundation/queue.h"
#include "foundation/text_utils.h"
#include "platform/private_temp.h"

namespace kv {

// ---- task extracts ------------------------------------------------------------------------

int32_t TElWind::AddCurrentTask(int32_t element, const TTaskEntry& entry) {
  // The number is read once, so the list that takes the task and the list recorded with the
  // element are the same one.
  const int32_t tasklist = CurrentTasklist;
  TDatabase::TOpenTasklist open = db_.OpenTasklist(tasklist);
  if (!open.List) throw std::runtime_error("The current tasklist is not open");
  const int32_t task = open.List->AddTask(element, entry.Description, entry.Value, entry.Time);
  // Throwing on 0 comes before SetTaskData, so an element is never recorded with a task that the
  // list did not take.
  if (task == 0) throw std::runtime_error("The element cannot join the current tasklist");
  db_.SetTaskData(element, task, tasklist);
  return task;
}

// Looks up the element on show, not one passed in, so a caller must first make sure the window
// still stands on the element it means. Task 0 means the element has no task and gives an empty
// string.
std::string TElWind::ShownTaskDescription() {
  int32_t task = 0, tasklist = 0;
  db_.GetTaskData(ElementNo, task, tasklist);
  return task == 0 ? std::string() : db_.GetTaskDescription(tasklist, task);
}

// Adds the element to the current tasklist, opens the parameters dialog, then reads the stored
// description back as the title. If the description is still "-" afterwards, the candidate is
// returned; if it has become "Tides", the result is "Tides".
std::string TElWind::ReadingListTitle(int32_t element, const TTaskEntry& entry, const std::string& candidate) {
  AddCurrentTask(element, entry);
  SetComponentState(1, emPresentation);
  EditElementParameters();
  // The window may stand on another element after the dialog, and that element's description would
  // be the wrong title.
  if (ElementNo != element) return candidate;
  // "-" stands for no description.
  const std::string described = ShownTaskDescription();
  return described.empty() || described == "-" ? candidate : described;
}

bool TElWind::EditElementParameters() {
  if (!Shown() || Access() == amReadOnly) return false;
  // The dialog is given only the element's number, so what the window holds unsaved is written
  // first.
  SaveComponents();
  CommitRepetition(false);
  const int32_t element = ElementNo;
  bool ok = false;
  {
    // An operation that froze the window's painting lets the window be
    // drawn while the dialog stands over it.
    const bool locked = UpdateLocked;
    if (locked) UnlockUpdate(true);
    ok = ElementWindowHostSeam->EditElementParameters(element);
    if (locked) {
      bool relocked = false;
      LockUpdate(relocked);
    }
  }
  // Checked against the number noted before the dialog: if the window has moved on, saving here
  // would act on a different element.
  if (ElementNo == element) SaveComponents();
  SetDefaultFocus();
  return ok;
}

void TElWind::ApplyCategoryTemplate(int32_t element, int32_t category) {
  if (category == 0) return;
  auto* categories = dynamic_cast<ICategoryRegistry*>(db_.GetRegistry(rkCategory));
  if (!categories) return;
  int32_t position = category;
  TCategoryRecord record{};
  // GetCategory takes the position by reference. A 0 in it afterwards means the category was not
  // found, and the record must not be applied.
  categories->GetCategory(position, record);
  if (position == 0) return;
  db_.ApplyCategoryTemplate(element, 0, record);
}

// Puts the extract on the current tasklist with value 10 and a time worked out from its length,
// then dismisses it. The child must already be the shown element, because EditElementParameters
// takes no number and opens the dialog for ElementNo.
void TElWind::MakeExtractTask(int32_t child, int q) {
  // The length is taken after decoding, so it counts UTF-16 units, not bytes: "é" is two bytes in
  // the string but adds 1.
  AddCurrentTask(child, {"-", 10, ReadingTime(QString::fromUtf8(EditedDocument(q).PlainText()).size())});
  // The task's description is the title now, not a text of the extract.
  TitleComponent = 0;
  db_.DismissElement(child);
  EditElementParameters();
}

// ---- locating extracts ---------------------------------------------------------------------

void TElWind::LocateExtracts() {
  if (!Shown()) return;
  try {
    int32_t article = db_.GetReference(ElementNo);
    // The command works the same from the article and from its extracts: on element 7 with
    // reference 3 the search is for 3, and on element 3, which has no reference, it is for 3 as
    // well.
    if (article == 0) article = ElementNo;
    // A read-only collection gets no file: the list goes to the program's
    // own temporary folder.
    std::string folder;
    if (db_.IsReadOnly()) folder = PrivateTempFolder().string();
    else if (!db_.GetSubsetsFolder(folder)) throw std::runtime_error("No subsets folder");
    const std::string file = (std::filesystem::path(folder) / "extracts.sub").string();
    const int32_t count = db_.GetElementCount();
    TQueue list(std::string(), false);
    list.Add(article, false);
    {
      TProgressBox box(false);
      box.Start("Generating browser", count);
      for (int32_t e = 1; e <= count; ++e) {
        // The box is refreshed and Break asked once in 200 elements. Breaking off returns before
        // SaveToFile, so an interrupted scan leaves an earlier list file untouched.
        if (e % 200 == 0) {
          box.ShowDone(e);
          box.SetCounter("Found", list.Count());
          if (box.Break()) return;
        }
        // The article already heads the queue and is skipped here, so that it is listed once.
        // Validity is tested before the reference is read, as the numbers up to the count may
        // include elements that are not valid.
        if (e != article && db_.IsValidElement(e) && db_.GetReference(e) == article) list.Add(e, false);
      }
    }
    if (!list.SaveToFile(file)) return;
    ElementWindowHostSeam->BrowseSubsetFile(file);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot find all extract of the source article", e);
  }
}

// ---- reference labels ------------------------------------------------------------------------

namespace {

// The order must match the key letters "TDASELI" in SelectReferenceLabel, which uses a letter's
// position there as the index here.
const char* const ReferenceLabels[] = {"Title", "Date", "Author", "Source", "E-mail", "Link", "Image"};

// Deletes every occurrence of the text in the document.
void DeleteAllOf(QTextDocument& document, const QString& text) {
  // Each search resumes from the cursor of the last hit, which stands where the removed text was.
  // QTextDocument::find ignores case unless told otherwise, so "#title: " goes along with "#Title:
  // ".
  for (QTextCursor found = document.find(text); !found.isNull(); found = document.find(text, found))
    found.removeSelectedText();
}

}  // namespace

void TElWind::SelectReferenceLabel() {
  if (!Shown()) return;
  const std::string key = SelectChoice("Select the reference label", {"T", "D", "A", "S", "E", "L", "I", "C"},
                                       {"&Title", "&Date", "&Author", "&Source", "&E-mail", "&Link", "&Image", "&Cancel"});
  const std::string keys = "TDASELI";
  // "D" is found at 1 and picks "Date". "C" for Cancel is not among the keys, so it ends as npos,
  // like an empty answer.
  const size_t at = key.empty() ? std::string::npos : keys.find(key[0]);
  if (at == std::string::npos) {
    SetDefaultFocus();
    return;
  }
  MarkReferenceLabel(ReferenceLabels[at]);
}

void TElWind::MarkReferenceLabel(const std::string& label) {
  try {
    if (!Shown() || Access() != amFullAccess || !HasCurrentComponent()) return;
    SetComponentState(CurrentComponent, emEditing);
    const int q = LocateEditedText();
    if (q == 0 || GetType(q) != ctHTML) return;
    TWeb* web = WebOf(q);
    if (!web) return;
    std::string value;
    // An image has no text to select, so its value is the tag taken from the selected HTML. It is
    // later pasted as it is, while the other values are escaped.
    if (label == "Image") {
      ExtractImgSrcTag(web->GetSelectedHTML(), value);
    } else {
      value = web->GetSelectedText();
    }
    const std::string mark = "#" + label + ": ";
    // Lets a passage be marked again with its label selected: "#Date: 1999" becomes "1999" and
    // does not get a second label inside the value.
    ReplaceAll(value, mark, "");
    RemoveLineBreaks(value, "");
    TrimCharSet(value, MakeCharSet(" "), true, true);
    if (value.empty()) {
      ShowInformation("The selection is empty");
      return;
    }
    std::string title;
    if (label == "Title") {
      // The old title has to be read before the paste puts a new one in. Cancelling the choice
      // returns at this point, with the document still unchanged.
      const std::string old = GetHeaderField(web->PlainText(), "#Title:");
      title = old.empty() ? value : ChooseTitleOption(value, old);
      if (title.empty()) {
        FocusComponent(q);
        return;
      }
    }
    const int n = static_cast<int>(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())).size());
    std::string shown = HtmlEscape(value, false);
    if (label == "E-mail") shown = "<a href=\"mailto:" + HtmlEscape(value, true) + "\">" + shown + "</a>";
    if (label == "Image") shown = value;  // the picture itself
    // The label goes in as "#Titlezzz: " so that the deletion below, which looks for "#Title: ",
    // removes the older labels and spares this one. Only label text is deleted; the older values
    // stay in the document as ordinary text.
    web->PasteHTML("<b><font face=\"Arial\" size=\"3\"><span style=\"background-color: #86C2FF\">#" + label +
                   "zzz: </span></b><span style=\"background-color: #DDEEFF\"> " + shown + "</span></font>");
    // One label of a kind in a document: the new one replaces the others.
    QTextDocument& document = web->Document();
    DeleteAllOf(document, QString::fromStdString(mark));
    QTextCursor renamed = document.find(QString::fromStdString("#" + label + "zzz: "));
    int caret = -1;
    if (!renamed.isNull()) {
      const QTextCharFormat format = renamed.charFormat();
      renamed.insertText(QString::fromStdString(mark), format);
      // The caret goes behind the value: the 1 is for the space pasted before it, and a picture
      // counts as one character. With the label ending at 7 and the value "1999", that is 7 + 1 +
      // 4 = 12.
      caret = renamed.position() + 1 + (label == "Image" ? 1 : n);
    }
    web->SetModified(true);
    SaveEditors();
    // After the save, which re-derives a title made from the text.
    if (!title.empty()) SetElementTitle(title);
    if (caret >= 0) web->SetSelection(std::min(caret, web->CharacterCount()), 0);
    FocusComponent(q);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot mark the reference label " + label, e);
  }
}

// Both titles are reduced to title lines first, and equal ones need no question. For new "Tides"
// and old "Fundy", J gives "Fundy : Tides" and R gives "Tides : Fundy". An empty result means
// cancelled or failed, and MarkReferenceLabel then stops.
std::string TElWind::ChooseTitleOption(const std::string& newTitle, const std::string& oldTitle) {
  try {
    std::string n = newTitle, o = oldTitle;
    MakeTitleLine(n);
    MakeTitleLine(o);
    if (n == o) return n;
    const std::string key = SelectChoice("Which title should be used?", {"J", "N", "O", "R", "C"},
                                         {"&1 \"" + o + " : " + n + "\"", "&2 \"" + n + "\"", "&3 \"" + o + "\"",
                                          "&4 \"" + n + " : " + o + "\"", "Cancel"});
    if (key == "J") return o + " : " + n;
    if (key == "N") return n;
    if (key == "O") return o;
    if (key == "R") return n + " : " + o;
    return {};
  } catch (const std::exception& e) {
    ShowExceptionError("Error choosing title option", e);
    return {};
  }
}

void TElWind::InsertCitation() {
  if (!Shown() || Access() != amFullAccess || !HasCurrentComponent() || GetType(CurrentComponent) != ctHTML) return;
  SaveEditors();
  SetComponentState(CurrentComponent, emEditing);
  TWeb* web = WebOf(CurrentComponent);
  if (!web) return;
  // The citation is built from the labels in this same text, and a title is the least it needs;
  // without one nothing is pasted.
  const TReference r = ParseReference(web->PlainText(), "", "");
  if (r.Title.empty()) {
    ShowError("Subject not specified");
    return;
  }
  web->PasteHTML("<p>" + FormatCitation(r, true) + "</p>");
  SaveEditors();
}

}  // namespace kv
