/*
 * Start values of the editing settings: drops append, new elements are topics.
 */
#include "contents/edit_settings.h"

#include "collection/item_info.h"

namespace kv {

uint8_t DragDropMode = 0;
uint8_t NewElementType = etTopic;

}  // namespace kv
