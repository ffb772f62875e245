/*
 * Turns key presses and mouse presses into actions on an element window. DecideKey makes a command
 * of a key and the window's page, and the command then runs through RunElementCommand, the
 * learning controller or the window itself. A press on a component of the shown element follows
 * ComponentClick, another press the background rules. Both are ordered tests in which the first
 * that applies ends the press, so moving one changes which action wins. Menus and drags are left
 * to the caller through TClickResult.
 */
#include "element_window/window_input.h"

#include "collection/component_data.h"
#include "collection/database.h"
#include "element_window/component_tests.h"
#include "element_window/el_wind.h"
#include "element_window/el_wind_commands.h"
#include "element_window/element_actions.h"
#include "element_window/learning_controller.h"
#include "element_window/window_commands.h"
#include "foundation/errors.h"
#include "foundation/message_bus.h"
#include "foundation/shell_services.h"

namespace kv {

namespace {

bool IsTextKind(uint8_t type) { return type == ctText || type == ctRTF || type == ctHTML; }
bool IsShapeType(uint8_t type) { return type == ctEllipse || type == ctRect || type == ctRRect; }

// Components count from 1. A number out of range or a component without a viewer plays nothing,
// which matters for the number GetClickPlay supplies, as it is not checked before.
void Play(TElWind& w, int k) {
  if (k >= 1 && k <= w.GetComponentNo() && w.Viewers[k]) w.Viewers[k]->Play();
}

TClickResult ComponentClick(TElWind& w, int k, const TMouseClick& click) {
  const bool full = CollectionAccess == amFullAccess;
  // Made current before any test, so a press that ends in a menu or a drag has already selected
  // its component.
  w.SetCurrentComponent(k);
  // Shift with full access drags the component to the main window's
  // component clipbox.
  if (full && click.Shift) return TClickResult::DragToClipBox;
  // Relies on the order of the mode constants: emDragging and those before it count as framed. A
  // framed component comes to the front here and, further down, is kept from playing, answering or
  // following its link.
  const bool framed = w.GetComponentState(k) <= emDragging;
  if (framed) w.BringComponentToFront(k);
  // A page whose own menu was asked for shows it.
  if (click.Right && w.ShowsOwnMenu(k)) return TClickResult::OwnMenu;
  // The component menu follows the user level as the element menu does:
  // from the level Middle up, where the main window offers its Edit menu.
  // Below it a right click leaves the control its own menu.
  if (click.Right) return full && UserLevel > ulBasic ? TClickResult::ComponentMenu : TClickResult::Nothing;
  if (click.Alt) {
    w.ToggleModeByClick(k);
    return TClickResult::Handled;
  }
  // When the window does not use the Ctrl click, the press goes on as an ordinary one.
  if (click.Ctrl && w.ComponentCtrlClick(k)) return TClickResult::Handled;
  if (framed) return TClickResult::Nothing;
  // Just a left press reaches the drag-and-match test. None lets the press go on to the link, the
  // answer and the rest.
  if (!click.Right && !click.Middle) switch (w.Tests().MouseDownTest(k, click.X, click.Y)) {
      case TMouseTest::None: break;
      case TMouseTest::Used: return TClickResult::Handled;
      case TMouseTest::DragLabel: return TClickResult::DragLabel;
    }
  if (click.Middle && w.MiddleClick(k)) return TClickResult::Handled;

  // A link of 0 means there is none. A component with a link goes there and neither answers a
  // multiple choice nor plays nor opens for editing.
  if (const int32_t link = w.ComponentData->GetComponentHyperlink(k); link != 0) {
    PostUserMessage(TWindowId::ElementWindow, UM_GoToElement, 0, link);
    return TClickResult::Handled;
  }
  if (w.Learning().EvaluateMultipleChoice(k)) return TClickResult::Handled;
  const uint8_t type = w.GetType(k);
  const bool editOnClick = w.Db().Settings.EditOnClick && full;
  // A press on a text ends here in both cases; when it does not start editing, the focus goes back
  // to the window's default.
  if (IsTextKind(type)) {
    if (editOnClick) w.EditComponent(k);
    else w.SetDefaultFocus();
    return TClickResult::Handled;
  }
  if (type == ctSound || type == ctVideo || type == ctProgram || type == ctScript) {
    Play(w, k);
    return TClickResult::Handled;
  }
  // A component that plays itself has returned by now, so this number counts just for the other
  // types; 0 names no component.
  if (const uint8_t other = w.ComponentData->GetClickPlay(k); other != 0) {
    Play(w, other);
    return TClickResult::Handled;
  }
  if (editOnClick && (type == ctImage || IsShapeType(type))) {
    w.EditComponent(k);
    return TClickResult::Handled;
  }
  return TClickResult::Nothing;
}

}  // namespace

// Returns false when DecideKey finds no action, and true once a command was started, whatever came
// of it.
bool HandleWindowKey(TElWind& w, int key, bool shift, bool ctrl, bool alt) {
  using C = TElementCommand;
  const TKeyCommand command = DecideKey(key, shift, ctrl, alt, w.Page);
  switch (command.Action) {
    case TKeyAction::None: return false;
    case TKeyAction::Grade: w.Learning().GradeClick(command.Grade); return true;
    case TKeyAction::EditFirst: w.EditFirst(command.Letter); return true;
    case TKeyAction::Memorize: RunElementCommand(w, C::Memorize); return true;
    case TKeyAction::Forget: RunElementCommand(w, C::Forget); return true;
    case TKeyAction::DeleteElement: RunElementCommand(w, C::DeleteElement); return true;
    case TKeyAction::Next: RunElementCommand(w, C::Next); return true;
    case TKeyAction::PreviousByNextMode: RunElementCommand(w, C::Previous); return true;
    case TKeyAction::NextElement: RunElementCommand(w, C::NextElement); return true;
    case TKeyAction::PreviousElement: RunElementCommand(w, C::PreviousElement); return true;
    case TKeyAction::First: RunElementCommand(w, C::FirstElement); return true;
    case TKeyAction::Last: RunElementCommand(w, C::LastElement); return true;
    case TKeyAction::Copy: RunElementCommand(w, CopyShortcutCommand(GatherCommandContext(w))); return true;
    case TKeyAction::Paste: RunElementCommand(w, C::Paste); return true;
    // The context is gathered after the paste, so the copy command is chosen for the window as the
    // paste left it.
    case TKeyAction::PasteAndCopy:
      RunElementCommand(w, C::Paste);
      RunElementCommand(w, CopyShortcutCommand(GatherCommandContext(w)));
      return true;
  }
  return false;
}

// Component 0, a number beyond the count, or a window without an element takes the background
// rules. An exception from either path is shown here and the press reports Nothing.
TClickResult HandleMouseDown(TElWind& w, int component, const TMouseClick& click) {
  try {
    if (w.ElementNo != 0 && component >= 1 && component <= w.GetComponentNo())
      return ComponentClick(w, component, click);
    const bool full = CollectionAccess == amFullAccess;
    // Ctrl with full access drags the element onto the knowledge tree.
    if (full && click.Ctrl) return TClickResult::Nothing;
    if (click.Right)
      return full && UserLevel > ulBasic ? TClickResult::ElementMenu : TClickResult::Nothing;
    if (click.Alt && full) {
      w.ToggleModeByClick(0);
      return TClickResult::Handled;
    }
    // While a question is shown, a press that no test above took reveals the answer; without full
    // access this includes presses with Ctrl or Alt.
    if (w.ElementMode == emFirstQuestion || w.ElementMode == emQuestion) {
      w.Learning().ShowAnswerClick();
      return TClickResult::Handled;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error handling the mouse", e);
  }
  return TClickResult::Nothing;
}

}  // namespace kv
