#include "shell/help_topics.h"

#include <cctype>
#include <filesystem>

#include "foundation/clock.h"
#include "foundation/day_numbers.h"
#include "foundation/errors.h"
#include "foundation/file_kinds.h"
#include "foundation/file_ops.h"
#include "foundation/shell_open.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "shell/program_settings.h"

namespace kv {

namespace {

constexpr const char* HelpSection = "Help";
constexpr const char* HtmlQueryKey = "Last HTM query";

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

std::string HelpPagesFolder() { return (ProgramFolder() / "help" / "help").string() + "/"; }

void ShowHelpTopic(TProgramIni& program, const std::string& topic) {
  // A name from a caller never leads out of the help folder.
  const std::string name = IsHelpTopicName(topic) ? topic : "index";
  TIniFile& ini = program.Ini();
  int& mode = program.Settings.HelpMode;
  const std::string chm = (ProgramFolder() / "bin" / "kvhelp.chm").string();
  const std::string htmlFolder = HelpPagesFolder();
  const TDateTime now = Now();
  const TDateTime chmDate = DateOf(chm), htmDate = DateOf(htmlFolder + "index.htm");
  if (chmDate == 0 && htmDate == 0) {
    ShowInformation("You did not install help files\r\n" + htmlFolder);
    return;
  }
  if (mode == hmCompiled && chmDate == 0) {
    ShowInformation("Help file not found\r\n" + chm);
    mode = hmOptimize;
  } else if (mode == hmHtml && htmDate == 0) {
    ShowInformation("HTML Help files not found\r\n" + htmlFolder);
    mode = hmOptimize;
  }
  if (mode == hmCompiled && now - ini.ReadFloat(HelpSection, HtmlQueryKey, 0) > 30 && htmDate - chmDate > 200) {
    if (AskYesNo("Your HTML help is more up-to-date\r\nCHM help: " + DateText(chmDate) + "\r\n" +
                 "HTM help: " + DateText(htmDate) + "\r\n" + "Do you want to use it?") == mrYes)
      mode = hmHtml;
    else if (!program.ReadOnly())
      ini.WriteFloat(HelpSection, HtmlQueryKey, now);
  }
  // Where the web would be asked, the shipped pages answer; the compiled
  // file only when they are missing.
  THelpMode source = htmDate != 0 ? hmHtml : hmCompiled;
  switch (static_cast<THelpMode>(mode)) {
    case hmCompiled:
    case hmHtml: source = static_cast<THelpMode>(mode); break;
    case hmOnline: break;
    case hmOptimize:
      if (htmDate != 0 && now - htmDate < 300) source = hmHtml;
      if (chmDate != 0 && now - chmDate < 200) source = hmCompiled;
      break;
  }
  // The compiled help goes to whatever the desktop opens it with.
  // Without a viewer the page is still there to be read: not a fault.
  if (source == hmCompiled)
    ShowFinishedFile(chm);
  else
    ShowFinishedFile(htmlFolder + (FileExistsPlain(htmlFolder + name + ".htm") ? name : "index") + ".htm");
}

}  // namespace kv
