#pragma once
// The element window's requests for a registry member, answered by the
// registry window in link mode (RegistryWindowsSeam), and the links made
// when the user accepts one. Linking writes the element: every request and
// every link is refused below full access, before anything changes.
#include <cstdint>

namespace kv {

class TElWind;

// "&Registry member" (font false) and "&Link font" (font true): the
// registry of the current component's kind, or the font registry, waits
// for the component's new member, shown first at its present one.
void ChooseComponentMember(TElWind& w, bool font);
// "&Selection" > "&Link registry member" (font false): the components in
// editing state, all of one type, get one member; "Link registry &font"
// (font true): the selected components, all in editing state and all
// showing text, get one font.
void ChooseGroupMember(TElWind& w, bool font);
// "&Delete registry link": after the question naming the member (and its
// file), the current component no longer uses a member of its registry.
void UnlinkRegistryMember(TElWind& w);
// The template registry waits for a template to apply with a merge mode
// (0 replace, 1 apply, 3 add).
void ChooseTemplateMember(TElWind& w, uint8_t mergeMode);
// "&Background" > "&Link from registry": the image registry waits for the
// element's background picture, shown first at the present one.
void ChooseBackgroundMember(TElWind& w);

// What the registry window hands back when the user accepts a member.
void EstablishRegistryLink(TElWind& w, int component, uint8_t kind, int32_t member);
void LinkSelectionToMember(TElWind& w, uint8_t kind, int32_t member);

}  // namespace kv
