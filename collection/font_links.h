#pragma once
// A plain text member's slot field links the font it is shown in: only a
// number, so a damaged record can name a font the font registry never had.
#include <cstdint>
#include <string>

namespace kv {

class IRegistry;

// The live font member the link leads to: the member itself, the member a
// merged one was merged into, or 0 when the registry does not have it.
int32_t LiveLinkedFont(IRegistry& fonts, int32_t font);

// The collection's default text font (setting "Text Font", the font new
// text components take) when the font registry does not have it, as one
// line; empty for none set or a live one.
std::string DefaultTextFontFault(IRegistry& fonts, int32_t font);

}  // namespace kv
