#pragma once
// Codecs for the value types stored in collection files. Each stored type has
// exactly one codec here; record structs hold the raw bytes and convert
// through these functions.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kv {

static_assert(std::endian::native == std::endian::little,
              "collection files are little-endian and copied with memcpy");

// ---- 6-byte real -----------------------------------------------------------
// Byte 0: exponent with bias 129 (0 means the value is zero). Bytes 1-5: a
// 39-bit fraction, least significant byte first, whose top bit (bit 7 of
// byte 5) is the sign. The leading 1 of the mantissa is implicit.
using TReal48 = std::array<uint8_t, 6>;

double Real48ToDouble(const TReal48& r);
// Throws std::range_error when the value is not finite or beyond the range of
// the type (about 1.7e38); values too small for it become zero.
TReal48 DoubleToReal48(double d);

// ---- Short strings ---------------------------------------------------------
// A length byte followed by up to Capacity characters; the rest of the field
// is undefined on disk (written as zeros here).
template <size_t Capacity>
struct TShortString {
  uint8_t Length;
  char Chars[Capacity];
};

// Reads a short string stored in `size` bytes (length byte + capacity); a
// length byte beyond the capacity is cut to the capacity.
std::string ReadShortString(const void* field, size_t size);
// Writes `s` into a short-string field of `size` bytes; a longer text is cut
// to the capacity (size - 1). Unused bytes are zeroed.
void WriteShortString(void* field, size_t size, std::string_view s);

template <size_t N>
std::string ReadShortString(const TShortString<N>& f) { return ReadShortString(&f, N + 1); }
template <size_t N>
void WriteShortString(TShortString<N>& f, std::string_view s) { WriteShortString(&f, N + 1, s); }

// ---- TDateTime -------------------------------------------------------------
// Days since 30 December 1899 as a double; the fraction is the time of day.
using TDateTime = double;

// Days from the TDateTime epoch (1899-12-30) of a civil date.
TDateTime EncodeDate(int year, int month, int day);  // throws on an invalid date
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& msec);
int DaysInMonth(int year, int month);
bool IsLeapYear(int year);
// Day of the week, 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime dt);

// ---- TDayNumber ------------------------------------------------------------
// A 16-bit count of days since 1 January 1980 (DayZero).
using TDayNumber = uint16_t;
// 1 January 1980 as a TDateTime.
inline constexpr TDateTime DayZero = 29221.0;

// ---- Little-endian scalar access into raw buffers --------------------------
template <typename T>
T LoadLE(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename T>
void StoreLE(void* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

}  // namespace kv
