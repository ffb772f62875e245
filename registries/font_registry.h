#pragma once
// The font registry (kind 2): each member's Slot is the number of its
// 59-byte TFontRecord in registry\font.dat. A font member is shared: storing
// a font into it changes the font of every text that uses it.
#include <string>

#include "foundation/font_record.h"
#include "registries/data_registry.h"

namespace kv {

// Parts of a font record that a change may touch.
enum TFontPart : uint8_t {
  fpWhole = 0,
  fpSize = 1,
  fpStyle = 2,
  fpColor = 3,
  fpName = 4,
  fpCharset = 5,
};

class TFontRegistry final : public TDataFileRegistry, public IFontRegistry {
 public:
  explicit TFontRegistry(std::string collectionFolder);

  // Appends the record and adds a member for it; an empty name becomes the
  // record's description ("Arial, 12, Red"). 0 when refused or failed.
  int32_t AddFont(const TFontRecord& record, const std::string& name, bool askUnique) override;
  // A font of the program under an automatic name; 0 on failure.
  int32_t RegisterFont(const TFont& font);
  // The font dialog (starting at font when given, else the default font)
  // and the chosen font registered; 0 when cancelled.
  int32_t ChooseAndRegisterFont(const TFont* font);
  // Writes record n (-1: a new record at the end), only the given part of an
  // existing one; the record number, 0 on failure.
  int32_t WriteFontRecordPart(int32_t n, const TFontRecord& record, TFontPart part);
  // The part of the font into the member's record; a member without a
  // record gets a new one.
  void StoreFont(int32_t position, const TFont& font, TFontPart part);
  // The member's record; the collection's default font for a member without
  // a record or an invalid position. The default text font setting that
  // names a member without a record is cleared.
  void GetFontRecord(int32_t& position, TFontRecord& record) override;
  int32_t FontRecordCount() override { return DataRecordCount(); }
  bool ReadFontRecord(int32_t n, TFontRecord& record) override { return ReadDataRecord(n, &record); }
  int32_t WriteFontRecord(int32_t n, const TFontRecord& record) override {
    return WriteFontRecordPart(n, record, fpWhole);
  }
  void DefaultFontRecord(TFontRecord& record);
  // The collection's default font, then the member's (position 0: none).
  void AssignToFont(int32_t& position, TFont& font);
  // The font dialog on the member's font; the chosen part is stored in the
  // member (position 0: the collection's default font is set).
  void EditFont(int32_t position) { EditFontMember(position, fpWhole); }
  void EditFontMember(int32_t position, TFontPart part);

 protected:
  // A lost record stands as the collection's default font.
  void InitDataRecord(void* record) override;
};

// The font record with only one part taken from source.
void MergeFontRecordPart(TFontRecord& target, const TFontRecord& source, TFontPart part);

}  // namespace kv
