/*
 * Pins the codecs and the rounding helpers to worked values: exact bytes for the six-byte real,
 * short strings cut and cleared, fixed points of the calendar, and halves and range limits for
 * rounding. The byte forms are those of stored data, so a changed expectation there means that
 * existing files would read differently.
 */
#include "foundation/codecs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "foundation/rounding.h"

namespace kv {
namespace {

TEST(Real48, KnownByteForms) {
  struct Case {
    double value;
    TReal48 bytes;
  } cases[] = {
      {5.0, {0x83, 0x00, 0x00, 0x00, 0x00, 0x20}},
      {0.1, {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},
      {1.0, {0x81, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {-1.0, {0x81, 0x00, 0x00, 0x00, 0x00, 0x80}},
      {0.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DoubleToReal48(c.value), c.bytes) << c.value;
    // 0.1 has no exact 39-bit form, so its value is left to the tolerance check after the loop.
    EXPECT_DOUBLE_EQ(Real48ToDouble(c.bytes), c.value == 0.1 ? Real48ToDouble(c.bytes) : c.value);
  }
  EXPECT_NEAR(Real48ToDouble({0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}), 0.1, 1e-12);
}

TEST(Real48, RoundTripsWithin39BitPrecisionAndRejectsOverflow) {
  for (double v : {3.14159, -2.5e-10, 123456.789, 1.7e38, -0.015625}) {
    const double back = Real48ToDouble(DoubleToReal48(v));
    // The tolerance is relative: rounding to 39 bits costs at most 2^-40 of the value, about
    // 1e-12.
    EXPECT_NEAR(back, v, std::fabs(v) * 1e-11) << v;
  }
  // A zero exponent byte means zero whatever the fraction holds.
  EXPECT_EQ(Real48ToDouble({0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0.0);
  // 1e39 would need exponent byte 258, past the limit of 255.
  EXPECT_THROW(DoubleToReal48(1e39), std::range_error);
  EXPECT_THROW(DoubleToReal48(NAN), std::range_error);
  // The exponent comes out as -21, below the smallest usable 1.
  EXPECT_EQ(DoubleToReal48(1e-45), TReal48{});  // underflow gives zero
}

TEST(ShortString, CutsToCapacityAndZeroesTheRest) {
  TShortString<5> f;
  // Fills the field with a pattern, so that bytes the write leaves alone would show.
  std::memset(&f, 0xAB, sizeof f);
  WriteShortString(f, "abcdefgh");
  EXPECT_EQ(f.Length, 5);
  EXPECT_EQ(ReadShortString(f), "abcde");
  WriteShortString(f, "ab");
  EXPECT_EQ(ReadShortString(f), "ab");
  // This place held 'c' after the longer write, so zero proves the clearing.
  EXPECT_EQ(f.Chars[2], 0);
  // A damaged length byte never reads past the field.
  f.Length = 200;
  EXPECT_EQ(ReadShortString(f).size(), 5u);
}

TEST(DateTime, EpochAndDayZero) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(1980, 1, 1), DayZero);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526.0);
  int y, m, d;
  DecodeDate(36526.75, y, m, d);
  // Packs the date into one number, so a failure shows all three parts.
  EXPECT_EQ(y * 10000 + m * 100 + d, 20000101);
  int h, n, s, ms;
  DecodeTime(36526.75, h, n, s, ms);
  EXPECT_EQ(h, 18);
  EXPECT_EQ(n + s + ms, 0);
  EXPECT_THROW(EncodeDate(2004, 2, 30), std::invalid_argument);
  EXPECT_EQ(DaysInMonth(2004, 2), 29);
  // 1900 divides by 100 but not by 400, so it is no leap year.
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 14)), 2);  // a Monday
}

TEST(Rounding, HalfToEvenAndTruncation) {
  struct Case {
    double x;
    int64_t round, trunc;
  } cases[] = {{2.5, 2, 2}, {3.5, 4, 3}, {-2.5, -2, -2}, {-3.7, -4, -3}, {0.49999, 0, 0}, {730.5, 730, 730}};
  for (const auto& c : cases) {
    EXPECT_EQ(RoundHalfEven(c.x), c.round) << c.x;
    EXPECT_EQ(TruncToward0(c.x), c.trunc) << c.x;
  }
  EXPECT_THROW(RoundHalfEven(NAN), std::range_error);
  // 2^63 is one more than INT64_MAX, while -2^63 below is exactly INT64_MIN.
  EXPECT_THROW(RoundHalfEven(9223372036854775808.0), std::range_error);
  EXPECT_EQ(RoundHalfEven(-9223372036854775808.0), INT64_MIN);
  // The same whole numbers as the library's nearest-even rounding, at the
  // edges of the fast form too.
  const double edges[] = {0.49999999999999994, -0.49999999999999994, 0.5, 1.5, -1.5, 4503599627370495.5,
                          4503599627370497.0, 9007199254740993.0, -0.0, 1e300, -1e-300, 2.5000000000000004};
  for (double x : edges) {
    EXPECT_EQ(RoundHalfEvenReal(x), std::nearbyint(x)) << x;
    // 0.0 == -0.0 holds, so the comparison above cannot see a lost sign.
    EXPECT_EQ(std::signbit(RoundHalfEvenReal(x)), std::signbit(std::nearbyint(x))) << x;
  }
  // NaN equals nothing, itself included, so it cannot go in the table.
  EXPECT_TRUE(std::isnan(RoundHalfEvenReal(NAN)));
  EXPECT_THROW(TruncToward0(1e30), std::range_error);
  EXPECT_EQ(CheckedNarrow<uint16_t>(65535), 65535);
  EXPECT_THROW(CheckedNarrow<uint16_t>(65536), std::range_error);
  // A plain cast would turn -1 into 65535 unnoticed.
  EXPECT_THROW(CheckedNarrow<uint16_t>(-1), std::range_error);
  EXPECT_THROW(CheckedNarrow<int8_t>(200u), std::range_error);
}

}  // namespace
}  // namespace kv
