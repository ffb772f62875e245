/*
 * Edits a QTextDocument, owned or borrowed, with or without a view on it. The cursor lives in the
 * view while one is attached and in cursor_ otherwise, so editing methods take a copy from
 * Cursor(), change it and usually hand it back through SetCursor. Text leaves as UTF-8 with CR LF
 * and enters with its line ends reduced to LF. A document whose text was cut down on loading is
 * marked simplified, which keeps its view read-only whatever else is asked.
 */
#include "element_window/text_document.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextList>
#include <algorithm>
#include <cmath>

#include "foundation/bounded_html.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "gui/rtf_text_document.h"
#include "platform/codepage.h"

namespace kv {

namespace {


// Paragraph ends and line breaks as CR LF.
std::string WithCrLf(QString text) {
  // Qt marks paragraph ends with U+2029 and line breaks with U+2028. Each becomes two characters
  // here, so the result can be longer than the cursor positions suggest: two one-letter paragraphs
  // span 3 positions but give 4 characters.
  text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
  return text.toUtf8().toStdString();
}

QString WithoutCr(const std::string& utf8) {
  QString text = QString::fromStdString(utf8);
  // Pairs go first; replacing single CRs first would turn each CR LF into two line ends.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

// Red is in the lowest byte: 0xFF8000 gives red 0x00, green 0x80 and blue 0xFF. ColorFrom packs
// the bytes in the same order.
QColor ColorOf(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor ColorFrom(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

Qt::Alignment QtAlignment(TAlignment alignment) {
  switch (alignment) {
    // Without AlignAbsolute Qt swaps left and right in right-to-left paragraphs.
    case taRightJustify: return Qt::AlignRight | Qt::AlignAbsolute;
    case taCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft | Qt::AlignAbsolute;
  }
}

// Every block the cursor's selection touches.
template <class F>
void ForSelectedBlocks(const QTextCursor& cursor, F f) {
  // With no selection both ends are the caret, so its block alone is visited. A selection that
  // ends at the very start of a block includes that block.
  QTextDocument* doc = cursor.document();
  QTextBlock block = doc->findBlock(cursor.selectionStart());
  const QTextBlock last = doc->findBlock(cursor.selectionEnd());
  for (; block.isValid(); block = block.next()) {
    f(block);
    if (block == last) break;
  }
}

}  // namespace

// Sets only the properties of the requested part, so merging the result leaves the rest of the
// text's format alone. The style part writes all four attributes, including those that are off, so
// it can also remove bold or italic. A size of zero or less is left out.
QTextCharFormat CharFormatOfFont(const TFont& font, TFontPart part) {
  QTextCharFormat f;
  if (part == fpWhole || part == fpName) SetFormatFontFamily(f, StoredToUtf8(font.Name));
  if ((part == fpWhole || part == fpSize) && font.Size() > 0) f.setFontPointSize(font.Size());
  if (part == fpWhole || part == fpStyle) {
    f.setFontWeight(font.Style & fsBold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(font.Style & fsItalic);
    f.setFontUnderline(font.Style & fsUnderline);
    f.setFontStrikeOut(font.Style & fsStrikeOut);
  }
  if (part == fpWhole || part == fpColor) f.setForeground(ColorOf(font.Color));
  return f;
}

// An external document is borrowed: own_ stays null, and the document must outlive this object.
TTextDocument::TTextDocument(QTextDocument* external)
    : own_(external ? nullptr : std::make_unique<QTextDocument>()),
      document_(external ? external : own_.get()),
      cursor_(document_) {}

TTextDocument::TTextDocument(std::unique_ptr<QTextDocument> own)
    : own_(std::move(own)), document_(own_.get()), cursor_(document_) {}

TTextDocument::~TTextDocument() = default;

void TTextDocument::AttachView(ITextDocumentView* view) {
  // Takes the caret and selection over from the old view, which must still exist at this point.
  // Attaching null detaches and keeps them in cursor_.
  if (view_) cursor_ = view_->Cursor();
  view_ = view;
  if (view_) {
    view_->SetCursor(cursor_);
    view_->SetReadOnly(viewReadOnly_ || simplified_);
  }
}

QTextCursor TTextDocument::Cursor() const { return view_ ? view_->Cursor() : cursor_; }

void TTextDocument::SetCursor(const QTextCursor& cursor) {
  cursor_ = cursor;
  if (view_) view_->SetCursor(cursor);
}

// Records the setting in readOnly_ as well; SetViewReadOnly alone changes what the view allows and
// leaves that record as it was.
void TTextDocument::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  SetViewReadOnly(readOnly);
}

void TTextDocument::SetViewReadOnly(bool readOnly) {
  viewReadOnly_ = readOnly;
  if (view_) view_->SetReadOnly(readOnly || simplified_);
}

// Turning this off gives the view back the state held in viewReadOnly_.
void TTextDocument::SetSimplified(bool simplified) {
  simplified_ = simplified;
  if (view_) view_->SetReadOnly(viewReadOnly_ || simplified_);
}

bool TTextDocument::RefusesWriting() const {
  if (!simplified_) return false;
  ShowInformation(kSimplifiedPageNotEditable);
  return true;
}

// Returns true while editing must stay off. Two calls with true on a simplified document show one
// message; a call with false in between allows a second.
bool TTextDocument::RefuseEditing(bool on) {
  if (!on || !simplified_) {
    editingRefused_ = false;
    return false;
  }
  // Said once each time the person enters editing, which may turn it on
  // more than once (the text loaded again in between).
  if (!editingRefused_) RefusesWriting();
  editingRefused_ = true;
  return true;
}

std::string TTextDocument::PlainText() const { return WithCrLf(document_->toRawText()); }

void TTextDocument::SetPlainText(const std::string& utf8) {
  const QString text = WithoutCr(utf8);
  const QString shown = BoundedPlainText(text);
  document_->setPlainText(shown);
  // A difference means the bounded text is not the whole text, so editing is barred.
  SetSimplified(shown != text);
  SetCursor(QTextCursor(document_));
  // Comes last because filling the document is not an edit by the user.
  document_->setModified(false);
}

int TTextDocument::SelStart() const { return Cursor().selectionStart(); }

int TTextDocument::SelLength() const {
  const QTextCursor c = Cursor();
  return c.selectionEnd() - c.selectionStart();
}

void TTextDocument::SetSelection(int start, int length) {
  const int count = CharacterCount();
  // Qt ignores a position outside the document, so both ends are clamped. With 10 characters,
  // start 8 and length 5 select 8 to 10, start 12 gives a caret at 10, and a negative length
  // counts as 0.
  start = std::clamp(start, 0, count);
  const int end = std::clamp(start + std::max(0, length), start, count);
  QTextCursor c(document_);
  c.setPosition(start);
  c.setPosition(end, QTextCursor::KeepAnchor);
  SetCursor(c);
}

bool TTextDocument::CollapseSelection() {
  QTextCursor c = Cursor();
  if (!c.hasSelection()) return false;
  c.setPosition(c.selectionStart());
  SetCursor(c);
  return true;
}

std::string TTextDocument::SelectedText() const { return WithCrLf(Cursor().selectedText()); }

bool TTextDocument::Find(const std::string& text, bool matchCase, bool wholeWord, bool backward) {
  QTextDocument::FindFlags flags;
  if (matchCase) flags |= QTextDocument::FindCaseSensitively;
  if (wholeWord) flags |= QTextDocument::FindWholeWords;
  if (backward) flags |= QTextDocument::FindBackward;
  // Qt searches from the end of the selection, or from its start when going backward, so repeating
  // the call moves on to the next match. It does not wrap around, and a failed search keeps the
  // selection.
  const QTextCursor found = document_->find(QString::fromStdString(text), Cursor(), flags);
  if (found.isNull()) return false;
  SetCursor(found);
  return true;
}

void TTextDocument::Undo() {
  QTextCursor c = Cursor();
  // Qt moves the cursor it is given to the place of the undone change.
  document_->undo(&c);
  SetCursor(c);
}

bool TTextDocument::Copy() {
  const QTextCursor c = Cursor();
  if (!c.hasSelection()) return false;
  auto* mime = new QMimeData;
  if (IsRich()) mime->setHtml(QTextDocumentFragment(c).toHtml());
  mime->setText(QString::fromStdString(SelectedText()));
  // The clipboard takes ownership of mime, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(mime);
  return true;
}

void TTextDocument::Cut() {
  if (Copy()) DeleteSelection();
}

void TTextDocument::Paste() {
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  if (!mime) return;
  QTextCursor c = Cursor();
  // Rich text prefers RTF, then HTML, then plain text; a plain memo takes plain text only. Each
  // kind of insertion replaces the selection.
  if (IsRich() && (mime->hasFormat(QStringLiteral("text/rtf")) || mime->hasFormat(QStringLiteral("application/rtf")))) {
    const QByteArray rtf = mime->data(mime->hasFormat(QStringLiteral("text/rtf")) ? QStringLiteral("text/rtf")
                                                                                   : QStringLiteral("application/rtf"));
    // RTF is read into a document of its own, so that only the finished fragment enters this one.
    QTextDocument pasted;
    LoadRtfIntoDocument(pasted, rtf.toStdString(), TTextExtent::Whole);
    c.insertFragment(QTextDocumentFragment(&pasted));
  } else if (IsRich() && mime->hasHtml()) {
    c.insertFragment(QTextDocumentFragment::fromHtml(BoundedHtml(mime->html(), TTextExtent::Whole), document_));
  } else if (mime->hasText()) {
    c.insertText(WithoutCr(mime->text().toStdString()));
  }
  SetCursor(c);
}

void TTextDocument::DeleteSelection() {
  QTextCursor c = Cursor();
  c.removeSelectedText();
  SetCursor(c);
}

void TTextDocument::InsertText(const std::string& utf8) {
  QTextCursor c = Cursor();
  c.insertText(WithoutCr(utf8));
  SetCursor(c);
}

void TTextDocument::SetAlignment(TAlignment alignment) {
  QTextCursor c = Cursor();
  // The edit block makes the change to several paragraphs a single undo step.
  c.beginEditBlock();
  ForSelectedBlocks(c, [&](const QTextBlock& block) {
    QTextCursor b(block);
    QTextBlockFormat f;
    f.setAlignment(QtAlignment(alignment));
    b.mergeBlockFormat(f);
  });
  c.endEditBlock();
  // A plain memo aligns all of its text.
  QTextOption option = document_->defaultTextOption();
  option.setAlignment(QtAlignment(alignment));
  // The option is a changed copy of the current one, so settings such as wrapping survive.
  if (!IsRich()) document_->setDefaultTextOption(option);
}

Qt::Alignment TTextDocument::Alignment() const {
  const Qt::Alignment a = Cursor().blockFormat().alignment();
  return IsRich() ? a : document_->defaultTextOption().alignment();
}

TListKind TTextDocument::ListAt() const {
  const QTextList* list = Cursor().currentList();
  if (!list) return TListKind::None;
  const QTextListFormat::Style s = list->format().style();
  // Styles other than the three bullet shapes, such as letters or Roman numerals, count as
  // numbered.
  return s == QTextListFormat::ListDisc || s == QTextListFormat::ListCircle || s == QTextListFormat::ListSquare
             ? TListKind::Bullet
             : TListKind::Numbered;
}

void TTextDocument::ToggleList(TListKind kind) {
  QTextCursor c = Cursor();
  c.beginEditBlock();
  // The list at the cursor decides for the whole selection: asking for the kind already there
  // removes it, and another kind replaces it.
  if (ListAt() == kind || kind == TListKind::None) {
    ForSelectedBlocks(c, [](const QTextBlock& block) {
      if (QTextList* list = block.textList()) list->remove(block);
      QTextCursor b(block);
      // Read after the removal, since an earlier copy would still tie the block to its list. Qt
      // adds the list's indent to a block that leaves it, hence the reset to 0.
      QTextBlockFormat f = block.blockFormat();
      f.setIndent(0);
      b.setBlockFormat(f);
    });
  } else {
    QTextListFormat format;
    format.setStyle(kind == TListKind::Bullet ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
    // The first block creates the list and the others join it, so numbering runs on through the
    // selection instead of starting at 1 in each paragraph.
    QTextList* list = nullptr;
    ForSelectedBlocks(c, [&](const QTextBlock& block) {
      if (QTextList* old = block.textList()) old->remove(block);
      if (!list) {
        QTextCursor b(block);
        list = b.createList(format);
      } else {
        list->add(block);
      }
    });
  }
  c.endEditBlock();
}

void TTextDocument::Indent(bool in) {
  QTextCursor c = Cursor();
  c.beginEditBlock();
  ForSelectedBlocks(c, [&](const QTextBlock& block) {
    QTextCursor b(block);
    QTextBlockFormat f = block.blockFormat();
    // Outdenting stops at 0.
    f.setIndent(std::max(0, f.indent() + (in ? 1 : -1)));
    b.setBlockFormat(f);
  });
  c.endEditBlock();
}

TFont TTextDocument::FontAt(const TFont& fallback) const {
  QTextCursor c = Cursor();
  // The first selected character, or the one before the caret.
  if (c.hasSelection()) {
    // charFormat() describes the character before the cursor, so the cursor steps past the first
    // selected one.
    c.setPosition(c.selectionStart());
    c.movePosition(QTextCursor::NextCharacter);
  }
  const QTextCharFormat f = c.charFormat();
  TFont font = fallback;
  const std::string family = StoredFontFamily(f);
  if (!family.empty()) font.Name = Utf8ToStored(family);
  // Font sizes here are whole points: 10.5 becomes 11.
  if (f.hasProperty(QTextFormat::FontPointSize)) font.SetSize(static_cast<int>(std::lround(f.fontPointSize())));
  // A property the text does not set keeps the fallback's bit; an explicit normal weight clears a
  // bold fallback.
  auto bit = [&](QTextFormat::Property property, bool on, TFontStyle style) {
    if (!f.hasProperty(property)) return;
    font.Style = on ? (font.Style | style) : (font.Style & ~style);
  };
  bit(QTextFormat::FontWeight, f.fontWeight() >= QFont::DemiBold, fsBold);
  bit(QTextFormat::FontItalic, f.fontItalic(), fsItalic);
  bit(QTextFormat::TextUnderlineStyle, f.fontUnderline(), fsUnderline);
  bit(QTextFormat::FontStrikeOut, f.fontStrikeOut(), fsStrikeOut);
  if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
    font.Color = ColorFrom(f.foreground().color());
  return font;
}

void TTextDocument::MergeCharFormat(const QTextCharFormat& format) {
  QTextCursor c = Cursor();
  c.mergeCharFormat(format);
  // Without a selection the merged format lives in the cursor and applies to text typed next, so
  // the cursor must go back to the view.
  SetCursor(c);
  document_->setModified(true);
}

void TTextDocument::ApplyFont(const TFont& font, TFontPart part) { MergeCharFormat(CharFormatOfFont(font, part)); }

void TTextDocument::SetAllFont(const TFont& font) {
  QTextCursor c(document_);
  c.select(QTextCursor::Document);
  c.mergeCharFormat(CharFormatOfFont(font, fpWhole));
  c.clearSelection();
  c.movePosition(QTextCursor::Start);
  SetCursor(c);
}

void TTextDocument::SetBackColor(TColor color) {
  QTextCharFormat f;
  // Merging cannot take a property away, so no background is stored as an explicit empty brush.
  // BackColorAt therefore tests for that brush as well as for a missing property.
  if (color == clWindow || color == clNone || color < 0) f.setBackground(Qt::NoBrush);
  else f.setBackground(ColorOf(color));
  MergeCharFormat(f);
}

// Returns -1 for no background, which SetBackColor accepts as the request to clear it.
TColor TTextDocument::BackColorAt() const {
  QTextCursor c = Cursor();
  if (c.hasSelection()) {
    c.setPosition(c.selectionStart());
    c.movePosition(QTextCursor::NextCharacter);
  }
  const QTextCharFormat f = c.charFormat();
  if (!f.hasProperty(QTextFormat::BackgroundBrush) || f.background().style() == Qt::NoBrush) return -1;
  return ColorFrom(f.background().color());
}

void TTextDocument::SetVerticalAlignment(QTextCharFormat::VerticalAlignment alignment) {
  QTextCharFormat f;
  f.setVerticalAlignment(alignment);
  MergeCharFormat(f);
}

int TTextDocument::ScrollTop() const { return view_ ? view_->ScrollTop() : scrollTop_; }

void TTextDocument::ScrollTo(int y) {
  // Kept even without a view, so ScrollTop can still answer.
  scrollTop_ = y;
  if (view_) view_->ScrollTo(y);
}

}  // namespace kv
