#pragma once
// Help pages by topic name ("help" is the front page), from one of three
// sources: the compiled help file bin/kvhelp.chm, the HTML pages shipped in
// help/help/ of the program folder, or the on-line help. The help mode of
// the program settings chooses; "Optimize" chooses by the ages of the files,
// and the program asks at most once a month whether a newer source should
// be used. Every page is opened by the desktop.
#include <string>

namespace kv {

class TProgramIni;

enum THelpMode : int { hmCompiled = 0, hmHtml = 1, hmOnline = 2, hmOptimize = 3 };

// The on-line help archive and the page to download the help files from.
inline constexpr const char* OnlineHelpAddress = "https://kelvandor.example/archive/help2004/";
inline constexpr const char* HelpDownloadAddress = "https://kelvandor.example/download/help.htm";

// A topic name may only name a page of the help: letters, digits, '-' and '_'.
bool IsHelpTopicName(const std::string& name);

// Shows the page; a mode changed on the way stays for the run and is saved
// with the program settings.
void ShowHelpTopic(TProgramIni& program, const std::string& name);

}  // namespace kv
