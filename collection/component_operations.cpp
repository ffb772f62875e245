// Operations on a whole component set: copies, the built-in layouts,
// applying a template to an element's own components, recognising question
// and answer layouts, and the texts of the components.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "collection/component_data.h"
#include "collection/database.h"
#include "foundation/codecs.h"
#include "foundation/document_text.h"
#include "foundation/errors.h"
#include "foundation/exchange_services.h"
#include "foundation/file_ops.h"
#include "foundation/font_record.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {

// Text components: their main member is a text.
bool IsTextComponent(uint8_t type) { return type == ctText || type == ctSpell || type == ctRTF || type == ctHTML; }
// A spell pad is missing here on purpose of the rule: it can be an answer, but neither
// CheckQATemplate nor IsQuestionSlot takes it as the question.
bool IsQuestionCandidate(uint8_t type) { return type == ctText || type == ctRTF || type == ctHTML; }
// Text-bearing components: a sound's caption counts.
bool IsTextBearing(uint8_t type) { return IsTextComponent(type) || type == ctSound; }

// Offsets of the content fields that applying a template takes over; they lie
// at the same place in every record that can be received by a component of
// the type.
constexpr int ContentMemberAt = 17, LauncherMemberAt = 9;
constexpr int RTFReadOnlyAt = 25, HTMLReadOnlyAt = 13, HTMLFullAt = 14;
constexpr int ImageStretchAt = 21, SoundCaptionAt = 21, SoundStartAt = 35, SoundEndAt = 39;

// Copies n bytes at the offset of the source record into the same offset of
// the target record, as far as both records reach.
void CopyField(TComponentSlot& to, const TComponentSlot& from, int at, int n) {
  // A field that would not fit whole in both records is left untouched, never copied in part. The
  // sound end position at 39, for instance, needs at least 43 bytes in each record.
  if (at + n > static_cast<int>(to.Record.size()) || at + n > static_cast<int>(from.Record.size())) return;
  std::memcpy(to.Record.data() + at, from.Record.data() + at, n);
}
// Reads a little-endian 32-bit value. A record too short for it reads as 0, which the image case
// of ImportMatchedComponent treats as "no picture".
int32_t FieldAt(const TComponentSlot& s, int at) {
  return at + 4 <= static_cast<int>(s.Record.size()) ? LoadLE<int32_t>(s.Record.data() + at) : 0;
}

// One row for each option number that ImportTemplateContent accepts. CopyLinks decides whether the
// source's task, category, read point and hyperlink parameters replace the template's; Flags is a
// sum of the bits below.
struct TTemplateOption {
  bool CopyLinks;
  unsigned Flags;
};
// Flag bits: 1 delete template extras, 2 never add source extras, 4 not when
// the source's TemplateFlags has bit 1, 8 not when the template's has it.
constexpr TTemplateOption TemplateOptions[] = {{true, 4}, {true, 4 | 8}, {true, 2}, {false, 1 | 2}, {false, 2}};
// Row 3, with 1 | 2, is the strictest: a template of three texts that receives two texts and an
// image ends with two components, since the third text is deleted and the image is not appended.
constexpr unsigned DeleteTemplateExtras = 1, NoSourceExtras = 2, SkipBySourceFlag = 4, SkipByTemplateFlag = 8;
// The "Skip source extras" bit of an element's TemplateFlags.
constexpr uint8_t SkipSourceExtrasBit = 2;

}  // namespace

// ---- copies ------------------------------------------------------------------------

void TComponentData::CopyLookParameters(TElementParameters& target, const TElementParameters& source) {
  // Parameters not listed here, such as Hyperlink and Category, keep the target's values.
  // TemplateFlags does travel, and with it the bit that makes later imports skip source extras.
  target.ElementColor = source.ElementColor;
  target.AutoPlay = source.AutoPlay;
  target.TemplateFlags = source.TemplateFlags;
  target.BackgroundImage = source.BackgroundImage;
  target.BackgroundStyle = source.BackgroundStyle;
  target.Scaled = source.Scaled;
}

// Replaces the whole set with a copy of the source and keeps the component numbers. An exception
// ends the copy at the component reached; the message is shown and nothing is rolled back.
void TComponentData::MergeComponentData(const TComponentData& source, bool wholeParameters) {
  try {
    // The old components go first, so that none numbered above the source's count can remain
    // beside the copies.
    if (ComponentNo > 0) DisposeComponents();
    Modified = true;
    if (wholeParameters)
      Parameters = source.Parameters;
    else
      CopyLookParameters(Parameters, source.Parameters);
    for (int i = 1; i <= source.ComponentNo; ++i) {
      CopyComponent(source, i, i);
      // How the source was assembled travels with its components.
      Slots[i].TemplateExtra = source.Slots[i].TemplateExtra;
      // ImportMatchedComponent reads this mark to decide whether a component is taken whole or
      // only by its content, so a copy without it would behave differently in a later template
      // import.
      Slots[i].SourceExtra = source.Slots[i].SourceExtra;
      Slots[i].SourceNumber = source.Slots[i].SourceNumber;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error merging component data", e);
  }
}

// ---- built-in layouts ------------------------------------------------------------------

void TComponentData::SetPredefinedTemplate(int kind) {
  // The layouts append to whatever the set holds, and some of them then address components 1 and 2
  // by fixed numbers, so the set is expected to be empty here. An unknown kind adds nothing and
  // leaves Modified alone.
  try {
    switch (kind) {
      case 1: SetRTFItemLayout(); break;
      case 2: SetClassicLayout(); break;
      case 3: SetItemPictureLayout(); break;
      case 4: SetOcclusionLayout(); break;
      case 5: SetRTFArticleLayout(); break;
      case 6: SetTaskLayout(); break;
      // Five choices and the question make six text components.
      case 7: SetMultipleChoiceLayout(5); break;
      case 8: SetSoundLayout(); break;
      case 9: SetSpellingLayout(); break;
      case 10: SetPronunciationLayout(); break;
      case 11: SetArticleLayout(); break;
      case 12: SetArticlePictureLayout(); break;
      case 13: SetItemLayout(); break;
      default: break;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set predefined template", e);
  }
}

namespace {
// One component of a built-in layout: added as the next number with its
// creation values and placed in percent.
int AddLayoutComponent(TComponentData& d, uint8_t type, int left, int top, int width, int height) {
  // A refused component is raised as an exception. SetPredefinedTemplate turns it into a message,
  // while code that calls a layout method directly receives the exception itself.
  const int n = d.ComponentNo + 1;
  if (!d.AddComponent(n, type)) throw std::runtime_error("Cannot add component #" + std::to_string(n));
  d.SetBoundsPercent(n, left, top, width, height);
  return n;
}
void FinishLayout(TComponentData& d) {
  // The components were placed in percent, so the set must count as scaled. The layouts call this
  // last, after all their components are in place.
  d.Parameters.Scaled = 1;
  d.Modified = true;
}
// The two halves of a question-and-answer layout.
void AddQuestionAnswerPair(TComponentData& d, uint8_t type, int width) {
  // The halves cover 4 to 48 and 52 to 96 percent of the height, which leaves a gap of 4 above,
  // between and below. The second one added becomes the answer, so the order of the two lines
  // matters.
  AddLayoutComponent(d, type, 2, 4, width, 44);
  d.SetAnswerOnly(AddLayoutComponent(d, type, 2, 52, width, 44));
}
}  // namespace

void TComponentData::SetRTFItemLayout() {
  AddQuestionAnswerPair(*this, ctRTF, 96);
  // Numbers 1 and 2 are the pair just added, which holds only when the set was empty before.
  SetComponentColor(1, clWindow);
  SetComponentColor(2, clWindow);
  FinishLayout(*this);
}

void TComponentData::SetClassicLayout() {
  SetElementColor(0xFF0000);  // blue
  AddQuestionAnswerPair(*this, ctText, 96);
  for (int i = 1; i <= 2; ++i) {
    SetComponentColor(i, clWhite);
    SetTransparent(i, 0);
  }
  FinishLayout(*this);
}

// The classic layout narrowed to leave room for a picture on the right, shortened to leave room
// for a sound below, or both. Without either it places the two texts exactly as SetClassicLayout
// does.
void TComponentData::SetClassicImportLayout(bool sound, bool image) {
  SetElementColor(0xFF0000);  // blue, as the classic layout
  const int width = image ? 56 : 96;
  const int height = sound ? 32 : 44;
  // With a sound the texts are 32 high and start at 4 and 40; without one they are 44 high and
  // start at 4 and 52.
  for (const int top : {4, 8 + height}) {
    const int n = AddLayoutComponent(*this, ctText, 2, top, width, height);
    SetComponentColor(n, clWhite);
    SetTransparent(n, 0);
  }
  // The loop added the question first and the answer second, so the answer is component 2 in a set
  // that started empty.
  SetAnswerOnly(2);
  // The sound fills what the shorter texts leave: with height 32 it starts at 12 + 64 = 76 and is
  // 84 - 64 = 20 high, so it ends at 96 like the other layouts.
  if (sound) AddLayoutComponent(*this, ctSound, 2, 12 + 2 * height, width, 84 - 2 * height);
  if (image) SetTransparent(AddLayoutComponent(*this, ctImage, 60, 4, 38, 92), 0);
  FinishLayout(*this);
}

void TComponentData::SetItemPictureLayout() {
  SetElementColor(clWindow);
  // Texts 50 wide end at 52 percent, just left of the picture, which runs from 54 to 98.
  AddQuestionAnswerPair(*this, ctHTML, 50);
  SetTransparent(AddLayoutComponent(*this, ctImage, 54, 4, 44, 92), 0);
  FinishLayout(*this);
}

void TComponentData::SetOcclusionLayout() {
  SetItemPictureLayout();
  // The rectangle covers 60 to 80 percent across and 30 to 60 down, which lies inside the picture
  // area of the layout it builds on. It becomes component 4, after the two texts and the image.
  const int n = AddLayoutComponent(*this, ctRRect, 60, 30, 20, 30);
  SetComponentColor(n, clRed);
  SetDisplayAt(n, 47);  // editing, dragging, browsing and the question modes
  FinishLayout(*this);
}

void TComponentData::SetRTFArticleLayout() {
  SetElementColor(clBtnFace);
  SetComponentColor(AddLayoutComponent(*this, ctRTF, 2, 4, 96, 92), clWindow);
  FinishLayout(*this);
}

void TComponentData::SetTaskLayout() {
  SetElementColor(clRed);
  AddLayoutComponent(*this, ctHTML, 1, 2, 97, 93);
  FinishLayout(*this);
}

void TComponentData::SetMultipleChoiceLayout(int choices) {
  SetElementColor(clBtnShadow);
  // The height left after choices + 2 gaps of 4 percent is shared by the question and the choices.
  // Five choices give (100 - 28) / 6 = 12, three give (100 - 20) / 4 = 20. The division drops the
  // remainder, so only up to 18 choices leave a height of at least 1.
  const int height = (100 - 4 * (choices + 2)) / (choices + 1);
  for (int i = 1; i <= choices + 1; ++i) {
    // Box i has i gaps and i - 1 boxes above it: with five choices the tops are 4, 20, 36 and so
    // on to 84, and the last box ends at 96.
    const int n = AddLayoutComponent(*this, ctText, 2, 4 * i + height * (i - 1), 96, height);
    SetTransparent(n, 0);
    if (i == 1) {
      SetComponentColor(n, clBtnFace);
    } else {
      SetComponentColor(n, clWindow);
      // The value 1 marks a choice. IsAnswerSlot looks for 2, so a fresh layout has no answer
      // until one of the choices is marked as correct.
      SetTestElement(n, 1);
    }
  }
  FinishLayout(*this);
}

void TComponentData::SetSoundLayout() {
  AddQuestionAnswerPair(*this, ctSound, 96);
  // Read as one bit for each mode, 44 and 80 have no bit in common, so the two sounds do not both
  // play in the same mode.
  SetPlayAt(1, 44);  // browsing and the question modes
  SetPlayAt(2, 80);  // the answer modes
  for (int i = 1; i <= 2; ++i) {
    SetPanel(i, 4);
    SetComponentColor(i, clWindow);
  }
  FinishLayout(*this);
}

void TComponentData::SetSpellingLayout() {
  const int q = AddLayoutComponent(*this, ctText, 2, 4, 96, 44);
  SetComponentColor(q, clBtnFace);
  SetTransparent(q, 0);
  // The pad is not made answer-only. CheckQATemplate, FindAnswerComponent and IsAnswerSlot
  // recognise it by its type instead.
  SetComponentColor(AddLayoutComponent(*this, ctSpell, 20, 60, 50, 10), clWindow);
  FinishLayout(*this);
}

// The answer here is a sound, which FindAnswerComponent accepts. CheckQATemplate takes only texts
// and spell pads as answers, so it does not report this layout as question and answer.
void TComponentData::SetPronunciationLayout() {
  SetComponentColor(AddLayoutComponent(*this, ctText, 2, 4, 96, 44), clWindow);
  const int a = AddLayoutComponent(*this, ctSound, 2, 52, 96, 44);
  SetAnswerOnly(a);
  SetPlayAt(a, 80);
  SetPanel(a, 3);
  SetComponentColor(a, clWindow);
  FinishLayout(*this);
}

void TComponentData::SetArticleLayout() {
  SetElementColor(clWindow);
  AddLayoutComponent(*this, ctHTML, 1, 2, 97, 93);
  FinishLayout(*this);
}

void TComponentData::SetArticlePictureLayout() {
  SetElementColor(clWindow);
  AddLayoutComponent(*this, ctHTML, 2, 4, 50, 92);
  SetTransparent(AddLayoutComponent(*this, ctImage, 54, 4, 44, 92), 0);
  FinishLayout(*this);
}

void TComponentData::SetItemLayout() {
  SetElementColor(clWindow);
  AddQuestionAnswerPair(*this, ctHTML, 96);
  FinishLayout(*this);
}

// ---- applying a template ------------------------------------------------------------------

void TComponentData::ImportTemplateContent(const TComponentData& source, int option) {
  // A number outside the table falls back to option 0, so the index below is valid.
  if (option < 0 || option > 4) option = 0;
  const TTemplateOption& o = TemplateOptions[option];
  try {
    const int templateCount = ComponentNo;
    // Indexed by component number, hence one entry more than MaxComponents. An entry is set for a
    // component that has received content or was appended, so no component receives twice.
    std::vector<bool> used(MaxComponents + 1, false);
    // Each template component counts as an extra until ImportMatchedComponent clears the mark. The
    // marks still set after the loop below show which ones received nothing.
    for (int i = 1; i <= templateCount; ++i) Slots[i].TemplateExtra = true;
    for (int j = 1; j <= source.ComponentNo; ++j) MatchSourceComponent(source, j, o.Flags, used);
    // Runs from the highest number down: used[] goes by the numbers before any deletion, and
    // components that close up after a deletion are then ones already dealt with.
    if (o.Flags & DeleteTemplateExtras)
      for (int i = ComponentNo; i >= 1; --i)
        if (!used[i]) DeleteComponent(i);
    // True for options 0 to 2. Options 3 and 4 take the content of the components and leave these
    // parameters as the template has them.
    if (o.CopyLinks) {
      const TElementParameters& p = source.Parameters;
      Parameters.Tasklist = p.Tasklist;
      Parameters.Task = p.Task;
      Parameters.Category = p.Category;
      Parameters.ReadPointStart = p.ReadPointStart;
      Parameters.ReadPointLength = p.ReadPointLength;
      Parameters.ReadPointComponent = p.ReadPointComponent;
      Parameters.ReadPointScrollTop = p.ReadPointScrollTop;
      Parameters.Hyperlink = p.Hyperlink;
    }
    Modified = true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error importing template content", e);
  }
}

// Gives source component j to the first free template component that can hold it, or appends it as
// an extra where the option allows. As it is called in source order, earlier source components get
// the first choice.
void TComponentData::MatchSourceComponent(const TComponentData& source, int j, unsigned flags,
                                          std::vector<bool>& used) {
  const uint8_t type = source.Slots[j].Type;
  int receiver = 0;
  // Any text type may go into any other, and the first free one wins even when a later one has the
  // same type. Two HTML texts meeting a template of Text and HTML fill the Text first and the HTML
  // second.
  if (IsTextComponent(type))
    for (int i = 1; i <= ComponentNo && !receiver; ++i)
      if (!used[i] && IsTextComponent(Slots[i].Type)) receiver = i;
  for (int i = 1; i <= ComponentNo && !receiver; ++i)
    if (!used[i] && Slots[i].Type == type) receiver = i;
  if (receiver) {
    ImportMatchedComponent(source, j, receiver);
    used[receiver] = true;
    return;
  }
  // With option 0 only the source's bit counts; with option 1 the template's own bit blocks extras
  // too. Options 2 and 3 and 4 never append, whatever the bits say.
  const bool skip = (flags & NoSourceExtras) ||
                    ((flags & SkipBySourceFlag) && (source.Parameters.TemplateFlags & SkipSourceExtrasBit)) ||
                    ((flags & SkipByTemplateFlag) && (Parameters.TemplateFlags & SkipSourceExtrasBit));
  // A full set drops the extra without a message.
  if (skip || ComponentNo >= MaxComponents) return;
  const int n = ComponentNo + 1;
  CopyComponent(source, j, n);
  // The mark makes a later import take this component whole, and the number tells which source
  // component it came from.
  Slots[n].SourceExtra = true;
  Slots[n].SourceNumber = static_cast<uint8_t>(j);
  used[n] = true;
}

// Fills template component t from source component j. Fields not copied here, such as the colour,
// stay as the template has them, so the receiver keeps its look.
void TComponentData::ImportMatchedComponent(const TComponentData& source, int j, int t) {
  TComponentSlot& to = SlotAt(t);
  const TComponentSlot& from = source.Slots[j];
  // Cleared ahead of the branch below, because the whole copy returns early.
  to.TemplateExtra = false;
  // A component that was itself an extra in the source is copied with its look as well as its
  // content, replacing the receiver completely.
  if (from.SourceExtra) {
    CopyComponent(source, j, t);
    return;
  }
  // The read-only and full-page bytes mean something only in a record of the
  // same type; elsewhere those offsets hold other fields.
  const bool sameType = from.Type == to.Type;
  // The choice goes by the receiver's type, since its record is the one written. For the text
  // types the source may be of another text type; for the others both types are equal.
  switch (to.Type) {
    case ctText:
    case ctSpell:
    case ctVideo:
    case ctOLE: CopyField(to, from, ContentMemberAt, 4); break;
    case ctRTF:
      CopyField(to, from, ContentMemberAt, 4);
      if (sameType) CopyField(to, from, RTFReadOnlyAt, 1);
      break;
    case ctHTML:
      CopyField(to, from, ContentMemberAt, 4);
      if (sameType) {
        CopyField(to, from, HTMLReadOnlyAt, 1);
        CopyField(to, from, HTMLFullAt, 1);
      }
      break;
    case ctImage:
      // A source image without a picture leaves the template's picture in place. The texts have no
      // such test: an empty source text clears the receiver's member.
      if (FieldAt(from, ContentMemberAt) != 0) CopyField(to, from, ContentMemberAt, 4);
      CopyField(to, from, ImageStretchAt, 1);
      break;
    case ctSound:
      CopyField(to, from, SoundCaptionAt, 4);
      CopyField(to, from, ContentMemberAt, 4);
      CopyField(to, from, SoundStartAt, 4);
      CopyField(to, from, SoundEndAt, 4);
      break;
    case ctScript:
    // These two types keep their member at offset 9, not at 17 as the text, image and sound types
    // do.
    case ctProgram: CopyField(to, from, LauncherMemberAt, 4); break;
    case ctEllipse:
    case ctRect:
    case ctRRect:
    case ctDownLine:
    // For the shapes the position and size count as the content, so the template's bounds give way
    // to the source's.
    case ctUpLine: {
      int l, tp, w, h;
      source.GetComponentBounds(j, l, tp, w, h);
      SetComponentBounds(t, l, tp, w, h);
      break;
    }
    default: break;
  }
  to.SourceNumber = static_cast<uint8_t>(j);
  // Display times, hyperlink and test value follow the source for all types, including those the
  // switch leaves alone.
  SetDisplayAt(t, source.GetDisplayAt(j));
  SetHyperlink(t, source.GetComponentHyperlink(j));
  SetTestElement(t, source.GetTestElement(j));
  Modified = true;
}

// With onlyWhenEmpty a set that has components is left as it is. Modified is set only when
// TemplateFlags changes; clearing the marks alone does not set it.
void TComponentData::ClearExtraMarks(bool onlyWhenEmpty) {
  if (onlyWhenEmpty && ComponentNo > 0) return;
  if (Parameters.TemplateFlags != 0) {
    Parameters.TemplateFlags = 0;
    Modified = true;
  }
  for (auto& s : Slots) s.TemplateExtra = s.SourceExtra = false;
}

// ---- recognising layouts ----------------------------------------------------------------

bool TComponentData::IsMCTTemplate(int& question, int& choices) const {
  // The first plain text shown at question time is the question, and each later one counts as a
  // choice. Kind 7 gives question 1 and five choices; the classic layout gives none, because its
  // second text is answer-only. RTF and HTML texts are passed over. Both results are filled in
  // even when the answer is false.
  question = 0;
  choices = 0;
  try {
    for (int i = 1; i <= ComponentNo; ++i) {
      if (Slots[i].Type != ctText || !IsQuestionComponent(GetDisplayAt(i))) continue;
      if (question == 0)
        question = i;
      else
        ++choices;
    }
    return question != 0 && choices >= 2;
  } catch (const std::exception& e) {
    ShowExceptionError("Error verifying MCT template", e);
    return false;
  }
}

bool TComponentData::CheckQATemplate(bool needSound, bool needImage, int& question, int& answer, int& sound,
                                     int& image, bool& answerIsSpell) const {
  // One pass keeps the first component found for each role and 0 for a role not found, also when
  // the result is false.
  question = answer = sound = image = 0;
  answerIsSpell = false;
  try {
    for (int i = 1; i <= ComponentNo; ++i) {
      const uint8_t type = Slots[i].Type;
      const TDisplayAt at = GetDisplayAt(i);
      if (IsQuestionCandidate(type)) {
        // The two tests are independent, so a text shown at both times can be question and answer
        // at once.
        if (!question && IsQuestionComponent(at)) question = i;
        if (!answer && IsAnswerComponent(at)) answer = i;
      } else if (type == ctSpell && !answer) {
        // A spell pad is the answer only if no answer came before it, and a text after it does not
        // replace it, so answerIsSpell always agrees with the number returned.
        answer = i;
        answerIsSpell = true;
      } else if (type == ctSound && !sound) {
        sound = i;
      } else if (type == ctImage && !image) {
        image = i;
      }
    }
    // The sound and image numbers are reported in any case; they affect the result only when asked
    // for.
    return question && answer && (!needSound || sound) && (!needImage || image);
  } catch (const std::exception& e) {
    ShowExceptionError("Error verifying Q&A template", e);
    return false;
  }
}

bool TComponentData::IsQATemplate(int& question, int& answer) const {
  int sound, image;
  bool spell;
  return CheckQATemplate(false, false, question, answer, sound, image, spell);
}

int TComponentData::FindQuestionComponent() const {
  // Wider than the question test of CheckQATemplate: a sound or a spell pad shown at question time
  // is accepted as well.
  for (int i = 1; i <= ComponentNo; ++i)
    if (IsTextBearing(Slots[i].Type) && IsQuestionComponent(GetDisplayAt(i))) return i;
  return 0;
}

int TComponentData::FindAnswerComponent() const {
  for (int i = 1; i <= ComponentNo; ++i)
    if (IsTextBearing(Slots[i].Type) && IsAnswerComponent(GetDisplayAt(i))) return i;
  // Reached only when nothing is shown specifically as an answer. The first spell pad or sound
  // then serves whatever its display times, which is how the pad of the spelling layout is found.
  for (int i = 1; i <= ComponentNo; ++i)
    if (Slots[i].Type == ctSpell || Slots[i].Type == ctSound) return i;
  return 0;
}

// Compares the title with each text reduced by MakeTitleLineWide, not with the text itself, so the
// title must already have that form. An empty line never matches, so an empty title gives 0, as do
// no match and an error.
int TComponentData::FindTitleComponent(const std::string& title) {
  try {
    for (int i = 1; i <= ComponentNo; ++i) {
      const uint8_t type = Slots[i].Type;
      if (type != ctText && type != ctSound && type != ctRTF && type != ctHTML) continue;
      if (GetTextMember(i) <= 0) continue;
      std::u16string wide, line;
      Utf8OrAnsiToWide(GetComponentText(i), wide);
      MakeTitleLineWide(wide, line);
      if (!line.empty() && WideToUtf8(line) == title) return i;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot locate the title component", e);
  }
  return 0;
}

// ---- question and answer ------------------------------------------------------------------

namespace {
// The answer of an element: a text component shown only at answer time, a
// spell pad, or a choice marked as the correct one.
bool IsAnswerSlot(const TComponentData& d, int i) {
  const uint8_t type = d.Slots[i].Type;
  // Sounds are left out although they carry a caption, because the callers read and write a text
  // here.
  if (!IsTextComponent(type)) return false;
  return TComponentData::IsAnswerComponent(d.GetDisplayAt(i)) || type == ctSpell || d.GetTestElement(i) == 2;
}
bool IsQuestionSlot(const TComponentData& d, int i) {
  return IsQuestionCandidate(d.Slots[i].Type) && TComponentData::IsQuestionComponent(d.GetDisplayAt(i));
}
// The first component that fits and holds a text; the first that fits when
// none holds one. A person may type the texts into components added after
// a layout's own, which then stay empty.
int FirstSlotWithText(TComponentData& d, bool (*fits)(const TComponentData&, int)) {
  // If components 2 and 5 fit and only 5 holds a text, the result is 5; if both are empty it is 2,
  // so SetQuestionAnswer still has a place to write to. 0 means that nothing fits.
  int first = 0;
  for (int i = 1; i <= d.ComponentNo; ++i) {
    if (!fits(d, i)) continue;
    if (first == 0) first = i;
    if (d.GetTextMember(i) > 0 && !d.GetComponentText(i).empty()) return i;
  }
  return first;
}
int FirstQuestionSlot(TComponentData& d) { return FirstSlotWithText(d, IsQuestionSlot); }
int FirstAnswerSlot(TComponentData& d) { return FirstSlotWithText(d, IsAnswerSlot); }
}  // namespace

void TComponentData::GetQuestionAnswerSource(TComponentText& question, TComponentText& answer) {
  // Both are reset first, so a role without a component comes back empty rather than with the
  // caller's old text.
  question = {};
  answer = {};
  if (ComponentNo == 0) return;
  try {
    for (auto [slot, text] : {std::pair{FirstQuestionSlot(*this), &question}, {FirstAnswerSlot(*this), &answer}}) {
      if (slot == 0) continue;
      // The raw text keeps the markup of an HTML file. Html tells the caller how to read it, since
      // a plain-looking component may hold an HTML member.
      text->Text = GetComponentRawText(slot);
      text->Html = IsHtmlTextComponent(slot);
      RemoveReferenceBlocks(text->Text);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error extracting question and answer", e);
  }
}

bool TComponentData::IsHtmlTextComponent(int component) {
  // An HTML component counts as HTML even without a member. Other types count when their text
  // member has format 2, the same format PresentHtmlFile looks for.
  if (component < 1 || component > ComponentNo) return false;
  if (Slots[component].Type == ctHTML) return true;
  IRegistry* texts = Database ? Database->GetRegistry(rkText) : nullptr;
  int32_t member = GetTextMember(component);
  return texts && member > 0 && texts->GetMemberFormat(member) == 2;
}

void TComponentData::ExtractQuestionAnswer(std::string& question, std::string& answer) {
  TComponentText q, a;
  GetQuestionAnswerSource(q, a);
  question = std::move(q.Text);
  answer = std::move(a.Text);
  // Puts each text on one line: "Paris", a line break and "the city" become "Paris<br>the city".
  for (std::string* s : {&question, &answer}) RemoveLineBreaks(*s, "<br>");
}

void TComponentData::SetQuestionAnswer(const std::string& question, const std::string& answer) {
  if (ComponentNo == 0) return;
  try {
    // The same slot search as for reading, so a text is replaced where GetQuestionAnswerSource
    // would find it. A text without a fitting component is dropped.
    if (const int q = FirstQuestionSlot(*this)) SetComponentTextFromString(q, question);
    if (const int a = FirstAnswerSlot(*this)) SetComponentTextFromString(a, answer);
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting question and answer", e);
  }
}

// Mode 0 gives the question and answer as separate lines; any other mode gives one entry with all
// the texts joined by GetExtraTexts.
void TComponentData::GetQuestionAnswerTexts(std::vector<std::string>& list, int mode, bool addElementNumber,
                                            bool markLineBreaks) {
  list.clear();
  try {
    if (mode == 0) {
      std::string q, a, question, answer;
      ExtractQuestionAnswer(q, a);
      HtmlToAnsiText(q, question);
      HtmlToAnsiText(a, answer);
      // Half a pair gives nothing at all: with a question but no answer the list stays empty, and
      // no element line is added to it either.
      if (!question.empty() && !answer.empty()) {
        if (markLineBreaks) {
          // The \x02 character stands in for each line break, so the question and the answer each
          // stay on one line while the breaks can still be told apart from spaces.
          RemoveLineBreaks(question, "\x02");
          RemoveLineBreaks(answer, "\x02");
        }
        list = {"Q: " + question, "", "A: " + answer};
      }
    } else {
      std::string texts;
      GetExtraTexts(texts);
      if (!texts.empty()) list.push_back(texts);
    }
    if (addElementNumber && !list.empty()) list.insert(list.begin(), "E: " + std::to_string(ParentElement));
  } catch (const std::exception& e) {
    ShowExceptionError("Error converting components to texts", e);
  }
}

// ---- texts of components -------------------------------------------------------------------

std::string TComponentData::GetComponentText(int component) {
  // An unknown component, one without a text member and a missing database or registry all give an
  // empty text. For a text kept in an HTML file this is the member's name, not the content of the
  // file.
  if (component < 1 || component > ComponentNo) return {};
  try {
    int32_t member = GetTextMember(component);
    if (member <= 0 || !Database) return {};
    IRegistry* texts = Database->GetRegistry(rkText);
    if (!texts) return {};
    // GetMemberName can change the number passed to it, so the one asked for is kept to notice a
    // redirection. This is why a method that only seems to read can alter the component.
    const int32_t asked = member;
    std::string name;
    texts->GetMemberName(member, name);
    // A redirected member: the component follows it.
    if (member != asked && member > 0) SetComponentText(component, member, false);
    return name;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get text for " + ComponentCaption(component), e);
    return {};
  }
}

namespace {
// The file of an HTML text member when it is present; empty otherwise.
std::string PresentHtmlFile(IRegistry* texts, int32_t member) {
  int32_t m = member;
  if (!texts || member <= 0 || texts->GetMemberFormat(m) != 2) return {};
  std::string file;
  TMemberFileStatus status;
  texts->GetMemberFile(m, 2, file, false, status);
  // The registry's status and the disk must both agree before the file is used. With an empty
  // result the callers keep the member's name as the text.
  return status == mfsPresent && FileExistsPlain(file) ? file : std::string();
}
void ApplyReplaceFilter(std::string& text) {
  // Does nothing unless a collection is open and names a filter. The replacement count is not
  // used.
  if (!::kv::Database || ::kv::Database->Settings.ReplaceFilterPath.empty()) return;
  int32_t counter = 0;
  ExchangeSeam->FilterStringWithReport(text, 0, counter);
}
}  // namespace

std::string TComponentData::GetComponentPlainText(int component) {
  std::string text = GetComponentText(component);
  IRegistry* texts = Database ? Database->GetRegistry(rkText) : nullptr;
  // Read after GetComponentText, which may have moved the component to another member; the file
  // then belongs to the member now in use.
  const std::string file = PresentHtmlFile(texts, GetTextMember(component));
  if (!file.empty()) {
    std::string html = ReadFileToString(file);
    // Must come before the conversion: once the tags are gone, the words inside a reference block
    // could not be told from the text.
    RemoveReferenceBlocks(html);
    HtmlToAnsiText(html, text);
  }
  // Runs last, so the filter sees the text whether it came from the file or from the member's
  // name.
  ApplyReplaceFilter(text);
  return text;
}

std::string TComponentData::GetComponentRawText(int component) {
  std::string text = GetComponentText(component);
  // Applied before the file is looked for, so it affects only a text taken from the member's name.
  // The content of an HTML file is returned as stored, with its reference blocks.
  ApplyReplaceFilter(text);
  IRegistry* texts = Database ? Database->GetRegistry(rkText) : nullptr;
  const std::string file = PresentHtmlFile(texts, GetTextMember(component));
  if (!file.empty()) text = ReadFileToString(file);
  return text;
}

void TComponentData::SetComponentTextFromString(int component, const std::string& text) {
  IRegistry* texts = Database ? Database->GetRegistry(rkText) : nullptr;
  // Throws instead of showing a message, so a direct caller has to be ready for it;
  // SetQuestionAnswer catches it.
  if (!texts) throw std::runtime_error("No text registry");
  TRegistryFiles textFiles(texts), lexiconFiles(texts->Lexicon());
  // True means the text has been stored and no new member is needed. Otherwise a member is added,
  // as HTML when the text contains markup, and the component is pointed to it.
  if (SetFirstComponentText(component, *texts, text)) return;
  const int32_t member = ContainsHtmlMarkup(text) ? texts->AddHTMLMember(text) : texts->AddMember(text);
  SetComponentText(component, member, false);
}

void TComponentData::GetExtraTexts(std::string& text) {
  text.clear();
  try {
    for (int i = 1; i <= ComponentNo; ++i) {
      if (!IsTextComponent(Slots[i].Type)) continue;
      // Each component adds at least a line break, so the ruler of 30 underscores stands between
      // all of them, even after an empty one.
      if (!text.empty()) text += std::string(30, '_') + "\r\n";
      text += GetComponentPlainText(i) + "\r\n";
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error extracting element texts", e);
  }
}

// Counts bytes of what GetComponentText returns, sound captions included. A text kept in an HTML
// file therefore counts with its member name, not its file size.
int64_t TComponentData::GetTextsSize() {
  int64_t size = 0;
  try {
    for (int i = 1; i <= ComponentNo; ++i)
      if (IsTextBearing(Slots[i].Type)) size += static_cast<int64_t>(GetComponentText(i).size());
  } catch (const std::exception& e) {
    ShowExceptionError("Error computing the size of component texts", e);
  }
  return size;
}

void TComponentData::DownScaleComponents() {
  try {
    for (int i = 1; i <= ComponentNo; ++i) {
      int l, t, w, h;
      GetComponentBounds(i, l, t, w, h);
      // Only left and width are halved, and odd values lose the half: left 101 and width 51 become
      // 50 and 25. Top and height stay.
      SetComponentBounds(i, l / 2, t, w / 2, h);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error down-scaling components", e);
  }
}

}  // namespace kv
