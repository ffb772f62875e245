#pragma once
// Where a collection keeps its password. It is never stored in a form that
// gives it back: the collection's settings keep a salted Argon2id hash
// (section "Access", key "Password"), and the .kno record's password field
// (11 bytes at offset 582) only marks that a password is set, so that the
// record alone tells whether to ask.
#include <cstddef>
#include <filesystem>
#include <string>

#include "collection/data_record.h"

namespace kv {

inline constexpr size_t PasswordFieldOffset = 582;
inline constexpr size_t PasswordFieldSize = 11;
inline constexpr const char* PasswordSection = "Access";
inline constexpr const char* PasswordKey = "Password";

bool HasPasswordMarker(const TDataRecord& record);
void SetPasswordMarker(TDataRecord& record, bool set);

// The hash the settings file of the collection folder holds, found whatever
// its case; empty when there is none.
std::string StoredPasswordHash(const std::filesystem::path& folder);

}  // namespace kv
