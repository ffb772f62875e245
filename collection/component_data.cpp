/*
 * Keeps the components of one element as packed byte records in numbered slots, and the element's
 * parameters beside them. An accessor finds its slot through SlotAt, asks FieldOffset where the
 * slot's type keeps the wanted field, and reads or writes the bytes with Peek and Poke, so a type
 * without the field answers a neutral value or ignores the write. Fields that name registry
 * members also move the element's use of them: AddUser and RemoveUser note the change before the
 * registry makes it. While HoldReleases is set, removals wait in held_ until ReleaseHeld, which
 * belongs after the slot is saved. Changes are gathered in the shared Modified flag.
 */
#include "collection/component_data.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>

#include "collection/font_links.h"
#include "collection/session_journal.h"
#include "foundation/codecs.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/rounding.h"
#include "foundation/text_utils.h"

namespace kv {

// ---- types and kinds ---------------------------------------------------------

uint16_t ComponentRecordSize(uint8_t type) {
  // Shapes share one record layout and lines another. Zero means the type has no layout here;
  // AllocateComponent then falls back to the shape size.
  switch (type) {
    case ctText: return sizeof(TTextComponentRecord);
    case ctSpell: return sizeof(TSpellComponentRecord);
    case ctImage: return sizeof(TImageComponentRecord);
    case ctSound: return sizeof(TSoundComponentRecord);
    case ctVideo: return sizeof(TVideoComponentRecord);
    case ctEllipse:
    case ctRect:
    case ctRRect: return sizeof(TShapeComponentRecord);
    case ctDownLine:
    case ctUpLine: return sizeof(TLineComponentRecord);
    case ctScript: return sizeof(TScriptComponentRecord);
    case ctProgram: return sizeof(TProgramComponentRecord);
    case ctRTF: return sizeof(TRTFComponentRecord);
    case ctHTML: return sizeof(THTMLComponentRecord);
    case ctOLE: return sizeof(TOLEComponentRecord);
    default: return 0;
  }
}

// The type number is the index, so the names must stay in the order of the ct values and run up to
// ctOLE. A higher number gives an empty name.
std::string ComponentTypeName(uint8_t type) {
  static const char* const names[] = {"Text",   "Spell",  "Image",    "Sound",  "Video",
                                      "Shape",  "Shape",  "Shape",    "DownLine", "UpLine",
                                      "Script", "Program", "RTF",     "HTML",   "OLE"};
  return type <= ctOLE ? names[type] : "";
}

// The kind of the component's principal member. A sound gives rkSound although it can also name a
// text and a font; ComponentUsesRegistryKind is the test that covers those. Shapes and lines give
// rkNone.
uint8_t ComponentTypeToRegistryKind(uint8_t type) {
  switch (type) {
    case ctText:
    case ctSpell:
    case ctRTF:
    case ctHTML: return rkText;
    case ctImage: return rkImage;
    case ctSound: return rkSound;
    case ctVideo: return rkVideo;
    case ctScript: return rkScript;
    case ctProgram: return rkProgram;
    case ctOLE: return rkOLE;
    default: return rkNone;
  }
}

// Not a full inverse of ComponentTypeToRegistryKind: four types map to rkText, and the way back
// picks HTML, so ctSpell becomes rkText and then ctHTML. A kind without a component of its own,
// such as rkFont, gives ctNone.
uint8_t RegistryKindToComponentType(uint8_t kind) {
  switch (kind) {
    case rkText: return ctHTML;
    case rkImage: return ctImage;
    case rkSound: return ctSound;
    case rkVideo: return ctVideo;
    case rkScript: return ctScript;
    case rkProgram: return ctProgram;
    case rkOLE: return ctOLE;
    default: return ctNone;
  }
}

// True for each kind of member the type can name as a registered use. HTML answers false for
// rkFont although its record has a font field, because that font is not counted in the registry.
bool ComponentUsesRegistryKind(uint8_t type, uint8_t kind) {
  switch (type) {
    case ctText:
    case ctSpell: return kind == rkText || kind == rkFont;
    case ctImage: return kind == rkImage;
    case ctSound: return kind == rkText || kind == rkFont || kind == rkSound;
    case ctVideo: return kind == rkVideo;
    case ctScript: return kind == rkScript;
    case ctProgram: return kind == rkProgram;
    case ctRTF:
    case ctHTML: return kind == rkText;
    case ctOLE: return kind == rkOLE;
    default: return false;
  }
}

namespace {
// Indexed by the registry kind number, so a new name must go in at the place of its number.
// KindCount follows the array by itself.
const char* const KindNames[] = {"none",     "text",   "font",        "lexicon",         "image",
                                 "sound",    "video",  "script",      "binary",          "template",
                                 "translation", "phonetic source", "phonetic transcription", "comment",
                                 "OLE",      "category", "tasklist"};
constexpr int KindCount = sizeof(KindNames) / sizeof(KindNames[0]);
}  // namespace

// Takes an int so that a negative or too large number can be caught before it indexes the array.
std::string RegistryKindName(int kind) { return kind >= 0 && kind < KindCount ? KindNames[kind] : "wrong name"; }

// The search starts at 1, so "none" and an unknown name both give 0. Only the table's side is
// lowered: the caller passes a lower-case name, and "ole" is found where "OLE" is not.
uint8_t StrToRegistryKind(const std::string& name) {
  for (int k = 1; k < KindCount; ++k) {
    std::string lower = KindNames[k];
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == name) return static_cast<uint8_t>(k);
  }
  return 0;
}

// A stored byte other than 1 or 2 reads as left. Such a byte does not survive a round trip: 7
// reads as left, and AlignmentToCenter writes left as 0.
TAlignment CenterToAlignment(uint8_t center) {
  return center == 1 ? taCenter : center == 2 ? taRightJustify : taLeftJustify;
}
uint8_t AlignmentToCenter(TAlignment alignment) {
  return alignment == taCenter ? 1 : alignment == taRightJustify ? 2 : 0;
}

// ---- field offsets -------------------------------------------------------------

namespace {

// Field names shared by all record types, so one accessor can serve several layouts. Main stands
// for the member that gives the component its content: the image, sound, video, script, program or
// OLE object of its type.
enum class TField {
  Hyperlink, Text, Font, Main, Color, Transparent, Center, ClickPlay, TestElement, Stretch,
  CaseSensitive, Panel, Continuous, Start, End, PlayText, StopText, LineWidth, LineStyle,
  ShapeStyle, ReadOnly, FullHTML, PlayAt, Flag30, Flag44, Flag21,
};

// The offset is cast to int so that -1 can stand for a field the type does not have.
#define KV_AT(R, F) static_cast<int>(offsetof(R, F))

// Offset of a field in the record of a type; -1 when the type has no such
// field. The one table behind every accessor.
int FieldOffset(uint8_t type, TField f) {
  using T = TField;
  // The table tells where a field lies but not how wide it is; the caller must choose the right
  // width for Peek and Poke. Font is the trap: 16 bits wide in an HTML record and 32 bits in the
  // others that have it.
  switch (type) {
    case ctText:
      switch (f) {
        case T::Hyperlink: return KV_AT(TTextComponentRecord, Hyperlink);
        case T::Text: return KV_AT(TTextComponentRecord, Text);
        case T::Center: return KV_AT(TTextComponentRecord, Center);
        case T::Color: return KV_AT(TTextComponentRecord, Color);
        case T::Font: return KV_AT(TTextComponentRecord, Font);
        case T::ClickPlay: return KV_AT(TTextComponentRecord, ClickPlay);
        case T::TestElement: return KV_AT(TTextComponentRecord, TestElement);
        case T::Transparent: return KV_AT(TTextComponentRecord, Transparent);
        default: return -1;
      }
    case ctSpell:
      switch (f) {
        case T::Hyperlink: return KV_AT(TSpellComponentRecord, Hyperlink);
        case T::Text: return KV_AT(TSpellComponentRecord, Text);
        case T::Color: return KV_AT(TSpellComponentRecord, Color);
        case T::Font: return KV_AT(TSpellComponentRecord, Font);
        case T::CaseSensitive: return KV_AT(TSpellComponentRecord, CaseSensitive);
        default: return -1;
      }
    case ctImage:
      switch (f) {
        case T::Hyperlink: return KV_AT(TImageComponentRecord, Hyperlink);
        case T::Main: return KV_AT(TImageComponentRecord, Image);
        case T::Stretch: return KV_AT(TImageComponentRecord, Stretch);
        case T::ClickPlay: return KV_AT(TImageComponentRecord, ClickPlay);
        case T::TestElement: return KV_AT(TImageComponentRecord, TestElement);
        case T::Transparent: return KV_AT(TImageComponentRecord, Transparent);
        default: return -1;
      }
    // Sound is the one type with a text, a font and a main member together, so code that walks
    // members must expect three from it.
    case ctSound:
      switch (f) {
        case T::Hyperlink: return KV_AT(TSoundComponentRecord, Hyperlink);
        case T::Main: return KV_AT(TSoundComponentRecord, Sound);
        case T::Text: return KV_AT(TSoundComponentRecord, Text);
        case T::Font: return KV_AT(TSoundComponentRecord, Font);
        case T::Center: return KV_AT(TSoundComponentRecord, Center);
        case T::Flag30: return KV_AT(TSoundComponentRecord, Flag30);
        case T::Color: return KV_AT(TSoundComponentRecord, Color);
        case T::Start: return KV_AT(TSoundComponentRecord, StartPosition);
        case T::End: return KV_AT(TSoundComponentRecord, EndPosition);
        case T::Continuous: return KV_AT(TSoundComponentRecord, Continuous);
        case T::Flag44: return KV_AT(TSoundComponentRecord, Flag44);
        case T::Transparent: return KV_AT(TSoundComponentRecord, Transparent);
        case T::PlayAt: return KV_AT(TSoundComponentRecord, PlayAt);
        case T::Panel: return KV_AT(TSoundComponentRecord, Panel);
        default: return -1;
      }
    case ctVideo:
      switch (f) {
        case T::Hyperlink: return KV_AT(TVideoComponentRecord, Hyperlink);
        case T::Continuous: return KV_AT(TVideoComponentRecord, Continuous);
        case T::Main: return KV_AT(TVideoComponentRecord, Video);
        case T::Flag21: return KV_AT(TVideoComponentRecord, Flag21);
        case T::Start: return KV_AT(TVideoComponentRecord, StartPosition);
        case T::End: return KV_AT(TVideoComponentRecord, EndPosition);
        case T::Panel: return KV_AT(TVideoComponentRecord, Panel);
        default: return -1;
      }
    case ctEllipse:
    case ctRect:
    case ctRRect:
      switch (f) {
        case T::Hyperlink: return KV_AT(TShapeComponentRecord, Hyperlink);
        case T::ClickPlay: return KV_AT(TShapeComponentRecord, ClickPlay);
        case T::Color: return KV_AT(TShapeComponentRecord, Color);
        case T::ShapeStyle: return KV_AT(TShapeComponentRecord, Style);
        default: return -1;
      }
    // Lines have no hyperlink and no click field, so those getters answer their neutral value and
    // the setters leave the record alone.
    case ctDownLine:
    case ctUpLine:
      switch (f) {
        case T::Color: return KV_AT(TLineComponentRecord, Color);
        case T::LineWidth: return KV_AT(TLineComponentRecord, PenWidth);
        case T::LineStyle: return KV_AT(TLineComponentRecord, PenStyle);
        default: return -1;
      }
    case ctScript:
      switch (f) {
        case T::Main: return KV_AT(TScriptComponentRecord, Script);
        case T::Color: return KV_AT(TScriptComponentRecord, Color);
        case T::PlayText: return KV_AT(TScriptComponentRecord, PlayButtonText);
        case T::StopText: return KV_AT(TScriptComponentRecord, StopButtonText);
        default: return -1;
      }
    case ctProgram:
      switch (f) {
        case T::Main: return KV_AT(TProgramComponentRecord, Program);
        case T::Color: return KV_AT(TProgramComponentRecord, Color);
        case T::PlayText: return KV_AT(TProgramComponentRecord, PlayButtonText);
        default: return -1;
      }
    // RTF has a text but no font field, so SetComponentFont returns false for it.
    case ctRTF:
      switch (f) {
        case T::Hyperlink: return KV_AT(TRTFComponentRecord, Hyperlink);
        case T::Text: return KV_AT(TRTFComponentRecord, Text);
        case T::Color: return KV_AT(TRTFComponentRecord, Color);
        case T::ReadOnly: return KV_AT(TRTFComponentRecord, ReadOnly);
        case T::ClickPlay: return KV_AT(TRTFComponentRecord, ClickPlay);
        case T::TestElement: return KV_AT(TRTFComponentRecord, TestElement);
        default: return -1;
      }
    case ctHTML:
      switch (f) {
        case T::Hyperlink: return KV_AT(THTMLComponentRecord, Hyperlink);
        case T::ReadOnly: return KV_AT(THTMLComponentRecord, ReadOnly);
        case T::FullHTML: return KV_AT(THTMLComponentRecord, FullHTML);
        case T::Font: return KV_AT(THTMLComponentRecord, Font);
        case T::Text: return KV_AT(THTMLComponentRecord, Text);
        case T::ClickPlay: return KV_AT(THTMLComponentRecord, ClickPlay);
        case T::TestElement: return KV_AT(THTMLComponentRecord, TestElement);
        default: return -1;
      }
    case ctOLE:
      switch (f) {
        case T::Hyperlink: return KV_AT(TOLEComponentRecord, Hyperlink);
        case T::Main: return KV_AT(TOLEComponentRecord, OLE);
        case T::ClickPlay: return KV_AT(TOLEComponentRecord, ClickPlay);
        case T::TestElement: return KV_AT(TOLEComponentRecord, TestElement);
        default: return -1;
      }
    default: return -1;
  }
}
#undef KV_AT

// Byte positions read the same way whatever the type: four 16-bit numbers for the bounds, then the
// display byte. They bypass FieldOffset, so each record layout must begin with these nine bytes.
constexpr int LeftAt = 0, TopAt = 2, WidthAt = 4, HeightAt = 6, DisplayAtAt = 8;

}  // namespace

// ---- slots ------------------------------------------------------------------------

TComponentData::TComponentData(ICollectionView* database) : Database(database) { ResetElementParameters(true); }

// Releases still waiting in held_ are dropped here, not carried out. An owner that wants them
// counted calls ReleaseHeld first.
TComponentData::~TComponentData() = default;

// Slots are numbered from 1, and 0 is refused. The limit is MaxComponents and not ComponentNo,
// because AllocateComponent must reach the slot after the last one; an unused slot can therefore
// be returned, with an empty record that Peek reads as zeros.
TComponentSlot& TComponentData::SlotAt(int component) {
  if (component < 1 || component > MaxComponents)
    throw std::out_of_range("Component number out of range: " + std::to_string(component));
  return Slots[component];
}
// Shares the range check with the version above. The cast is harmless to the object because that
// version changes nothing itself.
const TComponentSlot& TComponentData::SlotAt(int component) const {
  return const_cast<TComponentData*>(this)->SlotAt(component);
}

namespace {
// Byte access into a slot's record; a field beyond a shorter record reads 0.
template <class V>
V Peek(const TComponentSlot& s, int offset) {
  // An offset of -1 from FieldOffset also ends here, so callers need no check of their own when 0
  // is a fitting answer. Four bytes at offset 18 of a 20-byte record would end at 22, so the
  // result is 0 and not two bytes of the field.
  if (offset < 0 || offset + static_cast<int>(sizeof(V)) > static_cast<int>(s.Record.size())) return V{};
  return LoadLE<V>(s.Record.data() + offset);
}
// True only when the stored bytes changed, which lets callers set Modified from the result. False
// covers three cases: no such field, a field that ends beyond the record, and a value already
// there.
template <class V>
bool Poke(TComponentSlot& s, int offset, V value) {
  if (offset < 0 || offset + static_cast<int>(sizeof(V)) > static_cast<int>(s.Record.size())) return false;
  if (LoadLE<V>(s.Record.data() + offset) == value) return false;
  StoreLE<V>(s.Record.data() + offset, value);
  return true;
}

// A button caption (a short string of up to 20 characters); empty for a type
// without that field.
std::string ButtonText(const TComponentSlot& s, TField f) {
  // The 21 bytes are the length byte and the 20 characters after it.
  const int at = FieldOffset(s.Type, f);
  return at < 0 ? std::string() : ReadShortString(s.Record.data() + at, 21);
}
// False for a type without that field.
bool SetButtonText(TComponentSlot& s, TField f, const std::string& text) {
  // True tells that the type has the field, not that the text differs, so the callers mark
  // Modified even for the same caption.
  const int at = FieldOffset(s.Type, f);
  if (at < 0) return false;
  WriteShortString(s.Record.data() + at, 21, text);
  return true;
}
}  // namespace

// Allocates the slot and then fills in the defaults of the type. A full element is refused without
// a message, since the check comes before AllocateComponent, which would report it. New components
// belong in slot ComponentNo + 1, because the count goes up whichever slot is named.
bool TComponentData::AddComponent(int slot, uint8_t type) {
  if (ComponentNo >= MaxComponents) return false;
  try {
    if (AllocateComponent(slot, type) == 0) return false;
    InitComponentDefaults(slot);
    Modified = true;
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error allocating new component", e);
    return false;
  }
}

// Clears the slot, gives it a zeroed record and raises ComponentNo. The count rises even if the
// slot was in use, so a caller that reuses one must lower it first, as CopyComponent does. Returns
// the record size, or 0 after showing the error. Modified is left to the caller.
uint16_t TComponentData::AllocateComponent(int slot, uint8_t type) {
  try {
    if (ComponentNo >= MaxComponents) throw std::length_error("Too many components");
    TComponentSlot& s = SlotAt(slot);
    uint16_t size = ComponentRecordSize(type);
    // An unknown type still gets a slot with room for bounds and display byte, which keeps the
    // numbering of the components after it. Its other fields stay out of reach, since FieldOffset
    // gives -1 for the type.
    if (size == 0) size = sizeof(TShapeComponentRecord);
    s = TComponentSlot{};
    s.Type = type;
    s.Record.assign(size, 0);
    s.RecordSize = size;
    s.State = emPresentation;
    s.SourceNumber = static_cast<uint8_t>(slot);
    ++ComponentNo;
    return size;
  } catch (const std::exception& e) {
    ShowExceptionError("Error allocating component", e);
    return 0;
  }
}

// Expects the zeroed record of AllocateComponent: a field not set here stays 0. The two helpers
// differ in width, and each must match the field it writes, or neighbouring bytes would be
// overwritten or part of the field left out.
void TComponentData::InitComponentDefaults(int slot) {
  TComponentSlot& s = SlotAt(slot);
  const uint8_t t = s.Type;
  auto set8 = [&](TField f, uint8_t v) { Poke<uint8_t>(s, FieldOffset(t, f), v); };
  auto set32 = [&](TField f, int32_t v) { Poke<int32_t>(s, FieldOffset(t, f), v); };
  // All eight bits set: the component shows in each of the states 0 to 7 that IsComponentVisible
  // can test.
  Poke<uint8_t>(s, DisplayAtAt, 255);
  // The collection decides the alignment of new text and sound components; without a collection 0
  // gives left.
  const uint8_t center = Database ? Database->DefaultTextAlignment() : 0;
  switch (t) {
    case ctText:
      set32(TField::Color, StoredDefaultColor);
      set8(TField::Transparent, 0);
      set8(TField::Center, center);
      break;
    case ctSpell: set32(TField::Color, StoredDefaultColor); break;
    case ctImage: set8(TField::Stretch, 2); break;
    case ctSound:
      // 208 is 128 + 64 + 16, so bits 4, 6 and 7 are set. SetAnswerOnly uses the same three bits
      // for display.
      set8(TField::PlayAt, 208);
      set32(TField::Color, StoredDefaultColor);
      set8(TField::Panel, 4);
      set8(TField::Center, center);
      set8(TField::Continuous, 0);
      set8(TField::Flag30, 1);
      set8(TField::Flag44, 0);
      break;
    case ctVideo:
      set8(TField::Panel, 4);
      set8(TField::Continuous, 0);
      set8(TField::Flag21, 1);
      break;
    case ctEllipse:
    case ctRect:
    case ctRRect:
      set32(TField::Color, clBtnShadow);
      set8(TField::ShapeStyle, 0);
      break;
    case ctDownLine:
    case ctUpLine:
      set8(TField::LineWidth, 4);
      set32(TField::Color, clWindowText);
      set8(TField::LineStyle, 0);
      break;
    case ctScript:
      // Captions are short strings, which Poke cannot write. The offsets are used unchecked
      // because the script layout has both caption fields.
      WriteShortString(s.Record.data() + FieldOffset(t, TField::PlayText), 21, "&Play");
      WriteShortString(s.Record.data() + FieldOffset(t, TField::StopText), 21, "&Stop");
      break;
    case ctProgram: WriteShortString(s.Record.data() + FieldOffset(t, TField::PlayText), 21, "&Run"); break;
    case ctRTF: set32(TField::Color, StoredDefaultColor); break;
    case ctHTML:
      set8(TField::FullHTML, 1);
      set8(TField::ReadOnly, 0);
      // Written as 16 bits on purpose; set32 would run two bytes past the HTML font field.
      Poke<uint16_t>(s, FieldOffset(t, TField::Font), 0);
      break;
    default: break;
  }
}

// Removes the component and closes the gap, so the numbers of those above it drop by one and a
// caller must not keep the old ones. The members it names stay counted in the registries; call
// UnregisterComponentMembers before this if the uses should go too.
void TComponentData::DeleteComponent(int slot) {
  TComponentSlot& s = SlotAt(slot);
  // A slot past the last component or without a record is reported and nothing is moved, so
  // ComponentNo stays in step with the filled slots.
  if (slot > ComponentNo || s.Record.empty()) {
    ShowFatalError("Error disposing of component #" + std::to_string(slot) + " buffer memory");
    return;
  }
  try {
    // Compact: the components above move down one place.
    for (int i = slot; i < ComponentNo; ++i) Slots[i] = std::move(Slots[i + 1]);
    // After the shift the last place holds only what the move left behind, so it is cleared. With
    // five components and slot 2 deleted, 3, 4 and 5 become 2, 3 and 4, slot 5 is emptied and the
    // count is 4.
    Slots[ComponentNo] = TComponentSlot{};
    --ComponentNo;
    Modified = true;
  } catch (const std::exception& e) {
    ShowExceptionError(
        "Cannot dispose component #" + std::to_string(slot) + " of element #" + std::to_string(ParentElement), e);
    // An emptied record makes later Peek calls on this slot return 0.
    s.Record.clear();
  }
}

// Deletes from the last slot down, so no component has to be shifted. Like DeleteComponent it
// releases no registry uses.
void TComponentData::DisposeComponents() {
  try {
    while (ComponentNo > 0) DeleteComponent(ComponentNo);
  } catch (const std::exception& e) {
    ShowExceptionError("Error disposing of component data memory", e);
  }
}

// Copies the record as it stands, with its member numbers, but registers no use of them; that is
// up to the caller. The target is either a filled slot, which is replaced, or ComponentNo + 1.
void TComponentData::CopyComponent(const TComponentData& source, int sourceNumber, int targetSlot) {
  try {
    if (sourceNumber < 1 || sourceNumber > source.ComponentNo) {
      ShowError("Cannot find component to copy");
      return;
    }
    const TComponentSlot& from = source.Slots[sourceNumber];
    TComponentSlot& to = SlotAt(targetSlot);
    // Must be asked before the slot is cleared below, because a filled record is the sign that the
    // slot is already part of ComponentNo.
    const bool existed = !to.Record.empty();
    if (existed) --ComponentNo;  // the slot is reused, not added
    to = TComponentSlot{};
    if (AllocateComponent(targetSlot, from.Type) == 0) return;
    // Replaces the zeroed record of AllocateComponent, so the copy has the length of the source
    // record even where that differs from the usual size of the type. RecordSize is set again to
    // match.
    to.Record = from.Record;
    to.RecordSize = static_cast<uint16_t>(from.Record.size());
    // The same stored number means pixels in one element and a share of the area in the other.
    // Going through pixels converts it: GetComponentBounds reads by the source's setting and
    // SetComponentBounds stores by this one's.
    if (source.Parameters.Scaled != Parameters.Scaled) {
      int l, t, w, h;
      source.GetComponentBounds(sourceNumber, l, t, w, h);
      SetComponentBounds(targetSlot, l, t, w, h);
    }
    Modified = true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot find component to copy", e);
  }
}

// Adds the source's components in order behind the present ones and stops at MaxComponents; those
// that do not fit are left out without a message. Modified is set even if the source has none.
void TComponentData::AppendComponentData(const TComponentData& source) {
  try {
    Modified = true;
    for (int i = 1; i <= source.ComponentNo && ComponentNo < MaxComponents; ++i)
      CopyComponent(source, i, ComponentNo + 1);
  } catch (const std::exception& e) {
    ShowExceptionError("Error adding component data", e);
  }
}

// Returns the number of the new component, or the unchanged count if it could not be allocated, so
// a caller detects failure by comparing the count before and after.
int TComponentData::AppendComponentRecord(uint8_t type, const void* record) {
  const int slot = ComponentNo + 1;
  uint16_t size = AllocateComponent(slot, type);
  if (size == 0) return ComponentNo;
  // The buffer must hold at least the number of bytes ComponentRecordSize gives for the type, or
  // the size of a shape record for an unknown type.
  std::memcpy(Slots[slot].Record.data(), record, size);
  Modified = true;
  return ComponentNo;
}

// Used in messages, so it must work for a wrong number too: "Image component #3" for an existing
// image, plain "Component #40" where there is none.
std::string TComponentData::ComponentCaption(int number) const {
  if (number >= 1 && number <= ComponentNo)
    return ComponentTypeName(Slots[number].Type) + " component #" + std::to_string(number);
  return "Component #" + std::to_string(number);
}

// The display byte has one bit for each state, and the slot's State picks the bit. With 208
// (binary 11010000) the component shows in state 4, as 208 >> 4 is 13 and odd, but not in state 5,
// as 208 >> 5 is 6.
bool TComponentData::IsComponentVisible(int component) const {
  try {
    const TComponentSlot& s = SlotAt(component);
    // A state above 7 has no bit in the byte, so the component counts as hidden.
    if (s.State > 7) return false;
    return (Peek<uint8_t>(s, DisplayAtAt) >> s.State) & 1;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot determine component visibility #" + std::to_string(component), e);
    return false;
  }
}

// A question bit outweighs the answer bits: a component shown in both phases is a question
// component, not an answer. One with neither kind of bit is neither.
bool TComponentData::IsAnswerComponent(TDisplayAt set) {
  const bool answer = set & ((1 << emFirstAnswer) | (1 << emAnswer));
  const bool question = set & ((1 << emFirstQuestion) | (1 << emQuestion));
  return answer && !question;
}
bool TComponentData::IsQuestionComponent(TDisplayAt set) {
  return set & ((1 << emFirstQuestion) | (1 << emQuestion));
}

// ---- record fields -------------------------------------------------------------------

uint8_t TComponentData::GetComponentType(int component) const {
  // Unlike SlotAt, a number out of range gives a message and 0 instead of an exception.
  if (component < 1 || component > MaxComponents) {
    ShowError("Error testing component type");
    return 0;
  }
  return Slots[component].Type;
}

// The pointer leads into the slot's own record and is null for an empty slot. Do not keep it
// across a call that allocates, copies or deletes components.
const uint8_t* TComponentData::GetComponentRecord(int component) const {
  const TComponentSlot& s = SlotAt(component);
  return s.Record.empty() ? nullptr : s.Record.data();
}

TDisplayAt TComponentData::GetDisplayAt(int component) const { return Peek<uint8_t>(SlotAt(component), DisplayAtAt); }
// Marks Modified even when the set is the same as before.
void TComponentData::SetDisplayAt(int component, TDisplayAt set) {
  Poke<uint8_t>(SlotAt(component), DisplayAtAt, set);
  Modified = true;
}
// Keeps bits 0 to 2 as they are, clears bits 3 and 5 and sets 4, 6 and 7. From 255 the result is 7
// | 208 = 215.
void TComponentData::SetAnswerOnly(int component) { SetDisplayAt(component, (GetDisplayAt(component) & 7) | 208); }
// Adds bits 3 to 7 and takes nothing away: a set of 3 becomes 251.
void TComponentData::SetShownWhileLearning(int component) { SetDisplayAt(component, GetDisplayAt(component) | 248); }

// A getter of an optional field: the field's value, or the neutral one.
#define KV_GET(V, FIELD, NEUTRAL)                                  \
  const TComponentSlot& s = SlotAt(component);                     \
  const int at = FieldOffset(s.Type, TField::FIELD);               \
  return at < 0 ? static_cast<V>(NEUTRAL) : Peek<V>(s, at)
// A setter that marks Modified whenever the type has the field.
#define KV_SET(V, FIELD, VALUE)                                    \
  TComponentSlot& s = SlotAt(component);                           \
  const int at = FieldOffset(s.Type, TField::FIELD);               \
  if (at < 0) return;                                              \
  Poke<V>(s, at, VALUE);                                           \
  Modified = true
// A setter that marks Modified only when the value changes.
#define KV_SET_ON_CHANGE(V, FIELD, VALUE)                          \
  TComponentSlot& s = SlotAt(component);                           \
  if (Poke<V>(s, FieldOffset(s.Type, TField::FIELD), VALUE)) Modified = true

// The accessors below are the macros above filled in with the stored width, the field and, for a
// getter, the answer for types without the field. The width must be that of the field in the
// record, since nothing here checks it.
TDisplayAt TComponentData::GetPlayAt(int component) const { KV_GET(uint8_t, PlayAt, 0); }
void TComponentData::SetPlayAt(int component, TDisplayAt set) { KV_SET(uint8_t, PlayAt, set); }
int32_t TComponentData::GetComponentColor(int component) const { KV_GET(int32_t, Color, StoredDefaultColor); }
void TComponentData::SetComponentColor(int component, int32_t color) { KV_SET(int32_t, Color, color); }
// The neutral answer is 1, not 0, so a component without this field counts as transparent.
uint8_t TComponentData::GetTransparent(int component) const { KV_GET(uint8_t, Transparent, 1); }
void TComponentData::SetTransparent(int component, uint8_t flag) { KV_SET(uint8_t, Transparent, flag); }
// Written out instead of using KV_GET because the stored byte has to be turned into a TAlignment
// first.
TAlignment TComponentData::GetAlignment(int component) const {
  const TComponentSlot& s = SlotAt(component);
  const int at = FieldOffset(s.Type, TField::Center);
  return at < 0 ? taLeftJustify : CenterToAlignment(Peek<uint8_t>(s, at));
}
void TComponentData::SetAlignment(int component, TAlignment alignment) {
  KV_SET(uint8_t, Center, AlignmentToCenter(alignment));
}
uint8_t TComponentData::GetClickPlay(int component) const { KV_GET(uint8_t, ClickPlay, 0); }
void TComponentData::SetClickPlay(int component, uint8_t flag) { KV_SET(uint8_t, ClickPlay, flag); }
uint8_t TComponentData::GetTestElement(int component) const { KV_GET(uint8_t, TestElement, 0); }
void TComponentData::SetTestElement(int component, uint8_t value) { KV_SET(uint8_t, TestElement, value); }
int32_t TComponentData::GetComponentHyperlink(int component) const { KV_GET(int32_t, Hyperlink, 0); }
// Storing the value already there leaves Modified alone, unlike the KV_SET setters, which mark the
// element whenever the type has the field.
void TComponentData::SetHyperlink(int component, int32_t element) { KV_SET_ON_CHANGE(int32_t, Hyperlink, element); }
uint8_t TComponentData::GetStretch(int component) const { KV_GET(uint8_t, Stretch, 0); }
void TComponentData::SetStretch(int component, uint8_t stretch) { KV_SET_ON_CHANGE(uint8_t, Stretch, stretch); }
uint8_t TComponentData::GetCaseSensitive(int component) const { KV_GET(uint8_t, CaseSensitive, 0); }
void TComponentData::SetCaseSensitive(int component, uint8_t flag) { KV_SET_ON_CHANGE(uint8_t, CaseSensitive, flag); }
uint8_t TComponentData::GetPanel(int component) const { KV_GET(uint8_t, Panel, 0); }
void TComponentData::SetPanel(int component, uint8_t panel) { KV_SET_ON_CHANGE(uint8_t, Panel, panel); }
uint8_t TComponentData::GetContinuous(int component) const { KV_GET(uint8_t, Continuous, 0); }
void TComponentData::SetContinuous(int component, uint8_t flag) { KV_SET_ON_CHANGE(uint8_t, Continuous, flag); }
// A type without a line width answers 1, so the result is usable as a width.
uint8_t TComponentData::GetLineWidth(int component) const { KV_GET(uint8_t, LineWidth, 1); }
void TComponentData::SetLineWidth(int component, uint8_t width) { KV_SET(uint8_t, LineWidth, width); }
uint8_t TComponentData::GetLineStyle(int component) const { KV_GET(uint8_t, LineStyle, 0); }
void TComponentData::SetLineStyle(int component, uint8_t style) { KV_SET(uint8_t, LineStyle, style); }
uint8_t TComponentData::GetShapeStyle(int component) const { KV_GET(uint8_t, ShapeStyle, 0); }
void TComponentData::SetShapeStyle(int component, uint8_t style) { KV_SET(uint8_t, ShapeStyle, style); }
uint8_t TComponentData::GetReadOnly(int component) const { KV_GET(uint8_t, ReadOnly, 0); }
void TComponentData::SetReadOnly(int component, uint8_t flag) { KV_SET(uint8_t, ReadOnly, flag); }
uint8_t TComponentData::GetHTMLFlag(int component) const { KV_GET(uint8_t, FullHTML, 0); }
void TComponentData::SetHTMLFlag(int component, uint8_t flag) { KV_SET(uint8_t, FullHTML, flag); }

// Both ends come out as 0 for a type without a play range, since Peek turns the missing offset
// into 0.
void TComponentData::GetPlayRange(int component, int32_t& start, int32_t& end) const {
  const TComponentSlot& s = SlotAt(component);
  start = Peek<int32_t>(s, FieldOffset(s.Type, TField::Start));
  end = Peek<int32_t>(s, FieldOffset(s.Type, TField::End));
}
void TComponentData::SetPlayRange(int component, int32_t start, int32_t end) {
  TComponentSlot& s = SlotAt(component);
  // Testing the start field is enough: the types that have it, sound and video, have the end field
  // as well.
  if (FieldOffset(s.Type, TField::Start) < 0) return;
  Poke<int32_t>(s, FieldOffset(s.Type, TField::Start), start);
  Poke<int32_t>(s, FieldOffset(s.Type, TField::End), end);
  Modified = true;
}

std::string TComponentData::GetPlayButtonText(int component) const {
  return ButtonText(SlotAt(component), TField::PlayText);
}
void TComponentData::SetPlayButtonText(int component, const std::string& text) {
  if (SetButtonText(SlotAt(component), TField::PlayText, text)) Modified = true;
}
// Among the layouts only the script has a stop caption; a program has just the play caption and
// gives an empty string here.
std::string TComponentData::GetStopButtonText(int component) const {
  return ButtonText(SlotAt(component), TField::StopText);
}
void TComponentData::SetStopButtonText(int component, const std::string& text) {
  if (SetButtonText(SlotAt(component), TField::StopText, text)) Modified = true;
}

// ---- members -----------------------------------------------------------------------

// A use changed before the slot says so is noted for the recovery of a
// session cut off in between.
void TComponentData::AddUser(int kind, int32_t member) {
  // Zero or less means no member, so callers can pass a field's value without testing it.
  if (member <= 0 || !Database) return;
  if (IRegistry* r = Database->GetRegistry(kind)) {
    NoteMemberUse(Database, ParentElement, {static_cast<uint8_t>(kind), member});
    // Tells that the registries already count a use that the saved slot may not name yet.
    // ReleaseHeld clears it.
    countedAhead_ = true;
    // The call can change its argument to another position. Here that lands in the local parameter
    // and is lost; RegisterResolvedMembers is the way to learn the new position and store it.
    r->AddMemberUser(member, ParentElement);
  }
}
void TComponentData::RemoveUser(int kind, int32_t member) {
  if (member <= 0 || !Database) return;
  // The saved slot still names the member at this point, so the use is put aside until
  // ReleaseHeld. Without HoldReleases, or for data that belongs to no element, it is taken away at
  // once.
  if (HoldReleases && ParentElement > 0) {
    // The element number is kept with the entry, so the release goes to the right user even if
    // ParentElement has changed by then.
    held_.push_back({kind, member, ParentElement});
    return;
  }
  int32_t user = ParentElement;
  if (IRegistry* r = Database->GetRegistry(kind)) {
    NoteMemberUse(Database, ParentElement, {static_cast<uint8_t>(kind), member});
    r->RemoveMemberUser(member, user);
  }
}

// To be called once the slot has been saved with the new member numbers. Until then the old uses
// stay counted, so a session cut off earlier leaves no saved slot naming a member whose use is
// gone.
void TComponentData::ReleaseHeld() {
  countedAhead_ = false;  // the saved slot names what was counted
  std::vector<THeldRelease> held;
  // The list is taken over before the loop, which leaves held_ empty, so a release queued
  // meanwhile starts a new list.
  held.swap(held_);
  for (const THeldRelease& h : held) {
    int32_t member = h.Member, user = h.User;
    if (IRegistry* r = Database ? Database->GetRegistry(h.Kind) : nullptr) {
      NoteMemberUse(Database, user, {static_cast<uint8_t>(h.Kind), member});
      // Goes to the registry directly: RemoveUser would put the entry back in the queue while
      // HoldReleases is still set.
      r->RemoveMemberUser(member, user);
    }
  }
}
// Either number may be 0: going from 0 to 12 only adds a use, and from 12 to 0 only removes one.
void TComponentData::MoveUser(int kind, int32_t oldMember, int32_t newMember) {
  RemoveUser(kind, oldMember);
  AddUser(kind, newMember);
}

// The try turns a component number out of range into a message and 0, where the plain getters let
// the exception through.
int32_t TComponentData::GetTextMember(int component) const {
  try {
    KV_GET(int32_t, Text, 0);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get text item for " + ComponentCaption(component), e);
    return 0;
  }
}

// The HTML font takes two bytes. Reading four would mix the bytes that follow it into the number.
int32_t TComponentData::GetFontMember(int component) const {
  const TComponentSlot& s = SlotAt(component);
  const int at = FieldOffset(s.Type, TField::Font);
  if (at < 0) return 0;
  return s.Type == ctHTML ? Peek<uint16_t>(s, at) : Peek<int32_t>(s, at);
}

// This getter and the five after it check the type first, because Main exists in several layouts
// and would otherwise return, say, a sound number as an image.
int32_t TComponentData::GetImageMember(int component) const {
  return GetComponentType(component) == ctImage ? Peek<int32_t>(SlotAt(component), FieldOffset(ctImage, TField::Main)) : 0;
}
int32_t TComponentData::GetSoundMember(int component) const {
  return GetComponentType(component) == ctSound ? Peek<int32_t>(SlotAt(component), FieldOffset(ctSound, TField::Main)) : 0;
}
int32_t TComponentData::GetVideoMember(int component) const {
  return GetComponentType(component) == ctVideo ? Peek<int32_t>(SlotAt(component), FieldOffset(ctVideo, TField::Main)) : 0;
}
int32_t TComponentData::GetScriptMember(int component) const {
  return GetComponentType(component) == ctScript ? Peek<int32_t>(SlotAt(component), FieldOffset(ctScript, TField::Main)) : 0;
}
int32_t TComponentData::GetProgramMember(int component) const {
  return GetComponentType(component) == ctProgram ? Peek<int32_t>(SlotAt(component), FieldOffset(ctProgram, TField::Main)) : 0;
}
int32_t TComponentData::GetOLEMember(int component) const {
  return GetComponentType(component) == ctOLE ? Peek<int32_t>(SlotAt(component), FieldOffset(ctOLE, TField::Main)) : 0;
}

// Shared by the six setters below. True means the member changed; a component of another type or
// the same number gives false and leaves the registries alone. The record is written last, so it
// still names the old member if the registry throws.
bool TComponentData::SetMainMember(int component, int32_t member, uint8_t type, int kind) {
  TComponentSlot& s = SlotAt(component);
  if (s.Type != type) return false;
  const int at = FieldOffset(type, TField::Main);
  const int32_t old = Peek<int32_t>(s, at);
  if (old == member) return false;
  Modified = true;
  MoveUser(kind, old, member);
  Poke<int32_t>(s, at, member);
  return true;
}
// Each of these pairs a component type with the registry kind that counts its main member. The
// pairs must agree with ComponentTypeToRegistryKind, or uses would be added in one registry and
// removed from another.
bool TComponentData::SetImageMember(int c, int32_t m) { return SetMainMember(c, m, ctImage, rkImage); }
bool TComponentData::SetSoundMember(int c, int32_t m) { return SetMainMember(c, m, ctSound, rkSound); }
bool TComponentData::SetVideoMember(int c, int32_t m) { return SetMainMember(c, m, ctVideo, rkVideo); }
bool TComponentData::SetScriptMember(int c, int32_t m) { return SetMainMember(c, m, ctScript, rkScript); }
bool TComponentData::SetProgramMember(int c, int32_t m) { return SetMainMember(c, m, ctProgram, rkProgram); }
bool TComponentData::SetOLEMember(int c, int32_t m) { return SetMainMember(c, m, ctOLE, rkOLE); }

// Gives the component another text and moves the use from the old one. With adoptFont the
// component also takes over the font linked to the new text. False means no text field, the same
// text already set, or an error that was shown.
bool TComponentData::SetComponentText(int component, int32_t member, bool adoptFont) {
  try {
    TComponentSlot& s = SlotAt(component);
    const int at = FieldOffset(s.Type, TField::Text);
    if (at < 0) return false;
    const int32_t old = Peek<int32_t>(s, at);
    if (old == member) return false;
    Modified = true;
    // Must come before the font is adopted: SetComponentFont reads this field to decide which text
    // gets the font, and with the old number still there it would change the wrong text.
    Poke<int32_t>(s, at, member);
    // HTML is left out, since its font is a setting of the viewer, and RTF has no font field at
    // all.
    if (adoptFont && (s.Type == ctText || s.Type == ctSpell || s.Type == ctSound) && member > 0 && Database) {
      if (IRegistry* texts = Database->GetRegistry(rkText)) {
        int32_t m = member;
        // The number is passed as a copy, so that the original stays as it was for the calls
        // below. Texts of another format do not hand on a font.
        if (texts->GetMemberFormat(m) == 0) {
          int32_t font = texts->GetMemberSlot(member);
          // A text whose damaged record links a font the registry does not
          // have passes nothing on: the component keeps its font.
          IRegistry* fonts = Database->GetRegistry(rkFont);
          if (font != 0 && fonts) {
            const int32_t linked = font;
            font = LiveLinkedFont(*fonts, linked);
            if (font == 0)
              Database->ReportDamageMet("Text #" + std::to_string(member) + " is linked to font #" +
                                        std::to_string(linked) + ", which the font registry does not have\r\n" +
                                        RunRepairLine);
          }
          // Reached with 0 when the text links no font or the link is dead; the component then
          // keeps the font it had.
          if (font != 0) SetComponentFont(component, font);
        }
      }
    }
    // The old number was saved before the field was overwritten, so the right use is released
    // here.
    MoveUser(rkText, old, member);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set text item #" + std::to_string(member), e);
    return false;
  }
}

bool TComponentData::SetFirstComponentText(int component, IRegistry& texts, const std::string& text) {
  // Only a text field that names no member yet, of an element.
  if (ParentElement <= 0 || !Database) return false;
  TComponentSlot& s = SlotAt(component);
  const int at = FieldOffset(s.Type, TField::Text);
  if (at < 0 || Peek<int32_t>(s, at) != 0) return false;
  // Handed to the registry along with the text, so that the use can be noted under the position
  // the new text gets.
  const auto note = [this](int32_t position) { NoteTextUse(position); };
  const int32_t member = ContainsHtmlMarkup(text) ? texts.AddUsedHTMLMember(text, ParentElement, note)
                                                  : texts.AddUsedItem(text, ParentElement, note);
  // No AddUser follows, since the element was given to the registry as the user together with the
  // text. If no position comes back, the field stays 0. The result true therefore tells that the
  // field was open for a first text, not that one was stored.
  if (member > 0) {
    Poke<int32_t>(s, at, member);
    Modified = true;
  }
  return true;
}

// For a text whose use by this element is counted already: the old use is released, but none is
// added for the new member. The font is left alone, unlike in SetComponentText.
bool TComponentData::AdoptComponentText(int component, int32_t member) {
  TComponentSlot& s = SlotAt(component);
  const int at = FieldOffset(s.Type, TField::Text);
  if (at < 0) return false;
  const int32_t old = Peek<int32_t>(s, at);
  if (old == member) return false;
  Poke<int32_t>(s, at, member);
  Modified = true;
  RemoveUser(rkText, old);
  return true;
}

// The same two steps AddUser takes before it counts a use, for the case where the registry does
// the counting itself.
void TComponentData::NoteTextUse(int32_t member) {
  NoteMemberUse(Database, ParentElement, {static_cast<uint8_t>(rkText), member});
  countedAhead_ = true;
}

bool TComponentData::SetComponentFont(int component, int32_t member) {
  TComponentSlot& s = SlotAt(component);
  const int at = FieldOffset(s.Type, TField::Font);
  if (at < 0) return false;
  // Compared through GetFontMember, because the stored width depends on the type.
  if (GetFontMember(component) == member) return false;
  Modified = true;
  // The branch returns early and so skips both the font registry and the change to the linked
  // text. The highest number it stores is 65534; for a negative number or one from 65535 up, the
  // old font stays.
  if (s.Type == ctHTML) {
    // The HTML font is never registered; positions beyond 16 bits are not stored.
    if (member >= 0 && member < 65535) Poke<uint16_t>(s, at, static_cast<uint16_t>(member));
    return true;
  }
  // The old font is read from the record while it is still there, so this line must stay above the
  // write.
  MoveUser(rkFont, Peek<int32_t>(s, at), member);
  Poke<int32_t>(s, at, member);
  // The text the component shows is told of the new font as well. A type without a text, or a text
  // field of 0, ends here.
  const int32_t text = Peek<int32_t>(s, FieldOffset(s.Type, TField::Text));
  if (text > 0 && Database) {
    const bool forText = s.Type == ctText;
    if (IRegistry* texts = Database->GetRegistry(rkText)) texts->SetTextFont(text, member, forText, forText);
  }
  return true;
}

// Answers for any kind, with 0 where the component has no such member. A sound gives its text,
// font or sound according to the kind asked, and 0 for rkImage. An HTML component gives 0 for
// rkFont because that font is not a registered use.
int32_t TComponentData::GetComponentMember(int component, int kind) const {
  try {
    const uint8_t t = GetComponentType(component);
    switch (kind) {
      case rkText: return GetTextMember(component);
      case rkFont: return t == ctHTML ? 0 : GetFontMember(component);
      case rkImage:
      case rkSound:
      case rkVideo:
      case rkOLE:
      case rkScript:
      case rkProgram: {
        // Without this test the main member of another type would be returned as if it belonged to
        // the kind asked for.
        if (ComponentTypeToRegistryKind(t) != kind) return 0;
        return Peek<int32_t>(SlotAt(component), FieldOffset(t, TField::Main));
      }
      default: return 0;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get component item number", e);
    return 0;
  }
}

// Passes the member to the setter of its kind and returns that setter's answer, so false can also
// mean that nothing had to change. Setting a text this way may change the component's font too,
// since it asks for the linked font to be adopted.
bool TComponentData::SetComponentMember(int component, int32_t member, int kind) {
  try {
    switch (kind) {
      case rkText: return SetComponentText(component, member, true);
      case rkFont: return SetComponentFont(component, member);
      case rkImage: return SetImageMember(component, member);
      case rkSound: return SetSoundMember(component, member);
      case rkVideo: return SetVideoMember(component, member);
      case rkScript: return SetScriptMember(component, member);
      case rkProgram: return SetProgramMember(component, member);
      case rkOLE: return SetOLEMember(component, member);
      default: return false;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get component #" + std::to_string(component) + " item number", e);
    return false;
  }
}

uint8_t TComponentData::GetComponentRegistryKind(int component) const {
  return ComponentTypeToRegistryKind(GetComponentType(component));
}
// Null for shapes and lines, and when there is no collection, so callers have to test the result.
IRegistry* TComponentData::GetComponentRegistry(int component) const {
  const uint8_t kind = GetComponentRegistryKind(component);
  return kind == rkNone || !Database ? nullptr : Database->GetRegistry(kind);
}

// The name of the principal member: for a sound that is the sound, not its text. Empty when there
// is no registry or no member. Unless raw is set, the name goes through MakeTitleLine first.
std::string TComponentData::GetRegisteredName(int component, bool raw) const {
  try {
    IRegistry* r = GetComponentRegistry(component);
    int32_t member = GetComponentMember(component, GetComponentRegistryKind(component));
    if (!r || member <= 0) return {};
    std::string name;
    r->GetMemberName(member, name);
    if (!raw) MakeTitleLine(name);
    return name;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get registered name of component #" + std::to_string(component), e);
    return {};
  }
}

// Exchanges only the two numbers. Both components belong to the same element, so it uses the same
// texts as before and no registry call is needed. If either has no text field, neither is changed.
void TComponentData::SwapTexts(int a, int b) {
  try {
    if (a == b) return;
    TComponentSlot& x = SlotAt(a);
    TComponentSlot& y = SlotAt(b);
    const int ax = FieldOffset(x.Type, TField::Text), by = FieldOffset(y.Type, TField::Text);
    if (ax < 0 || by < 0) return;
    const int32_t t = Peek<int32_t>(x, ax);
    Poke<int32_t>(x, ax, Peek<int32_t>(y, by));
    Poke<int32_t>(y, by, t);
    Modified = true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot swap text items", e);
  }
}

void TComponentData::SwapFonts(int a, int b) {
  if (a == b) return;
  TComponentSlot& x = SlotAt(a);
  TComponentSlot& y = SlotAt(b);
  // HTML is excluded although it has a font field: its 16 bits could not take a 32-bit number, and
  // its font is not a counted use, so a swap would upset the registry's counts.
  auto fontAt = [](const TComponentSlot& s) {
    return s.Type == ctText || s.Type == ctSpell || s.Type == ctSound ? FieldOffset(s.Type, TField::Font) : -1;
  };
  const int ax = fontAt(x), by = fontAt(y);
  if (ax < 0 || by < 0) return;
  const int32_t f = Peek<int32_t>(x, ax);
  Poke<int32_t>(x, ax, Peek<int32_t>(y, by));
  Poke<int32_t>(y, by, f);
  Modified = true;
}

// ---- bounds -------------------------------------------------------------------------

void TComponentData::GetComponentBounds(int component, int& left, int& top, int& width, int& height) const {
  // Gives the bounds in pixels. With Scaled at 1 the stored numbers are ten-thousandths of the
  // component area, so they are converted for its present size; otherwise they are returned as
  // stored.
  const TComponentSlot& s = SlotAt(component);
  left = Peek<int16_t>(s, LeftAt);
  top = Peek<int16_t>(s, TopAt);
  width = Peek<int16_t>(s, WidthAt);
  height = Peek<int16_t>(s, HeightAt);
  if (Parameters.Scaled == 1) {
    int areaWidth = 0, areaHeight = 0;
    ElementWindowSeam->GetComponentAreaSize(areaWidth, areaHeight);
    // A stored 2500 in an area 800 wide gives 200. Halves go to the even side: 625 of 200 is 12.5
    // and gives 12.
    auto px = [](int v, int size) { return static_cast<int>(RoundHalfEven(v / 10000.0 * size)); };
    left = px(left, areaWidth);
    width = px(width, areaWidth);
    top = px(top, areaHeight);
    height = px(height, areaHeight);
  }
}
// Each of these four getters works out all the bounds, the area size included. Where more than one
// is needed, a single GetComponentBounds does it in one go.
int TComponentData::GetLeft(int component) const {
  int l, t, w, h;
  GetComponentBounds(component, l, t, w, h);
  return l;
}
int TComponentData::GetTop(int component) const {
  int l, t, w, h;
  GetComponentBounds(component, l, t, w, h);
  return t;
}
int TComponentData::GetWidth(int component) const {
  int l, t, w, h;
  GetComponentBounds(component, l, t, w, h);
  return w;
}
int TComponentData::GetHeight(int component) const {
  int l, t, w, h;
  GetComponentBounds(component, l, t, w, h);
  return h;
}

// The reverse of GetComponentBounds: takes pixels and stores them in the form Scaled calls for, so
// 200 in an area 800 wide is stored as 2500. Returns true if at least one stored number changed;
// false can also mean an error that was shown.
bool TComponentData::SetComponentBounds(int component, int left, int top, int width, int height) {
  try {
    TComponentSlot& s = SlotAt(component);
    double v[4] = {double(left), double(top), double(width), double(height)};
    if (Parameters.Scaled == 1) {
      int areaWidth = 0, areaHeight = 0;
      ElementWindowSeam->GetComponentAreaSize(areaWidth, areaHeight);
      // The divisions below need a real size. The exception is caught in this method, so the
      // record keeps its old bounds.
      if (areaWidth <= 0 || areaHeight <= 0) throw std::runtime_error("The component area has no size");
      v[0] = v[0] / areaWidth * 10000;
      v[2] = v[2] / areaWidth * 10000;
      v[1] = v[1] / areaHeight * 10000;
      v[3] = v[3] / areaHeight * 10000;
    }
    static constexpr int at[4] = {LeftAt, TopAt, WidthAt, HeightAt};
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
      // The limits keep the number inside the 16-bit field. In a scaled element 30000 is three
      // times the area; the same limits hold for plain pixels.
      const int64_t stored = std::clamp<int64_t>(RoundHalfEven(v[i]), -30000, 30000);
      // The |= calls Poke for each of the four numbers. A short-circuit || would stop writing
      // after the first change.
      changed |= Poke<int16_t>(s, at[i], static_cast<int16_t>(stored));
    }
    if (changed) Modified = true;
    return changed;
  } catch (const std::exception& e) {
    ShowExceptionError("Error storing component coordinates", e);
    return false;
  }
}

// Percent times 100 gives the ten-thousandths of the scaled form: 25 is stored as 2500, and 400 is
// cut from 40000 to 30000. Parameters.Scaled is not consulted, so the numbers mean percent only in
// an element where it is 1.
void TComponentData::SetBoundsPercent(int component, int left, int top, int width, int height) {
  TComponentSlot& s = SlotAt(component);
  const int v[4] = {left, top, width, height};
  static constexpr int at[4] = {LeftAt, TopAt, WidthAt, HeightAt};
  for (int i = 0; i < 4; ++i)
    Poke<int16_t>(s, at[i], static_cast<int16_t>(std::clamp(v[i] * 100, -30000, 30000)));
  Modified = true;
}

// ---- element parameters ------------------------------------------------------------------

void TComponentData::SetElementColor(int32_t color) {
  Parameters.ElementColor = color;
  Modified = true;
}
void TComponentData::SetAutoPlay(uint8_t flag) {
  Parameters.AutoPlay = flag;
  Modified = true;
}

// Starts from zeroed parameters and sets the three defaults that are not 0. A partial reset
// carries over template flags, task, tasklist and category. The rest is dropped without releasing
// a use, the background image among them, bounds already stored are not converted, and Modified is
// left to the caller.
void TComponentData::ResetElementParameters(bool fullReset) {
  TElementParameters p{};
  if (!fullReset) {
    p.TemplateFlags = Parameters.TemplateFlags;
    p.Tasklist = Parameters.Tasklist;
    p.Task = Parameters.Task;
    p.Category = Parameters.Category;
  }
  p.ElementColor = StoredDefaultColor;
  p.AutoPlay = 1;
  p.Scaled = 1;
  Parameters = p;
}

void TComponentData::ClearReadPoint() {
  Parameters.ReadPointComponent = 0;
  Parameters.ReadPointStart = 0;
  Parameters.ReadPointLength = 0;
  Modified = true;
}

// The old tasklist must be released before its number is overwritten. With updateUsers false only
// the numbers are stored, and counting the uses is left to the caller.
void TComponentData::SetTask(int32_t task, int32_t tasklist, bool updateUsers) {
  Modified = true;
  if (updateUsers) RemoveUser(rkTasklist, Parameters.Tasklist);
  Parameters.Task = task;
  Parameters.Tasklist = tasklist;
  if (updateUsers) AddUser(rkTasklist, tasklist);
}

// The collection creates the task for this element, and the number it returns is then stored here.
// Without a collection the exception is caught below and the answer is 0, with the old task kept.
int32_t TComponentData::AddNewTask(int32_t tasklist, bool updateUsers) {
  try {
    if (!Database) throw std::runtime_error("No collection");
    const int32_t task = Database->AddElementTask(ParentElement, tasklist);
    SetTask(task, tasklist, updateUsers);
    return task;
  } catch (const std::exception& e) {
    ShowExceptionError("Error adding new task to tasklist #" + std::to_string(tasklist), e);
    return 0;
  }
}

// The task record is removed first, since SetTask wipes the two numbers needed to find it.
void TComponentData::ClearTask(bool updateUsers) {
  if (Parameters.Task != 0 && Database) Database->RemoveTaskRecord(Parameters.Tasklist, Parameters.Task);
  SetTask(0, 0, updateUsers);
}

// The equality test keeps an unchanged image from having its use removed and added again.
void TComponentData::SetBackgroundImage(int32_t member) {
  if (Parameters.BackgroundImage == member) return;
  Modified = true;
  MoveUser(rkImage, Parameters.BackgroundImage, member);
  Parameters.BackgroundImage = member;
}

void TComponentData::SetCategory(int32_t category, bool updateUsers) {
  if (Parameters.Category == category) return;
  Modified = true;
  if (updateUsers) MoveUser(rkCategory, Parameters.Category, category);
  Parameters.Category = category;
}

// ---- registry users ------------------------------------------------------------------------

int32_t HtmlRecordFont(const uint8_t* record, size_t size) {
  // Works on a raw record with its length, without a slot. A record that ends before the font
  // field gives 0.
  const int at = FieldOffset(ctHTML, TField::Font);
  return at >= 0 && static_cast<size_t>(at) + sizeof(uint16_t) <= size ? LoadLE<uint16_t>(record + at) : 0;
}

// Lists the members a record names, with kind, number and byte offset. It is the one list that
// counting, releasing and resolving share, so a new member field must be added here to be counted
// at all.
TNamedMembers ComponentRecordMembers(uint8_t type, const uint8_t* record, size_t size) {
  TNamedMembers named;
  auto name = [&](uint8_t kind, TField field) {
    // A field the record is too short to hold is still listed, with member 0 and offset -1. The
    // count thus depends on the type alone, AddUser skips the entry, and Poke ignores the offset.
    const int at = FieldOffset(type, field);
    const bool inside = at >= 0 && static_cast<size_t>(at) + sizeof(int32_t) <= size;
    named.At[static_cast<size_t>(named.Count++)] = {kind, inside ? LoadLE<int32_t>(record + at) : 0, inside ? at : -1};
  };
  switch (type) {
    case ctText:
    case ctSpell:
      name(rkText, TField::Text);
      name(rkFont, TField::Font);
      break;
    case ctSound:
      name(rkText, TField::Text);
      name(rkFont, TField::Font);
      name(rkSound, TField::Main);
      break;
    // The HTML font is a setting of the viewer, never a registered use.
    case ctRTF:
    case ctHTML: name(rkText, TField::Text); break;
    case ctImage:
    case ctVideo:
    case ctScript:
    case ctProgram:
    case ctOLE: name(ComponentTypeToRegistryKind(type), TField::Main); break;
    default: break;  // shapes and lines name no member
  }
  return named;
}

// The same kind of list for the element's parameters. All three entries are present even when
// their member is 0, and the offsets count from the start of TElementParameters, not from a
// component record.
TNamedMembers ParameterMembers(const TElementParameters& parameters) {
  TNamedMembers named;
  named.At = {TNamedMember{rkImage, parameters.BackgroundImage, static_cast<int>(offsetof(TElementParameters, BackgroundImage))},
              TNamedMember{rkTasklist, parameters.Tasklist, static_cast<int>(offsetof(TElementParameters, Tasklist))},
              TNamedMember{rkCategory, parameters.Category, static_cast<int>(offsetof(TElementParameters, Category))}};
  named.Count = 3;
  return named;
}

// The action is passed in as a method, so registering and unregistering walk the same members and
// stay in balance.
void TComponentData::ForComponentMembers(int component, void (TComponentData::*use)(int, int32_t)) {
  const TComponentSlot& s = SlotAt(component);
  for (const TNamedMember& m : ComponentRecordMembers(s.Type, s.Record.data(), s.Record.size()))
    (this->*use)(m.Kind, m.Member);
}

void TComponentData::RegisterComponentMembers(int component) { ForComponentMembers(component, &TComponentData::AddUser); }

void TComponentData::UnregisterComponentMembers(int component) {
  ForComponentMembers(component, &TComponentData::RemoveUser);
}

// Counts this element as a user of what it names: the parameters' members, the text describing its
// task, and the members of the components. Fields of 0 are skipped by AddUser. UnregisterMembers
// walks the same three groups.
void TComponentData::RegisterMembers() {
  for (const TNamedMember& m : ParameterMembers(Parameters)) AddUser(m.Kind, m.Member);
  if (Parameters.Task != 0 && Database)
    AddUser(rkText, Database->GetTaskDescriptionMember(Parameters.Tasklist, Parameters.Task));
  for (int i = 1; i <= ComponentNo; ++i) RegisterComponentMembers(i);
}

// Like RegisterMembers, but it follows members that the registry answers for under another
// position: the new number is written back where the old one stood, and each such change is
// returned. Component 0 in the result stands for the element's parameters.
std::vector<TComponentData::TResolvedMember> TComponentData::RegisterResolvedMembers() {
  std::vector<TResolvedMember> resolved;
  const auto add = [&](int component, const TNamedMember& m) {
    IRegistry* r = m.Member > 0 && Database ? Database->GetRegistry(m.Kind) : nullptr;
    if (r == nullptr) return int32_t{m.Member};
    // The note carries the number the element names now, as the position that will be counted is
    // not known before the call below.
    NoteMemberUse(Database, ParentElement, {m.Kind, m.Member});
    countedAhead_ = true;
    int32_t position = m.Member;
    r->AddMemberUser(position, ParentElement);
    if (position != m.Member) resolved.push_back({component, m, position});
    return position;
  };
  for (const TNamedMember& m : ParameterMembers(Parameters))
    if (const int32_t now = add(0, m); now != m.Member)
      std::memcpy(reinterpret_cast<uint8_t*>(&Parameters) + m.Offset, &now, sizeof now);
  // Comes after the loop so that the task is looked up in the tasklist as resolved just above. The
  // text's number belongs to the task and not to these parameters, so there is nothing to write
  // back here.
  if (Parameters.Task != 0 && Database)
    AddUser(rkText, Database->GetTaskDescriptionMember(Parameters.Tasklist, Parameters.Task));
  for (int i = 1; i <= ComponentNo; ++i) {
    TComponentSlot& s = Slots[i];
    for (const TNamedMember& m : ComponentRecordMembers(s.Type, s.Record.data(), s.Record.size()))
      if (const int32_t now = add(i, m); now != m.Member) Poke<int32_t>(s, m.Offset, now);
    // An HTML component's font counts no use: it is held to the font
    // registry alone, and follows a merge.
    IRegistry* fonts = s.Type == ctHTML && Database ? Database->GetRegistry(rkFont) : nullptr;
    // Only an HTML component reaches this with a font registry in hand, and a font of 0 needs no
    // check.
    if (const int32_t font = fonts ? GetFontMember(i) : 0; font > 0) {
      int32_t now = LiveLinkedFont(*fonts, font);
      if (now >= 65535) now = 0;  // beyond what the record holds
      if (now != font) {
        const int at = FieldOffset(ctHTML, TField::Font);
        // Reported like the other changes, with the old font in the entry and the new one beside
        // it. A font the registry does not have becomes 0.
        resolved.push_back({i, {rkFont, font, at}, now});
        Poke<uint16_t>(s, at, static_cast<uint16_t>(now));
      }
    }
  }
  // Counting uses alone does not alter the element; only a rewritten number makes it need saving.
  if (!resolved.empty()) Modified = true;
  return resolved;
}

// Goes through RemoveUser, so with HoldReleases set the uses are queued and not yet released.
void TComponentData::UnregisterMembers() {
  for (const TNamedMember& m : ParameterMembers(Parameters)) RemoveUser(m.Kind, m.Member);
  // The task's text is looked up in the collection, so this has to run while the task is still
  // there, before ClearTask removes it.
  if (Parameters.Task != 0 && Database)
    RemoveUser(rkText, Database->GetTaskDescriptionMember(Parameters.Tasklist, Parameters.Task));
  for (int i = 1; i <= ComponentNo; ++i) UnregisterComponentMembers(i);
}

// Zeroes the main and text numbers and leaves fonts and parameters as they are. No use is released
// here; once the numbers are gone UnregisterMembers can no longer find them, so it has to be
// called first where the uses should go.
void TComponentData::ClearRegistryMembers() {
  for (int i = 1; i <= ComponentNo; ++i) {
    TComponentSlot& s = Slots[i];
    // A type without the field gives offset -1, which Poke ignores, so no test of the type is
    // needed.
    Poke<int32_t>(s, FieldOffset(s.Type, TField::Main), 0);
    Poke<int32_t>(s, FieldOffset(s.Type, TField::Text), 0);
  }
  Modified = true;
}

#undef KV_GET
#undef KV_SET
#undef KV_SET_ON_CHANGE

}  // namespace kv
