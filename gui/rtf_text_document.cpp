/*
 * RTF is read into a neutral document, which is laid into Qt's document paragraph by paragraph and
 * run by run; the way back gathers blocks and fragments into the same form before writing. The
 * stored font name travels as the first family and the character set as a user property. The two
 * directions mirror each other, so a property handled in only one of them is lost on a round trip.
 */
#include "gui/rtf_text_document.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <cmath>

#include "foundation/rtf_reader.h"
#include "foundation/rtf_writer.h"
#include "gui/font_match.h"

namespace kv {

namespace {

std::string ToUtf8(const QString& s) { return s.toUtf8().toStdString(); }

// The number holds red in its low byte: 0x0000FF is red. A negative one means no colour, and
// callers test for that first.
QColor ToColor(int32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
int32_t FromColor(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// The character set of the stored font, kept for writing it back.
constexpr int CharsetProperty = QTextFormat::UserProperty + 1;

// Only what differs from the plain format is set; the way back reads a missing property as the
// default.
QTextCharFormat CharFormatOf(const TRtfCharFormat& f) {
  QTextCharFormat q;
  SetFormatFontFamily(q, f.Font);
  if (f.Charset != 0) q.setProperty(CharsetProperty, int(f.Charset));
  // Sizes are counted in half points: 28 is 14 points, and 14 * 2 gives 28 again.
  if (f.HalfPoints > 0) q.setFontPointSize(f.HalfPoints / 2.0);
  if (f.Bold) q.setFontWeight(QFont::Bold);
  if (f.Italic) q.setFontItalic(true);
  if (f.Underline) q.setFontUnderline(true);
  if (f.Strike) q.setFontStrikeOut(true);
  if (f.Color >= 0) q.setForeground(ToColor(f.Color));
  if (f.BackColor >= 0) q.setBackground(ToColor(f.BackColor));
  if (f.Vertical == TRtfVerticalAlign::Super) q.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  if (f.Vertical == TRtfVerticalAlign::Sub) q.setVerticalAlignment(QTextCharFormat::AlignSubScript);
  return q;
}

TRtfCharFormat RtfCharFormatOf(const QTextCharFormat& q) {
  TRtfCharFormat f;
  f.Font = StoredFontFamily(q);
  f.Charset = static_cast<uint8_t>(q.intProperty(CharsetProperty));
  if (q.hasProperty(QTextFormat::FontPointSize))
    f.HalfPoints = static_cast<int>(std::lround(q.fontPointSize() * 2));
  // RTF bold is on or off here, so the weights from DemiBold up count as bold.
  f.Bold = q.fontWeight() >= QFont::DemiBold;
  f.Italic = q.fontItalic();
  f.Underline = q.fontUnderline();
  f.Strike = q.fontStrikeOut();
  // A format without a brush would still report black, so the colour is read only when a brush was
  // set.
  if (q.hasProperty(QTextFormat::ForegroundBrush) && q.foreground().style() != Qt::NoBrush)
    f.Color = FromColor(q.foreground().color());
  if (q.hasProperty(QTextFormat::BackgroundBrush) && q.background().style() != Qt::NoBrush)
    f.BackColor = FromColor(q.background().color());
  if (q.verticalAlignment() == QTextCharFormat::AlignSuperScript) f.Vertical = TRtfVerticalAlign::Super;
  if (q.verticalAlignment() == QTextCharFormat::AlignSubScript) f.Vertical = TRtfVerticalAlign::Sub;
  return f;
}

QTextBlockFormat BlockFormatOf(const TRtfParagraph& p) {
  QTextBlockFormat b;
  switch (p.Alignment) {
    case TRtfAlignment::Left: b.setAlignment(Qt::AlignLeft); break;
    case TRtfAlignment::Center: b.setAlignment(Qt::AlignHCenter); break;
    case TRtfAlignment::Right: b.setAlignment(Qt::AlignRight); break;
    case TRtfAlignment::Justify: b.setAlignment(Qt::AlignJustify); break;
  }
  b.setLeftMargin(p.LeftIndent / TwipsPerPixel);
  b.setRightMargin(p.RightIndent / TwipsPerPixel);
  b.setTextIndent(p.FirstIndent / TwipsPerPixel);
  if (p.RightToLeft) b.setLayoutDirection(Qt::RightToLeft);
  return b;
}

void SetParagraphFormat(TRtfParagraph& p, const QTextBlock& block) {
  const QTextBlockFormat b = block.blockFormat();
  const Qt::Alignment h = b.alignment() & Qt::AlignHorizontal_Mask;
  p.Alignment = h & Qt::AlignHCenter   ? TRtfAlignment::Center
                : h & Qt::AlignRight   ? TRtfAlignment::Right
                : h & Qt::AlignJustify ? TRtfAlignment::Justify
                                       : TRtfAlignment::Left;
  // Qt keeps margins as fractional pixels, so the product is rounded rather than cut off.
  p.LeftIndent = static_cast<int>(std::lround(b.leftMargin() * TwipsPerPixel));
  p.RightIndent = static_cast<int>(std::lround(b.rightMargin() * TwipsPerPixel));
  p.FirstIndent = static_cast<int>(std::lround(b.textIndent() * TwipsPerPixel));
  p.RightToLeft = b.layoutDirection() == Qt::RightToLeft;
  if (const QTextList* list = block.textList()) {
    const QTextListFormat::Style style = list->format().style();
    // Every style but these three reads as numbered, letters and Roman numerals included.
    p.List = style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
                     style == QTextListFormat::ListSquare
                 ? TRtfList::Bullet
                 : TRtfList::Numbered;
  }
}

}  // namespace

void SetFormatFontFamily(QTextCharFormat& format, const std::string& family) {
  // An empty name leaves the property unset, which StoredFontFamily gives back as an empty name.
  if (family.empty()) return;
  QStringList families{QString::fromStdString(family)};
  const std::string installed = InstalledFontFamily(family);
  if (!installed.empty() && installed != family) families << QString::fromStdString(installed);
  format.setFontFamilies(families);
}

std::string StoredFontFamily(const QTextCharFormat& format) {
  if (!format.hasProperty(QTextFormat::FontFamilies)) return {};
  const QStringList families = format.fontFamilies().toStringList();
  return families.isEmpty() ? std::string() : ToUtf8(families.first());
}

// The result is true when the text went in unchanged, and false when it was cut or broken into
// pieces. With Whole, no text passes through the shaper.
bool SetTextDocument(QTextDocument& target, const TRtfDocument& source, TTextExtent extent) {
  target.clear();
  QTextCursor c(&target);
  // The edit block joins the insertions into one change, and both ways out must close it.
  c.beginEditBlock();
  QTextList* list = nullptr;
  TRtfList listKind = TRtfList::None;
  const bool whole = extent == TTextExtent::Whole;
  TTextShaper shaper;
  for (size_t i = 0; i < source.Paragraphs.size(); ++i) {
    const TRtfParagraph& p = source.Paragraphs[i];
    shaper.ParagraphBreak();
    const QTextBlockFormat block = BlockFormatOf(p);
    // A cleared document still has one empty block. The first paragraph takes it over; inserting
    // one would leave a blank line at the top.
    if (i == 0) c.setBlockFormat(block);
    else c.insertBlock(block, QTextCharFormat());
    if (p.List == TRtfList::None) {
      // A paragraph outside a list ends the current one, so a later list counts from 1 again,
      // while neighbours of the same kind share a list and count on.
      list = nullptr;
    } else if (list && listKind == p.List) {
      list->add(c.block());
    } else {
      list = c.createList(p.List == TRtfList::Bullet ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
      listKind = p.List;
    }
    for (size_t r = 0; r < p.Runs.size(); ++r) {
      QString text = QString::fromStdString(p.Runs[r].Text);
      // Qt would start a new block at a newline; the line separator keeps the break inside the
      // paragraph.
      text.replace(QLatin1Char('\n'), QChar::LineSeparator);
      if (whole) {
        c.insertText(text, CharFormatOf(p.Runs[r].Format));
        continue;
      }
      QString shown;
      // The shaper may add characters to what is shown, so a cut is recognised by the input it
      // took, not by the length of its output.
      const qsizetype taken = shaper.Append(text, shown);
      c.insertText(shown, CharFormatOf(p.Runs[r].Format));
      if (taken < text.size()) {
        // The rest of the document is not shown; a paragraph says how much.
        size_t rest = QStringView(text).mid(taken).toUtf8().size();
        // Adds the later runs of this paragraph, then from run 0 those of the following ones, each
        // with one extra: 4000 bytes left here and a run "after" give 4000 + 5 + 1 = 4006.
        for (size_t q = i, from = r + 1; q < source.Paragraphs.size(); ++q, from = 0)
          for (size_t k = from; k < source.Paragraphs[q].Runs.size(); ++k) rest += source.Paragraphs[q].Runs[k].Text.size() + 1;
        c.insertBlock(QTextBlockFormat(), QTextCharFormat());
        c.insertText(QString::fromStdString(LeftOutNote(rest)));
        c.endEditBlock();
        return false;
      }
    }
  }
  c.endEditBlock();
  return !shaper.Shaped();
}

TRtfDocument GetTextDocument(const QTextDocument& source) {
  TRtfDocument doc;
  doc.Paragraphs.clear();
  for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
    TRtfParagraph& p = doc.Paragraphs.emplace_back();
    SetParagraphFormat(p, block);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      QString text = fragment.text();
      text.replace(QChar::LineSeparator, QLatin1Char('\n'));
      const TRtfCharFormat format = RtfCharFormatOf(fragment.charFormat());
      // Neighbouring fragments may differ only in something that is not carried over; joining them
      // gives one run, as in the document first read.
      if (!p.Runs.empty() && p.Runs.back().Format == format) p.Runs.back().Text += ToUtf8(text);
      else p.Runs.push_back({ToUtf8(text), format});
    }
  }
  // The result has at least one paragraph, whatever the source holds.
  if (doc.Paragraphs.empty()) doc.Paragraphs.emplace_back();
  return doc;
}

bool LoadRtfIntoDocument(QTextDocument& target, const std::string& rtf, TTextExtent extent) {
  return SetTextDocument(target, ReadRtf(rtf), extent);
}

std::string DocumentToRtf(const QTextDocument& source) { return WriteRtf(GetTextDocument(source)); }

}  // namespace kv
