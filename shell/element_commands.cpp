/*
 * Answers what the main window needs before it edits elements: which component a menu or toolbar
 * command adds, whether the access mode permits editing, and what the component clipbox holds.
 * PutComponentInClipBox fills the clipbox with a copy of one component, and a second one is
 * refused until ClearComponentClipBox resets it.
 */
#include "shell/element_commands.h"

#include <cstring>

#include "collection/component_data.h"
#include "collection/database.h"
#include "foundation/collection_access.h"
#include "foundation/errors.h"
#include "foundation/text_utils.h"

namespace kv {

const TAddComponentCommand AddComponentCommands[7] = {
    {"&Text", ctText, emEditing, 0.4},       {"&Rich text", ctRTF, emEditing, 0.9},
    {"&HTML", ctHTML, emEditing, 0.9},       {"&Spell", ctSpell, emDragging, 0.1},
    {"Soun&d", ctSound, emDragging, 0.3},    {"&Image", ctImage, emDragging, 0.5},
    {"Scrip&t", ctScript, emEditing, 0.1},
};

const TAddComponentCommand ComposeComponentCommands[7] = {
    {"Video", ctVideo, emDragging, 0.5},       {"OLE", ctOLE, emDragging, 0.1},
    {"Binary", ctProgram, emDragging, 0.1},    {"Ellipse", ctEllipse, emDragging, 0.2},
    {"Rectangle", ctRect, emDragging, 0.2},    {"Rounded", ctRRect, emDragging, 0.2},
    {"Line", ctDownLine, emDragging, 0.2},
};

// Each table is indexed by the command's distance from its first command, so the seven commands
// from AddText and the seven from ComposeVideo must stay consecutive and in table order. AddText +
// 2 gives the HTML entry.
const TAddComponentCommand* AddComponentCommandOf(TMainCommand command) {
  const int n = static_cast<int>(command);
  const int add = n - static_cast<int>(TMainCommand::AddText);
  const int compose = n - static_cast<int>(TMainCommand::ComposeVideo);
  if (add >= 0 && add < 7) return &AddComponentCommands[add];
  if (compose >= 0 && compose < 7) return &ComposeComponentCommands[compose];
  return nullptr;
}

bool MayEnterEditingMode() { return CollectionAccess == amFullAccess; }

std::string TComponentClipBox::Hint(const std::string& elementTitle) const {
  if (!Holding()) return "Component ClipBox (empty)";
  return "Component ClipBox\r\nComponent " + std::to_string(ComponentNo) + " of\r\n\"" + elementTitle + "\"";
}

bool PutComponentInClipBox(TComponentClipBox& box, int componentNo, int32_t element, const TComponentData* data) {
  if (box.Holding()) {
    ShowError("ClipBox not empty!");
    return false;
  }
  if (!data) {
    ReportBug("Cannot identify component's parent element");
    return false;
  }
  if (!box.Record.empty()) {
    ShowError("ClipBox memory already allocated");
    return false;
  }
  if (componentNo < 1 || componentNo > data->ComponentNo) return false;
  // Only the low seven bits are taken as the type; the record size is looked up with the masked
  // value, and the box keeps it too.
  const uint8_t type = data->GetComponentType(componentNo) & 0x7F;
  const uint8_t* record = data->GetComponentRecord(componentNo);
  const uint16_t size = ComponentRecordSize(type);
  if (!record || size == 0) return false;
  int left, top, width, height;
  data->GetComponentBounds(componentNo, left, top, width, height);
  // The box is filled only after the last check, so a refusal leaves it as it was. The bytes are
  // copied, so later changes to data do not reach them.
  box.Record.assign(record, record + size);
  box.Type = type;
  box.Width = width;
  box.Height = height;
  box.ComponentNo = componentNo;
  box.Element = element;
  return true;
}

bool ClearComponentClipBox(TComponentClipBox& box) {
  if (!box.Holding()) return false;
  box = TComponentClipBox{};
  return true;
}

}  // namespace kv
