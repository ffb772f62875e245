#pragma once
// The font registry (kind 2, "font"): each member's Slot is its record number
// in registry\font.dat, a typed file of 59-byte font records opened and closed
// with the registry's own files. Component texts and plain text members name
// font members.
#include <cstdint>
#include <string>

#include "foundation/font_record.h"
#include "registries/data_registry.h"

namespace kv {

// The parts of a font record a write may change alone.
enum TFontPart : uint8_t { fpWhole = 0, fpSize = 1, fpStyle = 2, fpColor = 3, fpName = 4, fpCharset = 5 };

class TFontRegistry final : public TDataFileRegistry, public IFontRegistry {
 public:
  explicit TFontRegistry(std::string collectionFolder);

  // An empty name becomes the record's description ("Arial, 12, Black");
  // the name is made unique (asked when askUnique). 0 when cancelled.
  int32_t AddFont(const TFontRecord& record, const std::string& name, bool askUnique) override;
  int32_t RegisterFont(const TFont& font);
  // The font dialog (starting at font when given) and the chosen font
  // registered; 0 when cancelled.
  int32_t ChooseAndRegisterFont(const TFont* font);
  // Record n of font.dat (-1: a new record at the end); the number written.
  int32_t WriteFontRecord(int32_t recordNo, const TFontRecord& record);
  int32_t WriteFontRecordPart(int32_t recordNo, const TFontRecord& record, TFontPart part);
  // The part of the font written into the member's record; a member without
  // a record gets one.
  void StoreFont(int32_t position, const TFont& font, TFontPart part);
  // The member's font; the collection's default font for a member without a
  // record (and for an invalid position).
  void GetFontRecord(int32_t& position, TFontRecord& record) override;
  void DefaultFontRecord(TFontRecord& record);
  void AssignToFont(int32_t& position, TFont& font);
  void EditFont(int32_t position) { EditFontMember(position, fpWhole); }
  void EditFontMember(int32_t position, TFontPart part);
};

}  // namespace kv
