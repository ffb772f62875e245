// Incremental reading in the element window: extracts and clozes made from
// the selection of the edited text, the read-point, ignored text.
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <algorithm>
#include <cmath>
#include <string>

#include "collection/database.h"
#include "element_window/el_wind.h"
#include "element_window/element_actions.h"
#include "element_window/element_window_host.h"
#include "element_window/extract_surgery.h"
#include "element_window/processed_styles.h"
#include "element_window/text_document.h"
#include "element_window/web.h"
#include "foundation/bounded_html.h"
#include "foundation/errors.h"
#include "foundation/shell_services.h"
#include "scheduling/algorithm_services.h"

namespace kv {

namespace {

// Marks of the passages taken out of an HTML text (the editing command's
// integer colour values).
constexpr TColor ExtractedHTMLColor = 14803323;
constexpr TColor ClozedHTMLColor = 12434911;


// The reference block that follows the passage of an HTML extract.
void AppendReferenceBlock(TTextDocument& document, const std::string& reference) {
  QTextCursor c(&document.Document());
  // The new block is opened at the very end, so the reference becomes its own paragraph instead of
  // running on from the passage.
  c.movePosition(QTextCursor::End);
  c.insertBlock();
  c.insertHtml(BoundedHtml(QStringLiteral("<p><font style=\"BACKGROUND-COLOR: #ffb0ff\" color=#d9006c size=2><em>") +
                           QString::fromStdString(reference) + QStringLiteral("</em></font></p>"),
                           TTextExtent::Whole));
  // The text was changed through a cursor on the underlying document, so the wrapper is told
  // explicitly that there is something to save.
  document.SetModified(true);
}

// A few words of the text from the read-point on, for the status panel.
std::string ReadPointWords(const TTextDocument& text, int start) {
  // Each line break shrinks to one character, because document positions count a paragraph break
  // as one. In "ab", break, "cd" the c is at 3 both ways, so start can index this string directly.
  const QString all = QString::fromUtf8(text.PlainText()).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  QString words = all.mid(std::max(0, start), 40).simplified();
  // The dots appear only if text remains after the 40 characters: from position 10, a text of 50
  // gets none and one of 51 does.
  if (start + 40 < all.size()) words += QStringLiteral("...");
  return words.toStdString();
}

}  // namespace

// The window state an extract or cloze leaves and restores.
struct TElWind::TReadingState {
  TElementMode Mode;
  TLearningMode Learning;
  uint8_t Phase;
  uint8_t Grade;
};

// Taken before the child is shown, since the window's mode, phase and grade are overwritten while
// it works on the child.
TElWind::TReadingState TElWind::SaveReadingState() { return {ElementMode, LearningMode, LearningPhase, Grade}; }

// The mode is set last, when the learning mode and phase are already back in place, and only if it
// differs. An extract asks for the grade to be restored, a cloze does not.
void TElWind::RestoreReadingState(const TReadingState& state, bool withGrade) {
  LearningMode = state.Learning;
  LearningPhase = state.Phase;
  if (withGrade) Grade = state.Grade;
  if (ElementMode != state.Mode) SetMode(state.Mode);
}

// Creates the child as the source's last child and shows it. On 0 no child exists. On an exception
// the child has been dropped already, and the caller's own variable is still 0, so it is not
// dropped twice.
int32_t TElWind::StartChild(TElementType type, const std::string& childTitle) {
  const int32_t source = ElementNo;
  const int32_t child = db_.AddNewElement(-1, source, type, lmLastChild);
  if (child == 0) return 0;
  try {
    // The child starts as a copy of the source's components, which is why callers can go on using
    // the source's component number in it.
    db_.CopyComponentData(source, child, false);
    // Set ahead of each change of element made by an extract or cloze; GoToReadPoint is what
    // clears it here.
    ReadPointHandled = true;
    ShowElement(child, emPresentation);
    // If the window had stayed on another element, the edits that follow would overwrite that
    // element's text.
    if (ElementNo != child) throw std::runtime_error("The new element #" + std::to_string(child) + " cannot be shown");
    db_.SetTitleText(child, childTitle);
    Caption = childTitle;
    return child;
  } catch (...) {
    DropHalfMadeChild(source, child);
    throw;
  }
}

// Memorize is given no element number, so the child has to be the shown element when this is
// called. A child that is not remembered goes to the pending queue, unless it is a task.
void TElWind::FinishChild(int32_t child, bool remember, bool schedule, bool queue) {
  if (remember) {
    Actions().Memorize(schedule);
  } else {
    if (queue) db_.PendingQueue->Add(child, false);
    ShellSeam->PostElementChanged(child);
  }
}

void TElWind::DropHalfMadeChild(int32_t source, int32_t child) {
  // The child never got its text: it goes, and the window returns to the
  // source, which the operation did not change yet.
  try {
    // The window leaves the child before the child is deleted. Each half has its own try, so a
    // failed return still lets the deletion run, and neither failure hides the error that led
    // here.
    if (ElementNo != source) {
      ReadPointHandled = true;
      MarkForReload(true);
      GoToElement(source);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot return to element #" + std::to_string(source), e);
  }
  try {
    db_.DeleteElement(child);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot delete the unfinished element #" + std::to_string(child), e);
  }
}

// Returns 0, meaning no child, so that callers can report and leave in one statement.
int32_t TElWind::SelectionIsEmpty() {
  ShowInformation("Selection is empty\r\nSelect a text first, then choose the command again");
  return 0;
}

// Puts the component into editing first, then looks up its text control. The reference belongs to
// the element shown now, so callers ask again after each change of element. A missing control
// throws rather than handing on null.
TTextDocument& TElWind::EditedDocument(int k) {
  EnterEditingFor(k);
  TTextDocument* document = TextControl(k);
  if (!document) throw std::runtime_error("Cannot locate edited text");
  return *document;
}

// Makes a child holding just the selected passage, then returns to the source to mark the passage
// and move the read-point past it. Returns the child's number, or 0 if none was made. An error
// after the child was completed is shown, but the number is still returned.
int32_t TElWind::ExtractSelection(TNewElementKind kind, bool remember, bool schedule) {
  if (!Shown() || Access() != amFullAccess) return 0;
  const int q = LocateEditedText();
  if (q == 0) return SelectionIsEmpty();
  // Reading is learning time on the repetition timeline.
  ElementWindowHostSeam->RecordActivityTime();
  const bool html = GetType(q) == ctHTML;
  int start = 0, length = 0;
  GetSelection(q, start, length);
  if (length == 0) return SelectionIsEmpty();
  const int32_t source = ElementNo;
  const TReadingState state = SaveReadingState();
  int32_t child = 0;
  bool complete = false;  // the child has its text and its place
  try {
    TUpdateLock lock(*this);
    // The passage is taken from the text as the reader sees it, before
    // anything is saved or shown anew.
    TTextDocument& sourceText = EditedDocument(q);
    ClampPassage(sourceText, start, length);
    // The fragment is an independent copy, so it stays usable after the source has left the
    // window.
    const QTextDocumentFragment passage = PassageOf(sourceText, start, length);
    const int scrollTop = sourceText.ScrollTop();
    SaveEditors();
    const std::string reference = MakeReferenceTag(q);
    const TItemInfo info = db_.GetItemInfo(source);
    // The database keeps the A-factor in thousandths: 1500 becomes 1.5.
    const double sourceAFactor = info.AFactor / 1000.0;
    // Computed before the child exists, because adding it would change both counts.
    const double ordinal =
        ComputeNewOrdinal(db_.GetElementCount(), db_.GetChildrenCount(source), Real48ToDouble(info.Ordinal));

    child = StartChild(kind == nkTask ? etTask : etTopic, "Child: " + Caption);
    if (child == 0) return 0;
    TTextDocument& text = EditedDocument(q);
    // Replaces the full copy of the source's text that StartChild brought along.
    ReplaceDocumentWith(text, passage);
    if (!reference.empty()) {
      if (html) {
        AppendReferenceBlock(text, reference);
      } else {
        // Plain and rich texts take the reference as lines of text.
        InsertStyledText(q, "\r\n" + QTextDocumentFragment::fromHtml(BoundedHtml(QString::fromStdString(reference), TTextExtent::Whole)).toPlainText().toStdString(),
                         ptsIgnored);
      }
    }
    SaveEditors();
    // For HTML the length counts the child's whole text, reference block included. Other texts
    // count the passage alone.
    const int64_t extracted = html ? QString::fromUtf8(text.PlainText()).size() : length;
    if (kind == nkTask) MakeExtractTask(child, q);
    db_.SetAFactor(child, NewExtractAFactor(extracted, sourceAFactor));
    db_.SetOrdinal(child, ordinal);
    // Each HTML extract moves the source's A-factor 5% of the way towards 1.01: 2.0 becomes 1.01 +
    // 0.95 * 0.99 = 1.9505, and 1.01 stays where it is.
    if (html) db_.SetAFactor(source, 1.01 + 0.95 * (sourceAFactor - 1.01));
    AdjustTitle();
    FinishChild(child, remember, schedule, kind != nkTask);
    // Past this point a failure concerns the source's marking, so the handler below keeps the
    // child.
    complete = true;

    ReadPointHandled = true;
    GoToElement(source);
    TTextDocument& back = EditedDocument(q);
    // The source's text has not changed since the passage was taken, so the same offsets select it
    // again for marking.
    back.SetSelection(start, length);
    if (html) {
      if (TWeb* web = WebOf(q)) web->SetBackColor(ExtractedHTMLColor);
    } else {
      SetProcessedStyle(q, ptsExtracted);
    }
    RestoreReadingState(state, true);
    TTextDocument& shown = EditedDocument(q);
    // The caret goes behind the passage so that reading resumes there. With start 100 and length
    // 20 it stands at 120, and SetReadPoint stores the character at 119.
    shown.SetSelection(start + length, 0);
    shown.ScrollTo(scrollTop);
    // SetReadPoint works on the current component, so this has to come first.
    SetCurrentComponent(q);
    SetReadPoint();
    SetModifyStatus(mbElement);
    view_.SetStatusText("Extract #" + std::to_string(child) + " made: " + db_.GetTitleText(child), false);
    return child;
  } catch (const std::exception& e) {
    // Clearing child makes the return value say that nothing was made.
    if (child != 0 && !complete) DropHalfMadeChild(source, child), child = 0;
    ShowExceptionError("Error extracting selection", e);
    return child;
  }
}

// Puts an answer-only component into the lower part of the window and shortens the question if the
// two would meet. The new component is left in editing, ready to receive the passage.
bool TElWind::AddAnswerComponent(int source, uint8_t type) {
  const TRect bounds = GetComponentBounds(source);
  int areaWidth = 0, areaHeight = 0;
  view_.GetComponentAreaSize(areaWidth, areaHeight);
  // In an area 600 wide and 400 high the answer starts at 320, 60 high and 300 wide.
  const int top = static_cast<int>(std::lround(0.8 * areaHeight));
  if (!CreateComponent(bounds.Left, top, type, static_cast<int>(std::lround(0.15 * areaHeight)),
                       static_cast<int>(std::lround(0.5 * areaWidth))))
    return false;
  // The component just created has the highest number.
  const int n = GetComponentNo();
  if (type != ctHTML) ComponentData->SetComponentFont(n, ComponentData->GetFontMember(source));
  ComponentData->SetAnswerOnly(n);
  TRect s = bounds;
  if (s.Top + s.Height + 10 > top) {
    // Leaves a gap of 10 above the answer: with top 320, a question at 20 that is 350 high is cut
    // to 290. If it starts too low even for the minimum height of 5, it is moved up instead,
    // though not above 30.
    s.Height = std::max(5, top - s.Top - 10);
    if (s.Top + s.Height + 10 > top) s.Top = std::max(30, top - 10);
    SetComponentBounds(source, s.Left, s.Top, s.Width, s.Height);
  }
  SetComponentState(n, emEditing);
  SetModifyStatus(mbElement);
  return true;
}

// Makes an item that keeps the whole text with a marker in place of the passage, while the passage
// itself becomes the answer. Failures are handled as in ExtractSelection: an unfinished child is
// dropped, a completed one is kept and returned.
int32_t TElWind::GenerateCloze(bool remember, bool schedule) {
  if (!Shown() || Access() != amFullAccess) return 0;
  const int q = LocateEditedText();
  if (q == 0) return SelectionIsEmpty();
  ElementWindowHostSeam->RecordActivityTime();
  SaveEditors();
  const bool html = GetType(q) == ctHTML;
  int start = 0, length = 0;
  GetSelection(q, start, length);
  if (length == 0) return SelectionIsEmpty();
  const int32_t source = ElementNo;
  const TReadingState state = SaveReadingState();
  int32_t child = 0;
  bool complete = false;  // the child has its text and its place
  try {
    TUpdateLock lock(*this);
    const TItemInfo info = db_.GetItemInfo(source);
    const double ordinal =
        ComputeNewOrdinal(db_.GetElementCount(), db_.GetChildrenCount(source), Real48ToDouble(info.Ordinal));
    // The item takes the item template of the article's category.
    const int32_t category = ComponentData->Parameters.Category;
    int answer = 0;
    // True means that no component besides q can hold the answer, so one has to be added to the
    // child.
    const bool noAnswer = FindOtherAnswerComponent(q, answer);
    TTextDocument& sourceText = EditedDocument(q);
    ClampPassage(sourceText, start, length);
    const QTextDocumentFragment passage = PassageOf(sourceText, start, length);

    child = StartChild(etItem, "Child: " + Caption);
    if (child == 0) return 0;
    if (noAnswer) {
      if (!AddAnswerComponent(q, html ? ctHTML : ctRTF)) throw std::runtime_error("The answer component is missing");
      answer = GetComponentNo();
    }
    // The fragment carries the passage as text: whatever it holds is
    // written into the answer's HTML escaped.
    ReplaceDocumentWith(EditedDocument(answer), passage);
    TTextDocument& asked = EditedDocument(q);
    ReplacePassage(asked, start, length, ClozeMarker);
    // Styles the marker just written, before the caret is moved behind it.
    SetProcessedStyle(q, ptsClozeMarker);
    asked.SetSelection(start + static_cast<int>(std::string_view(ClozeMarker).size()), 0);
    SetModifyStatus(mbElement);
    SaveEditors();
    AdjustTitle();
    db_.SetOrdinal(child, ordinal);
    SaveComponents();
    FinishChild(child, remember, schedule, true);
    // The template comes after the texts, the ordinal and the scheduling are in place, and still
    // counts as part of completing the child.
    ApplyCategoryTemplate(child, category);
    complete = true;

    ReadPointHandled = true;
    GoToElement(source);
    TTextDocument& back = EditedDocument(q);
    back.SetSelection(start, length);
    if (html) {
      if (TWeb* web = WebOf(q)) web->SetBackColor(ClozedHTMLColor);
    } else {
      SetProcessedStyle(q, ptsClozed);
    }
    SetModifyStatus(mbElement);
    RestoreReadingState(state, false);
    // Leaves the passage selected and the read-point untouched, so another command can be applied
    // to the same words.
    EditedDocument(q).SetSelection(start, length);
    view_.SetStatusText("Cloze #" + std::to_string(child) + " made: " + db_.GetTitleText(child), false);
    return child;
  } catch (const std::exception& e) {
    if (child != 0 && !complete) DropHalfMadeChild(source, child), child = 0;
    ShowExceptionError("Error generating cloze deletion", e);
    return child;
  }
}

// ---------------------------------------------------------------- read-point

void TElWind::SetReadPoint() {
  // Works on the current component, and only rich text and HTML can carry a read-point.
  if (!Shown() || !HasCurrentComponent()) return;
  const int k = CurrentComponent;
  const uint8_t type = GetType(k);
  if (type != ctRTF && type != ctHTML) return;
  try {
    TTextDocument* text = TextControl(k);
    if (!text) return;
    int start = text->SelStart(), length = text->SelLength();
    // A bare caret stores the character before it.
    if (length == 0) {
      length = 1;
      // At position 0 there is no character before the caret, so the first one is stored.
      if (start > 0) --start;
    }
    TElementParameters& p = ComponentData->Parameters;
    p.ReadPointComponent = static_cast<uint8_t>(k);
    p.ReadPointStart = start;
    // The field holds 16 bits, so a longer selection is stored as 65535 instead of wrapping round
    // to a small number.
    p.ReadPointLength = static_cast<uint16_t>(std::min(length, 0xFFFF));
    // Only HTML keeps a scroll position, and GoToReadPoint restores it only for HTML.
    if (type == ctHTML) p.ReadPointScrollTop = text->ScrollTop();
    ComponentData->Modified = true;
    SetModifyStatus(mbElement);
    view_.SetStatusText("Read-point set at \"" + ReadPointWords(*text, start) + "\"", false);
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting read-point", e);
  }
}

void TElWind::GoToReadPoint() {
  ReadPointHandled = false;
  if (!Shown()) return;
  const TElementParameters& p = ComponentData->Parameters;
  const int k = p.ReadPointComponent;
  // 0 means that no read-point is set. A number above the count points to a component the element
  // no longer has.
  if (k == 0 || k > GetComponentNo()) return;
  if (!Viewers[k] || !Viewers[k]->IsVisible()) return;
  try {
    TUpdateLock lock(*this);
    TTextDocument& text = EditedDocument(k);
    // A stored length of 0 still selects one character, so the place can be seen.
    const int length = std::max<int>(1, p.ReadPointLength);
    if (GetType(k) == ctHTML) {
      // A selection the user made in the page since it opened stays.
      if (!TextSearchActive) {
        text.SetSelection(p.ReadPointStart, length);
        text.ScrollTo(p.ReadPointScrollTop);
      }
    } else {
      text.SetSelection(p.ReadPointStart, length);
    }
    SetCurrentComponent(k);
    FocusComponent(k);
  } catch (const std::exception& e) {
    ShowExceptionError("Error selecting the read-point", e);
  }
  // The flag protects the user's selection for one call; the next one selects the read-point
  // again.
  TextSearchActive = false;
}

void TElWind::ClearReadPoint() {
  if (!Shown() || !HasCurrentComponent() || !IsTextKind(CurrentComponent)) return;
  // The number is kept in a local, so the later steps act on the same component even if the
  // current one changes.
  const int k = CurrentComponent;
  ComponentData->ClearReadPoint();
  ComponentData->Modified = true;
  SetModifyStatus(mbElement);
  if (TTextDocument* text = TextControl(k)) text->SetSelection(1, 0);
  // Ends editing before the focus goes back to its default place.
  SetComponentState(k, emPresentation);
  SetDefaultFocus();
}

// Marks the selected passage as ignored and sets the read-point from the selection, so that
// reading can resume from there.
void TElWind::IgnoreText() {
  if (!Shown() || !HasCurrentComponent()) return;
  const uint8_t type = GetType(CurrentComponent);
  if (type != ctRTF && type != ctHTML) return;
  // Only a selection is marked; a bare caret would style what is typed next.
  TTextDocument* text = TextControl(CurrentComponent);
  if (!text || !text->HasSelection()) {
    SelectionIsEmpty();
    return;
  }
  SetProcessedStyle(CurrentComponent, ptsIgnored);
  SetReadPoint();
}

}  // namespace kv
