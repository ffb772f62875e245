#pragma once
// The knowledge tree's editing settings: one for both tree windows, loaded
// with the program's settings at start and saved with them (section
// "Contents").
#include <cstdint>

namespace kv {

// How a drop places the dragged elements: 0 the last child of the target
// ("Add as last child "), 1 before it ("Replace target").
extern uint8_t DragDropMode;
// The type that "&Add" and "&Insert" give new elements: etTopic or etItem.
extern uint8_t NewElementType;

}  // namespace kv
