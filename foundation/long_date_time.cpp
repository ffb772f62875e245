/*
 * Writes a date and time as long date, comma, long time in the default QLocale, converted to ANSI;
 * the decoded milliseconds are dropped.
 */
#include "foundation/long_date_time.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include "foundation/codecs.h"
#include "platform/codepage.h"

namespace kv {

std::string LongDateTimeText(TDateTime dt) {
  int y, mo, d, h, mi, s, ms;
  DecodeDate(dt, y, mo, d);
  DecodeTime(dt, h, mi, s, ms);
  const QLocale locale;
  return QStringToAnsi(locale.toString(QDate(y, mo, d), QLocale::LongFormat) + ", " +
                       locale.toString(QTime(h, mi, s), QLocale::LongFormat));
}

}  // namespace kv
