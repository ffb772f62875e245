#pragma once
// Which program files this user agreed to run. Trust is kept in the
// program's own settings (never in a collection, which may come from anyone)
// by the SHA-256 of the file's content, so a changed file is trusted no more.
#include <string>

namespace kv {

// The hex SHA-256 of the file; "" when it cannot be read.
std::string FileHash(const std::string& file);
bool IsTrustedFile(const std::string& file);
void TrustFile(const std::string& file);
// Drops the trust in the file's present content (before it is overwritten).
void ForgetTrust(const std::string& file);

}  // namespace kv
