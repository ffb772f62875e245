#pragma once
// The element editing commands that the main window decides itself before it
// hands over to the element window: the components its Add menu creates, the
// element titles it sets, and the component clipbox that carries one
// component from one element to another.
#include <cstdint>
#include <string>
#include <vector>

#include "collection/registry_box_entries.h"
#include "foundation/shell_services.h"
#include "shell/main_commands.h"

namespace kv {

class TComponentData;
class TDatabase;

// "Add components": a component of the type in an element mode, sized to a
// fraction of the element window's component area.
struct TAddComponentCommand {
  const char* Caption;
  uint8_t Type;   // TComponentType
  uint8_t Mode;   // TElementMode
  double Size;
};
extern const TAddComponentCommand AddComponentCommands[7];
// The Compose toolbar's further components, from its video button to its
// line button in the order of the commands.
extern const TAddComponentCommand ComposeComponentCommands[7];
// The component a command of the "Add components" menu or of the Compose
// toolbar adds; nullptr for any other command.
const TAddComponentCommand* AddComponentCommandOf(TMainCommand command);

// The editing and dragging modes need full access; without it the mode
// buttons do nothing.
bool MayEnterEditingMode();

// One component held for a drop on another element.
struct TComponentClipBox : THeldComponent {
  int ComponentNo = 0;  // 0 = empty
  int32_t Element = 0;
  bool Holding() const { return ComponentNo != 0; }
  // The clipbox button's hint.
  std::string Hint(const std::string& elementTitle) const;
};

// Takes component componentNo of the element window's data. "ClipBox not
// empty!" when one is held; false when the component does not exist.
bool PutComponentInClipBox(TComponentClipBox& box, int componentNo, int32_t element, const TComponentData* data);
// Empties the clipbox; false when it held nothing.
bool ClearComponentClipBox(TComponentClipBox& box);

}  // namespace kv
