#pragma once
// Web pages as new topics: a link, a "live" page (the link shown read-only),
// a local copy of the page, or one page of links for several pages. The
// addresses come from the clipboard, from dropped links or from a pasted
// list; pages are fetched over http or https only, each cut off at
// MaxWebPageBytes. Every page's HTML passes the sanitizer before it is
// kept, and every title and address put into HTML is escaped.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

enum class TWebImportMode : uint8_t {
  Links = 0,        // "Links (only links will be imported)"
  LivePages = 1,    // "Live pages (links that open remote pages)"
  LocalPages = 2,   // "Local pages (elements hold whole web pages)"
  PageOfLinks = 3,  // "Page of links (one element keeps all links)"
};

inline constexpr int64_t MaxWebPageBytes = 4 << 20;
inline constexpr int WebFetchTimeoutMs = 15000;

// The HTML of a link to the address, after the description; a live page
// names itself as such. No script: the address opens when its link is
// clicked.
std::string LinkHTML(const std::string& address, const std::string& description, bool live);
// The address proposed by "Add web page": the clipboard's text when
// "http://" or "www." starts within its first three characters, else
// "http://".
std::string ProposedWebAddress(const std::string& clipboardText);
// True for an http or https address with a host.
bool IsFetchableAddress(const std::string& address);
// The http and https addresses of a pasted list, of dropped links or of the
// clipboard: one per line or separated by spaces, each once, in order;
// "www." addresses get "http://".
std::vector<std::string> ParseAddressList(std::string_view text);
// The title of a page ("" when it has none), its character references read
// and its white space folded.
std::string PageTitle(std::string_view html);

// One page listed for the import.
struct TWebPage {
  std::string Address;
  std::string Title;  // "" when the page has none
  std::string Html;   // the fetched page, sanitized ("" when not fetched)
};

// "Kelvandor Link List: <b>...</b><ol>" with one item per page, closed by
// "</ol>"; listTitle becomes the first non-empty title of the pages.
std::string PageOfLinksHTML(const std::vector<TWebPage>& pages, std::string& listTitle);

// A page fetched: ok, or the reason it is not.
struct TFetchResult {
  bool Ok = false;
  std::string Body;   // up to MaxWebPageBytes
  std::string Error;  // why it failed
};
// Fetches an http or https address (redirects only to http or https),
// waiting at most timeoutMs; a body longer than the cap fails.
TFetchResult FetchWebPage(const std::string& address, int timeoutMs = WebFetchTimeoutMs,
                          int64_t maxBytes = MaxWebPageBytes);

// One element the import asks for.
struct TNewWebElement {
  std::string Html;
  std::string Title;
  uint8_t Kind = 0;       // 0 topic, 2 task
  bool ReadOnly = false;  // the HTML component may not be edited
};
// Makes the element (the element window) and gives its number, 0 when none.
using TWebElementMaker = std::function<int32_t(const TNewWebElement&)>;

// Imports the ticked pages in the mode: each is fetched for its title (and
// a local page for its whole text), and becomes a topic; a page that fails
// is reported and the next follows. The number of elements made.
int ImportWebPages(const std::vector<std::string>& addresses, TWebImportMode mode, const TWebElementMaker& make);

}  // namespace kv
