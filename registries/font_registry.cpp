/*
 * Keeps fonts as fixed-size records in a data file and ties each to a named member through the
 * member's slot, which is the record's number. Adding writes the record first and the member after
 * it; storing into a member rewrites the record at its slot, or appends one and sets the slot.
 * Reads begin with the collection's default font and replace it only when a stored record is
 * found. File work runs within a TFilesBracket, and its exceptions end in a message instead of
 * reaching the caller.
 */
#include "registries/font_registry.h"

#include <cstring>

#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "collection/collection_view.h"
#include "registries/registry_dialogs.h"
#include "registries/registry_exchange.h"

namespace kv {

TFontRegistry::TFontRegistry(std::string collectionFolder)
    : TDataFileRegistry(rkFont, "font", "font.dat", sizeof(TFontRecord), std::move(collectionFolder)) {
  // Runs in this constructor's body, when virtual calls already reach this class's overrides; from
  // the base constructor they would not.
  Initialize();
}

void TFontRegistry::InitDataRecord(void* record) {
  TFontRecord r{};
  // The caller's buffer is untyped and must hold sizeof(TFontRecord) bytes, so the record is built
  // here and copied over whole.
  DefaultFontRecord(r);
  std::memcpy(record, &r, sizeof r);
}

void MergeFontRecordPart(TFontRecord& target, const TFontRecord& source, TFontPart part) {
  switch (part) {
    case fpWhole: target = source; break;
    case fpSize: target.Size = source.Size; break;
    case fpStyle: target.Style = source.Style; break;
    case fpColor: target.Color = source.Color; break;
    case fpName: target.Name = source.Name; break;
    case fpCharset: target.Charset = source.Charset; break;
  }
}

int32_t TFontRegistry::AddFont(const TFontRecord& record, const std::string& name, bool askUnique) {
  std::string n = name.empty() ? FontRecordToText(record) : name;
  try {
    // Asked before anything is written, so a refused name leaves no record without a member in the
    // data file.
    if (!AskUniqueName(n, askUnique)) return 0;
    TFilesBracket files(*this);
    const int32_t slot = WriteFontRecordPart(-1, record, fpWhole);
    if (slot == 0) return 0;
    return AddObjectMember(n, slot);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot add font: " + n, e);
    return 0;
  }
}

int32_t TFontRegistry::RegisterFont(const TFont& font) {
  try {
    TFontRecord record{};
    FontToFontRecord(font, record);
    return AddFont(record, {}, true);
  } catch (const std::exception& e) {
    ShowExceptionError("Error adding font " + font.Name, e);
    return 0;
  }
}

int32_t TFontRegistry::ChooseAndRegisterFont(const TFont* font) {
  TFontRecord record{};
  if (font) FontToFontRecord(*font, record);
  else DefaultFontRecord(record);
  if (!RegistryDialogsSeam->ChooseFont(record)) return 0;
  TFont chosen;
  FontRecordToFont(chosen, record);
  return RegisterFont(chosen);
}

int32_t TFontRegistry::WriteFontRecordPart(int32_t n, const TFontRecord& record, TFontPart part) {
  try {
    TFilesBracket files(*this);
    TFontRecord r = record;
    if (n == -1) {
      // Records count from 1: with two in the file the new one is number 3. The part plays no role
      // here.
      n = DataRecordCount() + 1;
    } else if (part != fpWhole) {
      // The stored record is the base, so the other parts survive: size 30 merged into Arial 12
      // gives Arial 30. If it cannot be read, the given record is written whole.
      TFontRecord old{};
      if (ReadDataRecord(n, &old)) {
        r = old;
        MergeFontRecordPart(r, record, part);
      }
    }
    WriteDataRecord(n, &r);
    return n;
  } catch (const std::exception& e) {
    ShowExceptionError("Error writing font record slot", e);
    return 0;
  }
}

void TFontRegistry::StoreFont(int32_t position, const TFont& font, TFontPart part) {
  try {
    if (IsInvalidPosition(position)) return;
    TFilesBracket files(*this);
    TFontRecord record{};
    FontToFontRecord(font, record);
    const int32_t slot = GetMemberSlot(position);
    if (slot > 0) {
      WriteFontRecordPart(slot, record, part);
      return;
    }
    // A member without a record starts from the default font.
    TFontRecord whole{};
    DefaultFontRecord(whole);
    MergeFontRecordPart(whole, record, part);
    const int32_t n = WriteFontRecordPart(-1, whole, fpWhole);
    // A failed write returns 0, and the member then stays without a slot rather than naming a
    // record that does not exist.
    if (n > 0) SetMemberSlot(position, n);
  } catch (const std::exception& e) {
    ShowExceptionError("Error writing font record", e);
  }
}

void TFontRegistry::DefaultFontRecord(TFontRecord& record) {
  InitFontRecord(record);
  CollectionViewSeam->CollectionFont(false, record);
}

void TFontRegistry::GetFontRecord(int32_t& position, TFontRecord& record) {
  // Filled in first, so the early return and a caught failure both leave the caller with the
  // default font.
  DefaultFontRecord(record);
  if (position <= 0 || IsInvalidPosition(position)) return;
  try {
    TFilesBracket files(*this);
    const int32_t slot = GetMemberSlot(position);
    TFontRecord stored{};
    if (slot > 0 && ReadDataRecord(slot, &stored)) {
      record = stored;
      return;
    }
    // The default text font names a member without a font: it is dropped.
    if (position == CollectionViewSeam->DefaultTextFontMember()) CollectionViewSeam->ClearDefaultTextFontMember();
  } catch (const std::exception&) {
    ReportAccessError("Cannot get registry font");
  }
}

void TFontRegistry::AssignToFont(int32_t& position, TFont& font) {
  try {
    TFontRecord record{};
    DefaultFontRecord(record);
    if (position != 0) GetFontRecord(position, record);
    FontRecordToFont(font, record);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot retrieve font from the font registry", e);
  }
}

void TFontRegistry::EditFontMember(int32_t position, TFontPart part) {
  try {
    TFontRecord record{};
    // GetFontRecord takes the position by reference; the copy keeps the original for the test and
    // the store below.
    int32_t p = position;
    GetFontRecord(p, record);
    if (!RegistryDialogsSeam->ChooseFont(record)) return;
    // The default font is replaced whole here, whatever part was asked for.
    if (position == 0) {
      CollectionViewSeam->SetDefaultFont(record);
      return;
    }
    TFont font;
    FontRecordToFont(font, record);
    StoreFont(position, font, part);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot edit font #" + std::to_string(position), e);
  }
}

}  // namespace kv
