#pragma once
// The HTML component's control (TWeb) as the engine sees it: a page kept in
// Qt's rich-text document, shown and edited synchronously, with the
// selection counted in characters. No script ever runs and nothing is
// fetched from outside the page's own folder. The page's head and body tag
// are kept as they were loaded, so that a component that keeps its whole
// document (Full HTML) writes them back; only the body's content is taken
// from the document.
#include <QHash>
#include <QUrl>
#include <QVariant>
#include <optional>
#include <string>
#include <vector>

#include "element_window/text_document.h"
#include "gui/page_document.h"
#include "registries/html_members.h"

namespace kv {

// What the control needs of the window that hosts it.
class IWebHost {
 public:
  virtual ~IWebHost() = default;
  // The program's own links (elements, registry members, slot files); true
  // when the link was one of them and has been acted on.
  virtual bool HandleInternalLink(const std::string& link) { return false; }
  // Any other address, opened outside the program.
  virtual void OpenExternalLink(const std::string& address) {}
  // "Mark HTML borders": without it only editing shows a border.
  virtual bool MarkBorders() { return false; }
  // The collection's question font, for what the page leaves open.
  virtual TFont DefaultFont() { return TFont{}; }
};

// Borders that mark the component's state.
enum TWebBorder : uint8_t { wbNone = 0, wbStripped = 1, wbPlainText = 2, wbEditing = 3 };

// Editing commands of the control. The justify commands carry the numbers
// the element window uses for them.
enum TWebCommand : int {
  wcJustifyCenter = 57,
  wcJustifyLeft = 59,
  wcJustifyRight = 60,
  wcOrderedList = 2184,
  wcUnorderedList = 2185,
};

// The document of a page: resources (pictures) come only from the page's
// own folder, never from another place or the network.
using TWebDocument = TPageDocument;

class TWeb final : public TTextDocument, public IWebText {
 public:
  explicit TWeb(IWebHost* host = nullptr);

  // ---- fields of the control --------------------------------------------------------
  int Tag = 0;  // the component number
  bool NavigatedAway = false;
  bool OwnMenu = true;
  bool FullHTML = false;
  bool Pasted = false;
  bool Editing = false;
  int ClickX = 0, ClickY = 0;
  std::string LoadedFile;
  uint8_t BorderState = wbNone;
  std::optional<TFont> EditingFont;
  bool AnswerComponent = false;
  std::string LastLink;  // the link last clicked

  void SetHost(IWebHost* host) { host_ = host; }

  // ---- loading -----------------------------------------------------------------------
  // The page of the file; a missing file shows "Cannot find file: " and its
  // name. Not modified, not navigated away afterwards.
  void LoadFile(const std::string& fileName) override;
  // A whole new page (head, body); modified.
  void WriteHTML(const std::string& html);
  // The body's content replaced.
  void SetHTML(const std::string& html);
  void ClearDocument() override;
  void ShowPlainText(const std::string& utf8) override;
  void ShowRtf(const std::string& rtf) override;
  std::string PageText() override { return TTextDocument::PlainText(); }
  bool Simplified() const override { return TTextDocument::Simplified(); }

  // ---- reading and saving -------------------------------------------------------
  // The whole page (Full) or the body's content; characters from 128 up as
  // numeric character references. A body of plain text is given as its
  // text, without paragraph markup.
  std::string GetHTML(bool full) const;
  // The whole page as loaded, also when it is shown simplified (then
  // GetHTML gives only what is shown; a page's file is read again).
  std::string WholeHTML() const;
  // Writes GetHTML(FullHTML) when it holds markup; never an editable mark,
  // never a page shown simplified (Failed, the person told).
  // Clears Modified unless the file could not be written.
  TPageSave SaveToFile(const std::string& fileName) override;

  // ---- editing state ---------------------------------------------------------------
  // Editing on (the border turns blue, the editing font applies at the
  // caret) or off; a read-only control never edits.
  void SetEditable(bool on);
  void SetReadOnly(bool readOnly) override;
  void SetBorderState(uint8_t state);
  // The border shown now.
  TWebBorder Border() const { return border_; }

  // ---- commands -----------------------------------------------------------------------
  void Paste();
  void DeleteSelection();
  // Pastes HTML source at the selection, rendered.
  void PasteHTML(const std::string& html);
  void ExecEditCommand(int command);
  void ToggleBold();
  void ToggleItalic();
  void ToggleUnderline();
  void Subscript();
  void Superscript();
  // Copies the selection; with nothing selected, the whole page (the
  // selection stays empty).
  void CopySelection(bool firstAttempt = true);

  // ---- fonts ---------------------------------------------------------------------------
  // Part 0 whole, 1 size, 2 style, 3 colour, 4 name. Sizes go in the HTML
  // steps 1 to 7 of three points each.
  void SetFontPart(const TFont& font, TFontPart part);
  void SetFont(const TFont& font) { SetFontPart(font, fpWhole); }
  // The font at the selection, its size in whole HTML steps.
  TFont GetFont() const;
  // The highlight at the selection; clWindow when none.
  TColor GetBackColor() const;

  // ---- selection -------------------------------------------------------------------
  void SelectAll() { SetSelection(0, 500000); }
  std::string GetSelectedHTML() const;
  std::string GetSelectedText() const { return SelectedText(); }
  bool FindText(const std::string& text) { return Find(text, false, false, false); }
  // The caret at a point of the page (document coordinates).
  void SetCaretAt(int x, int y);

  // ---- direction ---------------------------------------------------------------------
  std::string GetDirection() const { return direction_; }
  void SetDirection(const std::string& direction);
  void SwapDirection();

  // ---- links ---------------------------------------------------------------------------
  // The address of the link at a position of the text; empty when none.
  std::string LinkAt(int position) const;
  // A click on a link outside editing: the program's own links are acted
  // on, a page of the page's folder is shown in place (back returns), other
  // addresses open outside. With Shift nothing happens.
  void FollowLink(const std::string& link, bool shift);
  bool CanGoBack() const { return !history_.empty(); }
  void GoBack();

 private:
  // Replaces the page: head and body tag kept, the body into the document;
  // notRead bytes of the page follow html unread (not shown).
  void SetPage(const QString& html, const QString& baseFolder, size_t notRead = 0);
  void ApplyDirection();
  void ShowBorder();
  QTextCharFormat SelectionFormat() const;

  IWebHost* host_;
  TWebDocument* web_;  // the document, owned by the base
  QString head_;        // the page up to and including its body tag
  std::string direction_ = "ltr";
  TWebBorder border_ = wbNone;
  std::vector<std::string> history_;  // pages left by following links
  std::string whole_;                 // the page loaded (UTF-8), when it is shown simplified
};

// The HTML size (1 to 7) of a point size and the point size of an HTML size.
int HtmlFontSize(int points);
inline int HtmlSizePoints(int htmlSize) { return htmlSize * 3; }

// Every contentEditable attribute of value true (any case, quoted or not)
// becomes contentEditable=false.
std::string NeutralizeContentEditable(std::string html);

// "<a href=\"address\">text</a>" with the text and the address escaped, so
// that markup characters in either keep the page valid.
std::string HtmlLink(const std::string& address, const std::string& text);

}  // namespace kv
