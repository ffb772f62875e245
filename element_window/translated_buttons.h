#pragma once
// The element window's controls that take the texts of the interface
// translation while one is in use: the learning buttons of the bottom pages,
// the grades, the navigation bar's Contents, Search, Next and History, and
// the grade list. The repetition's cancel button is the learning
// controller's (its text follows the element's type).
#include <string>
#include <vector>

#include "element_window/el_wind_commands.h"

namespace kv {

struct TButtonCaption {
  TElementCommand Command;
  std::string Caption;  // stored form, with its & accelerator
};

// Each such button with the caption it shows now: its interface text while
// a translation is in use, its own caption otherwise.
std::vector<TButtonCaption> TranslatedButtonCaptions();
// The grade list as it shows now, Bright to Null.
std::vector<std::string> GradeListTexts();

}  // namespace kv
