#pragma once
// The program registered with the desktop.
#include <string>

namespace kv {

// The command-line option that runs the sleep chart on its own; a file named
// after it is the sleep log to show.
inline constexpr const char* SleepChartOption = "--sleep-chart";

// Per-user desktop entry and MIME type for .kno files under $XDG_DATA_HOME,
// and the entry of the sleep chart beside it (the same program with
// SleepChartOption).
void RegisterCollectionFileType();
// The sleep log file type (.tim) for the sleep chart's entry; the sleep
// chart registers it when it runs on its own.
void RegisterTimelineFileType();
bool ConfirmAssociationChange(const std::string& registeredProgram);
// Installs a font file for this user and refreshes the font cache.
void InstallFontFile(const std::string& fontFile);

// The full path of the running program file.
std::string ProgramFilePath();
// $XDG_DATA_HOME, or ~/.local/share.
std::string UserDataFolder();

}  // namespace kv
