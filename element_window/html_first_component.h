#pragma once
// The first component of an element just made, as an HTML article: made an
// HTML component, then given its member. Used by the articles read from an
// HTML file and by the pages a web import brings.
#include <cstdint>
#include <string>

namespace kv {

class TElWind;

// Component 1 becomes the only component, an HTML one in editing state
// (kept when it already is one), and the current component.
void MakeFirstComponentHTML(TElWind& w);
// Links the HTML text member to component 1, stores the components and
// shows the element; the text component 1 now shows.
std::string LinkFirstHTMLMember(TElWind& w, int32_t member);
// The length of a UTF-8 text in characters as the text controls count them.
int64_t DisplayedLength(const std::string& text);

}  // namespace kv
