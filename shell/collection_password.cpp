/*
 * Protects a collection with a password whose hash sits in the collection's settings, while a
 * marker in its data record says that one is needed. HashPassword makes the stored string and
 * PasswordMatches judges typed texts against it. The state comes either from the files through
 * ReadStoredPassword, before opening, or from the open database through StoredPasswordOf;
 * AskPassword then decides whether a prompt is needed. The order of the writes in
 * SetCollectionPassword matters, because a marker without a hash locks the collection.
 */
#include "shell/collection_password.h"

#include <sodium.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "collection/database.h"
#include "foundation/collection_access.h"
#include "foundation/errors.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "shell/password_prompt.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

bool cheapHash = false;

// sodium_init gives 0 the first time and 1 when already done, so this may run before each use and
// only a negative result is a failure.
void EnsureSodium() {
  if (sodium_init() < 0) throw std::runtime_error("Cannot initialise the password library");
}

std::string StoredHash(const TDatabase& db) {
  return db.CollectionIni ? db.CollectionIni->ReadString(PasswordSection, PasswordKey, "") : std::string();
}

}  // namespace

std::string HashPassword(const std::string& password) {
  EnsureSodium();
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, password.data(), password.size(),
                        cheapHash ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        cheapHash ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("Not enough memory to hash the password");
  return hash;
}

void UseCheapPasswordHashInTests(bool cheap) { cheapHash = cheap; }

bool PasswordMatches(const std::string& hash, const std::string& typed) {
  EnsureSodium();
  // crypto_pwhash_STRBYTES counts the closing null, so a genuine hash string is shorter than that;
  // anything else is refused before libsodium sees it.
  if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  return crypto_pwhash_str_verify(hash.c_str(), typed.data(), typed.size()) == 0;
}

bool CollectionHasPassword(const TDatabase& db) { return HasPasswordMarker(db.DataRecord); }

bool SetCollectionPassword(TDatabase& db, const std::string& password) {
  // What the files allow: the access mode guards the collection's content,
  // and the mode is set in the same dialog as the password.
  if (!db.CollectionOpen || !db.CollectionIni || db.IsKnoFileReadOnly()) return false;
  try {
    TAccessModeGuard files(amFullAccess);
    if (password.empty()) {
      // Clearing takes the opposite order from setting: the marker is gone from the file before
      // the hash is deleted. Stopping in between leaves an unused hash, which asks for nothing,
      // whereas the reverse could leave a marker that no password satisfies.
      SetPasswordMarker(db.DataRecord, false);
      db.WriteKnoFile(false);
      db.CollectionIni->DeleteKey(PasswordSection, PasswordKey);
      db.CollectionIni->UpdateFile();
    } else {
      // The hash is computed before WriteString is entered, so a failure in HashPassword leaves
      // the settings as they were.
      db.CollectionIni->WriteString(PasswordSection, PasswordKey, HashPassword(password));
      db.CollectionIni->UpdateFile();
      SetPasswordMarker(db.DataRecord, true);
      db.WriteKnoFile(false);
    }
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set the collection password", e);
    return false;
  }
}

bool CheckCollectionPassword(TDatabase& db, const std::string& typed) {
  try {
    return PasswordMatches(StoredHash(db), typed);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot check the collection password", e);
    return false;
  }
}

TStoredPassword ReadStoredPassword(const std::string& path) {
  TStoredPassword stored;
  fs::path file(path);
  // An extension other than .Kno is kept as part of the name: "Geography.v2" becomes
  // "Geography.v2.Kno".
  if (UpperCaseAscii(file.extension().string()) != ".KNO") file += ".Kno";
  file = ResolveCaseInsensitive(file);
  std::error_code ec;
  // A file that holds no collection record asks for no password: the
  // opening tells what it is.
  if (!fs::is_regular_file(file, ec) || !KnoFileCanHoldRecord(file.string())) return stored;
  TDataRecord record{};
  {
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(&record), sizeof record);
    // At least one byte of the password field must have been read. A file that ends later but
    // still inside the record passes, its missing tail staying zero from the initialisation above.
    if (in.gcount() <= static_cast<std::streamsize>(PasswordFieldOffset)) return stored;
  }
  stored.Marked = HasPasswordMarker(record);
  if (stored.Marked) stored.Hash = StoredPasswordHash(ResolveCaseInsensitive(file.parent_path() / file.stem()));
  return stored;
}

TStoredPassword StoredPasswordOf(const TDatabase& db) { return {CollectionHasPassword(db), StoredHash(db)}; }

namespace {

bool Prompt(const std::string& collectionBase, const std::string& hash,
            const std::string& request = "Enter collection password:") {
  // An empty hash matches nothing, so prompting would only refuse each text until the user
  // cancels.
  if (hash.empty()) {
    ShowError("The password of this collection cannot be checked: its settings file holds no password.\r\n"
              "Collection: " + collectionBase);
    return false;
  }
  return PasswordPromptSeam->PasswordPrompt(request, [&hash](const std::string& typed) {
    bool right = false;
    try {
      right = PasswordMatches(hash, typed);
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot check the collection password", e);
      return false;
    }
    if (!right) ShowInformation("Wrong password");
    return right;
  });
}

}  // namespace

bool AskPassword(const std::string& collectionBase, const TStoredPassword& stored) {
  // An unmarked collection returns before the skip is looked at, so it does not use the skip up.
  if (!stored.Marked) return true;
  // The program's own reopening of this one collection.
  if (!SkipPasswordFor.empty() && SameTextAscii(SkipPasswordFor, collectionBase)) {
    SkipPasswordFor.clear();
    return true;
  }
  return Prompt(collectionBase, stored.Hash);
}

bool ConfirmCollectionPassword(const TDatabase& db) {
  return !CollectionHasPassword(db) || Prompt(db.CollectionPath, StoredHash(db));
}

bool ConfirmOldPassword(const TDatabase& db) {
  return !CollectionHasPassword(db) || Prompt(db.CollectionPath, StoredHash(db), "Enter old password:");
}

// Compares the two typed texts directly, with no hash, because this step comes before the new
// password is stored.
bool VerifyNewPassword(const std::string& password) {
  return PasswordPromptSeam->PasswordPrompt("Verify new password:", [&password](const std::string& typed) {
    if (typed == password) return true;
    ShowInformation("This is not the new password: type it again as you typed it");
    return false;
  });
}

}  // namespace kv
