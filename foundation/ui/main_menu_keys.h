#pragma once
// The main menu's shortcuts act from every window of the program, as they
// act from the main window's strip. A window's own shortcuts and its focused
// control go first: a key that none of them took reaches the window's
// keyPressEvent, which offers it here before any key handling of its own.
// So where a window has a command of the same key as the main menu, that
// command acts.
//
// The main window installs itself in MainMenuKeysSeam; without it (tests of
// a single window, headless runs) no key is taken.
#include <QKeyCombination>

#include "foundation/seam.h"

class QKeyEvent;

namespace kv {

class IMainMenuKeys {
 public:
  virtual ~IMainMenuKeys() = default;
  // Runs the main menu's command of the key when the menu has one and it is
  // enabled now, as the key would on the strip; true when one ran.
  virtual bool RunMainMenuKey(QKeyCombination key) = 0;
};

extern TSeam<IMainMenuKeys> MainMenuKeysSeam;

// For a window's keyPressEvent: offers the key press to the main menu and
// accepts it when a command ran; false leaves it to the window.
bool OfferKeyToMainMenu(QKeyEvent* event);

}  // namespace kv
