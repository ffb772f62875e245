#pragma once
// The editable text of a text control: the frame's memo of plain texts, the
// rich edit of RTF components and the HTML control (TWeb) all keep their
// text in a Qt text document, and all of them are read, selected, edited and
// formatted through this object. The engine works on it without widgets; a
// widget that shows the document attaches as its view, and then the view's
// cursor is the selection, so that what the user selects is what the
// operations see.
//
// Positions and lengths are characters of the document's text, the end of
// each paragraph counting as one character; every selection service uses
// this one measure.
#include <QTextCursor>
#include <QTextDocument>
#include <memory>
#include <string>

#include "collection/component_data.h"
#include "foundation/font_record.h"
#include "registries/font_registry.h"

namespace kv {

// The widget showing a document.
class ITextDocumentView {
 public:
  virtual ~ITextDocumentView() = default;
  virtual QTextCursor Cursor() const = 0;
  virtual void SetCursor(const QTextCursor& cursor) = 0;
  // Vertical scroll position in pixels.
  virtual int ScrollTop() const = 0;
  virtual void ScrollTo(int y) = 0;
  virtual void SetReadOnly(bool readOnly) = 0;
  virtual bool TakeFocus() = 0;
  virtual bool IsShown() const = 0;
  // The border that marks the HTML control's state (TWebBorder).
  virtual void ShowBorder(int border) {}
};

// Kinds of lists a paragraph may be in.
enum class TListKind : uint8_t { None = 0, Bullet = 1, Numbered = 2 };

class TTextDocument {
 public:
  // A document of its own, or one a widget owns (the frame's memo).
  explicit TTextDocument(QTextDocument* external = nullptr);
  virtual ~TTextDocument();
  TTextDocument(const TTextDocument&) = delete;
  TTextDocument& operator=(const TTextDocument&) = delete;

  QTextDocument& Document() { return *document_; }
  const QTextDocument& Document() const { return *document_; }
  void AttachView(ITextDocumentView* view);
  ITextDocumentView* View() const { return view_; }

  QTextCursor Cursor() const;
  void SetCursor(const QTextCursor& cursor);

  // Changed by the user or a command since it was loaded or saved.
  bool Modified() const { return document_->isModified(); }
  void SetModified(bool modified) { document_->setModified(modified); }
  // The text takes no typing (for the HTML control: the component is
  // read-only and never edits).
  bool ReadOnly() const { return readOnly_; }
  virtual void SetReadOnly(bool readOnly);

  // Whether the view takes typing, apart from the read-only flag. A text
  // shown simplified never does.
  void SetViewReadOnly(bool readOnly);

  // ---- text ---------------------------------------------------------------------
  // UTF-8; paragraphs and line breaks end in CR LF.
  std::string PlainText() const;
  // Replaces the text (bounded for showing, see bounded_html.h); not
  // modified afterwards.
  void SetPlainText(const std::string& utf8);

  // The text shown is not the text loaded: it was bounded for showing. Such
  // a text is never edited nor written back, so that what the bounds left
  // out stays where it is stored.
  bool Simplified() const { return simplified_; }
  // True, after an information box saying so, for such a text.
  bool RefusesWriting() const;
  // The person enters (on) or leaves editing: a text shown simplified is
  // not edited, and the person is told once each time they enter. True
  // when refused.
  bool RefuseEditing(bool on);
  bool IsEmpty() const { return document_->isEmpty(); }
  // Characters of the text, the last paragraph end not counted.
  int CharacterCount() const { return document_->characterCount() - 1; }

  // ---- selection -------------------------------------------------------------------
  int SelStart() const;
  int SelLength() const;
  bool HasSelection() const { return SelLength() > 0; }
  // Clamped to the text.
  void SetSelection(int start, int length);
  void SelectAll() { SetSelection(0, CharacterCount()); }
  // Collapses the selection at its start; true when there was one.
  bool CollapseSelection();
  std::string SelectedText() const;
  // The text from the selection on; selects it and is true when found.
  bool Find(const std::string& text, bool matchCase, bool wholeWord, bool backward);

  // ---- editing -------------------------------------------------------------------
  void Undo();
  // Copies the selection (rich text with its plain form); false when
  // nothing was selected.
  bool Copy();
  void Cut();
  // The clipboard's content at the selection: rich text for rich documents,
  // its plain text otherwise.
  void Paste();
  void DeleteSelection();
  // Text typed at the selection, in the selection's format.
  void InsertText(const std::string& utf8);
  // Whether pasted and inserted text keeps its formatting.
  virtual bool IsRich() const { return true; }

  // ---- paragraphs of the selection ----------------------------------------------
  void SetAlignment(TAlignment alignment);
  // Alignment of the paragraph at the selection.
  Qt::Alignment Alignment() const;
  // The selected paragraphs join a list of the kind, or leave it when they
  // are in one already.
  void ToggleList(TListKind kind);
  TListKind ListAt() const;
  void Indent(bool in);

  // ---- characters of the selection -----------------------------------------------
  // The font at the selection; what the format leaves open comes from
  // fallback.
  TFont FontAt(const TFont& fallback) const;
  // Applies the font, whole or one part, to the selection (to the typing
  // format when nothing is selected).
  void ApplyFont(const TFont& font, TFontPart part);
  // Gives the whole text the font, leaving no selection.
  void SetAllFont(const TFont& font);
  void SetBackColor(TColor color);
  // The highlight colour at the selection; none: -1.
  TColor BackColorAt() const;
  void SetVerticalAlignment(QTextCharFormat::VerticalAlignment alignment);

  // ---- scrolling -------------------------------------------------------------------
  int ScrollTop() const;
  void ScrollTo(int y);

 protected:
  // A document of a kind of its own.
  explicit TTextDocument(std::unique_ptr<QTextDocument> own);
  void MergeCharFormat(const QTextCharFormat& format);
  void SetSimplified(bool simplified);

 private:
  std::unique_ptr<QTextDocument> own_;
  QTextDocument* document_;
  ITextDocumentView* view_ = nullptr;
  QTextCursor cursor_;
  bool readOnly_ = false;
  bool viewReadOnly_ = false;
  bool simplified_ = false;
  bool editingRefused_ = false;  // the person, entering editing, was told it is not
  int scrollTop_ = 0;  // without a view
};

// The text of a memo: plain, aligned as a whole.
class TPlainTextDocument final : public TTextDocument {
 public:
  using TTextDocument::TTextDocument;
  bool IsRich() const override { return false; }
};

// A character format carrying a program font (size in points, colour).
QTextCharFormat CharFormatOfFont(const TFont& font, TFontPart part);

}  // namespace kv
