/*
 * Converts numbers, units, lists, fonts, colours and grid positions between the forms the program
 * calculates with, stores and shows. Much of the arithmetic clamps its input or throws
 * std::domain_error or std::overflow_error, so that NaN and infinity do not spread. The list
 * readers cut a copy of the text token by token and pass each token through ReadRoundedInt,
 * ValDecimal and ReadReal. Fonts travel between TFont, which keeps a pixel height, and either a
 * compact record or ini values, which keep a point size. LineAngle also leaves the line's length
 * in the shared TempReal.
 */
#include "foundation/conversions.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>

#include "foundation/errors.h"
#include "foundation/gui_services.h"
#include "foundation/rounding.h"
#include "foundation/text_utils.h"
#include "platform/codepage.h"
#include "platform/ini_file.h"

namespace kv {

// ---- Numbers -----------------------------------------------------------------

namespace {
[[noreturn]] void InvalidOperation() { throw std::domain_error("Invalid floating point operation"); }
[[noreturn]] void DivisionByZero() { throw std::domain_error("Floating point division by zero"); }
}  // namespace

// Works through the logarithm, so a base of 0 or below has to be answered first: it gives 0
// whatever the exponent, even 0. NaN is tested before that, because NaN <= 0 is false.
double PowerClamped(double base, double exponent) {
  if (std::isnan(base)) InvalidOperation();
  if (base <= 0) return 0;
  return PowerClampedOfLn(std::log(base), exponent);
}

// The product is limited to 38, so large results level off at exp(38), about 3.2e16, while a
// product below -38 gives exactly 0. An infinite logarithm times an exponent of 0 is NaN and
// throws.
double PowerClampedOfLn(double lnBase, double exponent) {
  double p = exponent * lnBase;
  if (std::isnan(p)) InvalidOperation();
  if (p > 38) p = 38;
  if (p < -38) return 0;
  return std::exp(p);
}

// Unlike PowerClampedOfLn this never returns 0: its smallest result is exp(-38), about 3.1e-17, so
// a caller can divide by it.
double ExpClamped(double x) {
  if (std::isnan(x)) InvalidOperation();
  return std::exp(std::clamp(x, -38.0, 38.0));
}

double CheckedLn(double x) {
  // Written as a negated comparison so that NaN, for which x > 0 is false, is rejected too.
  if (!(x > 0) || std::isinf(x)) InvalidOperation();
  return std::log(x);
}

// A zero divisor is reported as such even for 0 / 0; a quotient too large for a double, or a NaN
// operand, ends in CheckedFinite's overflow error.
double CheckedDivide(double a, double b) {
  if (b == 0) DivisionByZero();
  return CheckedFinite(a / b);
}

double CheckedFinite(double x) {
  if (!std::isfinite(x)) throw std::overflow_error("Floating point overflow");
  return x;
}

double ClampReal(double x, double lo, double hi) {
  // Both comparisons below are false for NaN, which would otherwise be returned unclamped.
  if (std::isnan(x)) InvalidOperation();
  return x < lo ? lo : (x > hi ? hi : x);
}

double LogBase2(double x) { return std::log(x) / std::numbers::ln2; }

// Uses arcsin(x) = atan(x / sqrt(1 - x * x)). The floor of 1e-7 avoids dividing by zero at 1 and
// -1, where the result falls short of a quarter turn by about 1e-7 radians. An argument that
// rounding has pushed slightly past 1 still gives an angle, not NaN.
double ArcSinSafe(double x) {
  const double rest = 1 - x * x;
  return std::atan(x / std::max(rest > 0 ? std::sqrt(rest) : 0.0, 1e-7));
}

// The length of the line last passed to LineAngle. The next call overwrites it, so read it
// straight after.
double TempReal = 0;

double LineAngle(int x1, int y1, int x2, int y2) {
  const double dx = double(x2) - x1, dy = double(y2) - y1;
  TempReal = std::sqrt(dx * dx + dy * dy);
  if (TempReal == 0) return 0;  // a point has no direction
  // The arcsine covers just the half turn with dx >= 0, from -0.25 to 0.25. The lines below mirror
  // it for dx < 0 and lift the negative quarter by a full turn.
  double r = ArcSinSafe(dy / TempReal) / (2 * std::numbers::pi);
  if (dx < 0)
    r = 0.5 - r;
  else if (dy < 0)
    r += 1;
  return r;
}

// The share of x in the sum: 1 and 3 give 0.25. Opposite values such as 2 and -2 add up to 0 and
// throw as well.
double Proportion(double x, double y) {
  const double d = x + y;
  if (d == 0) DivisionByZero();
  return x / d;
}

// Returns true when value had to be changed, so a caller can tell that its input was out of range.
bool ClampInt(int& value, int min, int max) {
  if (value < min) {
    value = min;
    return true;
  }
  if (value > max) {
    value = max;
    return true;
  }
  return false;
}

double MinDouble(double a, double b) { return a < b ? a : b; }
void SwapInts(int& a, int& b) { std::swap(a, b); }
void SwapDoubles(double& a, double& b) { std::swap(a, b); }

void ResetNegativeValue(const std::string& name, TReal48& value) {
  const double v = Real48ToDouble(value);
  if (v >= 0) return;
  // A value between -1e-7 and 0 is treated as rounding noise and set to 0 without a message; -0.5
  // is shown to the user first.
  if (v <= -1e-7) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10f", v);
    ShowError(name + "=" + buf);
  }
  value = DoubleToReal48(0);
}

namespace {
// Val's reading of a real: leading blanks, a sign, digits with an optional
// point, an optional exponent, and nothing after. Returns the 1-based position
// of the first unreadable character, 0 on success.
int ReadReal(std::string_view t, double& value) {
  // Stays 0 on each failing return below, so a caller that ignores the code still reads a defined
  // number.
  value = 0;
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  const size_t start = i;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  size_t digits = 0;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
  }
  // Without a digit there is no number: an empty text reports position 1, and a lone "-" position
  // 2.
  if (digits == 0) return int(std::min(i, t.size()) + 1);
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    size_t expDigits = 0;
    while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) ++j, ++expDigits;
    // An exponent needs digits of its own, so "1e" fails at position 3.
    if (expDigits == 0) return int(j + 1);
    i = j;
  }
  if (i != t.size()) return int(i + 1);
  std::string_view num = t.substr(start);
  // std::from_chars accepts a leading minus but no plus.
  if (!num.empty() && num[0] == '+') num.remove_prefix(1);
  double v = 0;
  const auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
  // A well-formed number outside the range of a double, such as 1e999, is reported at its first
  // character.
  if (ec != std::errc() || !std::isfinite(v)) return int(start + 1);
  value = v;
  return 0;
}
}  // namespace

// Accepts a point or a comma as the decimal sign. "1,5" fails at position 2 on the first try and
// reads as 1.5 on the second. The replacement keeps the length, so the code is a valid position in
// the original text too.
void ValDecimal(std::string_view text, double& value, int& code) {
  code = ReadReal(text, value);
  if (code == 0 || text.find(',') == std::string_view::npos) return;
  std::string dotted(text);
  std::replace(dotted.begin(), dotted.end(), ',', '.');
  code = ReadReal(dotted, value);
}

// Strips blanks, letters, "#", "-" and "." from both ends and reads the digits up to the next
// other character: "No. 12b" gives 12, and "-7" gives 7, since the sign is stripped. Text without
// digits gives 0.
int StrToIntTrimmed(std::string_view text) {
  auto strip = [](char c) {
    return c == ' ' || c == '#' || c == '-' || c == '.' || std::isalpha(static_cast<unsigned char>(c));
  };
  size_t b = 0, e = text.size();
  while (b < e && strip(text[b])) ++b;
  while (e > b && strip(text[e - 1])) --e;
  long long v = 0;
  for (size_t i = b; i < e && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    v = v * 10 + (text[i] - '0');
    // Tested after each digit, so v stays far below the limit of long long however many digits
    // follow.
    if (v > INT32_MAX) return INT32_MAX;
  }
  return int(v);
}

// Units are decimal: 9999 stays "9999 bytes", 10000 becomes "10 KB" and 2500000 becomes 2.5 MB,
// with the decimal sign of the default locale.
std::string FormatByteSize(uint64_t bytes) {
  if (bytes <= 9999) return std::to_string(bytes) + " bytes";
  const bool kb = bytes <= 999999;
  const double v = double(bytes) / (kb ? 1000.0 : 1000000.0);
  // "###,###,##0.###": grouped, at most three decimals, no trailing zeros.
  const QLocale locale;
  QString s = locale.toString(v, 'f', 3);
  const QString point = locale.decimalPoint();
  const qsizetype p = s.lastIndexOf(point);
  // Zeros are chopped only when there is a decimal sign, otherwise a whole 100 would shrink to 1.
  if (p >= 0) {
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(point)) s.chop(point.size());
  }
  return WideToAnsi(s.toStdU16String()) + (kb ? " KB" : " MB");
}

// ---- Unit conversions ----------------------------------------------------------

double PoundsToKilograms(double x) { return x * 0.453592; }
double StonesToKilograms(double x) { return x * 14 * 0.453592; }
double OuncesToGrams(double x) { return x * 28.35; }
// The offset goes before the scaling: 212 gives 180 / 1.8 = 100.
double FahrenheitToCelsius(double x) { return (x - 32) / 1.8; }
double InchesToCentimeters(double x) { return x * 2.54; }
double FeetToMeters(double x) { return x * 0.3048; }
double YardsToMeters(double x) { return x * 0.91; }
double MilesToKilometers(double x) { return x * 1.609; }
double NauticalMilesToKilometers(double x) { return x * 1.85; }
double PintsToLiters(double x) { return x * 0.47; }
double QuartsToLiters(double x) { return x * 0.95; }
double GallonsToLiters(double x) { return x * 3.79; }
double BarrelsToLiters(double x) { return x * 158.98; }
double BushelsToLiters(double x) { return x * 35.239; }
double AcresToHectares(double x) { return x * 0.4; }

// ---- Lists as text -------------------------------------------------------------

std::string IntArrayToText(std::span<const int> values, size_t count) {
  count = std::min(count, values.size());
  std::string s = "[";
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) s += ',';
    s += std::to_string(values[i]);
  }
  return s + "]";
}

namespace {
// A token read as a number rounded to an int; false when it is none.
bool ReadRoundedInt(std::string_view token, int& out) {
  double v;
  int code;
  ValDecimal(token, v, code);
  if (code != 0) return false;
  const double r = RoundHalfEvenReal(v);
  // Checked while still a double, because converting an out-of-range double to int is undefined.
  // On failure out keeps its old value.
  if (r < INT32_MIN || r > INT32_MAX) return false;
  out = int(r);
  return true;
}

// Drops the characters before the first number: up to the first digit, or
// the minus sign that opens it.
void DropToFirstNumber(std::string& s) {
  // Turns "[-3,4]" into "-3,4]", and a text without digits, such as "[]", into an empty string,
  // which ends the readers' loops at once.
  size_t i = 0;
  while (i < s.size() && !std::isdigit(static_cast<unsigned char>(s[i])) &&
         !(s[i] == '-' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))))
    ++i;
  s.erase(0, i);
}

// Cuts the next coordinate of a point or rectangle list, read from its first
// five characters.
bool CutCoordinate(std::string& s, char delimiter, int& out) {
  std::string token;
  CutFirstToken(s, delimiter, token);
  return ReadRoundedInt(std::string_view(token).substr(0, 5), out);
}

// Reads groups of `per` coordinates ("(a,b...)") into points, two
// coordinates per point.
size_t TextToCoordinateGroups(std::string_view text, std::span<QPoint> points, int per, const char* error) {
  // Reading "[(1,2)(3,4)]" starts at "1,2)(3,4)]"; the first group takes 1 and 2, the next "(" is
  // dropped, and the second takes 3 and 4.
  std::string s(text);
  DropToFirstNumber(s);
  size_t n = 0;
  while (!s.empty()) {
    int c[4] = {};
    bool ok = true;
    // The cut stands before "&& ok" so that it also runs after a failed coordinate. The rest of a
    // bad group is then consumed, and reading resumes at the next group.
    for (int k = 0; k < per; ++k) ok = CutCoordinate(s, k == per - 1 ? ')' : ',', c[k]) && ok;
    // Removing a character in each round also makes sure the loop ends on malformed text.
    if (!s.empty()) s.erase(0, 1);  // the "(" of the next group
    if (!ok) continue;
    // A group is stored whole or not at all: a rectangle needs two free points. The groups stored
    // before the message stay and are counted.
    if (n + per / 2 > points.size()) {
      ShowError(error);
      break;
    }
    for (int k = 0; k < per; k += 2) points[n++] = QPoint(c[k], c[k + 1]);
  }
  return n;
}
}  // namespace

size_t TextToIntArray(std::string_view text, std::span<int> values) {
  std::string s(text);
  DropToFirstNumber(s);
  size_t n = 0;
  std::string token, inner;
  while (!s.empty()) {
    CutFirstToken(s, ',', token);
    int v;
    if (!ReadRoundedInt(token, v)) {
      // The last token of "[1,2,3]" is "3]", which is no number until it is cut at the bracket. A
      // token that still cannot be read is skipped, so later values move up one place.
      CutFirstToken(token, ']', inner);
      if (!ReadRoundedInt(inner, v)) continue;
    }
    // The values that fitted are kept, and the returned count covers them.
    if (n >= values.size()) {
      ShowExceptionError("Cannot convert list to an array");
      break;
    }
    values[n++] = v;
  }
  return n;
}

std::string PointArrayToText(std::span<const QPoint> points, size_t count) {
  // Groups follow each other without a comma, as in "[(1,2)(3,4)]", the form TextToPointArray
  // reads back.
  count = std::min(count, points.size());
  std::string s = "[";
  for (size_t i = 0; i < count; ++i)
    s += "(" + std::to_string(points[i].x()) + "," + std::to_string(points[i].y()) + ")";
  return s + "]";
}

size_t TextToPointArray(std::string_view text, std::span<QPoint> points) {
  return TextToCoordinateGroups(text, points, 2, "Cannot convert point list to an array");
}

std::string RectArrayToText(std::span<const QPoint> points, size_t pointCount) {
  pointCount = std::min(pointCount, points.size());
  std::string s = "[";
  // Takes two corner points per rectangle; an odd point at the end is left out.
  for (size_t i = 0; i + 1 < pointCount; i += 2)
    s += "(" + std::to_string(points[i].x()) + "," + std::to_string(points[i].y()) + "," +
         std::to_string(points[i + 1].x()) + "," + std::to_string(points[i + 1].y()) + ")";
  return s + "]";
}

// Returns the number of points, which is twice the number of rectangles.
size_t TextToRectArray(std::string_view text, std::span<QPoint> points) {
  return TextToCoordinateGroups(text, points, 4, "Cannot convert rectangle list to an array");
}

// ---- Fonts and colours -----------------------------------------------------------

namespace {
// Windows' MulDiv: a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c) { return int(std::lround(double(a) * b / c)); }

struct TColorName {
  TColor Color;
  const char* Name;
};
constexpr TColor Sys(int index) { return clSystemColor | index; }
// Red sits in the lowest byte and blue in the third, as clRed and clBlue show. Each name must
// begin with "cl", because FontRecordToText cuts off two characters.
constexpr TColorName kColorNames[] = {
    {0x000000, "clBlack"},       {0x000080, "clMaroon"},      {0x008000, "clGreen"},
    {0x008080, "clOlive"},       {0x800000, "clNavy"},        {0x800080, "clPurple"},
    {0x808000, "clTeal"},        {0x808080, "clGray"},        {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},         {0x00FF00, "clLime"},        {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},        {0xFF00FF, "clFuchsia"},     {0xFFFF00, "clAqua"},
    {0xFFFFFF, "clWhite"},       {0xC0DCC0, "clMoneyGreen"},  {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"},       {0xA4A0A0, "clMedGray"},     {Sys(10), "clActiveBorder"},
    {Sys(2), "clActiveCaption"}, {Sys(12), "clAppWorkSpace"}, {Sys(1), "clBackground"},
    {Sys(15), "clBtnFace"},      {Sys(20), "clBtnHighlight"}, {Sys(16), "clBtnShadow"},
    {Sys(18), "clBtnText"},      {Sys(9), "clCaptionText"},   {clDefault, "clDefault"},
    {Sys(27), "clGradientActiveCaption"}, {Sys(28), "clGradientInactiveCaption"},
    {Sys(17), "clGrayText"},     {Sys(13), "clHighlight"},    {Sys(14), "clHighlightText"},
    {Sys(26), "clHotLight"},     {Sys(11), "clInactiveBorder"}, {Sys(3), "clInactiveCaption"},
    {Sys(19), "clInactiveCaptionText"}, {Sys(24), "clInfoBk"}, {Sys(23), "clInfoText"},
    {Sys(4), "clMenu"},          {Sys(30), "clMenuBar"},      {Sys(29), "clMenuHighlight"},
    {Sys(7), "clMenuText"},      {clNone, "clNone"},          {Sys(0), "clScrollBar"},
    {Sys(21), "cl3DDkShadow"},   {Sys(22), "cl3DLight"},      {Sys(5), "clWindow"},
    {Sys(6), "clWindowFrame"},   {Sys(8), "clWindowText"},
};

bool IsSystemColor(TColor c) { return (uint32_t(c) & 0xFF000000u) == 0xFF000000u; }

// A colour a font can take: RGB, a known system colour, clNone or clDefault.
bool IsValidColor(TColor c) {
  if ((uint32_t(c) & 0xFF000000u) == 0) return true;
  if (c == clNone || c == clDefault) return true;
  // 30 is the highest system index kColorNames uses; a higher one counts as a wrong colour.
  return IsSystemColor(c) && (c & 0xFFFFFF) <= 30;
}

// Indexes without a closer role, such as the caption and border colours, fall back on the window
// background.
TPaletteRole RoleOfSystemColor(int index) {
  switch (index) {
    case 5: return TPaletteRole::Base;
    case 7: case 8: case 9: return TPaletteRole::WindowText;
    case 13: return TPaletteRole::Highlight;
    case 14: return TPaletteRole::HighlightedText;
    case 15: return TPaletteRole::Button;
    case 16: return TPaletteRole::Mid;
    case 17: return TPaletteRole::PlaceholderText;
    case 18: return TPaletteRole::ButtonText;
    case 20: return TPaletteRole::Light;
    case 21: return TPaletteRole::Shadow;
    case 22: return TPaletteRole::Midlight;
    case 23: return TPaletteRole::ToolTipText;
    case 24: return TPaletteRole::ToolTipBase;
    default: return TPaletteRole::Window;
  }
}
}  // namespace

// Height is negative for a positive point size. At 96 pixels per inch, SetSize(10) gives 13.33,
// stored as -13, and Size() turns that into 9.75, rounded to 10 again.
int TFont::Size() const { return -MulDiv(Height, 72, ScreenPixelsPerInch); }
void TFont::SetSize(int points) { Height = -MulDiv(points, ScreenPixelsPerInch, 72); }

void InitFontRecord(TFontRecord& record) {
  WriteShortString(record.Name, "System");
  record.Size = 10;
  record.Color = 0;
  record.Style = 0;
  record.Charset = 0;
}

void FontToFontRecord(const TFont& font, TFontRecord& record) {
  WriteShortString(record.Name, font.Name.substr(0, 50));
  record.Style = font.Style;
  record.Color = font.Color;
  // Divides by a fixed 1.33 instead of using ScreenPixelsPerInch, so the same height gives the
  // same record on each screen: -13 becomes 10, and FontRecordToFont turns 10 into -13.
  record.Size = CheckedNarrow<int16_t>(RoundHalfEven(font.Height / -1.33));
  record.Charset = font.Charset;
}

void FontRecordToFont(TFont& font, const TFontRecord& record) {
  font.Name = ReadShortString(record.Name);
  font.Style = record.Style & 0x0F;
  const TColor color = record.Color;
  // A wrong colour leaves the font's previous one in place, and the remaining fields are still
  // taken over.
  if (IsValidColor(color))
    font.Color = color;
  else
    ReportBug("Wrong color " + std::to_string(color));
  font.Height = int(RoundHalfEven(record.Size * -1.33));
  font.Charset = record.Charset;
}

// A colour without a name comes out as eight hexadecimal digits: 0x123456 gives "$00123456".
std::string ColorToString(TColor color) {
  for (const auto& c : kColorNames)
    if (c.Color == color) return c.Name;
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%.8X", uint32_t(color));
  return buf;
}

std::string FontRecordToText(const TFontRecord& record) {
  const int16_t size = record.Size;
  return ReadShortString(record.Name) + ", " + std::to_string(std::abs(int(size))) + ", " +
         ColorToString(record.Color).substr(2);
}

// The order of the letters does not matter, but their case does; other characters are ignored.
// FontStyleToLetters writes what this reads.
TFontStyles LettersToFontStyle(std::string_view letters) {
  TFontStyles s = 0;
  if (letters.find('B') != std::string_view::npos) s |= fsBold;
  if (letters.find('I') != std::string_view::npos) s |= fsItalic;
  if (letters.find('U') != std::string_view::npos) s |= fsUnderline;
  if (letters.find('S') != std::string_view::npos) s |= fsStrikeOut;
  return s;
}

std::string FontStyleToLetters(TFontStyles style) {
  std::string r;
  if (style & fsBold) r += 'B';
  if (style & fsItalic) r += 'I';
  if (style & fsUnderline) r += 'U';
  if (style & fsStrikeOut) r += 'S';
  return r;
}

void ToggleFontStyle(TFont& font, TFontStyle style) { font.Style ^= style; }

void ChangeFontSizeBySteps(TFont& font, int steps) {
  const int size = font.Size();
  // One step is 15 percent of the size: at 20 points that is 3, so two steps give 26. For small
  // sizes this rounds to 0, and the next line then moves by one point per step.
  int step = int(RoundHalfEven(std::abs(size) * 0.15)) * steps;
  if (std::abs(step) < 1) step = steps;
  font.SetSize(size >= 1 ? size + step : size - step);
}

// Calculates in thirds of the point size and moves by at least one third unit, which is 3 points,
// unless factor is 0. With 12 points and factor 1, s is 4, e is raised from 0.33 to 1, and the
// result is 15; factor 6 makes e 2 and the result 18.
void AdjustFontSize(TFont& font, double factor) {
  const double s = font.Size() / 3.0;
  const double base = double(RoundHalfEven(std::abs(s) * 0.15));
  double e = base * factor / 3;
  if (std::abs(e) < 1) e = factor / 3;
  if (std::abs(e) < 1) e = factor > 0 ? 1 : factor < 0 ? -1 : 0;
  font.SetSize(int(RoundHalfEven(s > 0 ? (s + e) * 3 : (s - e) * 3)));
}

void ReadFontFromIni(const TIniFile& ini, TFont& font, const std::string& section, const std::string& prefix,
                     const TFont& defaultFont) {
  try {
    // The values are gathered in a copy, so an exception halfway leaves the caller's font
    // untouched. A missing key takes its value from defaultFont.
    TFont f = font;
    f.Name = ini.ReadString(section, prefix + " Name", defaultFont.Name);
    const long long size = ini.ReadInteger(section, prefix + " Size", defaultFont.Size());
    if (size >= 1 && size <= MaxFontSize) {
      f.SetSize(static_cast<int>(size));
    } else {
      ShowError("Font size out of range (1-" + std::to_string(MaxFontSize) + "): \"" + prefix + " Size\"=" +
                std::to_string(size) + "\r\nThe default size is used");
      f.SetSize(defaultFont.Size());
    }
    const TColor color = CheckedNarrow<int32_t>(ini.ReadInteger(section, prefix + " Color", defaultFont.Color));
    // A wrong colour is replaced without a message, unlike a size out of range.
    f.Color = IsValidColor(color) ? color : defaultFont.Color;
    f.Style = LettersToFontStyle(ini.ReadString(section, prefix + " Style", FontStyleToLetters(defaultFont.Style)));
    f.Charset = CheckedNarrow<uint8_t>(ini.ReadInteger(section, prefix + " Charset", defaultFont.Charset));
    font = f;
  } catch (const std::exception&) {
    ShowError("Cannot read font: \"" + prefix + "\"");
  }
}

// Uses the same keys as ReadFontFromIni. After a failure, the values written before it remain in
// ini.
void WriteFontToIni(TIniFile& ini, const TFont& font, const std::string& section, const std::string& prefix) {
  try {
    ini.WriteString(section, prefix + " Name", font.Name);
    ini.WriteInteger(section, prefix + " Size", font.Size());
    ini.WriteInteger(section, prefix + " Color", font.Color);
    ini.WriteString(section, prefix + " Style", FontStyleToLetters(font.Style));
    ini.WriteInteger(section, prefix + " Charset", font.Charset);
  } catch (const std::exception&) {
    ShowError("Cannot write font: \"" + prefix + "\"");
  }
}

TColor ColorToRGB(TColor color) {
  if (!IsSystemColor(color)) return color & 0xFFFFFF;
  // System colours have no fixed value; the palette is asked on each call, so the result can
  // change with it.
  return GuiSeam->PaletteColor(RoleOfSystemColor(color & 0xFF));
}

// Resolves a system colour first, since flipping the bits of its index would mean nothing. Red,
// 0x0000FF, becomes 0xFFFF00.
TColor InvertColor(TColor color) { return ColorToRGB(color) ^ 0xFFFFFF; }

// ---- Numbered settings values -------------------------------------------------

void ReadNumberedIniValues(const TIniFile& ini, const std::string& section, const std::string& prefix,
                           std::vector<std::string>& list) {
  // Stops at the first number that is missing or empty, so with values 1, 2 and 4 just two are
  // read. They are appended to what list already holds.
  for (int i = 1;; ++i) {
    std::string v = ini.ReadString(section, prefix + " " + std::to_string(i), "");
    if (v.empty()) break;
    list.push_back(std::move(v));
  }
}

// Without eraseFirst, a list shorter than the stored one leaves the old higher numbers behind, and
// ReadNumberedIniValues would read them too. With it the whole section goes, including other keys
// in it. An empty string in list ends a later reading at that point.
void WriteNumberedIniValues(TIniFile& ini, const std::string& section, const std::string& prefix,
                            const std::vector<std::string>& list, bool eraseFirst) {
  if (eraseFirst) ini.EraseSection(section);
  for (size_t i = 0; i < list.size(); ++i) ini.WriteString(section, prefix + " " + std::to_string(i + 1), list[i]);
}

// ---- Grids ---------------------------------------------------------------------

void GetGridDimensions(int n, int& a, int& b) {
  // Grows the two sides in turn until n cells fit, so b equals a or is one larger: for 5 the steps
  // are 1x1, 1x2, 2x2 and 2x3. An n of 1 or less gives 1x1.
  a = 1;
  b = 1;
  while (a * b < n) {
    if (a < b)
      ++a;
    else
      ++b;
  }
}

void GetGridCell(int index, int cols, int rows, int left, int top, int width, int height, int& x, int& y,
                 int& cellWidth, int& cellHeight) {
  // Raised to at least 1 because both are divided by below.
  cols = std::max(cols, 1);
  rows = std::max(rows, 1);
  // Cells are counted from 1 along the rows, and a lower index counts as 1. With 3 columns, index
  // 5 is column 2 of row 2. The row has no upper limit, so too high an index lands below the area.
  const int pos = std::max(index, 1) - 1;
  const int c = pos % cols + 1, r = pos / cols + 1;
  x = left + (c - 1) * (width / cols);
  y = top + (r - 1) * (height / rows);
  // One pixel less than the spacing, which leaves a gap between cells. The division drops the
  // remainder, so some pixels at the right and bottom can stay unused.
  cellWidth = width / cols - 1;
  cellHeight = height / rows - 1;
}

}  // namespace kv
