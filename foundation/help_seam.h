#pragma once
// Help pages by topic for the windows below the shell (the tree's dialogs,
// the registry windows). The program installs its help while the main
// window lives; without it there is no help to show and Help buttons are
// disabled.
#include <string>

#include "foundation/seam.h"

namespace kv {

class IHelpPages {
 public:
  virtual ~IHelpPages() = default;
  // Shows the page of the topic ("categs", "options", ...).
  virtual void ShowTopic(const std::string& topic) = 0;
};

extern TSeam<IHelpPages> HelpPagesSeam;

// True when a program's help is installed.
inline bool HelpAvailable() { return !HelpPagesSeam.IsFallback(); }

}  // namespace kv
