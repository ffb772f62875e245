/*
 * Records trust as a settings key named by the hash of a file's content, with the path as its
 * value. Each trust call hashes the file anew and then looks only at the key, so a copy under
 * another path is trusted as well. A file that cannot be read has an empty hash and is neither
 * trusted nor recorded.
 */
#include "registries/program_trust.h"

#include <QCryptographicHash>
#include <QFile>

#include "foundation/shell_services.h"
#include "platform/ini_file.h"
#include "platform/paths.h"

namespace kv {

namespace {

const char* const kSection = "Trusted Programs";

}  // namespace

std::string FileHash(const std::string& file) {
  QFile f(QString::fromStdString(FindExistingPath(file).string()));
  if (!f.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // A read that fails midway gives an empty hash, not the hash of a part.
  if (!hash.addData(&f)) return {};
  return hash.result().toHex().toStdString();
}

bool IsTrustedFile(const std::string& file) {
  const std::string hash = FileHash(file);
  TIniFile* settings = ShellSeam->ProgramSettings();
  return !hash.empty() && settings != nullptr && settings->ValueExists(kSection, hash);
}

void TrustFile(const std::string& file) {
  const std::string hash = FileHash(file);
  TIniFile* settings = ShellSeam->ProgramSettings();
  if (hash.empty() || settings == nullptr) return;
  settings->WriteString(kSection, hash, file);
  settings->UpdateFile();
}

void ForgetTrust(const std::string& file) {
  const std::string hash = FileHash(file);
  TIniFile* settings = ShellSeam->ProgramSettings();
  if (hash.empty() || settings == nullptr || !settings->ValueExists(kSection, hash)) return;
  settings->DeleteKey(kSection, hash);
  settings->UpdateFile();
}

}  // namespace kv
