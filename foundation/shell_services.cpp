#include "foundation/shell_services.h"

#include <unistd.h>

#include <filesystem>

#include "foundation/interface_texts.h"
#include "platform/ini_file.h"
#include "platform/paths.h"

namespace kv {

bool AppActive = true;
int AvgCharWidth = 10;  // until the main window measures its font
int LineHeight = 16;
int ChoiceX = -1, ChoiceY = -1;
bool RemoveFormatting = true;
std::string RtfFilterOptions = "TWBASHrd";
std::string SkipPasswordFor;
TUserLevel UserLevel = ulBeginner;

std::string ProgramIniPath() {
  return (UserSettingsFolder() / "kelvandor.ini").string();
}

TNoShell::TNoShell() = default;
TNoShell::~TNoShell() = default;

TIniFile* TNoShell::ProgramSettings() { return SettingsAt(ProgramIniPath()); }

TIniFile* TNoShell::SettingsAt(const std::string& path) {
  // Tests move ProgramFolder between runs: follow it.
  if (!settings_ || settings_->FileName() != path) {
    settings_.reset();
    // A fresh program folder has no bin folder yet; the file is written there.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    settings_ = std::make_unique<TIniFile>(path);
  }
  return settings_.get();
}

bool TNoShell::SettingsReadOnly() {
  const std::string path = ProgramIniPath();
  return ::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0;
}

std::string TNoShell::GetProgramVersion() { return "Kelvandor 2004"; }

void TNoShell::HaltProgram() {
  ++halts_;
  throw THaltRequest{0};
}

std::string TNoShell::TranslatedText(int number) { return EnglishTexts().at(static_cast<size_t>(number)); }

namespace {
TNoShell noShell;
}  // namespace

TSeam<IShellServices> ShellSeam(&noShell);

}  // namespace kv
