#pragma once
// File names made from names the user types (tasklists): a plain name stays
// as it is; any other is mapped to a name that cannot leave its folder and
// stays apart from every other name.
#include <string>

namespace kv {

std::string SafeFileName(const std::string& name);

}  // namespace kv
