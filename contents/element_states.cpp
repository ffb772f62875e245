/*
 * Maps an element's status and type to an image number through two tables indexed by status.
 */
#include "contents/element_states.h"

#include "collection/item_info.h"

namespace kv {

int TreeStateImage(uint8_t status, uint8_t type) {
  if (type == etTask) return 7;
  // Higher values must leave here, since the tables below have only four entries.
  if (status > esDeleted) return 2;
  static const int items[] = {2, 1, 3, 2}, topics[] = {5, 4, 6, 2};
  if (type == etItem) return items[status];
  if (type == etTopic) return topics[status];
  return 2;
}

}  // namespace kv
