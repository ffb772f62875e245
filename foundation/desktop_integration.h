#pragma once
// The program registered with the desktop.
#include <string>

namespace kv {

// Per-user desktop entry and MIME type for .kno files under $XDG_DATA_HOME.
void RegisterCollectionFileType();
bool ConfirmAssociationChange(const std::string& registeredProgram);
// Installs a font file for this user and refreshes the font cache.
void InstallFontFile(const std::string& fontFile);

// The full path of the running program file.
std::string ProgramFilePath();
// $XDG_DATA_HOME, or ~/.local/share.
std::string UserDataFolder();

}  // namespace kv
