/*
 * Offers key presses to the main menu through a replaceable seam.
 */
#include "foundation/ui/main_menu_keys.h"

#include <QKeyEvent>

namespace kv {

namespace {
class TNoMainMenu final : public IMainMenuKeys {
 public:
  bool RunMainMenuKey(QKeyCombination) override { return false; }
};
// The seam's default, so keys are simply declined until a real menu is installed.
TNoMainMenu NoMainMenu;
}  // namespace

TSeam<IMainMenuKeys> MainMenuKeysSeam(&NoMainMenu);

bool OfferKeyToMainMenu(QKeyEvent* event) {
  if (event->key() == Qt::Key_unknown) return false;
  if (!MainMenuKeysSeam->RunMainMenuKey(event->keyCombination())) return false;
  // Accepted only when the menu took the key; otherwise the event stays untouched for the caller.
  event->accept();
  return true;
}

}  // namespace kv
