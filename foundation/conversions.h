#pragma once
// Numeric helpers, unit conversions, the texts in which lists, points and
// rectangles are kept in settings files, font and colour helpers and numbered
// settings values.
#include <QPoint>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/codecs.h"
#include "foundation/font_record.h"

namespace kv {

class TIniFile;

// ---- Numbers -----------------------------------------------------------------
// Where the floating-point unit would trap (a NaN operand, a division by
// zero, a logarithm of a non-positive number, an overflow) these throw
// std::domain_error or std::overflow_error with the trap's text, so that the
// caller's handler reaches its own fallback.
//
// e^(Exponent * ln Base) with the product capped at 38; 0 for Base <= 0 and
// for products below -38.
double PowerClamped(double base, double exponent);
// The same for a base given by its natural logarithm, for callers that raise
// one base to many exponents.
double PowerClampedOfLn(double lnBase, double exponent);
// e^x with x limited to -38..38.
double ExpClamped(double x);
// ln x; throws for x <= 0, infinite x and NaN.
double CheckedLn(double x);
// a / b; throws for b = 0 and for a result that is not finite.
double CheckedDivide(double a, double b);
// x itself; throws when it is not finite.
double CheckedFinite(double x);
// x moved into [lo, hi]; throws for NaN.
double ClampReal(double x, double lo, double hi);
double LogBase2(double x);
double ArcSinSafe(double x);
// Scratch value of LineAngle: the length of the last line measured.
extern double TempReal;
// Direction from (x1,y1) to (x2,y2) as a fraction of a full turn, in [0, 1).
double LineAngle(int x1, int y1, int x2, int y2);
// X / (X + Y); throws when X + Y is 0.
double Proportion(double x, double y);
// Moves value into [min, max]; true when it changed.
bool ClampInt(int& value, int min, int max);
double MinDouble(double a, double b);
void SwapInts(int& a, int& b);
void SwapDoubles(double& a, double& b);
void ResetNegativeValue(const std::string& name, TReal48& value);
// Reads a whole text as a decimal number (a decimal point, or a comma when the
// point form fails). Code is 0 on success, else the 1-based position of the
// first character that could not be read; Value is then 0.
void ValDecimal(std::string_view text, double& value, int& code);
int StrToIntTrimmed(std::string_view text);
// "9999 bytes", "10 KB", "2.5 MB" in the locale's number format.
std::string FormatByteSize(uint64_t bytes);

// ---- Unit conversions ----------------------------------------------------------
double PoundsToKilograms(double x);
double StonesToKilograms(double x);
double OuncesToGrams(double x);
double FahrenheitToCelsius(double x);
double InchesToCentimeters(double x);
double FeetToMeters(double x);
double YardsToMeters(double x);
double MilesToKilometers(double x);
double NauticalMilesToKilometers(double x);
double PintsToLiters(double x);
double QuartsToLiters(double x);
double GallonsToLiters(double x);
double BarrelsToLiters(double x);
double BushelsToLiters(double x);
double AcresToHectares(double x);

// ---- Lists as text -------------------------------------------------------------
// "[1,-2,3]" of the first count values.
std::string IntArrayToText(std::span<const int> values, size_t count);
// Reads an integer list into values; returns the number stored.
size_t TextToIntArray(std::string_view text, std::span<int> values);
// "[(x,y)(x,y)]"
std::string PointArrayToText(std::span<const QPoint> points, size_t count);
size_t TextToPointArray(std::string_view text, std::span<QPoint> points);
// "[(l,t,r,b)...]" from two points per rectangle.
std::string RectArrayToText(std::span<const QPoint> points, size_t pointCount);
size_t TextToRectArray(std::string_view text, std::span<QPoint> points);

// ---- Fonts and colours -----------------------------------------------------------
void InitFontRecord(TFontRecord& record);
void FontToFontRecord(const TFont& font, TFontRecord& record);
void FontRecordToFont(TFont& font, const TFontRecord& record);
std::string FontRecordToText(const TFontRecord& record);
// The platform's name of a colour ("clRed"), or "$" and eight hex digits.
std::string ColorToString(TColor color);
TFontStyles LettersToFontStyle(std::string_view letters);
std::string FontStyleToLetters(TFontStyles style);
void ToggleFontStyle(TFont& font, TFontStyle style);
void ChangeFontSizeBySteps(TFont& font, int steps);
void AdjustFontSize(TFont& font, double factor);
// Font sizes a settings file may give, in points.
inline constexpr int MaxFontSize = 1638;
// Reads and writes the five keys prefix + " Name", " Size", " Color",
// " Style", " Charset". A size outside 1..MaxFontSize is reported and the
// default font's size taken.
void ReadFontFromIni(const TIniFile& ini, TFont& font, const std::string& section, const std::string& prefix,
                     const TFont& defaultFont);
void WriteFontToIni(TIniFile& ini, const TFont& font, const std::string& section, const std::string& prefix);
// The colour as RGB with red, green and blue each replaced by 255 minus it.
TColor InvertColor(TColor color);
// A system colour resolved to RGB through the palette; RGB stays as it is.
TColor ColorToRGB(TColor color);

// ---- Numbered settings values -------------------------------------------------
// prefix + " 1", prefix + " 2", ... up to the first empty or missing value.
void ReadNumberedIniValues(const TIniFile& ini, const std::string& section, const std::string& prefix,
                           std::vector<std::string>& list);
void WriteNumberedIniValues(TIniFile& ini, const std::string& section, const std::string& prefix,
                            const std::vector<std::string>& list, bool eraseFirst);

// ---- Grids ---------------------------------------------------------------------
void GetGridDimensions(int n, int& a, int& b);
void GetGridCell(int index, int cols, int rows, int left, int top, int width, int height, int& x, int& y,
                 int& cellWidth, int& cellHeight);

}  // namespace kv
