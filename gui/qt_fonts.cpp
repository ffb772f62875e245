/*
 * Font records are turned into Qt fonts and back. The stored name stays first in the family list
 * and the substitute second, so the way back finds the stored name again.
 */
#include "gui/qt_fonts.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/text_utils.h"
#include "platform/codepage.h"
#include "gui/font_match.h"

namespace kv {

QFont ToQFont(const TFont& font) {
  const std::string name = StoredToUtf8(font.Name);
  QFont q(QString::fromStdString(name));
  // The installed font fontconfig matches to the stored name stands in for
  // a font this system lacks.
  const std::string installed = InstalledFontFamily(name);
  if (!installed.empty() && installed != name)
    q.setFamilies({QString::fromStdString(name), QString::fromStdString(installed)});
  // Qt takes only sizes above zero, so -16 gives 16 and 0 gives 1.
  q.setPixelSize(std::max(1, std::abs(font.Height)));
  q.setBold(font.Style & fsBold);
  q.setItalic(font.Style & fsItalic);
  q.setUnderline(font.Style & fsUnderline);
  q.setStrikeOut(font.Style & fsStrikeOut);
  return q;
}

TFont FromQFont(const QFont& q, TColor color) {
  TFont f;
  f.Name = WideToAnsi(q.family().toStdU16String());
  // A font sized in points reports a pixel size of -1; its rounded point size then sets the
  // height.
  if (q.pixelSize() > 0)
    f.Height = -q.pixelSize();
  else
    f.SetSize(int(std::lround(q.pointSizeF())));
  f.Style = TFontStyles((q.bold() ? fsBold : 0) | (q.italic() ? fsItalic : 0) |
                        (q.underline() ? fsUnderline : 0) | (q.strikeOut() ? fsStrikeOut : 0));
  f.Color = color;
  return f;
}

}  // namespace kv
