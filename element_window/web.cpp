/*
 * Holds an HTML page in a Qt text document and loads, edits, saves and browses it. HTML pages come
 * in through SetPage, which keeps the part up to the body tag in head_, since only the body is
 * taken back from Qt; GetHTML joins the two again. The modified flag is set by user edits and
 * cleared by loading, so steps that only prepare the page put it back. FollowLink and GoBack move
 * between local pages with history_ as a stack, and pass other links to the host.
 */
#include "element_window/web.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "foundation/bounded_html.h"
#include "foundation/document_text.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "gui/rtf_text_document.h"
#include "foundation/text_utils.h"
#include "platform/codepage.h"
#include "platform/paths.h"

namespace kv {

namespace {

std::string ToUtf8(const QString& s) { return s.toUtf8().toStdString(); }

// Characters from 128 up as numeric character references.
std::string Entities(const QString& html) {
  std::string out;
  WideToHtmlEntities(html.toStdU16String(), out);
  return out;
}

// The word boundary keeps a longer tag name that starts with body from matching. The match ends
// after the closing bracket, where the content begins.
const QRegularExpression& BodyTag() {
  static const QRegularExpression re(QStringLiteral("<body\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
  return re;
}

const QRegularExpression& BodyEnd() {
  static const QRegularExpression re(QStringLiteral("</body\\s*>"), QRegularExpression::CaseInsensitiveOption);
  return re;
}

// Group 1 is the bare value without quotes. The white space required in front keeps an attribute
// such as data-dir from matching.
const QRegularExpression& DirAttribute() {
  static const QRegularExpression re(QStringLiteral("\\sdir\\s*=\\s*[\"']?(\\w+)[\"']?"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

// The content of the body of an HTML text; the whole text when it has no
// body tag.
QString BodyContent(const QString& html) {
  const QRegularExpressionMatch start = BodyTag().match(html);
  if (!start.hasMatch()) return html;
  const qsizetype from = start.capturedEnd();
  const QRegularExpressionMatch end = BodyEnd().match(html, from);
  // In "<body>Hi</body>" the content starts at 6 and the end tag at 8, which gives 2 characters,
  // "Hi". Without an end tag the length -1 takes everything to the end.
  return html.mid(from, end.hasMatch() ? end.capturedStart() - from : -1);
}

// The document's body as Qt writes it; a body of one paragraph without
// character formatting and without paragraph formatting beyond margins is
// its text.
QString CleanBody(QString body) {
  // The text part allows no further tag, so a paragraph with a bold word or a link stays as it is.
  // So does one with an attribute other than style, such as align. A paragraph with only
  // "margin-top:0px;" as its style and the text Hello becomes plain Hello, while a text indent of
  // 20px fails the layout pattern and keeps its tag.
  static const QRegularExpression paragraph(QStringLiteral("^<p(?: style=\"([^\"]*)\")?>([^<]*)</p>$"));
  static const QRegularExpression layout(
      QStringLiteral("^(\\s*(margin-(top|bottom|left|right):\\d+px|-qt-block-indent:0|text-indent:0px);)*\\s*$"));
  while (body.startsWith(QLatin1Char('\n'))) body.remove(0, 1);
  const QRegularExpressionMatch m = paragraph.match(body);
  if (m.hasMatch() && layout.match(m.captured(1)).hasMatch()) return m.captured(2);
  return body;
}

}  // namespace

// ---------------------------------------------------------------- helpers

int HtmlFontSize(int points) { return std::clamp(points / 3, 1, 7); }

std::string NeutralizeContentEditable(std::string html) {
  // The back-reference asks for the same quote, or none, on both sides of the value, and the last
  // part leaves longer words beginning with true alone. Both contentEditable="true" and
  // contentEditable=true become contentEditable=false.
  static const QRegularExpression editable(QStringLiteral("contentEditable\\s*=\\s*([\"']?)true\\1(?!\\w)"),
                                           QRegularExpression::CaseInsensitiveOption);
  QString text = QString::fromStdString(html);
  text.replace(editable, QStringLiteral("contentEditable=false"));
  return ToUtf8(text);
}

std::string HtmlLink(const std::string& address, const std::string& text) {
  return "<a href=\"" + HtmlEscape(address, true) + "\">" + HtmlEscape(text, false) + "</a>";
}

// ---------------------------------------------------------------- the control

TWeb::TWeb(IWebHost* host) : TTextDocument(std::make_unique<TWebDocument>()), host_(host) {
  // The base class holds the document; web_ is the same object under its own type. The cast is
  // valid because the constructor has just made a TWebDocument.
  web_ = static_cast<TWebDocument*>(&Document());
}

// Replaces the page and everything derived from it: head, direction, base folder and whole text.
// notRead is above 0 when only the start of a file was passed in. The page counts as unmodified
// afterwards, so callers that want another state set it after this call.
void TWeb::SetPage(const QString& html, const QString& baseFolder, size_t notRead) {
  const QRegularExpressionMatch body = BodyTag().match(html);
  // Everything up to and including the body tag; empty for a fragment without one. SetHTML and
  // GetHTML check for that.
  head_ = body.hasMatch() ? html.left(body.capturedEnd()) : QString();
  direction_ = "ltr";
  if (body.hasMatch()) {
    const QRegularExpressionMatch dir = DirAttribute().match(body.captured(0));
    if (dir.hasMatch() && dir.captured(1).compare(QStringLiteral("rtl"), Qt::CaseInsensitive) == 0) direction_ = "rtl";
  }
  web_->SetBaseFolder(baseFolder);
  const QString shown = BoundedHtml(html, TTextExtent::Shown, notRead);
  // The page and its direction in one edit: Qt lays a new page out a little
  // at a time between the window's events, but a direction set after it
  // laid the whole page out at once.
  QTextCursor edit(web_);
  edit.beginEditBlock();
  web_->setHtml(shown);
  ApplyDirection();
  edit.endEditBlock();
  // A page that had to be shortened or changed for showing is marked, so that WholeHTML does not
  // take the shown text for the full page.
  SetSimplified(shown != html);
  // A page from a file is read again whole where it is needed.
  whole_ = Simplified() && notRead == 0 ? ToUtf8(html) : std::string();
  SetCursor(QTextCursor(web_));
  SetModified(false);
}

void TWeb::LoadFile(const std::string& fileName) {
  try {
    QFile file(QString::fromStdString(fileName));
    if (FileExistsPlain(fileName) && file.open(QIODevice::ReadOnly)) {
      // A page larger than is ever shown is read to that size only.
      const TPageStart page = ReadPageStart(fileName, MaxShownPage);
      // Rest tells SetPage how much of the file was left out, so that the shortened text is not
      // kept as the whole page.
      SetPage(QString::fromStdString(page.Utf8), QDir::cleanPath(QFileInfo(file).absolutePath()), page.Rest);
      LoadedFile = fileName;
    } else {
      // The message becomes the page, and with no LoadedFile nothing later takes it for the
      // content of a file.
      LoadedFile.clear();
      SetPage(QString::fromStdString(HtmlEscape("Cannot find file: " + fileName, false)), {});
    }
    SetModified(false);
    NavigatedAway = false;
    Pasted = false;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot load " + fileName, e);
  }
}

// Replaces the head along with the body and counts as an edit, in contrast to SetHTML.
void TWeb::WriteHTML(const std::string& html) {
  SetPage(QString::fromStdString(html), web_->BaseFolder());
  SetModified(true);
}

// Replaces only the body when the present page has a head, and leaves the modified flag as it was.
// SetPage clears that flag, hence the copy taken first.
void TWeb::SetHTML(const std::string& html) {
  const bool modified = Modified();
  if (head_.isEmpty()) SetPage(QString::fromStdString(html), web_->BaseFolder());
  else SetPage(head_ + QString::fromStdString(html) + QStringLiteral("</body></html>"), web_->BaseFolder());
  SetModified(modified);
}

void TWeb::ClearDocument() {
  LoadedMember = 0;
  LoadedFile.clear();
  history_.clear();
  NavigatedAway = false;
  SetPage({}, {});
}

void TWeb::ShowPlainText(const std::string& utf8) {
  // Loading an empty page first drops the head, direction and base folder of the page before.
  SetPage({}, {});
  SetPlainText(utf8);
  BorderState = wbPlainText;
  ShowBorder();
}

void TWeb::ShowRtf(const std::string& rtf) {
  SetPage({}, {});
  // A false result from loading marks the document as not shown in full.
  SetSimplified(!LoadRtfIntoDocument(*web_, rtf));
  SetCursor(QTextCursor(web_));
  SetModified(false);
}

// With full the result is a complete page under the original head; otherwise only the body
// content. Characters from 128 up are written as numeric references in both cases.
std::string TWeb::GetHTML(bool full) const {
  const QString body = CleanBody(BodyContent(web_->toHtml()));
  if (!full) return Entities(body);
  QString head = head_.isEmpty() ? QStringLiteral("<html><head></head><body>") : head_;
  // The body tag carries the direction the document has now.
  const QRegularExpressionMatch tag = BodyTag().match(head);
  if (tag.hasMatch()) {
    QString bodyTag = tag.captured(0);
    const QRegularExpressionMatch dir = DirAttribute().match(bodyTag);
    // Only the value is replaced, so the quotes in the tag stay. A tag without the attribute gets
    // one only when the direction is not "ltr": it is inserted at 5, right after "<body", which
    // gives <body dir="rtl">.
    if (dir.hasMatch()) bodyTag.replace(dir.capturedStart(1), dir.capturedLength(1), QString::fromStdString(direction_));
    else if (direction_ != "ltr") bodyTag.insert(5, QStringLiteral(" dir=\"") + QString::fromStdString(direction_) + QLatin1Char('"'));
    head.replace(tag.capturedStart(), tag.capturedLength(), bodyTag);
  }
  return Entities(head + body + QStringLiteral("</body></html>"));
}

// An unshortened page is written from the document, with its edits. A shortened one comes from the
// text kept by SetPage or, if that was not kept, from the file it was loaded from.
std::string TWeb::WholeHTML() const {
  if (!Simplified()) return GetHTML(true);
  if (!whole_.empty() || LoadedFile.empty()) return whole_;
  return PageToUtf8(ReadFileToString(LoadedFile));
}

TPageSave TWeb::SaveToFile(const std::string& fileName) {
  if (RefusesWriting()) return TPageSave::Failed;
  const std::string html = GetHTML(FullHTML);
  // Text without markup is not written here. The caller learns this from NoMarkup, and the page
  // already counts as unmodified.
  if (!ContainsHtmlMarkup(html)) {
    SetModified(false);
    return TPageSave::NoMarkup;
  }
  // The flag is cleared only after the file was written, so a failed save leaves the page
  // modified.
  if (!WriteStringToTextFile(fileName, NeutralizeContentEditable(html))) return TPageSave::Failed;
  SetModified(false);
  return TPageSave::Written;
}

// ---------------------------------------------------------------- editing state

void TWeb::ShowBorder() {
  if (ITextDocumentView* v = View()) v->ShowBorder(border_);
}

void TWeb::SetBorderState(uint8_t state) {
  const bool mark = host_ && host_->MarkBorders();
  // Without a host that marks borders only the editing border is shown. With one, the state is
  // shown as given, up to wbEditing. BorderState is left alone, and SetEditable returns to it when
  // editing ends.
  const uint8_t shown = !mark && state != wbEditing ? uint8_t(wbNone) : std::min<uint8_t>(state, wbEditing);
  border_ = static_cast<TWebBorder>(shown);
  ShowBorder();
}

void TWeb::SetEditable(bool on) {
  try {
    // A refusal turns the request into switching off instead of returning, so the border and the
    // view are still set to match.
    if (RefuseEditing(on)) on = false;
    SetBorderState(on ? uint8_t(wbEditing) : BorderState);
    if (ReadOnly()) return;
    if (on) {
      SetViewReadOnly(false);
      if (ITextDocumentView* v = View()) v->TakeFocus();
      OwnMenu = true;
      Editing = true;
      if (EditingFont) {
        // The editing font is the typing format at the caret: no change of
        // the page.
        const bool modified = Modified();
        QTextCursor c = Cursor();
        if (!c.hasSelection()) {
          c.mergeCharFormat(CharFormatOfFont(*EditingFont, fpWhole));
          SetCursor(c);
        }
        SetModified(modified);
      }
    } else {
      SetViewReadOnly(true);
      Editing = false;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error switching HTML editing state", e);
  }
}

// Editing must not outlast the change to read-only, since FollowLink ignores links while it is
// set.
void TWeb::SetReadOnly(bool readOnly) {
  TTextDocument::SetReadOnly(readOnly);
  if (readOnly) Editing = false;
}

// ---------------------------------------------------------------- commands

void TWeb::Paste() {
  TTextDocument::Paste();
  Pasted = true;
  SetModified(true);
}

void TWeb::DeleteSelection() {
  TTextDocument::DeleteSelection();
  Pasted = true;
  SetModified(true);
}

void TWeb::PasteHTML(const std::string& html) {
  try {
    // The work is done on a copy of the cursor. Setting it back moves the caret behind what was
    // inserted.
    QTextCursor c = Cursor();
    c.insertHtml(BoundedHtml(QString::fromStdString(html), TTextExtent::Whole));
    SetCursor(c);
    SetModified(true);
  } catch (const std::exception&) {
    ShowError("Error pasting HTML\r\nMicrosoft HTML DLL refuses to paste:\r\n\"" + html.substr(0, 80) + "\"\r\n");
  }
}

void TWeb::ExecEditCommand(int command) {
  switch (command) {
    case wcJustifyCenter: SetAlignment(taCenter); break;
    case wcJustifyLeft: SetAlignment(taLeftJustify); break;
    case wcJustifyRight: SetAlignment(taRightJustify); break;
    case wcOrderedList: ToggleList(TListKind::Numbered); break;
    case wcUnorderedList: ToggleList(TListKind::Bullet); break;
    // An unknown command leaves the page unmodified.
    default: return;
  }
  SetModified(true);
}

// Qt reports the format of the character before the cursor. For a selection from 5 to 9 the cursor
// is therefore set to 6, and the format is that of character 5. The toggles below follow the first
// selected character, also in a mixed selection.
QTextCharFormat TWeb::SelectionFormat() const {
  QTextCursor c = Cursor();
  if (c.hasSelection()) {
    c.setPosition(c.selectionStart());
    c.movePosition(QTextCursor::NextCharacter);
  }
  return c.charFormat();
}

void TWeb::ToggleBold() {
  QTextCharFormat f;
  // Only the weight is set in the new format, so merging it leaves the font, size and other styles
  // as they are. DemiBold and heavier count as bold and are switched back to normal.
  f.setFontWeight(SelectionFormat().fontWeight() >= QFont::DemiBold ? QFont::Normal : QFont::Bold);
  MergeCharFormat(f);
}

void TWeb::ToggleItalic() {
  QTextCharFormat f;
  f.setFontItalic(!SelectionFormat().fontItalic());
  MergeCharFormat(f);
}

void TWeb::ToggleUnderline() {
  QTextCharFormat f;
  f.setFontUnderline(!SelectionFormat().fontUnderline());
  MergeCharFormat(f);
}

void TWeb::Subscript() {
  SetVerticalAlignment(SelectionFormat().verticalAlignment() == QTextCharFormat::AlignSubScript
                           ? QTextCharFormat::AlignNormal
                           : QTextCharFormat::AlignSubScript);
}

void TWeb::Superscript() {
  SetVerticalAlignment(SelectionFormat().verticalAlignment() == QTextCharFormat::AlignSuperScript
                           ? QTextCharFormat::AlignNormal
                           : QTextCharFormat::AlignSuperScript);
}

void TWeb::CopySelection(bool firstAttempt) {
  Copy();
  if (!QGuiApplication::clipboard()->text().isEmpty() || !firstAttempt) return;
  // Nothing selected: the whole page goes to the clipboard.
  SelectAll();
  // The false argument ends the recursion after this second try, even if the clipboard is still
  // empty, as with an empty page.
  CopySelection(false);
  SetSelection(0, 0);
}

// ---------------------------------------------------------------- fonts

void TWeb::SetFontPart(const TFont& font, TFontPart part) {
  try {
    QTextCharFormat f;
    if (part == fpWhole || part == fpName) f.merge(CharFormatOfFont(font, fpName));
    // The size goes through the seven HTML sizes: 13 points give 13 / 3 = 4, and the points
    // belonging to size 4 are set. Sizes under 3 points count as 1 and large ones stop at 7.
    if (part == fpWhole || part == fpSize) f.setFontPointSize(HtmlSizePoints(HtmlFontSize(font.Size())));
    if (part == fpWhole || part == fpStyle) {
      f.setFontWeight(font.Style & fsBold ? QFont::Bold : QFont::Normal);
      f.setFontItalic(font.Style & fsItalic);
      f.setFontUnderline(font.Style & fsUnderline);
    }
    if (part == fpWhole || part == fpColor) f.merge(CharFormatOfFont(font, fpColor));
    MergeCharFormat(f);
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting HTML font", e);
  }
}

TFont TWeb::GetFont() const {
  const TFont fallback = host_ ? host_->DefaultFont() : TFont{};
  TFont font = FontAt(fallback);
  // Strike-out is neither set by SetFontPart nor reported here.
  font.Style &= static_cast<TFontStyles>(~fsStrikeOut);
  const QTextCharFormat f = SelectionFormat();
  const int points = f.hasProperty(QTextFormat::FontPointSize) ? static_cast<int>(std::lround(f.fontPointSize()))
                                                               : fallback.Size();
  // Rounds to the nearest size, where HtmlFontSize cuts off: 14 points give 4.67 and so size 5.
  // Text without a size of its own takes the one of the default font.
  font.SetSize(HtmlSizePoints(std::clamp(static_cast<int>(std::lround(points / 3.0)), 1, 7)));
  return font;
}

TColor TWeb::GetBackColor() const {
  if (View() && !View()->IsShown()) return clWindow;
  const TColor color = BackColorAt();
  // A negative value is no plain colour, so the window colour stands for it.
  return color < 0 ? clWindow : color;
}

// ---------------------------------------------------------------- selection

std::string TWeb::GetSelectedHTML() const {
  const QTextCursor c = Cursor();
  if (!c.hasSelection()) return {};
  QString html = QTextDocumentFragment(c).toHtml();
  const qsizetype start = html.indexOf(QStringLiteral("<!--StartFragment-->"));
  const qsizetype end = html.indexOf(QStringLiteral("<!--EndFragment-->"));
  // Qt puts the two comments around the selected part. The start comment is 20 characters long, so
  // with the comments at 100 and 150 the 30 characters from 120 on are taken. Without them the
  // body is used.
  if (start >= 0 && end > start) html = html.mid(start + 20, end - start - 20);
  else html = BodyContent(html);
  return Entities(CleanBody(html));
}

void TWeb::SetCaretAt(int x, int y) {
  try {
    const int position = web_->documentLayout()->hitTest(QPointF(x, y), Qt::FuzzyHit);
    QTextCursor c(web_);
    // hitTest gives -1 when it finds no place, which puts the caret at the start.
    c.setPosition(std::max(0, position));
    SetCursor(c);
  } catch (const std::exception& e) {
    ShowExceptionError("Error processing mouse click", e);
  }
}

// ---------------------------------------------------------------- direction

void TWeb::ApplyDirection() {
  // Any value but "rtl" means left to right. The default option covers the document as a whole,
  // and the block format below the paragraphs that are already there, of which only the direction
  // is changed.
  const Qt::LayoutDirection d = direction_ == "rtl" ? Qt::RightToLeft : Qt::LeftToRight;
  QTextOption option = web_->defaultTextOption();
  option.setTextDirection(d);
  web_->setDefaultTextOption(option);
  // Every paragraph in one edit: an edit per paragraph laid the shown page
  // out again each time, the square of the paragraphs in all.
  QTextCursor c(web_);
  c.select(QTextCursor::Document);
  QTextBlockFormat f;
  f.setLayoutDirection(d);
  c.mergeBlockFormat(f);
}

void TWeb::SetDirection(const std::string& direction) {
  if (direction == direction_) return;
  direction_ = direction;
  ApplyDirection();
  SetModified(true);
}

// Any direction other than "ltr" goes back to "ltr".
void TWeb::SwapDirection() { SetDirection(direction_ != "ltr" ? "ltr" : "rtl"); }

// ---------------------------------------------------------------- links

std::string TWeb::LinkAt(int position) const {
  QTextCursor c(web_);
  c.setPosition(std::clamp(position, 0, CharacterCount()));
  // As in SelectionFormat, the cursor steps over the character to read its format: for position 7
  // it goes to 8. At the end of the text it cannot move and reads the last character.
  c.movePosition(QTextCursor::NextCharacter);
  const QTextCharFormat f = c.charFormat();
  return f.isAnchor() ? ToUtf8(f.anchorHref()) : std::string();
}

void TWeb::FollowLink(const std::string& link, bool shift) {
  if (Editing || shift || link.empty()) return;
  LastLink = link;
  // The host is asked first. A link it handles itself counts neither as the last link nor as
  // leaving the page.
  if (host_ && host_->HandleInternalLink(link)) {
    LastLink.clear();
    NavigatedAway = false;
    return;
  }
  const QUrl url(QString::fromStdString(link));
  if (!web_->BaseFolder().isEmpty() && (url.isRelative() || url.isLocalFile())) {
    // The path leaves out a query or an anchor, so "next.html#top" looks for next.html.
    QString relative = url.isLocalFile() ? url.toLocalFile() : url.path();
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString path =
        QDir::cleanPath(QDir::isAbsolutePath(relative) ? relative : web_->BaseFolder() + "/" + relative);
    const std::string found = ResolveCaseInsensitive(path.toStdString()).string();
    // Only files below the page's folder open here. With the folder /a/docs, the link ../x.html
    // becomes /a/x.html and goes to the host. The added slash keeps /a/docs2 from passing as part
    // of /a/docs.
    if (path.startsWith(web_->BaseFolder() + "/") && FileExistsPlain(found)) {
      // The present file is put on the stack before LoadFile replaces LoadedFile.
      history_.push_back(LoadedFile);
      const int32_t member = LoadedMember;
      LoadFile(found);
      LoadedMember = member;
      OwnMenu = false;
      // Set after loading, because LoadFile clears it.
      NavigatedAway = true;
      return;
    }
    // A file elsewhere is named as the page names it: from the page's folder.
    if (host_) host_->OpenExternalLink(found);
    return;
  }
  if (host_) host_->OpenExternalLink(link);
}

void TWeb::GoBack() {
  if (history_.empty()) return;
  const std::string previous = history_.back();
  history_.pop_back();
  const int32_t member = LoadedMember;
  // The remaining history is set aside during the load and put back after it. When a led to b and
  // b to c, the stack holds a and b: the first step back shows b with NavigatedAway still true,
  // the second shows a, clears it and turns OwnMenu on again.
  const auto rest = std::move(history_);
  LoadFile(previous);
  history_ = rest;
  LoadedMember = member;
  NavigatedAway = !history_.empty();
  if (!NavigatedAway) OwnMenu = true;
}

}  // namespace kv
