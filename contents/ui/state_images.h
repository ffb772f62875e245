#pragma once
// ItemImages: the state images of elements in the knowledge tree and the
// browser, indexed by ElementStateIndex (items 1-3, topics 4-6, tasks 7).
#include <QIcon>
#include <QVariant>
#include <vector>

namespace kv {

// Icons 0 (none) to 7.
const std::vector<QIcon>& ItemImages();
// The same, as the tree model's decorations.
std::vector<QVariant> ItemImageDecorations();

}  // namespace kv
