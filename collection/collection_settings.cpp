// The part of the collection's settings file (collection.ini) that opening
// and closing need: access mode, secondary storage, languages and the
// algorithm plug-in. The other keys are kept in the file untouched.
#include <unistd.h>

#include "collection/database.h"
#include "foundation/errors.h"
#include "platform/ini_file.h"

namespace kv {

// Must run before WriteCollectionSettings, which does nothing until the settings object made here
// exists.
void TDatabase::LoadCollectionSettings() {
  CollectionIni = std::make_unique<TIniFile>(CollectionFile("collection.ini"));
  TIniFile& ini = *CollectionIni;
  // A mode outside 0 to 2 is brought to the nearest end, so 7 becomes 2 and -1 becomes 0; a
  // missing key gives 2.
  CollectionAccess = static_cast<TAccessMode>(std::clamp<long long>(ini.ReadInteger("Access", "Mode", 2), 0, 2));
  // A collection that cannot be written is read-only whatever mode the file asks for.
  if (IsKnoFileReadOnly() || ReadOnlyMedium()) CollectionAccess = amReadOnly;
  SecondaryStoragePath = ini.ReadString("Storage", "Secondary", "");
  while (!SecondaryStoragePath.empty() &&
         (SecondaryStoragePath.back() == '\\' || SecondaryStoragePath.back() == '/'))
    SecondaryStoragePath.pop_back();
  // An empty path, or one made only of slashes, stands for the collection's own folder.
  if (SecondaryStoragePath.empty()) SecondaryStoragePath = CollectionPath;
  TranslationLanguage = ini.ReadString("Language", "System Translation", "None");
  // The default covers a missing key; this covers a key that is there but empty.
  if (TranslationLanguage.empty()) TranslationLanguage = "None";
  TranslationFontName = ini.ReadString("Language", "Translation Font", "");
  TranslationFontCharset = static_cast<uint8_t>(ini.ReadInteger("Language", "Translation Font Charset", 1));
  PhoneticLanguage = ini.ReadString("Language", "Phonetic Transcription", "NONE");
  PhoneticFontName = ini.ReadString("Language", "Phonetic Transcription Font", "Arial");
  PluginPath = ini.ReadString("Kelvandor", "Plug-in", "");
}

void TDatabase::WriteCollectionSettings() {
  if (!CollectionIni || IsReadOnly()) return;
  try {
    TIniFile& ini = *CollectionIni;
    ini.WriteInteger("Access", "Mode", CollectionAccess);
    // The collection's own folder is stored as an empty value, so that a collection moved
    // elsewhere takes its new folder at the next load instead of the old one.
    ini.WriteString("Storage", "Secondary", SecondaryStoragePath == CollectionPath ? "" : SecondaryStoragePath);
    ini.WriteString("Language", "System Translation", TranslationLanguage);
    ini.WriteString("Language", "Translation Font", TranslationFontName);
    ini.WriteInteger("Language", "Translation Font Charset", TranslationFontCharset);
    ini.WriteString("Language", "Phonetic Transcription", PhoneticLanguage);
    ini.WriteString("Language", "Phonetic Transcription Font", PhoneticFontName);
    ini.WriteString("Kelvandor", "Plug-in", PluginPath);
    // The file is left alone when no value differs from what it holds.
    if (ini.Modified()) ini.UpdateFile();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write system configuration", e);
  }
}

}  // namespace kv
