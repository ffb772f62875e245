#include "collection/subset_date.h"

#include <QDate>
#include <QLocale>
#include <QString>

#include "foundation/day_numbers.h"

namespace kv {

std::string SubsetDateText(TDateTime date) { return FormatDateTime("yyyy-mm-dd", date); }

namespace {

// A two-digit year read by Qt lies in 1900-1999; the program's short years
// are 1987-2086.
QDate ShortYearInCentury(QDate date, const QString& format) {
  if (date.isValid() && !format.contains(QLatin1String("yyyy")) && date.year() < 1987) return date.addYears(100);
  return date;
}

}  // namespace

std::string ReadSubsetDate(std::string_view stored) {
  const QString text = QString::fromLatin1(stored.data(), static_cast<qsizetype>(stored.size())).trimmed();
  if (text.isEmpty()) return {};
  // Qt reads "d" and "M" with one or two digits; the locale's own short
  // format comes before the two common forms of older collections.
  const QString formats[] = {QStringLiteral("yyyy-MM-dd"), QLocale().dateFormat(QLocale::ShortFormat),
                             QStringLiteral("d.M.yyyy"),   QStringLiteral("d.M.yy"),
                             QStringLiteral("M/d/yyyy"),   QStringLiteral("M/d/yy")};
  for (const QString& format : formats) {
    const QDate date = ShortYearInCentury(QDate::fromString(text, format), format);
    // Only days a day number can hold (1980 on) are dates of this program.
    if (date.isValid() && date.year() >= 1980 && date.year() <= 2099) return date.toString(Qt::ISODate).toStdString();
  }
  return {};
}

}  // namespace kv
