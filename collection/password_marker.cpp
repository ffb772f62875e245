#include "collection/password_marker.h"

#include <cstdint>
#include <cstring>

#include "platform/ini_file.h"
#include "platform/paths.h"

namespace kv {

static_assert(PasswordFieldOffset + PasswordFieldSize <= offsetof(TDataRecord, TotalItems),
              "the password field lies in the reserved bytes before TotalItems");

namespace {
// The marker: a short string that no older scrambled password could be
// mistaken for by this program (any non-empty field counts as "set").
constexpr char Marker[] = "argon2id";
}  // namespace

bool HasPasswordMarker(const TDataRecord& record) {
  uint8_t length = 0;
  std::memcpy(&length, reinterpret_cast<const uint8_t*>(&record) + PasswordFieldOffset, 1);
  return length != 0;
}

void SetPasswordMarker(TDataRecord& record, bool set) {
  uint8_t field[PasswordFieldSize] = {};
  if (set) {
    field[0] = sizeof Marker - 1;
    std::memcpy(field + 1, Marker, sizeof Marker - 1);
  }
  std::memcpy(reinterpret_cast<uint8_t*>(&record) + PasswordFieldOffset, field, sizeof field);
}

std::string StoredPasswordHash(const std::filesystem::path& folder) {
  const std::filesystem::path ini = ResolveCaseInsensitive(folder / "collection.ini");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(ini, ec)) return {};
  return TIniFile(ini.string()).ReadString(PasswordSection, PasswordKey, "");
}

}  // namespace kv
