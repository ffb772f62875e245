#pragma once
// Help pages by topic name ("help" is the front page). The pages shipped
// with the program lie in help/help/ of the program folder; a compiled help
// file bin/kvhelp.chm may stand beside them. The help mode of the program
// settings chooses between the two; "Optimize" chooses by the ages of the
// files, and the program asks at most once a month whether newer pages
// should be used. The program has no help on the web: the mode "Internet
// Help" and every help link of the program open the shipped pages, so that
// no address is ever opened that leads nowhere. Every page is opened by the
// desktop.
#include <string>

namespace kv {

class TProgramIni;

enum THelpMode : int { hmCompiled = 0, hmHtml = 1, hmOnline = 2, hmOptimize = 3 };

// A topic name may only name a page of the help: letters, digits, '-' and '_'.
bool IsHelpTopicName(const std::string& name);

// The shipped pages' folder, ending in a separator.
std::string HelpPagesFolder();

// Shows the page; a mode changed on the way stays for the run and is saved
// with the program settings.
void ShowHelpTopic(TProgramIni& program, const std::string& name);

}  // namespace kv
