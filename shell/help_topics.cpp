#include "shell/help_topics.h"

#include <cctype>
#include <filesystem>

#include "foundation/clock.h"
#include "foundation/day_numbers.h"
#include "foundation/errors.h"
#include "foundation/file_kinds.h"
#include "foundation/shell_open.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "shell/program_settings.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

constexpr const char* HelpSection = "Help";
constexpr const char* HtmlQueryKey = "Last HTM query";
constexpr const char* WebQueryKey = "Last web query";

// The file's date; 0 for a missing file.
TDateTime DateOf(const std::string& path) {
  TDateTime when = 0;
  return GetFileDate(path, when) ? when : 0;
}

std::string DateText(TDateTime when) { return FormatDateTime("yyyy-mm-dd hh:nn", when); }

}  // namespace

bool IsHelpTopicName(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  return true;
}

void ShowHelpTopic(TProgramIni& program, const std::string& topic) {
  // A name from a caller never leads out of the help folder.
  const std::string name = IsHelpTopicName(topic) ? topic : "index";
  TIniFile& ini = program.Ini();
  int& mode = program.Settings.HelpMode;
  const fs::path folder = ProgramFolder();
  const std::string chm = (folder / "bin" / "kvhelp.chm").string();
  const std::string htmlFolder = (folder / "help" / "help").string() + "/";
  const std::string index = htmlFolder + "index.htm";
  const TDateTime now = Now();
  const TDateTime chmDate = DateOf(chm), htmDate = DateOf(index);
  TDateTime htmQuery = ini.ReadFloat(HelpSection, HtmlQueryKey, 0);
  TDateTime webQuery = ini.ReadFloat(HelpSection, WebQueryKey, 0);
  const auto remember = [&](const char* key, TDateTime& query) {
    query = now;
    if (!program.ReadOnly()) ini.WriteFloat(HelpSection, key, now);
  };
  const std::string online = OnlineHelpAddress + name + ".htm";
  if (chmDate == 0 && htmDate == 0 && now - webQuery > 30) {
    remember(WebQueryKey, webQuery);
    ShowInformationWithLink("You did not install help files", HelpDownloadAddress);
    if (AskYesNo("Do you want to view the requested help page on-line?") == mrYes) ShellOpenFile(online);
    return;
  }
  if (mode == hmCompiled && chmDate == 0) {
    ShowInformation("Help file not found\r\n" + chm);
    mode = hmOptimize;
  } else if (mode == hmHtml && htmDate == 0) {
    ShowInformation("HTML Help files not found\r\n" + htmlFolder);
    mode = hmOptimize;
  }
  if (mode == hmCompiled && now - htmQuery > 30 && htmDate - chmDate > 200) {
    if (AskYesNo("Your HTML help is more up-to-date\r\nCHM help: " + DateText(chmDate) + "\r\n" +
                 "HTM help: " + DateText(htmDate) + "\r\n" + "Do you want to use it?") == mrYes)
      mode = hmHtml;
    else
      remember(HtmlQueryKey, htmQuery);
  }
  if (mode == hmHtml && now - webQuery > 30 && now - htmDate > 300) {
    if (AskYesNo("Your HTML help is out of date\r\nHTML help: " + DateText(htmDate) + "\r\n" +
                 "Do you want to use the on-line help?") == mrYes)
      mode = hmOnline;
    else
      remember(WebQueryKey, webQuery);
  }
  int source = mode;
  if (mode == hmOptimize) {
    source = hmOnline;
    if (htmDate != 0 && now - htmDate < 300) source = hmHtml;
    if (chmDate != 0 && now - chmDate < 200) source = hmCompiled;
  }
  // The compiled help goes to whatever the desktop opens it with.
  if (source == hmCompiled)
    ShellOpenFile(chm);
  else if (source == hmHtml)
    ShellOpenFile("file://" + htmlFolder + name + ".htm");
  else
    ShellOpenFile(online);
}

}  // namespace kv
