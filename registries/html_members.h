#pragma once
// Text members shown and stored by HTML components. A member of format 2
// keeps its page as an HTML file in a filespace slot (slot path + ".HTM");
// its name is the page's plain text. A plain member is shown as a page of
// its text; an RTF member is converted to a page once, when it is first
// shown in an HTML component.
#include <cstdint>
#include <string>

namespace kv {

class TTextRegistry;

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
  // Writes the page when it holds markup; false when it holds none (nothing
  // written) or on a failure (reported).
  virtual bool SaveToFile(const std::string& fileName) = 0;
  // Filled by the registry: the member shown and the slot of its file.
  int32_t LoadedMember = 0;
  int32_t LoadedSlot = 0;
};

// Shows member position in the control (0 clears it). An RTF member becomes
// an HTML member first, so position may change.
void LoadHTMLComponent(TTextRegistry& texts, IWebText& web, int32_t& position);
// Shows the member's text as a page of plain text.
void ShowTextAsHTML(TTextRegistry& texts, IWebText& web, int32_t position);
// Makes an RTF member an HTML member through the control; position becomes
// the member that holds the page.
void ConvertRTFToHTML(TTextRegistry& texts, IWebText& web, int32_t& position);
// Stores the control's page as a member: the member named by its text, else
// the member shown when no other element uses it, else a new one. 0 when
// nothing is stored.
int32_t StoreWebText(TTextRegistry& texts, IWebText& web);
// Writes the page into the member's file; a page without markup makes the
// member plain again.
void SaveWebHTML(TTextRegistry& texts, IWebText& web, int32_t position);

}  // namespace kv
