#include "foundation/html_nesting.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "foundation/text_runs.h"

namespace kv {

namespace {

// What an open element blocks when the parser looks for another one below
// it (the HTML5 scopes), one bit each.
enum TScopeBit : uint8_t {
  sbBoundary,  // the scope of most end tags: applet, caption, html, table, td, th, marquee, object, template
  sbButton,    // button (the scope of paragraphs)
  sbList,      // ol, ul (the scope of list items)
  sbTable,     // html, table, template (the scope of table parts)
  sbAdp,       // address, div, p: special, but passed by list items
  sbSpecial,   // every other element of the special category
  sbQtBlock,   // what a paragraph does not close across in Qt's reader
  ScopeBitCount
};
using TScope = uint8_t;
constexpr TScope Bit(TScopeBit bit) { return static_cast<TScope>(1u << bit); }
constexpr TScope AnySpecial = Bit(sbBoundary) | Bit(sbButton) | Bit(sbList) | Bit(sbAdp) | Bit(sbSpecial);

bool In(GumboTag tag, std::initializer_list<GumboTag> list) {
  for (GumboTag t : list)
    if (t == tag) return true;
  return false;
}

constexpr std::initializer_list<GumboTag> Headings{GUMBO_TAG_H1, GUMBO_TAG_H2, GUMBO_TAG_H3,
                                                   GUMBO_TAG_H4, GUMBO_TAG_H5, GUMBO_TAG_H6};

TScope ScopeOf(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_HTML:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_TEMPLATE: return Bit(sbBoundary) | Bit(sbTable) | Bit(sbSpecial);
    case GUMBO_TAG_APPLET:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
    case GUMBO_TAG_MARQUEE:
    case GUMBO_TAG_OBJECT: return Bit(sbBoundary) | Bit(sbSpecial);
    case GUMBO_TAG_BUTTON: return Bit(sbButton) | Bit(sbSpecial);
    case GUMBO_TAG_OL:
    case GUMBO_TAG_UL: return Bit(sbList) | Bit(sbSpecial);
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_P: return Bit(sbAdp);
    case GUMBO_TAG_AREA: case GUMBO_TAG_ARTICLE: case GUMBO_TAG_ASIDE: case GUMBO_TAG_BASE:
    case GUMBO_TAG_BASEFONT: case GUMBO_TAG_BGSOUND: case GUMBO_TAG_BLOCKQUOTE: case GUMBO_TAG_BODY:
    case GUMBO_TAG_BR: case GUMBO_TAG_CENTER: case GUMBO_TAG_COL: case GUMBO_TAG_COLGROUP:
    case GUMBO_TAG_DD: case GUMBO_TAG_DETAILS: case GUMBO_TAG_DIR: case GUMBO_TAG_DL: case GUMBO_TAG_DT:
    case GUMBO_TAG_EMBED: case GUMBO_TAG_FIELDSET: case GUMBO_TAG_FIGCAPTION: case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_FOOTER: case GUMBO_TAG_FORM: case GUMBO_TAG_FRAME: case GUMBO_TAG_FRAMESET:
    case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3: case GUMBO_TAG_H4: case GUMBO_TAG_H5:
    case GUMBO_TAG_H6: case GUMBO_TAG_HEAD: case GUMBO_TAG_HEADER: case GUMBO_TAG_HGROUP: case GUMBO_TAG_HR:
    case GUMBO_TAG_IFRAME: case GUMBO_TAG_IMG: case GUMBO_TAG_INPUT: case GUMBO_TAG_KEYGEN: case GUMBO_TAG_LI:
    case GUMBO_TAG_LINK: case GUMBO_TAG_LISTING: case GUMBO_TAG_MAIN: case GUMBO_TAG_MENU: case GUMBO_TAG_META:
    case GUMBO_TAG_NAV: case GUMBO_TAG_NOEMBED: case GUMBO_TAG_NOFRAMES: case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_PARAM: case GUMBO_TAG_PLAINTEXT: case GUMBO_TAG_PRE: case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_SECTION: case GUMBO_TAG_SELECT: case GUMBO_TAG_SOURCE: case GUMBO_TAG_STYLE:
    case GUMBO_TAG_SUMMARY: case GUMBO_TAG_TBODY: case GUMBO_TAG_TEXTAREA: case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_THEAD: case GUMBO_TAG_TITLE: case GUMBO_TAG_TR: case GUMBO_TAG_TRACK: case GUMBO_TAG_WBR:
    case GUMBO_TAG_XMP: return Bit(sbSpecial);
    default: return 0;
  }
}

bool IsVoid(GumboTag tag) {
  return In(tag, {GUMBO_TAG_AREA, GUMBO_TAG_BASE, GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND, GUMBO_TAG_BR,
                  GUMBO_TAG_COL, GUMBO_TAG_EMBED, GUMBO_TAG_HR, GUMBO_TAG_IMG, GUMBO_TAG_IMAGE, GUMBO_TAG_INPUT,
                  GUMBO_TAG_KEYGEN, GUMBO_TAG_LINK, GUMBO_TAG_META, GUMBO_TAG_PARAM, GUMBO_TAG_SOURCE,
                  GUMBO_TAG_TRACK, GUMBO_TAG_WBR,
                  // The parser keeps one of each, whatever the text repeats.
                  GUMBO_TAG_HTML, GUMBO_TAG_HEAD, GUMBO_TAG_BODY});
}

// Qt's reader takes the items of one list in time growing with the square
// of their number.
constexpr size_t MaxQtListItems = 500;

// Elements whose start tag begins a new paragraph in Qt's reader (their
// end tags do not all end one).
bool StartsQtBlock(GumboTag tag) {
  return In(tag, {GUMBO_TAG_P, GUMBO_TAG_DIV, GUMBO_TAG_LI, GUMBO_TAG_UL, GUMBO_TAG_OL, GUMBO_TAG_DL, GUMBO_TAG_DT,
                  GUMBO_TAG_DD, GUMBO_TAG_H1, GUMBO_TAG_H2, GUMBO_TAG_H3, GUMBO_TAG_H4, GUMBO_TAG_H5, GUMBO_TAG_H6,
                  GUMBO_TAG_PRE, GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_CENTER, GUMBO_TAG_TD, GUMBO_TAG_TH,
                  GUMBO_TAG_CAPTION});
}

bool IsFormatting(GumboTag tag) {
  return In(tag, {GUMBO_TAG_A, GUMBO_TAG_B, GUMBO_TAG_BIG, GUMBO_TAG_CODE, GUMBO_TAG_EM, GUMBO_TAG_FONT, GUMBO_TAG_I,
                  GUMBO_TAG_NOBR, GUMBO_TAG_S, GUMBO_TAG_SMALL, GUMBO_TAG_STRIKE, GUMBO_TAG_STRONG, GUMBO_TAG_TT,
                  GUMBO_TAG_U});
}

// Elements a paragraph closes across in Qt's reader.
bool IsQtInline(GumboTag tag) {
  return In(tag, {GUMBO_TAG_A, GUMBO_TAG_B, GUMBO_TAG_EM, GUMBO_TAG_FONT, GUMBO_TAG_I, GUMBO_TAG_S, GUMBO_TAG_SPAN,
                  GUMBO_TAG_STRONG, GUMBO_TAG_U});
}

// Elements Qt's reader opens nothing for.
bool IsQtVoid(GumboTag tag) { return In(tag, {GUMBO_TAG_BR, GUMBO_TAG_HR, GUMBO_TAG_META, GUMBO_TAG_IMG}); }

constexpr std::initializer_list<GumboTag> TablePartTags{GUMBO_TAG_TR,    GUMBO_TAG_TD,    GUMBO_TAG_TH,
                                                     GUMBO_TAG_THEAD, GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT,
                                                     GUMBO_TAG_CAPTION, GUMBO_TAG_COL, GUMBO_TAG_COLGROUP};

// Elements whose content is text up to their end tag.
bool IsRawText(GumboTag tag) {
  return In(tag, {GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE, GUMBO_TAG_XMP, GUMBO_TAG_IFRAME, GUMBO_TAG_NOEMBED,
                  GUMBO_TAG_NOFRAMES, GUMBO_TAG_TEXTAREA, GUMBO_TAG_TITLE});
}

// Start tags that end an open paragraph.
bool ClosesParagraph(GumboTag tag) {
  return In(tag, {GUMBO_TAG_ADDRESS, GUMBO_TAG_ARTICLE, GUMBO_TAG_ASIDE, GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_CENTER,
                  GUMBO_TAG_DETAILS, GUMBO_TAG_DIR, GUMBO_TAG_DIV, GUMBO_TAG_DL,
                  GUMBO_TAG_FIELDSET, GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE, GUMBO_TAG_FOOTER, GUMBO_TAG_HEADER,
                  GUMBO_TAG_HGROUP, GUMBO_TAG_MAIN, GUMBO_TAG_MENU, GUMBO_TAG_NAV, GUMBO_TAG_OL, GUMBO_TAG_P,
                  GUMBO_TAG_SECTION, GUMBO_TAG_SUMMARY, GUMBO_TAG_UL, GUMBO_TAG_H1, GUMBO_TAG_H2, GUMBO_TAG_H3,
                  GUMBO_TAG_H4, GUMBO_TAG_H5, GUMBO_TAG_H6, GUMBO_TAG_PRE, GUMBO_TAG_LISTING, GUMBO_TAG_FORM,
                  GUMBO_TAG_PLAINTEXT, GUMBO_TAG_XMP, GUMBO_TAG_LI, GUMBO_TAG_DD, GUMBO_TAG_DT, GUMBO_TAG_HR});
}

// Start tags that end svg or math content they stand in.
bool BreaksOutOfForeign(GumboTag tag) {
  return In(tag, {GUMBO_TAG_B, GUMBO_TAG_BIG, GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BODY, GUMBO_TAG_BR,
                  GUMBO_TAG_CENTER, GUMBO_TAG_CODE, GUMBO_TAG_DD, GUMBO_TAG_DIV, GUMBO_TAG_DL, GUMBO_TAG_DT,
                  GUMBO_TAG_EM, GUMBO_TAG_EMBED, GUMBO_TAG_H1, GUMBO_TAG_H2, GUMBO_TAG_H3, GUMBO_TAG_H4,
                  GUMBO_TAG_H5, GUMBO_TAG_H6, GUMBO_TAG_HEAD, GUMBO_TAG_HR, GUMBO_TAG_I, GUMBO_TAG_IMG,
                  GUMBO_TAG_LI, GUMBO_TAG_LISTING, GUMBO_TAG_MENU, GUMBO_TAG_META, GUMBO_TAG_NOBR, GUMBO_TAG_OL,
                  GUMBO_TAG_P, GUMBO_TAG_PRE, GUMBO_TAG_RUBY, GUMBO_TAG_S, GUMBO_TAG_SMALL, GUMBO_TAG_SPAN,
                  GUMBO_TAG_STRONG, GUMBO_TAG_STRIKE, GUMBO_TAG_SUB, GUMBO_TAG_SUP, GUMBO_TAG_TABLE, GUMBO_TAG_TT,
                  GUMBO_TAG_U, GUMBO_TAG_UL, GUMBO_TAG_VAR});
}

// Elements of svg and math whose content is HTML again.
bool IsIntegrationPoint(GumboTag tag) {
  return In(tag, {GUMBO_TAG_FOREIGNOBJECT, GUMBO_TAG_DESC, GUMBO_TAG_TITLE, GUMBO_TAG_MI, GUMBO_TAG_MO,
                  GUMBO_TAG_MN, GUMBO_TAG_MS, GUMBO_TAG_MTEXT, GUMBO_TAG_ANNOTATION_XML});
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The open elements as written, with for each name and each scope bit the
// positions where they stand, so that every question the rules ask is
// answered at once and every element is pushed and popped once.
class TOpenElements {
 public:
  size_t Depth() const { return open_.size(); }

  // A name's number: its tag for the known ones, one of its own beyond.
  uint32_t NameOf(std::string_view lowered) {
    const GumboTag tag = gumbo_tagn_enum(lowered.data(), static_cast<unsigned>(lowered.size()));
    if (tag != GUMBO_TAG_UNKNOWN) return tag;
    const auto [it, added] = unknown_.try_emplace(std::string(lowered), GUMBO_TAG_LAST + unknown_.size());
    return it->second;
  }

  static GumboTag TagOf(uint32_t name) {
    return name < GUMBO_TAG_UNKNOWN ? static_cast<GumboTag>(name) : GUMBO_TAG_UNKNOWN;
  }

  bool TopIs(std::initializer_list<GumboTag> tags) const {
    return !open_.empty() && In(TagOf(open_.back().Name), tags);
  }
  bool TopForeign() const { return !open_.empty() && open_.back().Foreign && !open_.back().Integration; }

  void Push(uint32_t name, bool foreign) {
    const GumboTag tag = TagOf(name);
    TElement e{name, foreign ? TScope(0) : ScopeOf(tag), foreign, foreign && IsIntegrationPoint(tag)};
    if (e.Integration) e.Scope = Bit(sbBoundary) | Bit(sbSpecial);
    if (!IsQtInline(tag)) e.Scope |= Bit(sbQtBlock);
    const auto at = static_cast<uint32_t>(open_.size());
    open_.push_back(e);
    Places(name).push_back(at);
    for (int b = 0; b < ScopeBitCount; ++b)
      if (e.Scope & (1u << b)) scopes_[b].push_back(at);
  }

  void PopTo(size_t depth) {
    while (open_.size() > depth) {
      const TElement& e = open_.back();
      places_[e.Name].pop_back();
      for (int b = 0; b < ScopeBitCount; ++b)
        if (e.Scope & (1u << b)) scopes_[b].pop_back();
      open_.pop_back();
    }
  }
  void Pop() { PopTo(open_.size() - 1); }
  size_t OpenCount(uint32_t name) const { return name < places_.size() ? places_[name].size() : 0; }
  void PopForeign() {
    while (TopForeign()) Pop();
  }

  // The place of the last open element of the names that no element of
  // the blocking scopes stands above; -1 when there is none.
  int64_t InScope(std::initializer_list<uint32_t> names, TScope blocking) const {
    int64_t found = -1;
    for (uint32_t name : names)
      if (name < places_.size() && !places_[name].empty()) found = std::max<int64_t>(found, places_[name].back());
    if (found < 0) return -1;
    for (int b = 0; b < ScopeBitCount; ++b)
      if ((blocking & (1u << b)) && !scopes_[b].empty() && scopes_[b].back() > found) return -1;
    return found;
  }
  // Parts of a table close only inside one (elsewhere the parser drops
  // their tags): the element stands above the last open table.
  bool CloseTablePart(std::initializer_list<uint32_t> names) {
    const int64_t found = InScope(names, Bit(sbTable));
    const int64_t table = InScope({GUMBO_TAG_TABLE}, 0);
    return found >= 0 && table >= 0 && table < found && Close(names, Bit(sbTable));
  }

  // Closes the last such element with everything above it. Formatting
  // elements closed on the way stay in the parser's list of active
  // formatting elements and open again before the next content (unless a
  // cell, caption or object closed with them ended that list).
  bool Close(std::initializer_list<uint32_t> names, TScope blocking) {
    const int64_t found = InScope(names, blocking);
    if (found < 0) return false;
    const auto at = static_cast<size_t>(found);
    reopened_.clear();
    for (size_t i = at; i < open_.size() && !IsMarker(open_[i]); ++i)
      if (i > at && !open_[i].Foreign && IsFormatting(TagOf(open_[i].Name))) reopened_.push_back(open_[i].Name);
    PopTo(at);
    for (uint32_t name : reopened_) Push(name, false);
    return true;
  }

 private:
  struct TElement {
    uint32_t Name;
    TScope Scope;
    bool Foreign;
    bool Integration;
  };
  std::vector<uint32_t>& Places(uint32_t name) {
    if (name >= places_.size()) places_.resize(name + 1);
    return places_[name];
  }

  static bool IsMarker(const TElement& e) {
    return !e.Foreign && In(TagOf(e.Name), {GUMBO_TAG_APPLET, GUMBO_TAG_OBJECT, GUMBO_TAG_MARQUEE, GUMBO_TAG_TEMPLATE,
                                            GUMBO_TAG_TD, GUMBO_TAG_TH, GUMBO_TAG_CAPTION});
  }

  std::vector<TElement> open_;
  std::vector<uint32_t> reopened_;
  std::vector<std::vector<uint32_t>> places_;
  std::array<std::vector<uint32_t>, ScopeBitCount> scopes_;
  std::unordered_map<std::string, uint32_t> unknown_;
};

class TNestingLimiter {
 public:
  TNestingLimiter(std::string_view html, const THtmlBound& bound) : html_(html), bound_(bound) {}

  bool Run(std::string& limited) {
    while (at_ < html_.size()) {
      const size_t lt = html_.find('<', at_);
      if (Shaping()) Text(at_, lt == std::string_view::npos ? html_.size() : lt);
      if (stopped_ || lt == std::string_view::npos || lt + 1 >= html_.size()) break;
      if (Shaping() && bound_.Size > 0 && lt >= bound_.Size) {
        Truncate(lt);
        break;
      }
      at_ = lt + 1;
      const char next = html_[at_];
      if (IsLetter(next)) StartTag(lt);
      else if (next == '/') EndTag(lt);
      else if (next == '!') Declaration();
      else if (next == '?') SkipPast(">");
      else if (Shaping()) Text(lt, lt + 1);  // a '<' the reader shows
    }
    if (Shaping() && !stopped_ && bound_.Rest > 0) Truncate(html_.size());
    if (cuts_.empty()) return false;
    limited.clear();
    limited.reserve(html_.size());
    size_t from = 0;
    for (const TCut& cut : cuts_) {
      limited.append(html_.substr(from, cut.Begin - from));
      limited.append(cut.Instead);
      from = cut.End;
    }
    limited.append(html_.substr(from));
    return true;
  }

 private:
  bool Shaping() const { return bound_.Parser == THtmlParser::QtText && bound_.Runs; }

  // The text from..to as the reader shows it, counted into the runs: a
  // reference or a character of several bytes is one character, and
  // nothing goes inside one.
  void Text(size_t from, size_t to) {
    for (size_t i = std::max(from, std::min(hiddenUntil_, to)); i < to;) {
      if (bound_.Size > 0 && i >= bound_.Size) {
        Truncate(i);
        return;
      }
      const auto c = static_cast<unsigned char>(html_[i]);
      size_t next = i + 1;
      char32_t shown = c;
      if (c == '&') {
        size_t end = next;
        while (end < to && end - i <= 32 && (IsLetter(html_[end]) || html_[end] == '#' || (html_[end] >= '0' && html_[end] <= '9')))
          ++end;
        if (end < to && html_[end] == ';') next = end + 1;
      } else if (c >= 0x80) {
        while (next < to && (static_cast<unsigned char>(html_[next]) & 0xC0) == 0x80) ++next;
        shown = U'\xFFFD';
      } else if (IsBlank(static_cast<char>(c))) {
        shown = U' ';  // a line end of a page's source is a blank
      }
      switch (runs_.Before(shown)) {
        case TRunBreak::None: break;
        case TRunBreak::Space: cuts_.push_back({i, i, "&#8203;"}); break;
        case TRunBreak::Paragraph: cuts_.push_back({i, i, "&#8233;"}); break;
      }
      i = next;
    }
  }

  // The page ends at at: the rest goes, a paragraph says so.
  void Truncate(size_t at) {
    at_ = html_.size();
    stopped_ = true;
    if (!cuts_.empty()) at = std::max(at, cuts_.back().End);
    if (at >= html_.size() && bound_.Rest == 0) return;
    at = std::min(at, html_.size());
    note_ = "<p>" + LeftOutNote(html_.size() - at + bound_.Rest) + "</p>";
    cuts_.push_back({at, html_.size(), note_});
  }

  void SkipPast(std::string_view end) {
    const size_t found = html_.find(end, at_);
    at_ = found == std::string_view::npos ? html_.size() : found + end.size();
  }

  void Declaration() {
    if (html_.substr(at_, 3) != "!--") {
      SkipPast(">");
      return;
    }
    at_ += 3;
    // "<!-->" and "<!--->" are whole comments.
    if (html_.substr(at_, 1) == ">" || html_.substr(at_, 2) == "->") {
      SkipPast(">");
      return;
    }
    // "--" (more dashes and a '!' may follow) and '>' end it; the search
    // goes on after each run of dashes, so a long run is read once.
    for (size_t dashes = html_.find("--", at_); dashes != std::string_view::npos;) {
      size_t end = dashes + 2;
      while (end < html_.size() && html_[end] == '-') ++end;
      if (end < html_.size() && html_[end] == '!') ++end;
      if (end < html_.size() && html_[end] == '>') {
        at_ = end + 1;
        return;
      }
      dashes = html_.find("--", end);
    }
    at_ = html_.size();
  }

  // The lowered name at at_; at_ moves past it.
  std::string Name() {
    std::string name;
    while (at_ < html_.size() && !IsBlank(html_[at_]) && html_[at_] != '/' && html_[at_] != '>')
      name += LowerAscii(html_[at_++]);
    return name;
  }

  // Skips the attributes to the tag's '>'; false when the text ends first
  // (the parser then drops the tag). selfClosing tells of a "/>".
  bool Attributes(bool& selfClosing) {
    selfClosing = false;
    while (at_ < html_.size()) {
      const char c = html_[at_];
      if (c == '>') {
        ++at_;
        return true;
      }
      selfClosing = c == '/';
      if (c == '=') {
        ++at_;
        while (at_ < html_.size() && IsBlank(html_[at_])) ++at_;
        if (at_ < html_.size() && (html_[at_] == '"' || html_[at_] == '\'')) {
          const size_t close = html_.find(html_[at_], at_ + 1);
          if (close == std::string_view::npos) return false;
          at_ = close + 1;
        }
        continue;
      }
      ++at_;
    }
    return false;
  }

  void EndTag(size_t lt) {
    ++at_;
    if (at_ >= html_.size() || !IsLetter(html_[at_])) {
      SkipPast(">");
      return;
    }
    const uint32_t name = open_.NameOf(Name());
    bool selfClosing = false;
    if (!Attributes(selfClosing)) return;
    const GumboTag tag = TOpenElements::TagOf(name);
    switch (bound_.Parser) {
      case THtmlParser::Html5: Html5EndTag(tag, name); return;
      case THtmlParser::QtText: QtEndTag(lt, tag, name); return;
    }
  }

  void Html5EndTag(GumboTag tag, uint32_t name) {
    if (open_.TopForeign()) {
      open_.Close({name}, AnySpecial);
      return;
    }
    if (tag == GUMBO_TAG_P) open_.Close({name}, Bit(sbBoundary) | Bit(sbButton));
    else if (tag == GUMBO_TAG_LI) open_.Close({name}, Bit(sbBoundary) | Bit(sbList));
    else if (In(tag, Headings))
      open_.Close({GUMBO_TAG_H1, GUMBO_TAG_H2, GUMBO_TAG_H3, GUMBO_TAG_H4, GUMBO_TAG_H5, GUMBO_TAG_H6}, Bit(sbBoundary));
    else if (tag == GUMBO_TAG_TABLE)
      open_.Close({name}, Bit(sbTable));
    else if (In(tag, {GUMBO_TAG_TBODY, GUMBO_TAG_THEAD, GUMBO_TAG_TFOOT, GUMBO_TAG_TR, GUMBO_TAG_TD, GUMBO_TAG_TH,
                      GUMBO_TAG_CAPTION, GUMBO_TAG_COLGROUP}))
      open_.CloseTablePart({name});
    else if (tag == GUMBO_TAG_FORM) {
      // The parser takes a form that is not the current element out of the
      // middle of its stack, leaving everything above it open.
      if (open_.TopIs({GUMBO_TAG_FORM})) open_.Pop();
    }
    else if ((ScopeOf(tag) & (Bit(sbSpecial) | Bit(sbAdp) | Bit(sbBoundary) | Bit(sbList) | Bit(sbButton))) != 0)
      open_.Close({name}, Bit(sbBoundary));
    else
      // Formatting and other elements close only when nothing special
      // stands above them (else the parser keeps the depth as it was).
      open_.Close({name}, AnySpecial);
  }

  void StartTag(size_t lt) {
    const uint32_t name = open_.NameOf(Name());
    bool selfClosing = false;
    if (!Attributes(selfClosing)) {
      at_ = html_.size();
      return;
    }
    const GumboTag tag = TOpenElements::TagOf(name);
    if (Shaping() && ((bound_.Elements > 0 && ++elements_ > bound_.Elements) ||
                      (tag == GUMBO_TAG_IMG && bound_.Pictures > 0 && ++pictures_ > bound_.Pictures))) {
      Truncate(lt);
      return;
    }
    switch (bound_.Parser) {
      case THtmlParser::Html5: Html5StartTag(lt, tag, name, selfClosing); return;
      case THtmlParser::QtText: QtStartTag(lt, tag, name, selfClosing); return;
    }
  }

  void Html5StartTag(size_t lt, GumboTag tag, uint32_t name, bool selfClosing) {
    if (open_.TopForeign() && BreaksOutOfForeign(tag)) open_.PopForeign();
    const bool foreign = tag == GUMBO_TAG_SVG || tag == GUMBO_TAG_MATH || open_.TopForeign();
    if (foreign) {
      if (selfClosing) return;
    } else {
      if (IsVoid(tag)) return;
      if (tag == GUMBO_TAG_PLAINTEXT) {
        at_ = html_.size();
        return;
      }
      if (IsRawText(tag)) {
        SkipRawText(tag);
        return;
      }
      ImpliedEnds(tag, name);
    }
    if (open_.Depth() >= bound_.Depth) {
      cuts_.push_back({lt, at_, {}});
      return;
    }
    open_.Push(name, foreign);
  }

  // Qt's reader: a start tag closes only what the reader surely closes
  // (measured against it), the parts of a table it finds no table or row
  // for open the ones it makes up.
  void QtStartTag(size_t lt, GumboTag tag, uint32_t name, bool selfClosing) {
    if (cutTables_ > 0 && (tag == GUMBO_TAG_TABLE || In(tag, TablePartTags))) {
      if (tag == GUMBO_TAG_TABLE && !selfClosing) ++cutTables_;
      cuts_.push_back({lt, at_, {}});
      return;
    }
    if (tag == GUMBO_TAG_IMG && ++blockImages_ > MaxQtBlockImages) SplitImageRun(lt);
    if (tag == GUMBO_TAG_HR) {
      blockImages_ = 0;
      runs_.ParagraphBreak();
    }
    if (tag == GUMBO_TAG_BR) runs_.LineBreak();
    if (IsQtVoid(tag) || selfClosing) return;
    // Past the bound nothing opens, and nothing closes what stands there,
    // until an end tag closes an element below it: an item or paragraph
    // closing the one before would set tens of thousands of them side by
    // side at the bound (and Qt's time grows with the square of the items
    // of a list).
    if (overflowAt_ > 0) {
      cuts_.push_back({lt, at_, {}});
      return;
    }
    // The elements the tag opens: those the reader makes up, then its own.
    std::array<uint32_t, 3> opened{};
    size_t count = 0;
    const auto into = [&](std::initializer_list<uint32_t> parents, std::initializer_list<GumboTag> made) {
      const int64_t parent = open_.InScope(parents, 0);
      if (parent >= 0) open_.PopTo(static_cast<size_t>(parent) + 1);
      else
        for (GumboTag t : made) opened[count++] = t;
    };
    switch (tag) {
      case GUMBO_TAG_P: {
        const int64_t paragraph = open_.InScope({GUMBO_TAG_P}, Bit(sbQtBlock));
        if (paragraph >= 0) open_.PopTo(static_cast<size_t>(paragraph));
        break;
      }
      case GUMBO_TAG_LI:
      case GUMBO_TAG_OPTION:
        if (open_.TopIs({tag})) open_.Pop();
        break;
      case GUMBO_TAG_TD:
      case GUMBO_TAG_TH: into({GUMBO_TAG_TR}, {GUMBO_TAG_TABLE, GUMBO_TAG_TR}); break;
      case GUMBO_TAG_TR:
        into({GUMBO_TAG_TABLE, GUMBO_TAG_THEAD, GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT}, {GUMBO_TAG_TABLE});
        break;
      case GUMBO_TAG_THEAD:
      case GUMBO_TAG_TBODY:
      case GUMBO_TAG_TFOOT:
      case GUMBO_TAG_CAPTION: into({GUMBO_TAG_TABLE}, {GUMBO_TAG_TABLE}); break;
      case GUMBO_TAG_DD: into({GUMBO_TAG_DT, GUMBO_TAG_DL}, {}); break;
      case GUMBO_TAG_DT: into({GUMBO_TAG_DL}, {}); break;
      default: break;
    }
    CloseLists();
    if (tag == GUMBO_TAG_LI && !lists_.empty() && lists_.back().second >= MaxQtListItems) {
      // The items past the bound go on as lines of the last one.
      cuts_.push_back({lt, at_, "<br>"});
      return;
    }
    opened[count++] = name;
    const bool table =
        std::find(opened.begin(), opened.begin() + count, uint32_t{GUMBO_TAG_TABLE}) != opened.begin() + count;
    if (table && bound_.Tables > 0 && open_.OpenCount(GUMBO_TAG_TABLE) >= bound_.Tables) {
      // The table goes with the tags of its parts up to its end tag.
      if (tag == GUMBO_TAG_TABLE) ++cutTables_;
      cuts_.push_back({lt, at_, {}});
      return;
    }
    if (open_.Depth() + count > bound_.Depth) {
      overflowAt_ = open_.Depth();
      cuts_.push_back({lt, at_, {}});
      return;
    }
    if (tag == GUMBO_TAG_STYLE && BoundStyle(lt)) return;
    for (size_t i = 0; i < count; ++i) open_.Push(opened[i], false);
    if (StartsQtBlock(tag)) {
      blockImages_ = 0;
      runs_.ParagraphBreak();
    }
    if (In(tag, {GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE, GUMBO_TAG_TITLE}) && at_ >= hiddenUntil_) {
      // Not shown: its text stays as it is. (One within such a text is
      // that text's: each byte is looked through once.)
      const size_t content = at_;
      SkipRawText(tag);
      hiddenUntil_ = at_;
      at_ = content;
    }
    if (tag == GUMBO_TAG_LI && !lists_.empty()) ++lists_.back().second;
    if (tag == GUMBO_TAG_UL || tag == GUMBO_TAG_OL) lists_.emplace_back(open_.Depth() - 1, 0);
  }

  // Qt's reader takes the images of one paragraph in time growing with the
  // square of their number: a long run goes on in a new paragraph, which
  // the next one closes again (so the depth grows by one level at most,
  // even past the bound where nothing else opens).
  void SplitImageRun(size_t lt) {
    const size_t end = at_;
    at_ = lt;  // the paragraph is inserted, it covers no text
    const size_t cuts = cuts_.size();
    QtStartTag(lt, GUMBO_TAG_P, GUMBO_TAG_P, false);
    at_ = end;
    if (cuts_.size() == cuts) cuts_.push_back({lt, lt, {}});
    cuts_.back().Instead = "<p>";
    blockImages_ = 1;
  }

  // Qt's reader matches every element against every rule of every style
  // sheet read before it: past MaxQtStyleSheets sheets or MaxQtStyleText
  // of their text, a sheet goes whole (tags and all, which the reader does
  // not show), and the one that crosses the size keeps its rules up to the
  // last '}' within it, unless markup comes first. True when the start tag
  // at lt went with its sheet; otherwise the sheet's text is read on.
  bool BoundStyle(size_t lt) {
    const size_t content = at_;
    SkipRawText(GUMBO_TAG_STYLE);
    const size_t endTag = at_;
    at_ = content;
    const size_t size = endTag - content;
    if (styleSheets_ < MaxQtStyleSheets && styleText_ + size <= MaxQtStyleText) {
      ++styleSheets_;
      styleText_ += size;
      return false;
    }
    const std::string_view text = html_.substr(content, std::min(size, MaxQtStyleText - std::min(styleText_, MaxQtStyleText)));
    const size_t markup = text.find('<');
    const size_t rules = text.substr(0, markup).rfind('}');
    if (styleSheets_ >= MaxQtStyleSheets || rules == std::string_view::npos) {
      at_ = endTag;
      SkipPast(">");
      cuts_.push_back({lt, at_, {}});
      return true;
    }
    styleSheets_ = MaxQtStyleSheets;  // no sheet after this one
    styleText_ = MaxQtStyleText;
    cuts_.push_back({content + rules + 1, endTag, {}});
    at_ = endTag;
    return false;
  }

  // Forgets the lists closed since.
  void CloseLists() {
    while (!lists_.empty() && lists_.back().first >= open_.Depth()) lists_.pop_back();
  }

  // An end tag closes the last open element of its name with everything
  // above it; Qt's reader passes over one it finds none for.
  void QtEndTag(size_t lt, GumboTag tag, uint32_t name) {
    if (cutTables_ > 0 && (tag == GUMBO_TAG_TABLE || In(tag, TablePartTags))) {
      if (tag == GUMBO_TAG_TABLE) --cutTables_;
      cuts_.push_back({lt, at_, {}});
      return;
    }
    CloseLists();
    // The last item of a list past its bound stays open for the lines after it.
    if (tag == GUMBO_TAG_LI && !lists_.empty() && lists_.back().second >= MaxQtListItems) {
      cuts_.push_back({lt, at_, {}});
      return;
    }
    const int64_t found = open_.InScope({name}, 0);
    if (found >= 0) open_.PopTo(static_cast<size_t>(found));
    CloseLists();
    if (open_.Depth() < overflowAt_) overflowAt_ = 0;
  }

  // What a start tag closes before it opens.
  void ImpliedEnds(GumboTag tag, uint32_t name) {
    if (ClosesParagraph(tag)) open_.Close({GUMBO_TAG_P}, Bit(sbBoundary) | Bit(sbButton));
    if (In(tag, Headings) && open_.TopIs(Headings)) open_.Pop();
    switch (tag) {
      case GUMBO_TAG_LI:
        open_.Close({GUMBO_TAG_LI}, Bit(sbBoundary) | Bit(sbSpecial) | Bit(sbList) | Bit(sbButton));
        break;
      case GUMBO_TAG_DD:
      case GUMBO_TAG_DT:
        open_.Close({GUMBO_TAG_DD, GUMBO_TAG_DT}, Bit(sbBoundary) | Bit(sbSpecial) | Bit(sbList) | Bit(sbButton));
        break;
      case GUMBO_TAG_TD:
      case GUMBO_TAG_TH: open_.CloseTablePart({GUMBO_TAG_TD, GUMBO_TAG_TH}); break;
      case GUMBO_TAG_TR:
        if (!open_.CloseTablePart({GUMBO_TAG_TR})) open_.CloseTablePart({GUMBO_TAG_TD, GUMBO_TAG_TH});
        break;
      case GUMBO_TAG_TBODY:
      case GUMBO_TAG_THEAD:
      case GUMBO_TAG_TFOOT:
      case GUMBO_TAG_CAPTION:
      case GUMBO_TAG_COLGROUP:
        if (!open_.CloseTablePart({GUMBO_TAG_TBODY, GUMBO_TAG_THEAD, GUMBO_TAG_TFOOT, GUMBO_TAG_CAPTION,
                                   GUMBO_TAG_COLGROUP}) &&
            !open_.CloseTablePart({GUMBO_TAG_TR}))
          open_.CloseTablePart({GUMBO_TAG_TD, GUMBO_TAG_TH});
        break;
      case GUMBO_TAG_OPTION:
        if (open_.TopIs({GUMBO_TAG_OPTION})) open_.Pop();
        break;
      case GUMBO_TAG_OPTGROUP:
        if (open_.TopIs({GUMBO_TAG_OPTION})) open_.Pop();
        if (open_.TopIs({GUMBO_TAG_OPTGROUP})) open_.Pop();
        break;
      case GUMBO_TAG_A:
      case GUMBO_TAG_NOBR: open_.Close({name}, AnySpecial); break;
      case GUMBO_TAG_BUTTON: open_.Close({name}, Bit(sbBoundary)); break;
      default: break;
    }
  }

  // Moves past the content of a script or the like: to its end tag, whose
  // name is followed by a blank, '/' or '>'.
  void SkipRawText(GumboTag tag) {
    const std::string_view name = gumbo_normalized_tagname(tag);
    for (size_t end = html_.find("</", at_); end != std::string_view::npos; end = html_.find("</", end + 2)) {
      size_t i = 0;
      while (i < name.size() && end + 2 + i < html_.size() && LowerAscii(html_[end + 2 + i]) == name[i]) ++i;
      const size_t after = end + 2 + i;
      const bool ends = after >= html_.size() || IsBlank(html_[after]) || html_[after] == '/' || html_[after] == '>';
      if (i == name.size() && ends) {
        at_ = end;
        return;
      }
    }
    at_ = html_.size();
  }

  std::string_view html_;
  THtmlBound bound_;
  size_t at_ = 0;
  size_t cutTables_ = 0;  // tables left out and still open
  size_t overflowAt_ = 0;  // the depth a start tag was left out at, while nothing below it closed
  TOpenElements open_;
  // A tag left out, or written as another.
  struct TCut {
    size_t Begin, End;
    std::string_view Instead;
  };
  std::vector<TCut> cuts_;
  // The lists open in Qt's reader: where each stands and its items so far.
  std::vector<std::pair<size_t, size_t>> lists_;
  size_t blockImages_ = 0;  // images since the last paragraph Qt's reader begins
  size_t styleSheets_ = 0, styleText_ = 0;  // style sheets kept, and their text
  TTextRuns runs_;
  size_t hiddenUntil_ = 0;  // the end of the content of a script, style or title
  bool stopped_ = false;    // the page was cut
  size_t elements_ = 0, pictures_ = 0;  // start tags and pictures read
  std::string note_;        // what stands for the part cut
};

}  // namespace

bool LimitHtmlNesting(std::string_view html, const THtmlBound& bound, std::string& limited) {
  return TNestingLimiter(html, bound).Run(limited);
}

}  // namespace kv
