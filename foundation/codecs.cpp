/*
 * Converts reals, short strings and dates between their stored forms and C++ values, keeping no
 * state between calls. The real codec splits a number into exponent, fraction and sign. The string
 * codec works on raw bytes within the field size it is given. Dates pass through a count of days
 * since 1970-01-01, which kEpochShift moves to the TDateTime epoch.
 */
#include "foundation/codecs.h"

#include <cmath>
#include <stdexcept>

namespace kv {

double Real48ToDouble(const TReal48& r) {
  if (r[0] == 0) return 0.0;
  // 39-bit fraction: bytes 1..4 and the low 7 bits of byte 5.
  uint64_t frac = 0;
  // Goes from byte 5 down, so byte 1 ends up lowest and the sign in bit 39.
  for (int i = 5; i >= 1; --i) frac = (frac << 8) | r[i];
  const bool negative = (frac >> 39) & 1;
  frac &= (uint64_t(1) << 39) - 1;
  const double mantissa = 1.0 + std::ldexp(static_cast<double>(frac), -39);
  // For 5.0 the exponent byte is 0x83 (131) and the fraction 0.25: 1.25 * 2^(131 - 129) = 5.
  const double v = std::ldexp(mantissa, int(r[0]) - 129);
  return negative ? -v : v;
}

TReal48 DoubleToReal48(double d) {
  TReal48 out{};
  // Negative zero also matches and loses its sign.
  if (d == 0.0) return out;
  if (!std::isfinite(d)) throw std::range_error("Invalid floating point operation");
  const bool negative = d < 0;
  int exp2 = 0;
  double m = std::frexp(std::fabs(d), &exp2);  // m in [0.5, 1)
  // value = m * 2^exp2 = (2m) * 2^(exp2-1); stored exponent = exp2 - 1 + 129
  double frac = (m * 2.0 - 1.0) * std::ldexp(1.0, 39);
  uint64_t f = static_cast<uint64_t>(std::nearbyint(frac));
  int e = exp2 - 1 + 129;
  if (f >= (uint64_t(1) << 39)) {  // rounding carried into the next power of two
    f = 0;
    ++e;
  }
  // Both limits are tested after the carry, which may have raised e. Exponent 0 is the mark for
  // zero, so no small number can use it.
  if (e <= 0) return out;  // underflow: zero
  if (e > 255) throw std::range_error("Floating point overflow");
  out[0] = static_cast<uint8_t>(e);
  for (int i = 1; i <= 5; ++i) {
    out[i] = static_cast<uint8_t>(f & 0xFF);
    f >>= 8;
  }
  // f is below 2^39, so this bit is still free.
  if (negative) out[5] |= 0x80;
  return out;
}

std::string ReadShortString(const void* field, size_t size) {
  const auto* b = static_cast<const uint8_t*>(field);
  size_t len = b[0];
  // size counts the length byte and must be at least 1, or size - 1 wraps round.
  if (len > size - 1) len = size - 1;
  return std::string(reinterpret_cast<const char*>(b + 1), len);
}

void WriteShortString(void* field, size_t size, std::string_view s) {
  auto* b = static_cast<uint8_t*>(field);
  // Clears the field before the copy, so s must not point into it.
  std::memset(b, 0, size);
  size_t len = std::min(s.size(), std::min<size_t>(size - 1, 255));
  b[0] = static_cast<uint8_t>(len);
  std::memcpy(b + 1, s.data(), len);
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

namespace {
// Days from 0001-01-01 (proleptic Gregorian) to the given date, 0-based.
int64_t DaysFromCivil(int y, int m, int d) {
  // The year is counted from March: January and February become months 10 and 11 of the year
  // before, which puts the leap day last.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Any five months from March have 153 days in this formula; 1 April gives (153 * 1 + 2) / 5 =
  // 31.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;  // days since 1970-01-01
}
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Leap days are taken out before the division. Day 1460 gives (1460 - 1) / 365 = 3, the leap
  // year it ends, where a plain 1460 / 365 would give 4.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}
// 1899-12-30 is 25569 days before 1970-01-01.
constexpr int64_t kEpochShift = 25569;
}  // namespace

// When the date is refused, out keeps its old value.
bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month))
    return false;
  out = static_cast<double>(DaysFromCivil(year, month, day) + kEpochShift);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime r;
  if (!TryEncodeDate(year, month, day, r)) throw std::invalid_argument("Invalid argument to date encode");
  return r;
}

// Nothing is range-checked: 18 hours give 0.75, and 24 give 1.0, a whole day.
TDateTime EncodeTime(int hour, int minute, int second, int msec) {
  return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / 86400000.0;
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
  CivilFromDays(static_cast<int64_t>(std::floor(dt)) - kEpochShift, year, month, day);
}

void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& msec) {
  double frac = std::fabs(dt - std::trunc(dt));
  int64_t ms = static_cast<int64_t>(std::nearbyint(frac * 86400000.0));
  // A fraction that rounds up to a full day would give hour 24, so it stops at 23:59:59.999.
  if (ms >= 86400000) ms = 86399999;
  hour = static_cast<int>(ms / 3600000);
  minute = static_cast<int>(ms / 60000 % 60);
  second = static_cast<int>(ms / 1000 % 60);
  msec = static_cast<int>(ms % 1000);
}

int DayOfWeek(TDateTime dt) {
  // 1899-12-30 was a Saturday (7).
  int64_t d = static_cast<int64_t>(std::floor(dt));
  // The remainder can be negative, hence the + 7; the + 6 puts day 0 on Saturday: 13 % 7 = 6,
  // returned as 7.
  int64_t r = ((d % 7) + 7 + 6) % 7;  // 0 = Sunday
  return static_cast<int>(r) + 1;
}

}  // namespace kv
