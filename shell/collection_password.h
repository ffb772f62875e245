#pragma once
// The collection password (where it is kept: collection/password_marker.h).
// Typed texts are compared with the hash in constant time and must match
// exactly.
#include <string>

#include "collection/password_marker.h"

namespace kv {

class TDatabase;

// A salted Argon2id hash in libsodium's string form; throws on failure.
std::string HashPassword(const std::string& password);
// Tests hash with the library's smallest costs, to stay fast; a hash keeps
// its costs, so checking follows whatever made it.
void UseCheapPasswordHashInTests(bool cheap);
// False for a hash that is not one of ours.
bool PasswordMatches(const std::string& hash, const std::string& typed);

// Whether the open collection asks for a password.
bool CollectionHasPassword(const TDatabase& db);
// Sets the password of the open collection, or clears it when empty: the
// hash goes to the settings first, then the marker to the record, so that an
// interrupted change never leaves a marker without its hash. Written
// whatever the access mode; false (and nothing changed) for a collection
// whose files cannot be written, or when a step fails.
bool SetCollectionPassword(TDatabase& db, const std::string& password);
// True when typed is the collection's password. A marker without a hash
// cannot be checked and accepts nothing.
bool CheckCollectionPassword(TDatabase& db, const std::string& typed);

// What a collection on disk says of its password, read before anything of
// the collection is opened: the record's marker and the settings' hash.
struct TStoredPassword {
  bool Marked = false;
  std::string Hash;
};
// For the collection file at path (with or without its extension, found
// whatever its case); nothing marked when there is no such file.
TStoredPassword ReadStoredPassword(const std::string& path);
TStoredPassword StoredPasswordOf(const TDatabase& db);

// Asks for the password of a collection (request "Enter collection
// password:"); true when it has none, when the program reopens it itself
// (SkipPasswordFor names its base path; the skip is used up), or when the
// user typed it. A wrong text is reported and asked again; Cancel gives
// false, and so does a marker without a hash, which cannot be checked.
bool AskPassword(const std::string& collectionBase, const TStoredPassword& stored);
// The same for the open collection, but never skipped: lifting a collection
// to full access needs the password whoever asks.
bool ConfirmCollectionPassword(const TDatabase& db);
// The options' change of the password: the present one asked first ("Enter
// old password:"; true when the collection has none), the new one typed
// again before it is stored ("Verify new password:"). False when cancelled.
bool ConfirmOldPassword(const TDatabase& db);
bool VerifyNewPassword(const std::string& password);

}  // namespace kv
