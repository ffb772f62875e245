/*
 * Turns elements into lines of key=value text and builds elements from such lines. Writing nests
 * blocks: the element, its learning record, its parameters and component blocks, then its
 * repetition history. TypeSpec holds the keys of the component types for both directions, so
 * writer and reader agree through it. Reading goes through a line queue in two stages:
 * ParseElementText sorts the lines of an element into a TElementTextBlock, and
 * ApplyElementTextBlock saves the components, then the learning record, then the history.
 * TElementTextSource accompanies the reading with the source collection, the element numbering and
 * the user's answers about files, which must be obtained before media or text members are
 * imported.
 */
#include "collection/element_text.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <unordered_set>

#include "collection/database.h"
#include "collection/internal_links.h"
#include "collection/workload.h"
#include "foundation/codecs.h"
#include "foundation/clock.h"
#include "collection/contents_services.h"
#include "foundation/conversions.h"
#include "foundation/day_numbers.h"
#include "foundation/document_text.h"
#include "foundation/errors.h"
#include "foundation/exchange_services.h"
#include "foundation/file_ops.h"
#include "foundation/line_queue.h"
#include "foundation/message_box.h"
#include "foundation/path_texts.h"
#include "foundation/progress_box.h"
#include "foundation/rounding.h"
#include "foundation/queue.h"
#include "foundation/text_utils.h"
#include "platform/paths.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// ---- record fields ----------------------------------------------------------------

// How a plain key of a component block is stored.
enum class TValueKind : uint8_t { Byte, Int32, Flag, Button };

// A key of a component block. Group entries stand for several keys.
enum class TKeyGroup : uint8_t { Plain, Cors, DisplayAt, PlayAt, Hyperlink, Text, Font, Media };

// A Plain entry uses all four fields. A group entry sets Group alone and keeps Offset at -1, which
// Field reads as zero and SetField ignores.
struct TKeySpec {
  TKeyGroup Group;
  const char* Key = "";
  TValueKind Kind = TValueKind::Byte;
  int Offset = -1;
};

// The cast to int lets record offsets share a type with -1, the mark for no field. The macro is
// undefined again after the table.
#define KV_AT(R, F) static_cast<int>(offsetof(R, F))
constexpr TKeySpec G(TKeyGroup g) { return TKeySpec{g}; }
constexpr TKeySpec K(const char* key, TValueKind kind, int offset) { return {TKeyGroup::Plain, key, kind, offset}; }
constexpr TValueKind B = TValueKind::Byte, I = TValueKind::Int32, F = TValueKind::Flag, T = TValueKind::Button;
constexpr TKeyGroup Cors = TKeyGroup::Cors, Display = TKeyGroup::DisplayAt, Play = TKeyGroup::PlayAt,
                    Link = TKeyGroup::Hyperlink, Txt = TKeyGroup::Text, Fnt = TKeyGroup::Font,
                    Media = TKeyGroup::Media;

// A MediaKind of 0 goes with a MediaOffset of -1 and means that the type has no media member. For
// the other types MediaName is the stem of two keys, so "Sound" gives SoundName and SoundFile.
struct TTypeSpec {
  const char* Keyword;     // as written
  const char* MediaName;   // "Image" for ImageName/ImageFile; "" without
  uint8_t MediaKind;       // registry kind of the media member
  int MediaOffset;         // offset of the media member
  const char* ReadFailure;
  std::vector<TKeySpec> Keys;  // in the writer's order
};

// The keys of each component type, in the order they are written; the one
// table behind the writer and the reader.
const TTypeSpec& TypeSpec(uint8_t type) {
  // The entries are picked by specs[type], so their order must follow the type numbers up to
  // ctVideo. An entry put in the middle would shift the layouts of the types after it.
  static const std::vector<TTypeSpec> specs = {
      {"Text", "", 0, -1, "Cannot read text element",
       {G(Cors), G(Display), G(Link), G(Txt), G(Fnt), K("Center", B, KV_AT(TTextComponentRecord, Center)),
        K("Color", I, KV_AT(TTextComponentRecord, Color)), K("ClickPlay", B, KV_AT(TTextComponentRecord, ClickPlay)),
        K("TestElement", B, KV_AT(TTextComponentRecord, TestElement)),
        K("Transparent", F, KV_AT(TTextComponentRecord, Transparent))}},
      {"Spell", "", 0, -1, "Cannot read spell-pad element",
       {G(Cors), G(Display), G(Link), G(Txt), G(Fnt),
        K("CaseSensitive", F, KV_AT(TSpellComponentRecord, CaseSensitive)),
        K("Color", I, KV_AT(TSpellComponentRecord, Color))}},
      {"Image", "Image", rkImage, KV_AT(TImageComponentRecord, Image), "Cannot read image element",
       {G(Cors), G(Display), G(Link), G(Media), K("Stretch", B, KV_AT(TImageComponentRecord, Stretch)),
        K("ClickPlay", B, KV_AT(TImageComponentRecord, ClickPlay)),
        K("TestElement", B, KV_AT(TImageComponentRecord, TestElement)),
        K("Transparent", F, KV_AT(TImageComponentRecord, Transparent))}},
      {"Sound", "Sound", rkSound, KV_AT(TSoundComponentRecord, Sound), "Cannot read sound element",
       {G(Cors), G(Display), G(Play), G(Link), G(Media), G(Txt), G(Fnt),
        K("Center", B, KV_AT(TSoundComponentRecord, Center)), K("Color", I, KV_AT(TSoundComponentRecord, Color)),
        K("StartPosition", I, KV_AT(TSoundComponentRecord, StartPosition)),
        K("EndPosition", I, KV_AT(TSoundComponentRecord, EndPosition)),
        K("Panel", B, KV_AT(TSoundComponentRecord, Panel)),
        K("Continuous", F, KV_AT(TSoundComponentRecord, Continuous)),
        K("Transparent", F, KV_AT(TSoundComponentRecord, Transparent))}},
      {"Video", "Video", rkVideo, KV_AT(TVideoComponentRecord, Video), "Cannot read video element",
       {G(Cors), G(Display), G(Link), G(Media), K("Panel", B, KV_AT(TVideoComponentRecord, Panel)),
        K("Continuous", F, KV_AT(TVideoComponentRecord, Continuous)),
        K("StartPosition", I, KV_AT(TVideoComponentRecord, StartPosition)),
        K("EndPosition", I, KV_AT(TVideoComponentRecord, EndPosition))}},
  };
  // The types after ctVideo up to ctRRect share this entry, as they share one record layout;
  // TypeKeyword is what tells them apart in the text.
  static const TTypeSpec shape{"", "", 0, -1, "Cannot read shape component",
                               {G(Cors), G(Display), G(Link),
                                K("ClickPlay", B, KV_AT(TShapeComponentRecord, ClickPlay)),
                                K("Color", I, KV_AT(TShapeComponentRecord, Color)),
                                K("Style", B, KV_AT(TShapeComponentRecord, Style))}};
  // Here the key names differ from the fields: Width and Style stand for PenWidth and PenStyle.
  // Lines have no Hyperlink key.
  static const TTypeSpec line{"", "", 0, -1, "Cannot read line component",
                              {G(Cors), G(Display), K("Color", I, KV_AT(TLineComponentRecord, Color)),
                               K("Width", B, KV_AT(TLineComponentRecord, PenWidth)),
                               K("Style", B, KV_AT(TLineComponentRecord, PenStyle))}};
  // Indexed from ctScript, so the order counts here as well: Program, the type after Script, is
  // entry 1.
  static const std::vector<TTypeSpec> rest = {
      {"Script", "Script", rkScript, KV_AT(TScriptComponentRecord, Script), "Cannot read script component",
       {G(Cors), G(Display), G(Media), K("PlayButtonText", T, KV_AT(TScriptComponentRecord, PlayButtonText)),
        K("StopButtonText", T, KV_AT(TScriptComponentRecord, StopButtonText))}},
      {"Program", "Program", rkProgram, KV_AT(TProgramComponentRecord, Program), "Cannot read program component",
       {G(Cors), G(Display), G(Media), K("PlayButtonText", T, KV_AT(TProgramComponentRecord, PlayButtonText))}},
      {"RTF", "", 0, -1, "Cannot read RTF component",
       {G(Cors), G(Display), G(Link), G(Txt), K("Color", I, KV_AT(TRTFComponentRecord, Color)),
        K("ClickPlay", B, KV_AT(TRTFComponentRecord, ClickPlay)),
        K("TestElement", B, KV_AT(TRTFComponentRecord, TestElement))}},
      {"HTML", "", 0, -1, "Cannot read HTM component",
       {G(Cors), G(Display), G(Link), G(Txt), K("ClickPlay", B, KV_AT(THTMLComponentRecord, ClickPlay)),
        K("TestElement", B, KV_AT(THTMLComponentRecord, TestElement))}},
      {"OLE", "OLE", rkOLE, KV_AT(TOLEComponentRecord, OLE), "Cannot read OLE component",
       {G(Cors), G(Display), G(Link), G(Media), K("ClickPlay", B, KV_AT(TOLEComponentRecord, ClickPlay)),
        K("TestElement", B, KV_AT(TOLEComponentRecord, TestElement))}},
  };
  // The tests climb through the type numbers, so each one relies on those before it having failed.
  // The last step uses at(), which throws for a number past the table instead of reading beyond
  // it.
  if (type <= ctVideo) return specs[type];
  if (type <= ctRRect) return shape;
  if (type <= ctUpLine) return line;
  return rest.at(type - ctScript);
}
#undef KV_AT

// The words stand in the order of the type numbers, as in TypeSpec; a new type needs its place in
// both. A number above ctOLE gives an empty word.
const char* TypeKeyword(uint8_t type) {
  static const char* const words[] = {"Text",   "Spell",  "Image",   "Sound", "Video", "ELLIPSE", "RECT", "RRECT",
                                      "DownLine", "UpLine", "Script", "Program", "RTF", "HTML",  "OLE"};
  return type <= ctOLE ? words[type] : "";
}

// The component type a keyword names in any letter case; false when none.
bool KeywordType(const std::string& keyword, uint8_t& type) {
  for (uint8_t t = 0; t <= ctOLE; ++t)
    if (SameTextAscii(keyword, TypeKeyword(t))) {
      // The result is written on a match alone, so a caller's preset value survives an unknown
      // keyword. StrToComponentType depends on this for its fallback.
      type = t;
      return true;
    }
  return false;
}

// An unknown keyword is reported and the block is then read as a text component.
// CheckTemplateLines calls KeywordType instead, because there an unknown type has to stop the
// work.
uint8_t StrToComponentType(const std::string& keyword) {
  uint8_t type = ctText;
  if (!KeywordType(keyword, type)) ReportBug("Unknown element type: " + keyword);
  return type;
}

// Reads a little-endian value at a byte offset of the slot's record. The range is checked against
// the record's actual length, and a field that does not fit reads as zero: a four-byte field at
// offset 8 of a 10-byte record would end at 12, so it gives 0.
template <class V>
V Field(const TComponentData& d, int slot, int offset) {
  const auto& r = d.Slots[slot].Record;
  if (offset < 0 || offset + static_cast<int>(sizeof(V)) > static_cast<int>(r.size())) return V{};
  return LoadLE<V>(r.data() + offset);
}
// The counterpart of Field: a value that does not fit within the record is dropped, and the record
// is never lengthened.
template <class V>
void SetField(TComponentData& d, int slot, int offset, V value) {
  auto& r = d.Slots[slot].Record;
  if (offset < 0 || offset + static_cast<int>(sizeof(V)) > static_cast<int>(r.size())) return;
  StoreLE<V>(r.data() + offset, value);
}

// ---- writing -------------------------------------------------------------------------

void Add(std::vector<std::string>& list, const std::string& key, const std::string& value) {
  // Nothing is escaped here. A line break inside the value would split the entry in two, so free
  // text goes through OneLine or EncodeTextValue first.
  list.push_back(key + "=" + value);
}

std::string OneLine(std::string text) {
  RemoveLineBreaks(text, " ");
  return text;
}

std::string MemberNameOf(IRegistry* registry, int32_t member) {
  // A missing registry and a member of 0 both give an empty name, so callers can write the key
  // without testing either.
  if (!registry || member <= 0) return {};
  std::string name;
  registry->GetMemberName(member, name);
  return name;
}

std::string MemberFile(IRegistry* registry, int32_t member) {
  if (!registry || member <= 0) return {};
  std::string file;
  TMemberFileStatus status;
  registry->GetMemberFile(member, 2, file, false, status);
  // A path is handed out only when the registry reports the file as present. Otherwise the File
  // key is written empty, and the reader then imports no media for it.
  return status == mfsPresent ? file : std::string();
}

// Writes one of three key families, chosen by the format of the member: RTF for 1, HTM for 2,
// plain Text for the rest. Without a member an empty Text line is written, which the reader takes
// as no text.
void TextMemberToText(TComponentData& data, int32_t member, std::vector<std::string>& list) {
  IRegistry* texts = data.Database ? data.Database->GetRegistry(rkText) : nullptr;
  if (!texts || member <= 0) {
    Add(list, "Text", "");
    return;
  }
  int32_t m = member;
  const uint8_t format = texts->GetMemberFormat(m);
  const std::string name = MemberNameOf(texts, member);
  const std::string value = EncodeTextValue(name);
  switch (format) {
    case 1:
      Add(list, "RTFName", value);
      Add(list, "RTFFile", texts->GetFileStem() + ".rtf");
      // The reader passes this position and length on to ImportRTFFile. The length is the member's
      // slot data, the same value SameTextMember compares when it looks for a text that is already
      // there.
      Add(list, "RTFPos", Num(texts->GetMemberSlot(member)));
      Add(list, "RTFLen", Num(texts->GetMemberSlotData(member)));
      break;
    case 2:
      Add(list, "HTMName", value);
      Add(list, "HTMFile", MemberFile(texts, member));
      break;
    default:
      Add(list, "Text", value);
      // EncodeTextValue may have cut the inline value, so a longer text also names the registry
      // file with its position and length. ImportPlainText uses these to fetch the whole text and
      // keeps the inline value as its fallback.
      if (name.size() > ElementTextInlineLength) {
        Add(list, "TextFile", texts->GetFileStem() + ".reg");
        Add(list, "TextPos", Num(texts->GetTextOffset(member)));
        Add(list, "TextLen", Num(texts->GetTextLength(member)));
      }
  }
}

void FontToText(TComponentData& data, int32_t member, std::vector<std::string>& list) {
  if (member <= 0 || !data.Database) return;
  IRegistry* fonts = data.Database->GetRegistry(rkFont);
  if (!fonts) return;
  // The member name comes first and is written even when the registry gives no font details. On
  // reading, a font of that name is reused as it is, and the details below serve only to make a
  // new one.
  Add(list, "FontMember", MemberNameOf(fonts, member));
  auto* fontRegistry = dynamic_cast<IFontRegistry*>(fonts);
  if (!fontRegistry) return;
  TFontRecord r{};
  int32_t m = member;
  fontRegistry->GetFontRecord(m, r);
  Add(list, "FontName", ReadShortString(r.Name));
  Add(list, "FontSize", Num(r.Size));
  Add(list, "FontColor", Num(r.Color));
  Add(list, "FontStyle", FontStyleToLetters(r.Style));
  Add(list, "FontCharset", Num(r.Charset));
}

// The rectangle is four 16-bit numbers at offsets 0, 2, 4 and 6, in the order left, top, width,
// height, for example "(10,10,300,200)". These offsets are used for every component type, so each
// record has to start with them.
std::string CorsToText(const TComponentData& d, int slot) {
  return "(" + Num(Field<int16_t>(d, slot, 0)) + "," + Num(Field<int16_t>(d, slot, 2)) + "," +
         Num(Field<int16_t>(d, slot, 4)) + "," + Num(Field<int16_t>(d, slot, 6)) + ")";
}

// The year is written with two digits; ElementTextDateToDay finds the century again when the text
// is read.
std::string DateText(TDatabase& db, int32_t day) { return FormatDateTime("dd.mm.yy", db.DayToDate(day)); }

std::string Fixed(double value, int decimals) {
  char buffer[64];
  // The length passed to snprintf cuts a very long number at 63 characters instead of running past
  // the buffer.
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

}  // namespace

// The names match the codes LoadFromLines assigns. A code above 3 gives an empty name, which is
// read back as 0, the code of Tile.
std::string BackgroundStyleName(uint8_t code) {
  static const char* const names[] = {"Tile", "Center", "TopLeft", "Stretch"};
  return code <= 3 ? names[code] : "";
}

std::string EncodeTextValue(const std::string& text) {
  // The cut comes before the replacement, so the limit counts bytes of the original text. It may
  // fall between a carriage return and its line feed; the loop below then turns the single one
  // left over into a mark.
  std::string v = text.substr(0, ElementTextValueLength);
  // Pairs are replaced first, so that a Windows line break becomes one mark and not two: "a", CR,
  // LF, "b" is written as three characters.
  ReplaceAll(v, "\r\n", "\x02");
  for (char& c : v)
    if (c == '\r' || c == '\n') c = '\x02';
  return v;
}

// Each mark becomes a CR LF pair, so a text that held single line feeds comes back with pairs.
// Callers that compare it with stored titles have to expect that form.
std::string DecodeTextValue(const std::string& value) {
  std::string v = value;
  ReplaceAll(v, "\x02", "\r\n");
  return v;
}

// The order of these keys is part of the format: ReadElementInfoBlock expects exactly this
// sequence and gives up at the first key out of place. A key added here must be added at the same
// position there.
void ElementInfoToText(TDatabase& db, int32_t element, const TItemInfo& r, std::vector<std::string>& list) {
  try {
    static const char* const types[] = {"Topic", "Item", "Task", "Neutral"};
    list.push_back("Begin ElementInfo #" + Num(element));
    Add(list, "Title", OneLine(db.GetTitleText(element)));
    // The bound keeps the index inside the table; a type number above 3 is written as Neutral.
    Add(list, "Type", types[std::min<uint8_t>(r.ElementType, 3)]);
    Add(list, "Status", StatusName(r.Status));
    Add(list, "FirstGrade", Num(r.FirstGrade));
    Add(list, "Ordinal", Fixed(Real48ToDouble(r.Ordinal), 6));
    Add(list, "Repetitions", Num(r.Repetitions));
    Add(list, "Lapses", Num(r.Lapses));
    Add(list, "Interval", Num(r.Interval));
    Add(list, "LastRepetition", DateText(db, r.LastRepetition));
    // Factors are stored in thousandths: 3000 is written as "3.000", and FactorValue multiplies by
    // 1000 again on reading.
    Add(list, "AFactor", Fixed(r.AFactor / 1000.0, 3));
    Add(list, "UFactor", Fixed(r.UFactor / 1000.0, 3));
    Add(list, "RepetitionHistory", Num(r.HistoryHead));
    Add(list, "ForgettingIndex", Num(r.ForgettingIndex));
    list.push_back("End ElementInfo #" + Num(element));
  } catch (const std::exception& e) {
    // Lines added before the failure stay in the list, so the block may be left without its end
    // line.
    ShowExceptionError("Error converting element info to text", e);
  }
}

void ElementParametersToText(TDatabase& db, const TElementParameters& p, std::vector<std::string>& list) {
  try {
    // ElementColor has to stay the first parameter: ParseElementText recognizes the start of the
    // component data by this key, and parameters written before it would not reach the component
    // data.
    Add(list, "ElementColor", Num(p.ElementColor));
    Add(list, "AutoPlay", Num(p.AutoPlay));
    Add(list, "BackgroundImage", MemberNameOf(db.Registries.ImageRegistry.get(), p.BackgroundImage));
    Add(list, "BackgroundFile", MemberFile(db.Registries.ImageRegistry.get(), p.BackgroundImage));
    Add(list, "BackgroundStyle", BackgroundStyleName(p.BackgroundStyle));
    Add(list, "Scaled", Num(p.Scaled));
    if (p.Tasklist != 0 && p.Task != 0) {
      // The task and the category each have their own handler, so that a damaged registry entry
      // costs its own lines and the parameters after it are still written.
      try {
        // The task's value and time belong to the tasklist's own records.
        Add(list, "TasklistName", MemberNameOf(db.Registries.TasklistRegistry.get(), p.Tasklist));
        const int32_t description = db.ComponentData->Database->GetTaskDescriptionMember(p.Tasklist, p.Task);
        Add(list, "TaskName", OneLine(MemberNameOf(db.Registries.TextRegistry.get(), description)));
      } catch (const std::exception& e) {
        ShowExceptionError("Error converting task to text", e);
      }
    }
    if (p.Category != 0) {
      try {
        Add(list, "CategoryName", MemberNameOf(db.Registries.CategoryRegistry.get(), p.Category));
        // The record starts as zeros, so Root and Hook are written as 0 when the registry does not
        // offer categories.
        TCategoryRecord c{};
        if (auto* categories = dynamic_cast<ICategoryRegistry*>(db.Registries.CategoryRegistry.get())) {
          int32_t position = p.Category;
          categories->GetCategory(position, c);
        }
        Add(list, "CategoryRoot", Num(c.Root));
        Add(list, "CategoryHook", Num(c.Hook));
      } catch (const std::exception& e) {
        ShowExceptionError("Error converting category to text", e);
      }
    }
    Add(list, "ReadPointComponent", Num(p.ReadPointComponent));
    Add(list, "ReadPointStart", Num(p.ReadPointStart));
    Add(list, "ReadPointLength", Num(p.ReadPointLength));
    Add(list, "ReadPointScrollTop", Num(p.ReadPointScrollTop));
    Add(list, "Hyperlink", Num(p.Hyperlink));
  } catch (const std::exception& e) {
    ShowExceptionError("Error converting element parameters to text", e);
  }
}

void ComponentToText(TComponentData& d, int slot, std::vector<std::string>& list) {
  const uint8_t type = d.GetComponentType(slot);
  if (type > ctOLE) return;
  try {
    const TTypeSpec& spec = TypeSpec(type);
    list.push_back("Begin Component #" + Num(slot));
    Add(list, "Type", TypeKeyword(type));
    // Stays null when the type has no media or the data has no database. The media keys are then
    // written with empty values instead of being left out.
    IRegistry* media = spec.MediaKind && d.Database ? d.Database->GetRegistry(spec.MediaKind) : nullptr;
    // The table fixes the order of the lines. Group entries may add several lines or, as with a
    // font that is not set, none.
    for (const TKeySpec& k : spec.Keys) {
      switch (k.Group) {
        case TKeyGroup::Cors: Add(list, "Cors", CorsToText(d, slot)); break;
        case TKeyGroup::DisplayAt: Add(list, "DisplayAt", Num(d.GetDisplayAt(slot))); break;
        case TKeyGroup::PlayAt: Add(list, "PlayAt", Num(d.GetPlayAt(slot))); break;
        case TKeyGroup::Hyperlink: Add(list, "Hyperlink", Num(d.GetComponentHyperlink(slot))); break;
        case TKeyGroup::Text: TextMemberToText(d, d.GetTextMember(slot), list); break;
        case TKeyGroup::Font: FontToText(d, d.GetFontMember(slot), list); break;
        case TKeyGroup::Media: {
          // The offset comes from the table, so this one case covers images, sounds, videos,
          // scripts, programs and OLE objects.
          const int32_t member = Field<int32_t>(d, slot, spec.MediaOffset);
          Add(list, std::string(spec.MediaName) + "Name", MemberNameOf(media, member));
          Add(list, std::string(spec.MediaName) + "File", MemberFile(media, member));
          break;
        }
        case TKeyGroup::Plain:
          switch (k.Kind) {
            case TValueKind::Int32: Add(list, k.Key, Num(Field<int32_t>(d, slot, k.Offset))); break;
            case TValueKind::Button:
              // The field holds 21 bytes, a length byte and up to 20 characters; Apply cuts the
              // value to the same 20 on the way back.
              Add(list, k.Key, ReadShortString(d.Slots[slot].Record.data() + k.Offset, 21));
              break;
            // Bytes and flags are both written as the number stored, so a flag that holds 5 is
            // written as 5 and comes back as 1.
            default: Add(list, k.Key, Num(Field<uint8_t>(d, slot, k.Offset)));
          }
      }
    }
    list.push_back("End Component #" + Num(slot));
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot convert component data to text", e);
  }
}

void ComponentDataToText(TDatabase& db, TComponentData& d, std::vector<std::string>& list) {
  try {
    ElementParametersToText(db, d.Parameters, list);
    // This line also divides the text: the reader takes parameters up to it and component blocks
    // after it. Slots count from 1.
    Add(list, "ComponentNo", Num(d.ComponentNo));
    for (int i = 1; i <= d.ComponentNo; ++i) ComponentToText(d, i, list);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot convert component data to text", e);
  }
}

void ComponentDataToTextFile(TDatabase& db, TComponentData& d, std::ostream& file) {
  std::vector<std::string> lines;
  // The lines are gathered in full before the first is written to the stream, so the conversion
  // and its error messages are over when output starts.
  ComponentDataToText(db, d, lines);
  WriteIndentedLines(file, lines);
}

void WriteElementText(TDatabase& db, TComponentData& d, std::vector<std::string>& list, TElementTextOptions options) {
  // The element is taken from the component data, not passed in. With a ParentElement of 0 the
  // learning record and the history are left out and the parent is written as 0.
  const int32_t element = d.ParentElement;
  list.push_back("Begin Element #" + Num(element));
  // On reading, this path decides whether hyperlink numbers still hold: ResolveHyperlink without
  // an element map keeps them only if the path is that of the open collection.
  Add(list, "Source", db.CollectionPath);
  const int32_t parent = element != 0 ? db.GetParent(element) : 0;
  Add(list, "Parent", Num(parent));
  Add(list, "ParentTitle", parent != 0 ? OneLine(db.GetTitleText(parent)) : std::string());
  if (element != 0) ElementInfoToText(db, element, db.GetItemInfo(element), list);
  if (options.Components) ComponentDataToText(db, d, list);
  if (options.History && element != 0) {
    list.push_back("Begin RepHist #" + Num(element));
    db.RepetitionHistory().WriteRepetitionHistoryList(element, list);
    list.push_back("End RepHist #" + Num(element));
  }
  list.push_back("End Element #" + Num(element));
}

// ---- files the text names ------------------------------------------------------------------

namespace {

// The keys that name a file, and whether the file launches something.
bool IsFileKey(const std::string& upperKey, bool& launcher) {
  static const char* const keys[] = {"TEXTFILE", "RTFFILE", "HTMFILE", "IMAGEFILE", "SOUNDFILE",
                                     "VIDEOFILE", "OLEFILE", "SCRIPTFILE", "PROGRAMFILE"};
  // Set for each key asked about, also for those that name no file. The comparison is exact, so
  // the key must already be in upper case.
  launcher = upperKey == "SCRIPTFILE" || upperKey == "PROGRAMFILE";
  return std::find(std::begin(keys), std::end(keys), upperKey) != std::end(keys);
}

bool Inside(const std::string& folder, const std::string& file) {
  if (folder.empty() || file.empty()) return false;
  // Both paths are made canonical, so that a name with ".." in it or one that goes through a
  // symbolic link is judged by where it leads and not by how it is spelled. The weak form also
  // accepts paths whose last parts do not exist.
  std::error_code ec;
  const fs::path f = fs::weakly_canonical(NativePath(file), ec);
  const fs::path d = fs::weakly_canonical(NativePath(folder), ec);
  return PathIsInside(d, f);
}

// A file the text may use without asking: in the folder it came from or in
// the open collection.
bool IsPlainFile(TDatabase& db, const TElementTextSource& source, const std::string& file) {
  return Inside(source.Folder, file) || Inside(db.CollectionPath, file);
}

bool MayUseFile(TDatabase& db, const TElementTextSource& source, const std::string& file, bool launcher) {
  // The question about launchers named their files: the answer covers them
  // wherever they lie.
  if (launcher) return source.LaunchersAllowed;
  // A file in the source folder or the collection passes without any answer; for others the user's
  // answer to the question about outside files decides.
  return IsPlainFile(db, source, file) || source.OutsideFilesAllowed;
}

}  // namespace

void CollectNamedFiles(TDatabase& db, std::span<const std::string> list, const TElementTextSource& source,
                       TNamedFiles& found) {
  // Each once, in the order named: a set of those listed, not a search of
  // the list for every line.
  std::unordered_set<std::string> outside(found.Outside.begin(), found.Outside.end()),
      launchers(found.Launchers.begin(), found.Launchers.end());
  // The insertion into the set tells whether the value is new, and the list keeps the order. As
  // the sets start from what was found already, several texts can be collected into one
  // TNamedFiles without repeats.
  const auto add = [](std::vector<std::string>& to, std::unordered_set<std::string>& listed, const std::string& value) {
    if (listed.insert(value).second) to.push_back(value);
  };
  for (const std::string& line : list) {
    // The line is split at its first equals sign, so a path that contains one stays whole in the
    // value.
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    TrimCharSet(key, MakeCharSet(" \t"), true, true);
    key = UpperCaseAscii(key);
    const std::string value = line.substr(eq + 1);
    bool launcher = false;
    if (IsFileKey(key, launcher) && !value.empty()) {
      if (launcher) add(found.Launchers, launchers, value);
      else if (!IsPlainFile(db, source, value))
        add(found.Outside, outside, value);
    } else if ((key == "SCRIPTNAME" || key == "PROGRAMNAME") && !value.empty()) {
      // The name of a script or program is listed beside its file, so the question shows what the
      // text brings even when the File line is empty.
      add(found.Launchers, launchers, value);
    }
  }
}

namespace {

// The files of a question, the first of a long list only.
std::string ListedFiles(const std::vector<std::string>& files) {
  constexpr size_t shown = 20;
  std::string text;
  for (size_t i = 0; i < files.size() && i < shown; ++i) text += "\r\n   " + files[i];
  // With 23 files the list shows 20 and ends with "... and 3 more".
  if (files.size() > shown) text += "\r\n   ... and " + Num(static_cast<int64_t>(files.size() - shown)) + " more";
  return text;
}

}  // namespace

void AskAboutNamedFiles(const TNamedFiles& found, TElementTextSource& source) {
  if (source.FilesChecked) return;
  // Marked before the questions and also when there is nothing to ask: later calls with this
  // source return at once. An import of several texts therefore has to collect the files of all of
  // them before this call.
  source.FilesChecked = true;
  // The answer is stored only when its question was put; with no such files the flag keeps the
  // value the caller gave it.
  if (!found.Outside.empty())
    source.OutsideFilesAllowed =
        AskYesNo("The text names files outside its own folder:" + ListedFiles(found.Outside) +
                 "\r\nUse these files?") == mrYes;
  if (!found.Launchers.empty())
    source.LaunchersAllowed =
        AskYesNo("The text brings scripts or programs that run on this computer:" + ListedFiles(found.Launchers) +
                 "\r\nAdd them to the collection?") == mrYes;
}

void CheckNamedFiles(TDatabase& db, std::span<const std::string> list, TElementTextSource& source) {
  // A caller that has already asked about a larger set through AskAboutNamedFiles gets no second
  // question for the single text.
  if (source.FilesChecked) return;
  TNamedFiles found;
  CollectNamedFiles(db, list, source, found);
  AskAboutNamedFiles(found, source);
}

// ---- reading ---------------------------------------------------------------------------------

namespace {

// The text group of a component while its block is read.
struct TTextImportRecord {
  // The values are kept as written, with the marks for line breaks. They are decoded only when the
  // member is made, because the name, file, position and length belong together and may come in
  // any order.
  std::string Text, TextFile;
  int32_t TextPos = 0, TextLen = 0;
  std::string RTFName, RTFFile;
  int32_t RTFPos = 0, RTFLen = 0;
  std::string HTMName, HTMFile;
};

int32_t ToInt(const std::string& value) {
  std::string v = value;
  TrimCharSet(v, MakeCharSet(" \t"), true, true);
  size_t used = 0;
  const long long n = std::stoll(v, &used);
  // Without this test stoll would take "12x" as 12. An empty value or one without digits already
  // throws in stoll itself, so callers meet one kind of failure: an exception.
  if (used != v.size()) throw std::invalid_argument("Not a number: " + value);
  return static_cast<int32_t>(n);
}

// The reading of one component block and the members it names.
class TComponentReader {
 public:
  TComponentReader(TDatabase& db, TComponentData& data, int slot, bool fileOption, TElementTextSource& source)
      : db_(db), d_(data), slot_(slot), fileOption_(fileOption), source_(source) {}

  bool Read(TLineQueue& list, uint8_t type);

 private:
  // Gives null when the component data has no database; the import methods test for that before
  // they use the registry.
  IRegistry* Registry(int kind) { return d_.Database ? d_.Database->GetRegistry(kind) : nullptr; }
  void Apply(const TTypeSpec& spec, const std::string& key, const std::string& value, uint8_t type);
  int32_t ImportPlainText();
  int32_t IntegrateRTFText();
  int32_t IntegrateFile(int kind, const std::string& name, const std::string& file);
  int32_t SetFontFromText();
  bool CheckSecondaryStorage(const std::string& file);

  TDatabase& db_;
  TComponentData& d_;
  int slot_;
  // Asks for media files to be used where they lie instead of copied; CheckSecondaryStorage can
  // still turn that down for a single file.
  bool fileOption_;
  TElementTextSource& source_;
  TTextImportRecord text_;
  // Set by a FontMember line with a value. The other font keys only fill font_, and without this
  // flag they have no effect.
  bool hasFont_ = false;
  std::string fontMember_;
  TFontRecord font_{};
  std::string mediaName_, mediaFile_;
};

bool TComponentReader::Read(TLineQueue& list, uint8_t type) {
  const TTypeSpec& spec = TypeSpec(type);
  try {
    // The font starts from its defaults, so font keys missing from the block leave usable values.
    InitFontRecord(font_);
    while (!list.Empty()) {
      // The end line is taken off the queue with the block, so the next read starts at the
      // following component. A queue that runs out also ends the block.
      if (list.Front().find("End Component") != std::string::npos) {
        list.Drop();
        break;
      }
      std::string key, value;
      list.PopKeyValue(key, value);
      Apply(spec, key, value, type);
    }
    // The members the block names.
    const bool textGroup = type == ctText || type == ctRTF || type == ctHTML;
    // Members are made after the whole block has been read, as a name alone does not tell which
    // file, position and length go with it.
    if (textGroup) {
      // The three forms are tried in turn and a later one replaces the result of an earlier one,
      // so HTML wins over RTF and RTF over plain text. If none is given, the component is stored
      // with member 0.
      int32_t member = 0;
      if (!text_.Text.empty()) member = ImportPlainText();
      if (!text_.RTFName.empty()) member = IntegrateRTFText();
      if (!text_.HTMName.empty()) member = IntegrateFile(rkText, DecodeTextValue(text_.HTMName), text_.HTMFile);
      // The offset is taken from the text component but serves RTF and HTML components too, so the
      // Text field must stay at the same place in all three records.
      SetField<int32_t>(d_, slot_, offsetof(TTextComponentRecord, Text), member);
    } else if ((type == ctSpell || type == ctSound) && !text_.Text.empty()) {
      IRegistry* texts = Registry(rkText);
      if (!texts) throw std::runtime_error("No text registry");
      const int32_t member = texts->AddMember(DecodeTextValue(text_.Text));
      SetField<int32_t>(d_, slot_, type == ctSpell ? offsetof(TSpellComponentRecord, Text)
                                                   : offsetof(TSoundComponentRecord, Text), member);
    }
    if (hasFont_) {
      const int at = type == ctText    ? offsetof(TTextComponentRecord, Font)
                     : type == ctSpell ? offsetof(TSpellComponentRecord, Font)
                     : type == ctSound ? offsetof(TSoundComponentRecord, Font)
                                       : -1;
      // Types without a font field have an offset of -1, and for them no font is looked up or
      // added to the registry.
      if (at >= 0) SetField<int32_t>(d_, slot_, at, SetFontFromText());
    }
    // The file is what brings a media member in. A block with a name and an empty file, as written
    // for a missing file, leaves the component without media.
    if (spec.MediaKind != 0 && !mediaFile_.empty())
      SetField<int32_t>(d_, slot_, spec.MediaOffset, IntegrateFile(spec.MediaKind, mediaName_, mediaFile_));
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError(spec.ReadFailure, e);
    // The caller answers false by deleting the component, so an exception from a bad number does
    // not leave a half-filled slot.
    return false;
  }
}

void TComponentReader::Apply(const TTypeSpec& spec, const std::string& key, const std::string& value,
                             uint8_t type) {
  if (key == "Cors") {
    try {
      // The first character, the opening parenthesis, is dropped without a check. For
      // "(10,20,300,200)" the cuts then give 10, 20, 300 and, up to the closing parenthesis, 200.
      std::string rest = value.size() > 1 ? value.substr(1) : std::string();
      std::string l, t, w, h;
      CutFirstToken(rest, ',', l);
      CutFirstToken(rest, ',', t);
      CutFirstToken(rest, ',', w);
      CutFirstToken(rest, ')', h);
      const int32_t v[4] = {ToInt(l), ToInt(t), ToInt(w), ToInt(h)};
      // All four numbers are checked before the first is stored, so a bad one cannot leave a mix
      // of new and old coordinates.
      for (int i = 0; i < 4; ++i)
        if (v[i] < INT16_MIN || v[i] > INT16_MAX) throw std::out_of_range("Coordinate out of range");
      for (int i = 0; i < 4; ++i) SetField<int16_t>(d_, slot_, 2 * i, static_cast<int16_t>(v[i]));
    } catch (const std::exception&) {
      ShowError("Cannot read coordinates");
      // Unreadable coordinates do not cost the component: it gets a rectangle of 300 by 200 near
      // the corner.
      const int16_t fallback[4] = {10, 10, 300, 200};
      for (int i = 0; i < 4; ++i) SetField<int16_t>(d_, slot_, 2 * i, fallback[i]);
    }
    return;
  }
  if (key == "DisplayAt" || key == "PlayAt") {
    try {
      // The value is a set of eight bits, so only the low byte counts. A bad number is reported
      // here and leaves the component's own setting, without failing the block.
      const uint8_t set = static_cast<uint8_t>(ToInt(value) & 0xFF);
      if (key == "DisplayAt")
        SetField<uint8_t>(d_, slot_, 8, set);
      else
        d_.SetPlayAt(slot_, set);
    } catch (const std::exception&) {
      ShowError("Cannot read Display At parameters");
    }
    return;
  }
  if (key == "Hyperlink") {
    // The number belongs to the collection the text came from, so it is translated before it is
    // stored; 0 means no link.
    d_.SetHyperlink(slot_, ResolveHyperlink(db_, value, source_));
    return;
  }
  // The text keys are only gathered here; Read makes the member from them. A position or length
  // that is not a number throws and fails the whole component, unlike a bad DisplayAt.
  if (key == "Text") text_.Text = value;
  else if (key == "TextFile") text_.TextFile = value;
  else if (key == "TextPos") text_.TextPos = ToInt(value);
  else if (key == "TextLen") text_.TextLen = ToInt(value);
  else if (key == "RTFName") text_.RTFName = value;
  else if (key == "RTFFile") text_.RTFFile = value;
  else if (key == "RTFPos") text_.RTFPos = ToInt(value);
  else if (key == "RTFLen") text_.RTFLen = ToInt(value);
  else if (key == "HTMName") text_.HTMName = value;
  else if (key == "HTMFile") text_.HTMFile = value;
  // Keys with these beginnings stop here, known or not. A plain key starting with one of them
  // could therefore not be served by the table below; TestElement gets through because it begins
  // with "Test".
  if (key.rfind("Text", 0) == 0 || key.rfind("RTF", 0) == 0 || key.rfind("HTM", 0) == 0) return;
  if (key.rfind("Font", 0) == 0) {
    if (value.empty()) return;
    if (key == "FontMember") {
      hasFont_ = true;
      fontMember_ = value;
    } else if (key == "FontName") {
      WriteShortString(font_.Name, value);
    } else if (key == "FontSize") {
      font_.Size = static_cast<int16_t>(ToInt(value));
    } else if (key == "FontColor") {
      // In text components the color may be followed by a blank and further words, which are cut
      // off: "255 x" is read as 255. Without a blank the whole value is used.
      font_.Color = ToInt(type == ctText ? value.substr(0, value.find(' ')) : value);
    } else if (key == "FontStyle") {
      font_.Style = LettersToFontStyle(value);
    } else if (key == "FontCharset") {
      font_.Charset = static_cast<uint8_t>(ToInt(value));
    }
    return;
  }
  if (spec.MediaKind != 0 && key == std::string(spec.MediaName) + "Name") {
    mediaName_ = value;
    return;
  }
  if (spec.MediaKind != 0 && key == std::string(spec.MediaName) + "File") {
    mediaFile_ = value;
    return;
  }
  // A key that the type's table does not list falls through the loop and is ignored, so keys
  // foreign to the type do no harm to the rest of the block.
  for (const TKeySpec& k : spec.Keys) {
    if (k.Group != TKeyGroup::Plain || key != k.Key) continue;
    switch (k.Kind) {
      case TValueKind::Flag: SetField<uint8_t>(d_, slot_, k.Offset, value == "0" ? 0 : 1); break;
      case TValueKind::Int32: SetField<int32_t>(d_, slot_, k.Offset, ToInt(value)); break;
      case TValueKind::Button:
        // The value is cut to 20 characters to fit the 21-byte field beside its length byte.
        WriteShortString(d_.Slots[slot_].Record.data() + k.Offset, 21, value.substr(0, 20));
        break;
      case TValueKind::Byte:
        // A bad TestElement is reported and the component is kept. For the other byte keys the
        // exception goes up to Read and the component is given up.
        if (key == "TestElement") {
          try {
            SetField<uint8_t>(d_, slot_, k.Offset, static_cast<uint8_t>(ToInt(value) & 0xFF));
          } catch (const std::exception&) {
            ShowError("Cannot read test element");
          }
        } else {
          SetField<uint8_t>(d_, slot_, k.Offset, static_cast<uint8_t>(ToInt(value) & 0xFF));
        }
        break;
    }
    return;
  }
}

// A member carried before: found by its name, or the position after it,
// whose title is the text and whose slot data is the length; 0 when none.
int32_t SameTextMember(IRegistry* texts, const std::string& text, int32_t length) {
  int32_t found = 0;
  if (!texts->FindMember(text, found) || found <= 0) return 0;
  // The title alone does not identify a text, since two long texts can begin alike; the stated
  // length has to agree as well. The bound on the record count keeps the second candidate from
  // going past the last member.
  for (int32_t candidate : {found, found + 1}) {
    if (candidate > texts->CountMemberRecords()) continue;
    std::string title;
    int32_t p = candidate;
    texts->GetMemberTitle(p, title);
    if (title == text && texts->GetMemberSlotData(candidate) == length) return candidate;
  }
  return 0;
}

int32_t TComponentReader::ImportPlainText() {
  try {
    IRegistry* texts = Registry(rkText);
    if (!texts) throw std::runtime_error("No text registry");
    const std::string text = DecodeTextValue(text_.Text);
    const std::string& file = text_.TextFile;
    // A file that is missing or may not be used is no error here: the text carried inline is added
    // instead.
    if (!file.empty() && FileExistsPlain(file) && MayUseFile(db_, source_, file, false)) {
      int32_t found = 0;
      // When the inline text is as long as the stated length it is the whole text, so a member
      // found under it can be reused without opening the file.
      if (texts->FindMember(text, found) && found > 0 && static_cast<int32_t>(text.size()) == text_.TextLen)
        return found;
      if (const int32_t same = SameTextMember(texts, text, text_.TextLen)) return same;
      // A file that does not hold the stated text (reported) leaves the
      // text the element text carries.
      if (const int32_t whole = texts->AddTextFromFile(ResolveCaseInsensitive(NativePath(file)).string(),
                                                       text_.TextPos, text_.TextLen))
        return whole;
    }
    return texts->AddMember(text);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot import text from another system", e);
    return 0;
  }
}

int32_t TComponentReader::IntegrateRTFText() {
  try {
    IRegistry* texts = Registry(rkText);
    if (!texts) throw std::runtime_error("No text registry");
    const std::string name = DecodeTextValue(text_.RTFName);
    const std::string& file = text_.RTFFile;
    // Unlike plain text, RTF has no inline fallback: RTFName is only the title, so without the
    // file the component gets member 0.
    if (!FileExistsPlain(file)) {
      ShowError("File not found: " + file);
      return 0;
    }
    if (!MayUseFile(db_, source_, file, false)) return 0;
    // Looked up before the import, so that reading the same element text twice does not store the
    // RTF a second time.
    if (const int32_t same = SameTextMember(texts, name, text_.RTFLen)) return same;
    return texts->ImportRTFFile(ResolveCaseInsensitive(NativePath(file)).string(), text_.RTFPos, text_.RTFLen);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot integrate file RTF file", e);
    return 0;
  }
}

std::string StampText(const std::string& file) {
  struct stat st {};
  // A file that cannot be examined gives an empty stamp; IntegrateFile only compares and shows the
  // stamps, so this at most leads to a warning.
  if (::stat(file.c_str(), &st) != 0) return {};
  std::tm local{};
  const time_t seconds = st.st_mtim.tv_sec;
  ::localtime_r(&seconds, &local);
  const TDateTime t = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
                      EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, 0);
  // The nanoseconds are reduced to whole milliseconds: 123456789 adds ":123". Two files written
  // within the same second can thus still differ.
  return FormatDateTime("mmm d, yyyy, h:nn:ss", t) + ":" + Num(st.st_mtim.tv_nsec / 1000000);
}

int32_t TComponentReader::IntegrateFile(int kind, const std::string& name, const std::string& stored) {
  if (stored.empty()) return 0;
  const bool launcher = kind == rkScript || kind == rkProgram;
  try {
    // The stored path is matched to a file on disk without regard to letter case, and the tests
    // and imports below work with the resolved path.
    const std::string file = ResolveCaseInsensitive(NativePath(stored)).string();
    if (!FileExistsPlain(file)) {
      ShowError("File not found: " + stored);
      return 0;
    }
    // A refused file gives member 0 without a message, because the user has already answered the
    // question about it.
    if (!MayUseFile(db_, source_, file, launcher)) return 0;
    const bool inPlace = fileOption_ && CheckSecondaryStorage(file);
    IRegistry* registry = Registry(kind);
    if (!registry) throw std::runtime_error("No " + RegistryKindName(kind) + " registry");
    int32_t found = 0;
    if (registry->FindMember(name, found) && found > 0) {
      const std::string existing = MemberFile(registry, found);
      // The same name and the same size count as the same file, and the member is reused.
      // Different time stamps only bring a warning that shows both, since a copied file may carry
      // a new time.
      if (!existing.empty() && StoredFileSize(existing) == StoredFileSize(file)) {
        const std::string a = StampText(existing), b = StampText(file);
        if (a != b)
          ShowError("Warning! Reusing an existing registry member\r\n   File time stamping mismatch\r\n   Member=\"" +
                    name + "\"\r\n   Position=\"" + Num(found) + "\"\r\n   Existing file=" + existing +
                    "\r\n   Imported file=" + file + "\r\n   Existing stamp=" + a + "\r\n   Imported stamp=" + b);
        return found;
      }
    }
    // The file stays where it is and becomes the member's file. Otherwise the lines below copy it
    // into the collection under the given name.
    if (inPlace) return registry->ImportStorageFile(file);
    const int32_t member = registry->AddObjectFileNoUser(file, name);
    // The copy's slot stands for the file's old slot, so that the slot links
    // of transferred pages are renumbered to it.
    if (member != 0) MapImportedSlot(static_cast<uint8_t>(kind), member, file);
    return member;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot integrate file " + stored, e);
    return 0;
  }
}

// A file taken where it lies must lie in this collection or in the secondary
// storage it already uses; elsewhere it is copied. The secondary storage is
// never moved by imported text.
bool TComponentReader::CheckSecondaryStorage(const std::string& file) {
  const std::string folder = CollectionFolderOfElementPath(file);
  // An empty path matches nothing, so a collection without secondary storage does not accept a
  // file whose folder could not be determined. Letter case and a closing backslash make no
  // difference.
  const auto same = [](const std::string& a, const std::string& b) {
    return !a.empty() && !b.empty() && SameTextAscii(StripTrailingBackslash(a), StripTrailingBackslash(b));
  };
  if (same(folder, db_.CollectionPath) || same(folder, db_.Settings.SecondaryStoragePath)) return true;
  ShowError("Secondary storage conflict!\r\n   Storage requested: " + folder + "\r\n   Storage used: " +
            (db_.Settings.SecondaryStoragePath.empty() ? db_.CollectionPath : db_.Settings.SecondaryStoragePath) +
            "\r\n   The file is copied into this collection");
  // This is not a failure of the import: IntegrateFile goes on and copies the file.
  return false;
}

int32_t TComponentReader::SetFontFromText() {
  try {
    IRegistry* fonts = Registry(rkFont);
    if (!fonts) return 0;
    int32_t found = 0;
    // The name decides: an existing font is used even if its size, color or style differ from
    // those in the text, so imported text does not change fonts already in use.
    if (fonts->FindMember(fontMember_, found) && found > 0) return found;
    const std::string name = ReadShortString(font_.Name);
    // Member 0 leaves the component without a font of its own, which is also how a font named
    // DEFAULT is taken.
    if (name.empty() || UpperCaseAscii(name) == "DEFAULT") return 0;
    auto* fontRegistry = dynamic_cast<IFontRegistry*>(fonts);
    if (!fontRegistry) return 0;
    const int32_t member = fontRegistry->AddFont(font_, fontMember_, false);
    // The font gets the name used in the text, so that the next component naming it finds it in
    // the lookup above instead of adding another.
    fonts->RenameMember(member, fontMember_, false);
    return member;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot modify font", e);
    return 0;
  }
}

}  // namespace

int32_t ResolveHyperlink(TDatabase& db, const std::string& value, const TElementTextSource& source) {
  int32_t n = 0;
  try {
    n = ToInt(value);
  } catch (const std::exception&) {
    return 0;
  }
  // With a map, the map alone decides. If it leads from 12 to 340, a link to 12 becomes 340, and a
  // link to 13, which it does not hold, becomes 0 and does not point at some unrelated element.
  if (source.ElementMap) {
    const auto found = source.ElementMap->find(n);
    return found != source.ElementMap->end() ? found->second : 0;
  }
  // Without a map a number makes sense only inside its own collection; text from elsewhere loses
  // the link.
  return SameTextAscii(source.Collection, db.CollectionPath) ? n : 0;
}

namespace {

bool ReadComponentLines(TDatabase& db, TComponentData& d, TLineQueue& list, int slot, bool fileOption,
                        TElementTextSource& source) {
  try {
    const std::string line = list.Pop();
    if (line.find("Begin Component #") == std::string::npos) {
      ShowError("Wrong component initialization sequence");
      return false;
    }
    // An empty block fills no slot. The false result makes LoadFromLines offer the same slot to
    // the next block.
    if (list.Empty() || list.Front().find("End Component #") != std::string::npos) {
      list.Drop();
      return false;
    }
    std::string key, value;
    list.PopKeyValue(key, value);
    // Type has to be the first key, because the slot's record can be laid out only once the type
    // is known and the later keys write into that record.
    if (IsWrongToken(key, "Type")) return false;
    const uint8_t type = StrToComponentType(value);
    if (d.AllocateComponent(slot, type) == 0) return false;
    TComponentReader reader(db, d, slot, fileOption, source);
    if (reader.Read(list, type)) return true;
    // A component that could not be read is not left counted.
    d.DeleteComponent(slot);
    return false;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot read component #" + Num(slot), e);
    return false;
  }
}

void LoadFromLines(TDatabase& db, TComponentData& d, TLineQueue& list, bool isTemplate, bool fileOption,
                   TElementTextSource& source) {
  // The slots are filled from 1 upwards, so the data must be empty at the start; otherwise old and
  // new components would mix.
  if (d.ComponentNo != 0) {
    ShowError("DComponentNo<>0 in TComponentData.LoadFromList");
    return;
  }
  try {
    // Asked before anything in the data changes and before the first member is imported, since the
    // import methods act on the answers.
    CheckNamedFiles(db, list.Rest(), source);
    d.Modified = true;
    d.ResetElementParameters(!isTemplate);
    std::string key, value, tasklistName, taskName, categoryName;
    double taskValue = 0, taskTime = 0;
    int32_t categoryRoot = 0, categoryHook = 0;
    // A bad number in a parameter is replaced by the fallback, so one damaged line does not stop
    // the loading of the components.
    auto number = [](const std::string& v, int32_t fallback) {
      try {
        return ToInt(v);
      } catch (const std::exception&) {
        return fallback;
      }
    };
    auto real = [](const std::string& v) {
      double x = 0;
      int code = 0;
      ValDecimal(v, x, code);
      return code == 0 ? x : 0.0;
    };
    TElementParameters& p = d.Parameters;
    // Parameters may come in any order and unknown keys are passed over. The loop leaves key and
    // value at the ComponentNo line, and the code after it reads the count from them.
    while (!list.Empty()) {
      list.PopKeyValue(key, value);
      const std::string k = UpperCaseAscii(key);
      if (k == "COMPONENTNO") break;
      if (k == "ELEMENTCOLOR") p.ElementColor = number(value, p.ElementColor);
      else if (k == "AUTOPLAY") p.AutoPlay = value == "1";
      else if (k == "SCALED") p.Scaled = value == "1";
      else if (k == "BACKGROUNDSTYLE") {
        const std::string u = UpperCaseAscii(value);
        p.BackgroundStyle = u == "CENTER" ? 1 : u == "TOPLEFT" ? 2 : u == "STRETCH" ? 3 : 0;
      } else if (k == "READPOINTSTART") p.ReadPointStart = number(value, 0);
      else if (k == "READPOINTLENGTH") p.ReadPointLength = static_cast<uint16_t>(number(value, 0));
      else if (k == "READPOINTCOMPONENT") p.ReadPointComponent = static_cast<uint8_t>(number(value, 0));
      else if (k == "READPOINTSCROLLTOP") p.ReadPointScrollTop = number(value, 0);
      else if (k == "HYPERLINK") p.Hyperlink = ResolveHyperlink(db, value, source);
      else if (!isTemplate && k == "TASKLISTNAME") tasklistName = value;
      else if (!isTemplate && k == "TASKNAME") taskName = value;
      else if (!isTemplate && k == "TASKVALUE") taskValue = real(value);
      else if (!isTemplate && k == "TASKTIME") taskTime = real(value);
      else if (!isTemplate && k == "CATEGORYNAME") categoryName = value;
      else if (!isTemplate && k == "CATEGORYROOT") categoryRoot = number(value, 0);
      else if (!isTemplate && k == "CATEGORYHOOK") categoryHook = number(value, 0);
    }
    // If the lines ran out before ComponentNo, key still holds some other name, and the loading
    // ends without components.
    if (IsWrongToken(key, "ComponentNo")) return;
    const int expected = number(value, 0);
    // The slot number advances only after a component was read, so failed blocks leave no gap: if
    // the second of three fails, the third goes into slot 2, and the count check below reports 3
    // against 2.
    for (int i = 1; !list.Empty() && i <= expected && i <= MaxComponents;)
      if (ReadComponentLines(db, d, list, i, fileOption, source)) ++i;
    if (d.ComponentNo != expected) ShowCountMismatch("component", expected, d.ComponentNo);
    d.RegisterMembers();
    if (!isTemplate) {
      // Task and category come after the components and are not taken for templates. IntegrateTask
      // returns the task and fills in the tasklist, and both numbers are needed to name a task.
      if (!tasklistName.empty()) {
        int32_t tasklist = 0;
        const int32_t task =
            ContentsSeam->IntegrateTask(d.ParentElement, tasklistName, taskName, tasklist, taskTime, taskValue);
        p.Tasklist = tasklist;
        p.Task = task;
      }
      if (!categoryName.empty())
        p.Category = ExchangeSeam->IntegrateCategory(d.ParentElement, categoryName, categoryRoot, categoryHook);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error loading template from a string list", e);
  }
}

}  // namespace

bool ReadComponent(TDatabase& db, TComponentData& d, std::vector<std::string>& list, int slot, bool fileOption,
                   TElementTextSource& source) {
  TLineQueue lines(list);
  return ReadComponentLines(db, d, lines, slot, fileOption, source);
}

void LoadFromList(TDatabase& db, TComponentData& d, std::vector<std::string>& list, bool isTemplate,
                  bool fileOption, TElementTextSource& source) {
  TLineQueue lines(list);
  LoadFromLines(db, d, lines, isTemplate, fileOption, source);
}

std::vector<std::string> ReadTemplateLines(std::istream& file) {
  // Read in pieces, so that a large file chosen by mistake is refused
  // before it is held whole.
  std::string text;
  char piece[65536];
  // At the end of the file read fails but gcount still tells how much arrived, so the last short
  // piece is kept: 70000 bytes come as 65536 and 4464.
  while (file.read(piece, sizeof piece) || file.gcount() > 0) {
    text.append(piece, static_cast<size_t>(file.gcount()));
    if (text.size() > MaxTemplateFileBytes) throw std::runtime_error("The file is too large for a template");
  }
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Reading stops at the end of the first element, so what follows it in a larger export does
    // not get into the template.
    if (line.find("End Element #") != std::string::npos) break;
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    // The indentation of nested blocks is cut, because the component keys are compared exactly
    // from their first character.
    lines.push_back(line.substr(line.find_first_not_of(" \t")));
  }
  return lines;
}

// A trial run over the lines that imports nothing and throws at the first thing it cannot accept,
// so a caller can refuse a file while its element is still untouched. It must follow the same
// block rules as ReadComponentLines.
void CheckTemplateLines(const std::vector<std::string>& lines) {
  const auto keyOf = [](const std::string& line, std::string& value) {
    const size_t eq = line.find('=');
    // A line without an equals sign gives an empty key and leaves value as it was, so value may be
    // used only after the key has matched.
    if (eq == std::string::npos) return std::string();
    std::string key = line.substr(0, eq);
    TrimCharSet(key, MakeCharSet(" "), true, true);
    value = line.substr(eq + 1);
    return key;
  };
  size_t i = 0;
  std::string value;
  while (i < lines.size() && !SameTextAscii(keyOf(lines[i], value), "ComponentNo")) ++i;
  if (i == lines.size()) throw std::runtime_error("The file holds no component data (no \"ComponentNo=\" line)");
  // Stays -1 when the value is not a number, so the range test below refuses that case together
  // with negative counts and counts above MaxComponents.
  int count = -1;
  try {
    count = ToInt(value);
  } catch (const std::exception&) {
  }
  if (count < 0 || count > MaxComponents) throw std::runtime_error("Wrong component count: " + value);
  ++i;
  // The blocks as ReadComponent takes them; an empty block is passed over.
  for (int n = 1; n <= count;) {
    const std::string which = "component #" + Num(n);
    if (i == lines.size()) throw std::runtime_error("The file ends before " + which);
    if (lines[i++].find("Begin Component #") == std::string::npos)
      throw std::runtime_error("No \"Begin Component #\" line at " + which);
    // The block number does not advance for an empty block, so the count refers to the blocks that
    // hold a component.
    if (i < lines.size() && lines[i].find("End Component #") != std::string::npos) {
      ++i;
      continue;
    }
    uint8_t type = 0;
    // The test for the end of the lines comes first, as the next one reads lines[i].
    if (i == lines.size() || !SameTextAscii(keyOf(lines[i], value), "Type") || !KeywordType(value, type))
      throw std::runtime_error("No known type at " + which);
    while (i < lines.size() && lines[i].find("End Component") == std::string::npos) ++i;
    if (i == lines.size()) throw std::runtime_error("The file ends inside " + which);
    ++i;
    ++n;
  }
}

void LoadFromTemplateFile(TDatabase& db, TComponentData& d, std::istream& file, bool isTemplate, bool fileOption,
                          TElementTextSource& source) {
  // Checked before the stream is read, so a refused call leaves the data unmarked and the file
  // unread.
  if (d.ComponentNo != 0) {
    ShowError("DComponentNo<>0 in LoadFromTemplateFile");
    return;
  }
  try {
    d.Modified = true;
    std::vector<std::string> lines = ReadTemplateLines(file);
    LoadFromList(db, d, lines, isTemplate, fileOption, source);
  } catch (const std::exception& e) {
    ShowExceptionError("Error loading template from a text file", e);
  }
}

// ---- the element block ---------------------------------------------------------------------

namespace {

// The result is the position in the list, so the names must be given in the order of the stored
// codes. The callers pass 255 as the fallback to recognize a name that is not listed.
uint8_t NameIndex(const std::string& value, std::initializer_list<const char*> names, uint8_t fallback) {
  uint8_t i = 0;
  for (const char* n : names) {
    if (SameTextAscii(value, n)) return i;
    ++i;
  }
  return fallback;
}

}  // namespace

int32_t ElementTextDateToDay(TDatabase& db, const std::string& text) {
  int day = 0, month = 0, year = 0;
  if (std::sscanf(text.c_str(), "%d.%d.%d", &day, &month, &year) != 3) throw std::invalid_argument(text);
  // Two-digit years go to the hundred years from 49 before the current one to 50 after it. In
  // 2024, 74 becomes 2074, while 75 gives 2075, which is past the limit, and so becomes 1975. The
  // second correction serves the end of a century: in 2060, 05 gives 2005 and becomes 2105.
  if (year < 100) {
    int thisYear, m, d;
    DecodeDate(Now(), thisYear, m, d);
    year += thisYear / 100 * 100;
    if (year > thisYear + 50) year -= 100;
    if (year <= thisYear - 50) year += 100;
  }
  return db.DateToDay(year, month, day);
}

namespace {

// What the reader put right (a wrong key, a bad value replaced by its
// default) goes into the running import's log and report. A paste has
// neither: it reports an incomplete block itself, and defaults stand in for
// bad values of a complete one.
void ReportReaderFault(const std::string& text) {
  if (ProgressBox) ProgressBox->AddMessage(text, true);
  else if (ReportToFile) WriteReportLine(text);
}

// A whole number of a field of the element record; out of its range throws.
template <typename T>
T FieldNumber(const std::string& value) {
  const int32_t n = ToInt(value);
  // Refused instead of cut to size: "300" for a one-byte field throws, where a plain cast would
  // store 44.
  if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max())
    throw std::out_of_range("Out of range: " + value);
  return static_cast<T>(n);
}

// A factor with a point or a comma, in thousandths; a bad value is reported
// and the default stands.
uint16_t FactorValue(const std::string& key, const std::string& value, double fallback) {
  double x = 0;
  int code = 0;
  ValDecimal(value, x, code);
  // The negated comparison also catches a value that is not a number. The upper limit is the
  // largest that fits 16 bits in thousandths, 65535.
  if (code != 0 || !(x >= 0) || x > 65.535) {
    ReportReaderFault("Wrong " + key + ": " + value);
    x = fallback;
  }
  return static_cast<uint16_t>(RoundHalfEven(x * 1000));
}

// A repetition before the collection's first day is kept as it is: the
// integration of the record (IntegrateElement) moves the next repetition to
// day 1, scaling the U-Factor with the interval, as for an XML import.
int32_t LastRepetitionValue(TDatabase& db, const std::string& text, int32_t element) {
  // A plain 0 stands for no repetition and is not treated as a wrong date.
  if (text == "0") return 0;
  int32_t day = 0;
  try {
    day = ElementTextDateToDay(db, text);
    // The day must fit the 16-bit field the caller stores it in; one outside is reported and
    // becomes 0 like an unreadable date.
    if (day < std::numeric_limits<int16_t>::min() || day > std::numeric_limits<int16_t>::max())
      throw std::out_of_range(text);
  } catch (const std::exception&) {
    ReportReaderFault("Wrong date of the last repetition: " + text + " (El=" + Num(element) + ")");
    return 0;
  }
  return day;
}

// The learning-data keys, in the order the writer gives them; the first key
// out of place ends the block and the later fields keep their defaults.
// Lines up to the end of the learning data block (it too) or of the element
// (not it) are passed over.
void SkipElementInfo(TLineQueue& list) {
  while (!list.Empty() && list.Front().find("End ElementInfo #") == std::string::npos &&
         list.Front().find("End Element #") == std::string::npos)
    list.Drop();
  // The end line of the learning data is taken along, but the end of the element is left for
  // ParseElementText, which needs it to mark the block complete.
  if (!list.Empty() && list.Front().find("End ElementInfo #") != std::string::npos) list.Drop();
}

void ReadElementInfoBlock(TDatabase& db, TLineQueue& list, TElementTextBlock& block) {
  static const char* const keys[] = {"Title",       "Type",     "Status",         "FirstGrade",       "Ordinal",
                                     "Repetitions", "Lapses",   "Interval",       "LastRepetition",   "AFactor",
                                     "UFactor",     "RepetitionHistory", "ForgettingIndex"};
  TItemInfo& info = block.Info;
  std::string key, value;
  try {
    for (const char* expected : keys) {
      // The block ended before all keys were read. Its end line stays in the queue, and
      // ParseElementText passes over it.
      if (list.Empty() || list.Front().find("End ElementInfo #") != std::string::npos ||
          list.Front().find("End Element #") != std::string::npos) {
        ReportReaderFault("Wrong token found in the parsed text file\r\n   Expected=" + std::string(expected));
        return;
      }
      list.PopKeyValue(key, value);
      if (!SameTextAscii(key, expected)) {
        ReportReaderFault("Wrong token found in the parsed text file\r\n   Expected=" + std::string(expected) +
                               "\r\n   Found=" + key);
        SkipElementInfo(list);
        return;
      }
      const std::string k = expected;
      if (k == "Title") block.Title = value;
      else if (k == "Type") {
        info.ElementType = NameIndex(value, {"Topic", "Item", "Task", "Neutral"}, 255);
        // 255 is no valid type but the mark of NameIndex for an unknown name. It is replaced at
        // once, so it does not reach the stored record.
        if (info.ElementType == 255) {
          ReportReaderFault("Wrong element type: " + value);
          info.ElementType = etItem;
        }
      } else if (k == "Status") {
        info.Status = NameIndex(value, {"Pending", "Memorized", "Dismissed", "Deleted"}, 255);
        if (info.Status == 255) {
          ReportReaderFault("Wrong element status: " + value);
          // An element whose status cannot be told comes in as dismissed, which puts it neither
          // into the pending queue nor into the schedule.
          info.Status = esDismissed;
        }
      } else if (k == "FirstGrade") info.FirstGrade = FieldNumber<uint8_t>(value);
      else if (k == "Ordinal") {
        double x = 0;
        int code = 0;
        ValDecimal(value, x, code);
        // Infinity and not-a-number can pass the conversion but cannot serve as an ordinal, so
        // they get the default of 100 as well.
        if (code != 0 || !std::isfinite(x)) {
          ReportReaderFault("Wrong ordinal: " + value);
          x = 100;
        }
        info.Ordinal = DoubleToReal48(x);
      } else if (k == "Repetitions") info.Repetitions = FieldNumber<uint8_t>(value);
      else if (k == "Lapses") info.Lapses = FieldNumber<uint8_t>(value);
      else if (k == "Interval") info.Interval = FieldNumber<uint16_t>(value);
      else if (k == "LastRepetition")
        info.LastRepetition = static_cast<int16_t>(LastRepetitionValue(db, value, block.SourceElement));
      else if (k == "AFactor") info.AFactor = FactorValue("AFactor", value, 3.5);
      else if (k == "UFactor") info.UFactor = FactorValue("UFactor", value, 2.0);
      else if (k == "RepetitionHistory") info.HistoryHead = 0;  // the history is stored anew
      else if (k == "ForgettingIndex") info.ForgettingIndex = FieldNumber<uint8_t>(value);
    }
    if (!list.Empty() && list.Front().find("End ElementInfo #") != std::string::npos) {
      list.Drop();
    } else {
      ReportReaderFault("Expected: End ElementInfo #\r\n   Found: " +
                             (list.Empty() ? std::string() : list.Front()));
    }
  } catch (const std::exception&) {
    // Numbers that FieldNumber refuses end up here. The fields read before the bad one stay, the
    // later ones keep their defaults, and the queue moves past the block.
    ReportReaderFault("Error reading element data at #" + Num(block.SourceElement));
    SkipElementInfo(list);
  }
}

}  // namespace

int32_t ElementBlockNumber(const std::string& line) {
  const size_t begin = line.find("Begin Element #");
  if (begin == std::string::npos) return 0;
  std::string number = line.substr(begin + std::strlen("Begin Element #"));
  // The number ends at the first blank: "Begin Element #57 x" gives 57. Without a blank the whole
  // rest is used.
  number = number.substr(0, number.find(' '));
  try {
    const int32_t n = ToInt(number);
    return n > 0 ? n : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

TElementTextBlock ParseElementText(TDatabase& db, std::vector<std::string>& lines, TElementTextSource& source) {
  TLineQueue list(lines);
  return ParseElementText(db, list, source);
}

TElementTextBlock ParseElementText(TDatabase& db, TLineQueue& list, TElementTextSource& source) {
  TElementTextBlock block;
  std::string line, key, value;
  while (!list.Empty() && list.Front().rfind("Begin Element #", 0) != 0) list.Drop();
  // Lines before the first element are passed over, so a heading in front of it does no harm, but
  // a text without any element is an error.
  if (list.Empty()) throw std::runtime_error("No valid element data found");
  line = list.Pop();
  block.SourceElement = ElementBlockNumber(line);
  if (block.SourceElement <= 0) throw std::runtime_error("No valid element number: " + line);
  TItemInfo& info = block.Info;
  // These defaults stand for a text without learning data and for fields that the block leaves
  // out.
  db.InitItemInfo(info, etItem);
  while (!list.Empty()) {
    // This may refer to the line inside the queue, so it must not be used once the line is taken
    // off. The branches below that remove lines go on to the next round or leave the loop.
    const std::string& front = list.Front();
    if (front.find("End Element #") != std::string::npos) {
      list.Drop();
      // Set at the end line alone, so a caller can tell a whole element from one cut off in the
      // middle.
      block.Complete = true;
      break;
    }
    if (front.find("Begin ElementInfo #") != std::string::npos) {
      list.Drop();
      ReadElementInfoBlock(db, list, block);
      continue;
    }
    // Left over when ReadElementInfoBlock stopped early at this line.
    if (front.find("End ElementInfo #") != std::string::npos) {
      list.Drop();
      continue;
    }
    if (front.find("Begin RepHist #") != std::string::npos) {
      list.Drop();
      // The history's lines up to and with the one that ends it.
      std::vector<std::string> history;
      while (!list.Empty()) {
        history.push_back(list.Pop());
        if (IsRepetitionHistoryEnd(history.back())) break;
      }
      // The records still carry the element number of the source; ApplyElementTextBlock replaces
      // it before they are saved.
      db.RepetitionHistory().ReadRepetitionHistoryList(history, block.Records);
      block.History = true;
      continue;
    }
    // The writers indent the lines of a block: the key starts after the blanks.
    const size_t keyStart = std::min(front.find_first_not_of(" \t"), front.size());
    if (front.find("Begin Component #") != std::string::npos ||
        UpperCaseAscii(front.substr(keyStart, 12)) == "ELEMENTCOLOR") {
      // The component data runs from its first parameter to its last block.
      while (!list.Empty() && list.Front().find("Begin RepHist #") == std::string::npos &&
             list.Front().find("End Element #") == std::string::npos)
        block.Components.push_back(list.Pop());
      continue;
    }
    list.PopKeyValue(key, value);
    // The collection is noted in the source as well, because ResolveHyperlink compares it later,
    // when the component lines are read.
    if (SameTextAscii(key, "Source")) source.Collection = block.Source = value;
    else if (SameTextAscii(key, "Title")) block.Title = value;
    else if (SameTextAscii(key, "ParentTitle")) block.ParentTitle = value;
    else if (SameTextAscii(key, "Parent")) {
      try {
        block.Parent = ToInt(value);
      } catch (const std::exception&) {
        ReportReaderFault("Wrong parent " + value);
        block.Parent = 0;
      }
    }
  }
  return block;
}

void SaveElementTextComponents(TDatabase& db, TElementTextBlock& block, int32_t element, TElementTextSource& source,
                               std::vector<int32_t>* scripts) {
  // A text without component data leaves the element's stored components as they are.
  if (block.Components.empty()) return;
  // A separate object on the same database, so that what db.ComponentData currently holds is not
  // overwritten by the import.
  TComponentData data(db.ComponentData->Database);
  // Needed before the loading, as the task and the category are integrated for this element.
  data.ParentElement = element;
  LoadFromList(db, data, block.Components, false, source.LeaveFilesInPlace, source);
  // Gathers the script members of the components, each once, for a caller that passes a list;
  // without one the loop does not run.
  for (int c = 1; scripts && c <= data.ComponentNo; ++c) {
    if (data.GetComponentType(c) != ctScript) continue;
    const int32_t member = data.GetScriptMember(c);
    if (member > 0 && std::find(scripts->begin(), scripts->end(), member) == scripts->end()) scripts->push_back(member);
  }
  data.ParentElement = element;
  data.Modified = true;
  data.Save(element);
}

void ApplyElementTextBlock(TDatabase& db, TElementTextBlock& block, int32_t element, TElementTextSource& source) {
  // The components are saved first, then the learning record is integrated, and the history
  // follows last, under the number of the new element.
  SaveElementTextComponents(db, block, element, source);
  db.IntegrateElement(element, block.Info);
  if (block.History && !block.Records.empty()) {
    for (TRepetitionRecord& r : block.Records) r.Element = element;
    db.SaveElementHistory(block.Records);
  }
}

int32_t ReadElementText(TDatabase& db, std::vector<std::string>& lines, int32_t parent, TElementTextSource& source) {
  TLineQueue list(lines);
  return ReadElementText(db, list, parent, source);
}

int32_t ReadElementText(TDatabase& db, TLineQueue& list, int32_t parent, TElementTextSource& source) {
  try {
    TElementTextBlock block = ParseElementText(db, list, source);
    // A deleted element is not brought in. The result 0 is the same as for a failure, but no
    // message is shown.
    if (block.Info.Status == esDeleted) return 0;
    // The element is created with the type from the text as the last child of the parent. Its
    // number is known only from here on, and the title, components and history all need it.
    const int32_t element = db.AddNewElement(0, parent, static_cast<TElementType>(block.Info.ElementType), lmLastChild);
    if (element <= 0) return 0;
    db.SetTitleText(element, block.Title);
    ApplyElementTextBlock(db, block, element, source);
    return element;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot read element text", e);
    return 0;
  }
}

}  // namespace kv
