#include "foundation/html_sanitizer.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <new>
#include <vector>

#include "foundation/html_nesting.h"

namespace kv {

namespace {

// Elements kept with their allowed attributes.
constexpr std::array AllowedTags{
    GUMBO_TAG_A,      GUMBO_TAG_ABBR,    GUMBO_TAG_ADDRESS, GUMBO_TAG_B,     GUMBO_TAG_BIG,   GUMBO_TAG_BLOCKQUOTE,
    GUMBO_TAG_BR,     GUMBO_TAG_CAPTION, GUMBO_TAG_CENTER,  GUMBO_TAG_CITE,  GUMBO_TAG_CODE,  GUMBO_TAG_COL,
    GUMBO_TAG_COLGROUP, GUMBO_TAG_DD,    GUMBO_TAG_DEL,     GUMBO_TAG_DFN,   GUMBO_TAG_DIV,   GUMBO_TAG_DL,
    GUMBO_TAG_DT,     GUMBO_TAG_EM,      GUMBO_TAG_FONT,    GUMBO_TAG_H1,    GUMBO_TAG_H2,    GUMBO_TAG_H3,
    GUMBO_TAG_H4,     GUMBO_TAG_H5,      GUMBO_TAG_H6,      GUMBO_TAG_HR,    GUMBO_TAG_I,     GUMBO_TAG_IMG,
    GUMBO_TAG_INS,    GUMBO_TAG_KBD,     GUMBO_TAG_LI,      GUMBO_TAG_MARK,  GUMBO_TAG_OL,    GUMBO_TAG_P,
    GUMBO_TAG_PRE,    GUMBO_TAG_Q,       GUMBO_TAG_S,       GUMBO_TAG_SAMP,  GUMBO_TAG_SMALL, GUMBO_TAG_SPAN,
    GUMBO_TAG_STRIKE, GUMBO_TAG_STRONG,  GUMBO_TAG_SUB,     GUMBO_TAG_SUP,   GUMBO_TAG_TABLE, GUMBO_TAG_TBODY,
    GUMBO_TAG_TD,     GUMBO_TAG_TFOOT,   GUMBO_TAG_TH,      GUMBO_TAG_THEAD, GUMBO_TAG_TR,    GUMBO_TAG_TT,
    GUMBO_TAG_U,      GUMBO_TAG_UL,      GUMBO_TAG_VAR,     GUMBO_TAG_WBR,
};

// Elements that go with everything inside them.
constexpr std::array DroppedTags{
    GUMBO_TAG_HEAD,     GUMBO_TAG_SCRIPT,  GUMBO_TAG_STYLE,    GUMBO_TAG_IFRAME,  GUMBO_TAG_OBJECT,
    GUMBO_TAG_EMBED,    GUMBO_TAG_APPLET,  GUMBO_TAG_FRAME,    GUMBO_TAG_FRAMESET, GUMBO_TAG_NOFRAMES,
    GUMBO_TAG_NOEMBED,  GUMBO_TAG_NOSCRIPT, GUMBO_TAG_TEMPLATE, GUMBO_TAG_SVG,     GUMBO_TAG_MATH,
    GUMBO_TAG_FORM,     GUMBO_TAG_INPUT,   GUMBO_TAG_BUTTON,   GUMBO_TAG_SELECT,  GUMBO_TAG_TEXTAREA,
    GUMBO_TAG_TITLE,    GUMBO_TAG_META,    GUMBO_TAG_LINK,     GUMBO_TAG_BASE,    GUMBO_TAG_PARAM,
    GUMBO_TAG_AUDIO,    GUMBO_TAG_VIDEO,   GUMBO_TAG_SOURCE,   GUMBO_TAG_CANVAS,  GUMBO_TAG_XMP,
    GUMBO_TAG_PLAINTEXT, GUMBO_TAG_ISINDEX, GUMBO_TAG_KEYGEN,  GUMBO_TAG_MARQUEE,
};

constexpr std::array TableParts{GUMBO_TAG_CAPTION, GUMBO_TAG_COL,   GUMBO_TAG_COLGROUP, GUMBO_TAG_TBODY, GUMBO_TAG_THEAD,
                                GUMBO_TAG_TFOOT,   GUMBO_TAG_TR,    GUMBO_TAG_TD,       GUMBO_TAG_TH};

constexpr std::array VoidTags{GUMBO_TAG_BR, GUMBO_TAG_HR, GUMBO_TAG_IMG, GUMBO_TAG_COL, GUMBO_TAG_WBR};

// Attributes any allowed element keeps.
constexpr std::array<std::string_view, 17> AllowedAttributes{
    "align",  "alt",     "bgcolor", "border", "cellpadding", "cellspacing", "color", "colspan", "face",
    "height", "rowspan", "size",    "start",  "style",       "title",       "valign", "width",
};

template <class List, class T>
bool Contains(const List& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

std::string LowerName(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The address without blanks and control characters (which browsers skip
// inside a scheme), in lower case.
std::string Squeezed(std::string_view value) {
  std::string out;
  for (char c : value)
    if (static_cast<unsigned char>(c) > ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool SafeAddress(std::string_view value, bool image) {
  const std::string s = Squeezed(value);
  const size_t colon = s.find(':');
  // No scheme: a relative address (the collection's own links among them).
  if (colon == std::string::npos || s.find_first_of("/?#") < colon) return true;
  const std::string scheme = s.substr(0, colon);
  if (scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "mailto") return true;
  return image && s.rfind("data:image/", 0) == 0 && s.find("svg") == std::string::npos;
}

// Inline styles that can fetch or run something are dropped whole.
bool SafeStyle(std::string_view value) {
  const std::string s = Squeezed(value);
  for (const char* bad : {"expression", "url(", "javascript", "vbscript", "@import", "behavior", "binding", "\\"})
    if (s.find(bad) != std::string::npos) return false;
  return true;
}

// Writes UTF-8 text escaped for HTML; quotes too inside attribute values.
void AppendEscaped(std::string& out, std::string_view text, bool attribute) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    ++i;
    // The parser hands over valid UTF-8 (bad bytes became U+FFFD).
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"' && attribute) out += "&quot;";
    else if (c != 0) out += static_cast<char>(c);
  }
}

std::string TagName(const GumboElement& element) {
  if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
  return {};
}

// Every block the parser takes, linked in a list, so that the whole tree
// goes at once: the parser's own freeing recurses once per nesting level.
class TParserBlocks {
 public:
  TParserBlocks() {
    options_.allocator = Allocate;
    options_.deallocator = Deallocate;
    options_.userdata = this;
    // Each parse error keeps a copy of the open elements: with an error
    // for every unclosed element that is the square of the depth.
    options_.max_errors = 0;
  }
  ~TParserBlocks() {
    while (head_.Next != &head_) Deallocate(this, head_.Next + 1);
  }
  TParserBlocks(const TParserBlocks&) = delete;
  TParserBlocks& operator=(const TParserBlocks&) = delete;

  const GumboOptions& Options() const { return options_; }

 private:
  struct alignas(std::max_align_t) TBlock {
    TBlock* Prev;
    TBlock* Next;
  };

  static void* Allocate(void* self, size_t size) {
    auto* blocks = static_cast<TParserBlocks*>(self);
    auto* block = static_cast<TBlock*>(std::malloc(sizeof(TBlock) + size));
    if (!block) throw std::bad_alloc();
    block->Prev = &blocks->head_;
    block->Next = blocks->head_.Next;
    block->Next->Prev = block;
    blocks->head_.Next = block;
    return block + 1;
  }
  static void Deallocate(void*, void* p) {
    if (!p) return;
    TBlock* block = static_cast<TBlock*>(p) - 1;
    block->Prev->Next = block->Next;
    block->Next->Prev = block->Prev;
    std::free(block);
  }

  GumboOptions options_ = kGumboDefaultOptions;
  TBlock head_{&head_, &head_};
};

// The tree written anew from the allow-list, depth first without recursion.
class TRebuild {
 public:
  std::string Out;
  bool Dropped = false;
  // Elements the text itself opened (not those the parser supplies).
  size_t Written = 0;

  void Run(const GumboNode* document) {
    if (document->v.document.has_doctype) Dropped = true;
    stack_.push_back({&document->v.document.children, 0, {}});
    while (!stack_.empty()) {
      TFrame& frame = stack_.back();
      if (frame.Next == frame.Children->length) {
        if (!frame.Close.empty()) {
          Out += "</" + frame.Close + ">";
          --depth_;
        }
        if (frame.Table == TTable::Written) --tables_;
        if (frame.Table == TTable::Unwritten) --unwrittenTables_;
        stack_.pop_back();
        continue;
      }
      Node(static_cast<const GumboNode*>(frame.Children->data[frame.Next++]));
    }
  }

 private:
  enum class TTable { None, Written, Unwritten };
  struct TFrame {
    const GumboVector* Children;
    unsigned Next;
    std::string Close;  // the end tag written after the children
    TTable Table = TTable::None;
  };

  void Node(const GumboNode* node) {
    switch (node->type) {
      case GUMBO_NODE_DOCUMENT: return;
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE:
        if (!(node->parse_flags & GUMBO_INSERTION_BY_PARSER)) ++Written;
        Element(node->v.element);
        return;
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_CDATA:
      case GUMBO_NODE_WHITESPACE: AppendEscaped(Out, node->v.text.text, false); return;
      case GUMBO_NODE_COMMENT: Dropped = true; return;
    }
  }

  void Element(const GumboElement& element) {
    // The parser puts html, head and body into every document; written with
    // an attribute (an event handler of the page among them) they are left out.
    const bool attributes = element.attributes.length != 0;
    if (element.tag_namespace != GUMBO_NAMESPACE_HTML || Contains(DroppedTags, element.tag)) {
      // The parser puts an empty head into every document.
      if (element.tag != GUMBO_TAG_HEAD || element.children.length != 0 || attributes) Dropped = true;
      return;
    }
    const bool table = element.tag == GUMBO_TAG_TABLE;
    // The parts of a table left out go with it (no row or cell stands
    // outside a table).
    const bool tablePart = Contains(TableParts, element.tag) && unwrittenTables_ > 0;
    if (!Contains(AllowedTags, element.tag) || depth_ >= MaxHtmlNesting || tablePart ||
        (table && tables_ >= MaxHtmlTableNesting)) {
      // html, body, unknown elements and those nested too deep: their
      // content without them.
      if ((element.tag != GUMBO_TAG_HTML && element.tag != GUMBO_TAG_BODY) || attributes) Dropped = true;
      if (table) ++unwrittenTables_;
      stack_.push_back({&element.children, 0, {}, table ? TTable::Unwritten : TTable::None});
      return;
    }
    const std::string name = TagName(element);
    Out += "<" + name;
    for (unsigned i = 0; i < element.attributes.length; ++i) {
      const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
      const std::string key = LowerName(attribute->name);
      const std::string_view value = attribute->value;
      bool keep = Contains(AllowedAttributes, std::string_view(key));
      if (key == "style") keep = SafeStyle(value);
      if (element.tag == GUMBO_TAG_A && (key == "href" || key == "name")) keep = key == "name" || SafeAddress(value, false);
      if (element.tag == GUMBO_TAG_IMG && key == "src") keep = SafeAddress(value, true);
      if (!keep) {
        Dropped = true;
        continue;
      }
      Out += " " + key + "=\"";
      AppendEscaped(Out, value, true);
      Out += "\"";
    }
    Out += ">";
    if (Contains(VoidTags, element.tag)) return;
    ++depth_;
    if (table) ++tables_;
    stack_.push_back({&element.children, 0, name, table ? TTable::Written : TTable::None});
  }

  std::vector<TFrame> stack_;
  size_t depth_ = 0;             // elements written and open
  size_t tables_ = 0;            // tables written and open
  size_t unwrittenTables_ = 0;   // tables left out and open
};

// '<' + letter: what may open an element.
size_t CountStartTags(std::string_view text) {
  size_t n = 0;
  for (size_t at = 0; at + 1 < text.size(); ++at)
    if (text[at] == '<' && std::isalpha(static_cast<unsigned char>(text[at + 1]))) ++n;
  return n;
}

}  // namespace

bool HasHtmlMarkup(std::string_view text) {
  for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
    if (at + 1 >= text.size()) return false;
    const unsigned char next = static_cast<unsigned char>(text[at + 1]);
    if (std::isalpha(next) || next == '/' || next == '!' || next == '?') return true;
  }
  return false;
}

std::string SanitizeHtml(std::string_view html) {
  if (!HasHtmlMarkup(html)) return std::string(html);
  // Start tags nested too deep go before the parser sees them.
  std::string limited;
  const bool cut = LimitHtmlNesting(html, {THtmlParser::Html5, MaxHtmlNesting, 0}, limited);
  const std::string_view text = cut ? std::string_view(limited) : html;
  const TParserBlocks blocks;
  GumboOutput* output = gumbo_parse_with_options(&blocks.Options(), text.data(), text.size());
  TRebuild rebuild;
  rebuild.Dropped = cut;
  if (output) rebuild.Run(output->document);
  // A tag the parser swallowed (one left open to the end, a quote never
  // closed) leaves its text unread: the rebuilt text goes out then, never the
  // text as written.
  if (!output || rebuild.Written < CountStartTags(html)) rebuild.Dropped = true;
  // Nothing to leave out: the text stays as it was written.
  return rebuild.Dropped ? std::move(rebuild.Out) : std::string(html);
}

}  // namespace kv
