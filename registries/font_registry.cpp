#include "registries/font_registry.h"

#include <stdexcept>

#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "registries/registry_host.h"

namespace kv {

namespace {

void CopyPart(TFontRecord& target, const TFontRecord& source, TFontPart part) {
  switch (part) {
    case fpWhole: target = source; break;
    case fpSize: target.Size = source.Size; break;
    case fpStyle: target.Style = source.Style; break;
    case fpColor: target.Color = source.Color; break;
    case fpName: target.Name = source.Name; break;
    case fpCharset: target.Charset = source.Charset; break;
  }
}

}  // namespace

TFontRegistry::TFontRegistry(std::string collectionFolder)
    : TDataFileRegistry(rkFont, "font", "font.dat", sizeof(TFontRecord), std::move(collectionFolder)) {}

int32_t TFontRegistry::AddFont(const TFontRecord& record, const std::string& name, bool askUnique) {
  std::string unique = name.empty() ? FontRecordToText(record) : name;
  try {
    if (!AskUniqueName(unique, askUnique)) return 0;
    TFilesBracket files(*this);
    const int32_t recordNo = WriteFontRecord(-1, record);
    if (recordNo <= 0) throw std::runtime_error("the font record was not written");
    const int32_t position = AddObjectMember(unique, recordNo);
    if (position == 0) throw std::runtime_error("the member was not added");
    return position;
  } catch (const std::exception&) {
    ShowError("Cannot add font: " + unique);
    return 0;
  }
}

int32_t TFontRegistry::RegisterFont(const TFont& font) {
  try {
    TFontRecord record{};
    FontToFontRecord(font, record);
    return AddFont(record, "", true);
  } catch (const std::exception&) {
    ShowError("Error adding font " + font.Name);
    return 0;
  }
}

int32_t TFontRegistry::ChooseAndRegisterFont(const TFont* font) {
  TFontRecord record{};
  if (font) FontToFontRecord(*font, record);
  else DefaultFontRecord(record);
  if (!RegistryHostSeam->ChooseFont(record)) return 0;
  TFont chosen;
  FontRecordToFont(chosen, record);
  return RegisterFont(chosen);
}

int32_t TFontRegistry::WriteFontRecord(int32_t recordNo, const TFontRecord& record) {
  TFilesBracket files(*this);
  if (recordNo == -1) recordNo = DataRecordCount() + 1;
  WriteDataRecord(recordNo, &record);
  return recordNo;
}

int32_t TFontRegistry::WriteFontRecordPart(int32_t recordNo, const TFontRecord& record, TFontPart part) {
  try {
    TFilesBracket files(*this);
    TFontRecord stored{};
    if (recordNo == -1 || !ReadDataRecord(recordNo, &stored)) DefaultFontRecord(stored);
    CopyPart(stored, record, part);
    return WriteFontRecord(recordNo, stored);
  } catch (const std::exception& e) {
    ShowExceptionError("Error writing font record slot", e);
    return 0;
  }
}

void TFontRegistry::StoreFont(int32_t position, const TFont& font, TFontPart part) {
  if (IsInvalidPosition(position)) return;
  try {
    TFilesBracket files(*this);
    TFontRecord record{};
    FontToFontRecord(font, record);
    const int32_t recordNo = GetMemberSlot(position);
    const int32_t written = WriteFontRecordPart(recordNo > 0 ? recordNo : -1, record, part);
    if (recordNo <= 0 && written > 0) SetMemberSlot(position, written);
  } catch (const std::exception& e) {
    ShowExceptionError("Error writing font record", e);
  }
}

void TFontRegistry::DefaultFontRecord(TFontRecord& record) { record = RegistryHostSeam->DefaultFontRecord(); }

void TFontRegistry::GetFontRecord(int32_t& position, TFontRecord& record) {
  DefaultFontRecord(record);
  if (IsInvalidPosition(position)) return;
  try {
    TFilesBracket files(*this);
    TRegistryMemberRecord member;
    if (!ReadResolvedRecord(position, 0, member)) return;
    if (member.Slot > 0 && ReadDataRecord(member.Slot, &record)) return;
    DefaultFontRecord(record);
    // The default text font names a member without a font: it is dropped.
    if (position == RegistryHostSeam->DefaultTextFontMember()) RegistryHostSeam->ClearDefaultTextFontMember();
  } catch (const std::exception&) {
    DefaultFontRecord(record);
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
    int32_t p = position;
    GetFontRecord(p, record);
    if (!RegistryHostSeam->ChooseFont(record)) return;
    if (position == 0) {
      RegistryHostSeam->SetDefaultFont(record);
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
