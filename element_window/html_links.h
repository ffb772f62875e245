#pragma once
// "Insert HTML link": links wrapped around the selected text of the HTML
// component being edited, to a web or mail address, another element, a
// registry text, a file, or a registry script, and a registry picture put
// into the page. Whatever the user types or picks goes into the page as an
// escaped attribute; a typed address is linked only when it is a web or
// mail address. Nothing is written below full access.
#include <cstdint>
#include <string>

namespace kv {

class TElWind;
struct TLinkRequest;

// The typed text as a link address: a text without a scheme gets
// "http://" in front; only http, https and mailto are kept. "" for a text
// that is no such address.
std::string WebLinkAddress(const std::string& typed);

// "Web address": asks for the address.
void InsertWebLink(TElWind& w);
// "Element": the knowledge tree waits for the element to link to; the
// answer comes to LinkHTMLToElement.
void ChooseHTMLLinkElement(TElWind& w);
void LinkHTMLToElement(TElWind& w, int32_t element, uint8_t component, int32_t target);
// "Element number": the number selected, on the clipboard or last visited,
// confirmed in the element number box.
void InsertElementNumberLink(TElWind& w);
// "HTML file": a file the user picks.
void InsertHTMLFileLink(TElWind& w);
// "Text registry", "Registry image", "Registry script": the registry window
// of the kind waits for the member; LinkHTMLToMember takes it.
void ChooseHTMLLinkMember(TElWind& w, uint8_t kind);
void LinkHTMLToMember(TElWind& w, const TLinkRequest& request, int32_t member);

}  // namespace kv
