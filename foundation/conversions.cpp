#include "foundation/conversions.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>

#include "foundation/errors.h"
#include "foundation/rounding.h"
#include "foundation/text_utils.h"

namespace kv {

// ---- Numbers -----------------------------------------------------------------

namespace {
[[noreturn]] void InvalidOperation() { throw std::domain_error("Invalid floating point operation"); }
[[noreturn]] void DivisionByZero() { throw std::domain_error("Floating point division by zero"); }
}  // namespace

double PowerClamped(double base, double exponent) {
  if (std::isnan(base)) InvalidOperation();
  if (base <= 0) return 0;
  return PowerClampedOfLn(std::log(base), exponent);
}

double PowerClampedOfLn(double lnBase, double exponent) {
  double p = exponent * lnBase;
  if (std::isnan(p)) InvalidOperation();
  if (p > 38) p = 38;
  if (p < -38) return 0;
  return std::exp(p);
}

double ExpClamped(double x) {
  if (std::isnan(x)) InvalidOperation();
  return std::exp(std::clamp(x, -38.0, 38.0));
}

double CheckedLn(double x) {
  if (!(x > 0) || std::isinf(x)) InvalidOperation();
  return std::log(x);
}

double CheckedDivide(double a, double b) {
  if (b == 0) DivisionByZero();
  return CheckedFinite(a / b);
}

double CheckedFinite(double x) {
  if (!std::isfinite(x)) throw std::overflow_error("Floating point overflow");
  return x;
}

double ClampReal(double x, double lo, double hi) {
  if (std::isnan(x)) InvalidOperation();
  return x < lo ? lo : (x > hi ? hi : x);
}

double LogBase2(double x) { return std::log(x) / std::numbers::ln2; }

double ArcSinSafe(double x) {
  const double rest = 1 - x * x;
  return std::atan(x / std::max(rest > 0 ? std::sqrt(rest) : 0.0, 1e-7));
}

double TempReal = 0;

double LineAngle(int x1, int y1, int x2, int y2) {
  const double dx = double(x2) - x1, dy = double(y2) - y1;
  TempReal = std::sqrt(dx * dx + dy * dy);
  if (TempReal == 0) return 0;  // a point has no direction
  double r = ArcSinSafe(dy / TempReal) / (2 * std::numbers::pi);
  if (dx < 0)
    r = 0.5 - r;
  else if (dy < 0)
    r += 1;
  return r;
}

double Proportion(double x, double y) {
  const double d = x + y;
  if (d == 0) DivisionByZero();
  return x / d;
}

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
  if (digits == 0) return int(std::min(i, t.size()) + 1);
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    size_t expDigits = 0;
    while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) ++j, ++expDigits;
    if (expDigits == 0) return int(j + 1);
    i = j;
  }
  if (i != t.size()) return int(i + 1);
  std::string_view num = t.substr(start);
  if (!num.empty() && num[0] == '+') num.remove_prefix(1);
  double v = 0;
  const auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
  if (ec != std::errc() || !std::isfinite(v)) return int(start + 1);
  value = v;
  return 0;
}
}  // namespace

void ValDecimal(std::string_view text, double& value, int& code) {
  code = ReadReal(text, value);
  if (code == 0 || text.find(',') == std::string_view::npos) return;
  std::string dotted(text);
  std::replace(dotted.begin(), dotted.end(), ',', '.');
  code = ReadReal(dotted, value);
}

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
    if (v > INT32_MAX) return INT32_MAX;
  }
  return int(v);
}

std::string FormatByteSize(uint64_t bytes) {
  if (bytes <= 9999) return std::to_string(bytes) + " bytes";
  const bool kb = bytes <= 999999;
  const double v = double(bytes) / (kb ? 1000.0 : 1000000.0);
  // "###,###,##0.###": grouped, at most three decimals, no trailing zeros.
  const QLocale locale;
  QString s = locale.toString(v, 'f', 3);
  const QString point = locale.decimalPoint();
  const qsizetype p = s.lastIndexOf(point);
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
  if (r < INT32_MIN || r > INT32_MAX) return false;
  out = int(r);
  return true;
}

// Drops the characters before the first number: up to the first digit, or
// the minus sign that opens it.
void DropToFirstNumber(std::string& s) {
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
  std::string s(text);
  DropToFirstNumber(s);
  size_t n = 0;
  while (!s.empty()) {
    int c[4] = {};
    bool ok = true;
    for (int k = 0; k < per; ++k) ok = CutCoordinate(s, k == per - 1 ? ')' : ',', c[k]) && ok;
    if (!s.empty()) s.erase(0, 1);  // the "(" of the next group
    if (!ok) continue;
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
      CutFirstToken(token, ']', inner);
      if (!ReadRoundedInt(inner, v)) continue;
    }
    if (n >= values.size()) {
      ShowExceptionError("Cannot convert list to an array");
      break;
    }
    values[n++] = v;
  }
  return n;
}

std::string PointArrayToText(std::span<const QPoint> points, size_t count) {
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
  for (size_t i = 0; i + 1 < pointCount; i += 2)
    s += "(" + std::to_string(points[i].x()) + "," + std::to_string(points[i].y()) + "," +
         std::to_string(points[i + 1].x()) + "," + std::to_string(points[i + 1].y()) + ")";
  return s + "]";
}

size_t TextToRectArray(std::string_view text, std::span<QPoint> points) {
  return TextToCoordinateGroups(text, points, 4, "Cannot convert rectangle list to an array");
}

// ---- Grids ---------------------------------------------------------------------

void GetGridDimensions(int n, int& a, int& b) {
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
  cols = std::max(cols, 1);
  rows = std::max(rows, 1);
  const int pos = std::max(index, 1) - 1;
  const int c = pos % cols + 1, r = pos / cols + 1;
  x = left + (c - 1) * (width / cols);
  y = top + (r - 1) * (height / rows);
  cellWidth = width / cols - 1;
  cellHeight = height / rows - 1;
}

}  // namespace kv
