#pragma once
// Text members shown and stored by HTML components. A member of format 2
// keeps its page as an HTML file in a filespace slot (slot path + ".HTM");
// its name is the page's plain text. A plain member is shown as a page of
// its text; an RTF member is converted to a page once, when it is first
// shown in an HTML component.
#include <cstdint>
#include <functional>
#include <string>


namespace kv {

class IRegistry;
class TTextRegistry;

// What writing a page came to.
enum class TPageSave : uint8_t {
  Written,
  NoMarkup,  // the page holds no markup: nothing written
  Failed,    // the file could not be written (reported); it is as it was
};

// The HTML component's control as the text registry fills and reads it.
class IWebText {
 public:
  virtual ~IWebText() = default;
  // An empty page; LoadedMember becomes 0.
  virtual void ClearDocument() = 0;
  // Shows the page of the file; not modified afterwards.
  virtual void LoadFile(const std::string& fileName) = 0;
  // Shows a plain text (UTF-8) as it stands, markup characters included; the
  // control marks it as plain text shown as a page.
  virtual void ShowPlainText(const std::string& utf8) = 0;
  // Replaces the page by the rich text of an RTF document.
  virtual void ShowRtf(const std::string& rtf) = 0;
  // The page's text (UTF-8).
  virtual std::string PageText() = 0;
  // Writes the page when it holds markup. Written and NoMarkup leave the
  // control unmodified; after a failure it stays modified.
  virtual TPageSave SaveToFile(const std::string& fileName) = 0;
  // What is shown is not the whole text: it was bounded for showing and is
  // never stored in the text's place.
  virtual bool Simplified() const { return false; }
  // Filled by the registry: the member shown and the slot of its file.
  int32_t LoadedMember = 0;
  int32_t LoadedSlot = 0;
  // The page is cleaned of scripts and inline frames when it is saved.
  bool FilterOnSave = false;
};

// Shows member position in the control (0 clears it). An RTF member becomes
// an HTML member first, so position may change.
void LoadHTMLComponent(TTextRegistry& texts, IWebText& web, int32_t& position);
// Shows the member's text as a page of plain text.
void ShowTextAsHTML(TTextRegistry& texts, IWebText& web, int32_t position);
// Makes an RTF member an HTML member through the control; position becomes
// the member that holds the page.
void ConvertRTFToHTML(TTextRegistry& texts, IWebText& web, int32_t& position);
// The text a page is stored under: its plain text without trailing spaces
// and line breaks; empty for an emptied page.
std::string PageName(IWebText& web);
// The element a text is stored for (User 0: none). A member made for it
// counts it from the write that makes the member, and a member found for it
// counts it before its page changes; BeforeUse notes the use first (the
// session journal), so that a kill never leaves a member the element does
// not count, nor one nothing tells the opening about.
struct TTextUser {
  int32_t User = 0;
  std::function<void(int32_t position)> BeforeUse;
};
// Stores the control's page as a member: the member shown when no other
// element uses it, else a new one (counting user); never another member of
// the same text, whose page is its own. 0 when nothing is stored.
int32_t StoreWebText(TTextRegistry& texts, IWebText& web, const TTextUser& user = {});
// Writes the page into the member's file; a page without markup makes the
// member plain again. A page taken from another slot keeps reaching the
// parts in that slot's "_files" folder. A member becomes a page member
// only once its page is in its file.
void SaveWebHTML(TTextRegistry& texts, IWebText& web, int32_t position);

// The name of a member for a page: the plain text of its first
// HtmlTextLimit characters (one extractor for pages from files and from
// texts), trimmed.
std::string PageMemberName(const std::string& html);
// A page from elsewhere (import, mail) as the member its text names,
// counting user.
int32_t AddHTMLMember(TTextRegistry& texts, const std::string& html, const TTextUser& user = {});
// Writes the page as the member's whole file; the member becomes HTML once
// the page is there.
void SaveHTMLText(TTextRegistry& texts, const std::string& html, int32_t position);
// An HTML file as a member (the same member for the same page); with
// copyIn the file and its "_files" folder are copied into the filespace.
int32_t ImportHTMLFile(TTextRegistry& texts, const std::string& fileName, bool copyIn);
// Copies the page's "_files" folder beside the member's file and points the
// page's references to it.
void IntegrateHTMLFolder(TTextRegistry& texts, int32_t position, const std::string& fileName);
// Removes scripts, objects, events and inline frames from the member's file;
// throws TOutsideFolder when that file is a link leading out of the collection.
void FilterMemberHTML(TTextRegistry& texts, int32_t position);
// After a page moved from oldSlot to newSlot, its "_files" reference points
// back to the folder it came with; filter cleans it as FilterMemberHTML.
void CorrectHTMLReferences(const std::string& fileName, int32_t oldSlot, bool filter, int32_t newSlot);
// The page's first "_files" reference (from after its quote, slashes
// forward) and the slot number in front of "_files" (0 when none).
int32_t FindFilesFolderReference(const std::string& html, std::string& reference);
// Makes the reference relative to slot's folder; true when the page changed.
bool CorrectFilesFolderReference(std::string& html, int32_t slot);
// The page of a text member; "" when it has none.
std::string ReadTextMemberHTML(IRegistry& texts, int32_t position);

}  // namespace kv
