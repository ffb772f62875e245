/*
 * Shapes text for Qt's layout by two routes. A page goes as UTF-8 through LimitHtmlNesting, with
 * the bounds its extent calls for; plain text goes through TTextShaper, whose character budget and
 * run state carry over from one piece to the next.
 */
#include "foundation/bounded_html.h"

#include <QByteArray>
#include <string>
#include <string_view>

#include "foundation/html_nesting.h"
#include "foundation/html_sanitizer.h"

namespace kv {

QString BoundedHtml(const QString& html, TTextExtent extent, size_t notRead) {
  THtmlBound bound{THtmlParser::QtText, MaxHtmlNesting, MaxHtmlTableNesting};
  // Whole sets none of these, so notRead has no effect there.
  if (extent == TTextExtent::Shown) {
    bound.Runs = true;
    bound.Size = MaxShownPage;
    bound.Elements = MaxShownElements;
    bound.Pictures = MaxShownPictures;
    bound.Rest = notRead;
  }
  const QByteArray utf8 = html.toUtf8();
  std::string limited;
  if (!LimitHtmlNesting(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), bound, limited))
    return html;
  return QString::fromUtf8(limited.data(), static_cast<qsizetype>(limited.size()));
}

qsizetype TTextShaper::Append(QStringView piece, QString& shown) {
  qsizetype copied = 0;
  for (qsizetype i = 0; i < piece.size(); ++i) {
    const QChar c = piece[i];
    // Skipped before the budget test, so a surrogate pair counts once and is never cut in half.
    if (c.isLowSurrogate()) continue;  // the rest of the character before it
    // With a budget of 3, abcd stops here at i = 3 and returns 3, while abc is taken whole.
    if (left_ == 0) {
      shown.append(piece.mid(copied, i - copied));
      shaped_ = true;
      return i;
    }
    --left_;
    // Only the run tracking sees these substitutes; shown gets the original units.
    const char32_t shown32 = c == QLatin1Char('\r') ? U'\n' : c.isHighSurrogate() ? U'\xFFFD' : char32_t(c.unicode());
    const TRunBreak step = runs_.Before(shown32);
    if (step == TRunBreak::None) continue;
    shown.append(piece.mid(copied, i - copied));
    shown.append(step == TRunBreak::Space ? QChar(0x200B) : QChar(QLatin1Char('\n')));
    copied = i;
    shaped_ = true;
  }
  shown.append(piece.mid(copied));
  return piece.size();
}

QString LeftOutLine(QStringView notShown) {
  // The size is in UTF-8 bytes, not characters: an é left out adds 2.
  return QString::fromStdString(LeftOutNote(static_cast<size_t>(notShown.toUtf8().size())));
}

QString BoundedPlainText(const QString& text, size_t maxCharacters) {
  TTextShaper shaper(maxCharacters);
  QString shown;
  const qsizetype taken = shaper.Append(text, shown);
  if (!shaper.Shaped()) return text;
  if (taken < text.size()) shown += QLatin1Char('\n') + LeftOutLine(QStringView(text).mid(taken));
  return shown;
}

}  // namespace kv
