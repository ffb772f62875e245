#pragma once
// The component's own links that the "Lin&ks" submenu sets by hand: the
// element a click on the component opens (its hyperlink) and the component
// that plays when it is clicked. Both write the element: they do nothing
// below full access.
#include <cstdint>
#include <string>

namespace kv {

class TElWind;

// An element number written as text: blanks and "#" around it do not
// count; false for anything else.
bool ReadElementNumber(const std::string& text, int32_t& element);

// Stores the hyperlink of component k, saves the components and shows the
// component in browsing state, where a click follows the link.
void StoreHyperlink(TElWind& w, int k, int32_t target);
// "Hyperlink &number": the number typed (preset by the selected number or
// the present hyperlink); 0 removes the link, a deleted element is refused.
void AskHyperlinkNumber(TElWind& w);
// "Delete hyperlink": after the question naming the component and the
// linked element's title.
void DeleteHyperlink(TElWind& w);
// "&Play on click": the number of a sound, video, script or program
// component, or 0 for none.
void AskPlayOnClick(TElWind& w);

}  // namespace kv
