#include "foundation/bounded_html.h"

#include <QByteArray>
#include <string>
#include <string_view>

#include "foundation/html_nesting.h"
#include "foundation/html_sanitizer.h"

namespace kv {

QString BoundedHtml(const QString& html) {
  if (!html.contains(QLatin1Char('<'))) return html;
  const QByteArray utf8 = html.toUtf8();
  std::string limited;
  if (!LimitHtmlNesting(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())),
                        {THtmlParser::QtText, MaxHtmlNesting, MaxHtmlTableNesting}, limited))
    return html;
  return QString::fromUtf8(limited.data(), static_cast<qsizetype>(limited.size()));
}

}  // namespace kv
