/*
 * Checks the numeric, list-text, font, colour, grid and settings helpers, mostly by running a
 * table of inputs and expected results through one loop. Where a helper reports trouble in a box,
 * a TScriptedMessageBox is alive during the call, so the test can compare the message as well as
 * the value left behind. The settings tests go through a TIniFile in a temporary folder. The
 * default locale and DebugMode are process-wide, so a test that changes one puts it back.
 */
#include "foundation/conversions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLocale>
#include <array>
#include <cmath>
#include <stdexcept>

#include "foundation/errors.h"
#include "platform/ini_file.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Pins the number format to a known locale for one test.
class TLocaleGuard {
 public:
  // old_ is initialised before the body runs, so it holds the locale in force before the change.
  // Two guards in one scope are destroyed in reverse order and unwind to the first setting.
  explicit TLocaleGuard(const QLocale& l) : old_(QLocale()) { QLocale::setDefault(l); }
  ~TLocaleGuard() { QLocale::setDefault(old_); }

 private:
  QLocale old_;
};

TEST(ValDecimal, ReadsPointOrCommaAndReportsTheBadPosition) {
  struct Case {
    const char* text;
    int code;
    double value;
  } cases[] = {
      {"12.5", 0, 12.5}, {"12,5", 0, 12.5}, {"-3", 0, -3},   {"  7", 0, 7},   {"1e3", 0, 1000},
      {".5", 0, 0.5},    {"12a", 3, 0},     {"", 1, 0},      {"1,2,3", 4, 0}, {"1.5 ", 4, 0},
  };
  // v and code start at values no case expects, so a call that leaves either untouched fails. In
  // "1,2,3" the first comma serves as the decimal point and the second, at position 4, stops the
  // reading; a trailing blank stops it too.
  for (const auto& c : cases) {
    double v = -99;
    int code = -1;
    ValDecimal(c.text, v, code);
    EXPECT_EQ(code, c.code) << '"' << c.text << '"';
    EXPECT_DOUBLE_EQ(v, c.value) << '"' << c.text << '"';
  }
}

// The minus of "-17-" is stripped as decoration, so the result is 17. Digits after the first run
// are dropped, and a number too large for int ends at INT32_MAX.
TEST(StrToIntTrimmed, StripsDecorationAndReadsLeadingDigits) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {" #123. ", 123}, {"No. 42", 42}, {"-17-", 17}, {"12ab34", 12}, {"abc", 0}, {"", 0}, {"99999999999", INT32_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToIntTrimmed(c.text), c.value) << c.text;
}

TEST(ClampInt, ClampsAndTellsWhetherItChanged) {
  int v = 5;
  EXPECT_FALSE(ClampInt(v, 1, 10));
  EXPECT_EQ(v, 5);
  EXPECT_TRUE(ClampInt(v, 6, 10));
  EXPECT_EQ(v, 6);
  EXPECT_TRUE(ClampInt(v, 1, 3));
  EXPECT_EQ(v, 3);
}

TEST(FormatByteSize, BytesKilobytesMegabytesInTheLocaleFormat) {
  TLocaleGuard english(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(FormatByteSize(9999), "9999 bytes");
  // The unit changes at exactly 10000 bytes, and KB counts in thousands: 12345 / 1000 = 12.345.
  EXPECT_EQ(FormatByteSize(10000), "10 KB");
  EXPECT_EQ(FormatByteSize(12345), "12.345 KB");
  EXPECT_EQ(FormatByteSize(999999), "999.999 KB");
  EXPECT_EQ(FormatByteSize(2500000), "2.5 MB");
  EXPECT_EQ(FormatByteSize(5000000000ull), "5,000 MB");  // beyond 32 bits
  TLocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(FormatByteSize(2500000), "2,5 MB");
}

TEST(IntArrayText, WritesAndReadsIntegerLists) {
  const std::array<int, 3> v = {1, -2, 3};
  EXPECT_EQ(IntArrayToText(v, 3), "[1,-2,3]");
  EXPECT_EQ(IntArrayToText(v, 1), "[1]");

  struct Case {
    const char* text;
    std::vector<int> values;
  } cases[] = {
      {"[1,-2,3]", {1, -2, 3}},
      {"[1,,2]", {1, 2}},
      {"Placement [10,20,300,200]", {10, 20, 300, 200}},
      {"[2.5,3.5,x]", {2, 4}},  // rounded half to even; junk skipped
      {"[]", {}},
      {"[-5]", {-5}},
  };
  for (const auto& c : cases) {
    std::array<int, 8> out{};
    const size_t n = TextToIntArray(c.text, out);
    EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + n), c.values) << c.text;
  }
}

TEST(IntArrayText, ReportsAListBeyondTheArray) {
  testing::TScriptedMessageBox box;
  std::array<int, 2> out{};
  // The third value has no room: the first two stay stored and the box reports the overflow.
  EXPECT_EQ(TextToIntArray("[1,2,3]", out), 2u);
  EXPECT_THAT(out, ElementsAre(1, 2));
  EXPECT_THAT(box.Errors(), ElementsAre(HasSubstr("Cannot convert list to an array")));
}

TEST(PointAndRectText, RoundTripAndOverflow) {
  const std::array<QPoint, 2> p = {QPoint(10, 20), QPoint(-30, 40)};
  EXPECT_EQ(PointArrayToText(p, 2), "[(10,20)(-30,40)]");
  EXPECT_EQ(PointArrayToText(p, 0), "[]");
  EXPECT_EQ(RectArrayToText(p, 2), "[(10,20,-30,40)]");
  EXPECT_EQ(RectArrayToText(p, 1), "[]");

  std::array<QPoint, 4> out{};
  EXPECT_EQ(TextToPointArray("[(10,20)(30,40)]", out), 2u);
  EXPECT_EQ(out[1], QPoint(30, 40));
  // A negative first coordinate keeps its sign.
  EXPECT_EQ(TextToPointArray("[(-10,20)(x,1)(3,-4)]", out), 2u);
  EXPECT_EQ(out[0], QPoint(-10, 20));
  // The group (x,1) has no readable first number and is skipped whole, so (3,-4) moves up to index
  // 1.
  EXPECT_EQ(out[1], QPoint(3, -4));
  EXPECT_EQ(TextToPointArray("[]", out), 0u);
  // The count is in points, not rectangles: two rectangles fill four entries.
  EXPECT_EQ(TextToRectArray("[(1,2,3,4)(-5,6,7,8)]", out), 4u);
  EXPECT_THAT(out, ElementsAre(QPoint(1, 2), QPoint(3, 4), QPoint(-5, 6), QPoint(7, 8)));

  testing::TScriptedMessageBox box;
  std::array<QPoint, 1> one{};
  EXPECT_EQ(TextToPointArray("[(1,2)(3,4)]", one), 1u);
  std::array<QPoint, 2> two{};
  EXPECT_EQ(TextToRectArray("[(1,2,3,4)(5,6,7,8)]", two), 2u);
  EXPECT_THAT(box.Errors(), ElementsAre("Cannot convert point list to an array",
                                        "Cannot convert rectangle list to an array"));
}

TEST(Numbers, ClampedPowersAnglesAndProportions) {
  EXPECT_DOUBLE_EQ(PowerClamped(2, 10), 1024);
  EXPECT_EQ(PowerClamped(0, 2), 0);
  // 100 * ln 10 is about 230, so the product is capped at 38. With -100 it falls below -38 and the
  // result is 0.
  EXPECT_DOUBLE_EQ(PowerClamped(10, 100), std::exp(38.0));
  EXPECT_EQ(PowerClamped(10, -100), 0);
  // Unlike PowerClamped, this stops at the lower limit and gives e^-38, not 0.
  EXPECT_DOUBLE_EQ(ExpClamped(-100), std::exp(-38.0));
  EXPECT_DOUBLE_EQ(LogBase2(8), 3);
  EXPECT_DOUBLE_EQ(Proportion(1, 3), 0.25);
  // Compared exactly: both forms must agree to the last bit, so that a caller can replace one with
  // the other.
  EXPECT_EQ(PowerClampedOfLn(std::log(7.0), -0.3), PowerClamped(7, -0.3));
  EXPECT_EQ(PowerClampedOfLn(std::log(10.0), -100), 0);
  // Where the hardware would trap, the helpers throw so callers reach their fallbacks.
  EXPECT_THROW(PowerClamped(NAN, 2), std::domain_error);
  EXPECT_THROW(ExpClamped(NAN), std::domain_error);
  EXPECT_THROW(Proportion(1, -1), std::domain_error);
  EXPECT_THROW(CheckedLn(0), std::domain_error);
  EXPECT_THROW(CheckedLn(INFINITY), std::domain_error);
  EXPECT_DOUBLE_EQ(CheckedLn(M_E), 1);
  EXPECT_THROW(CheckedDivide(0, 0), std::domain_error);
  // The quotient would be about 1e616, beyond the range of double.
  EXPECT_THROW(CheckedDivide(1e308, 1e-308), std::overflow_error);
  EXPECT_DOUBLE_EQ(CheckedDivide(1, 4), 0.25);
  EXPECT_THROW(ClampReal(NAN, 0, 1), std::domain_error);
  EXPECT_EQ(ClampReal(7, 0, 1), 1);
  EXPECT_EQ(ClampReal(-7, 0, 1), 0);
  EXPECT_NEAR(ArcSinSafe(1), M_PI / 2, 1e-6);

  struct Case {
    int x2, y2;
    double turn;
  } cases[] = {{1, 0, 0}, {0, 1, 0.25}, {-1, 0, 0.5}, {0, -1, 0.75}, {1, -1, 0.875}, {-1, 1, 0.375}};
  // Angles below zero are brought into [0, 1): (1,-1) is 0.875, not -0.125.
  for (const auto& c : cases) EXPECT_NEAR(LineAngle(0, 0, c.x2, c.y2), c.turn, 1e-6) << c.x2 << "," << c.y2;
  LineAngle(0, 0, 3, 4);
  // LineAngle leaves the length in TempReal as a side effect; sides 3 and 4 give 5.
  EXPECT_DOUBLE_EQ(TempReal, 5);
  EXPECT_EQ(LineAngle(2, 2, 2, 2), 0);
}

// Both negatives become 0, but -1e-9 does so without a message; only -0.5 is reported.
TEST(Numbers, ResetNegativeValueReportsRealNegatives) {
  testing::TScriptedMessageBox box;
  TReal48 tiny = DoubleToReal48(-1e-9), big = DoubleToReal48(-0.5), pos = DoubleToReal48(2);
  ResetNegativeValue("Tiny", tiny);
  ResetNegativeValue("Big", big);
  ResetNegativeValue("Pos", pos);
  EXPECT_EQ(Real48ToDouble(tiny), 0);
  EXPECT_EQ(Real48ToDouble(big), 0);
  EXPECT_EQ(Real48ToDouble(pos), 2);
  EXPECT_THAT(box.Errors(), ElementsAre("Big=-0.5000000000"));
}

TEST(Units, Formulas) {
  EXPECT_NEAR(FahrenheitToCelsius(212), 100, 1e-9);
  EXPECT_NEAR(StonesToKilograms(1), 6.350288, 1e-9);
  EXPECT_NEAR(InchesToCentimeters(10), 25.4, 1e-9);
  EXPECT_NEAR(BarrelsToLiters(2), 317.96, 1e-9);
}

// The grid may have more cells than items: 7 items get 3 by 3, which leaves two cells empty.
TEST(Grid, DimensionsAndCells) {
  struct Case {
    int n, a, b;
  } cases[] = {{5, 2, 3}, {4, 2, 2}, {1, 1, 1}, {7, 3, 3}};
  for (const auto& c : cases) {
    int a, b;
    GetGridDimensions(c.n, a, b);
    EXPECT_EQ(a, c.a) << c.n;
    EXPECT_EQ(b, c.b) << c.n;
  }
  int x, y, w, h;
  // The index counts from 1 along the rows. A column is 300 / 3 = 100 wide and a row 100 / 2 = 50
  // high, so x = 10 + 100 and y = 20 + 50; the cell itself is one less each way.
  GetGridCell(5, 3, 2, 10, 20, 300, 100, x, y, w, h);  // second row, second column
  EXPECT_EQ(x, 110);
  EXPECT_EQ(y, 70);
  EXPECT_EQ(w, 99);
  EXPECT_EQ(h, 49);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST(Fonts, RecordAndFontConvertBothWays) {
  TFontRecord rec;
  InitFontRecord(rec);
  EXPECT_EQ(ReadShortString(rec.Name), "System");
  EXPECT_EQ(rec.Size, 10);

  TFont f;
  f.Name = std::string(60, 'N');
  f.SetSize(12);
  f.Style = fsBold | fsStrikeOut;
  f.Color = clRed;
  f.Charset = 238;
  FontToFontRecord(f, rec);
  EXPECT_EQ(ReadShortString(rec.Name).size(), 50u);
  EXPECT_EQ(rec.Size, 12);
  EXPECT_EQ(rec.Style, fsBold | fsStrikeOut);
  EXPECT_EQ(rec.Color, clRed);
  EXPECT_EQ(rec.Charset, 238);

  TFont back;
  FontRecordToFont(back, rec);
  EXPECT_EQ(back.Height, -16);  // 12 x -1.33 = -15.96
  // The height was rounded to -16, yet the size read back must still be 12.
  EXPECT_EQ(back.Size(), 12);
  EXPECT_EQ(back.Style, f.Style);
  EXPECT_EQ(back.Color, clRed);
  // The text drops the first two characters of the colour's name, so "clRed" becomes "Red".
  EXPECT_EQ(FontRecordToText(rec), std::string(50, 'N') + ", 12, Red");
  rec.Size = -20;
  rec.Color = 0x123456;
  EXPECT_EQ(FontRecordToText(rec), std::string(50, 'N') + ", 20, 0123456");  // "$00123456" less its first two characters
}

TEST(Fonts, ARefusedColourIsReportedAndLeftAlone) {
  testing::TScriptedMessageBox box;
  const bool debug = DebugMode;
  DebugMode = true;
  TFontRecord rec;
  InitFontRecord(rec);
  rec.Color = 0x7F000001;
  TFont f;
  // Set to a known colour first, so that one left alone can be told from one taken from the
  // record.
  f.Color = clBlack;
  FontRecordToFont(f, rec);
  DebugMode = debug;
  EXPECT_EQ(f.Color, clBlack);
  EXPECT_THAT(box.Errors(), ElementsAre(HasSubstr("Wrong color 2130706433")));
}

TEST(Fonts, StylesLettersAndSizeSteps) {
  EXPECT_EQ(LettersToFontStyle("SUB"), fsBold | fsUnderline | fsStrikeOut);
  EXPECT_EQ(LettersToFontStyle("bi"), 0);  // upper case only
  // The letters come out in a fixed order.
  EXPECT_EQ(FontStyleToLetters(fsStrikeOut | fsItalic | fsBold), "BIS");
  TFont f;
  f.Style = fsBold;
  ToggleFontStyle(f, fsItalic);
  ToggleFontStyle(f, fsBold);
  EXPECT_EQ(f.Style, fsItalic);

  // A negative size keeps its sign and grows away from zero, -13 to -15, and size 1 stepped down
  // reaches 0.
  struct Case {
    int size, steps, result;
  } cases[] = {{10, 1, 12}, {4, 1, 5}, {-13, 1, -15}, {20, -2, 14}, {1, -1, 0}};
  for (const auto& c : cases) {
    TFont g;
    g.SetSize(c.size);
    ASSERT_EQ(g.Size(), c.size);
    ChangeFontSizeBySteps(g, c.steps);
    EXPECT_EQ(g.Size(), c.result) << c.size << " by " << c.steps;
  }
  // The change is no fixed number of points: factor 3 adds 3 to size 12 but 6 to size 30.
  struct Adj {
    int size;
    double factor;
    int result;
  } adjs[] = {{12, 3, 15}, {12, -3, 9}, {30, 3, 36}, {-12, 3, -15}, {12, 0.5, 15}};
  for (const auto& a : adjs) {
    TFont g;
    g.SetSize(a.size);
    AdjustFontSize(g, a.factor);
    EXPECT_EQ(g.Size(), a.result) << a.size << " by " << a.factor;
  }
}

TEST(Fonts, ColoursInvertAndResolve) {
  EXPECT_EQ(InvertColor(0x000000), 0xFFFFFF);
  EXPECT_EQ(InvertColor(0x102030), 0xEFDFCF);
  EXPECT_EQ(ColorToString(clBtnFace), "clBtnFace");
  EXPECT_EQ(ColorToRGB(clWindowText) & ~0xFFFFFF, 0);  // a system colour becomes RGB
}

class IniValues : public ::testing::Test {
 protected:
  // Must stay declared before file_, whose initialiser uses it.
  TTempFolder dir_;
  std::string file_ = dir_ / "settings.ini";
};

TEST_F(IniValues, FontsRoundTripAndMissingKeysTakeTheDefault) {
  TFont f;
  f.Name = "Arial";
  f.SetSize(14);
  f.Color = 0x00FF00;
  f.Style = fsBold | fsItalic;
  f.Charset = 0;
  {
    TIniFile ini(file_);
    WriteFontToIni(ini, f, "Fonts", "Title");
    EXPECT_EQ(ini.ReadString("Fonts", "Title Style", ""), "BI");
    EXPECT_EQ(ini.ReadInteger("Fonts", "Title Size", 0), 14);
    // Writes the values out before a second TIniFile opens the same path, so that the round trip
    // goes through the file and not just through one object.
    ini.UpdateFile();
  }
  TIniFile ini(file_);
  TFont read;
  ReadFontFromIni(ini, read, "Fonts", "Title", TFont{});
  EXPECT_EQ(read, f);
  TFont def;
  def.Name = "Default";
  TFont other;
  // No key with this prefix exists, so the whole font must come from def.
  ReadFontFromIni(ini, other, "Fonts", "Missing", def);
  EXPECT_EQ(other, def);
}

TEST_F(IniValues, AnUnreadableFontIsReportedAndKept) {
  testing::TScriptedMessageBox box;
  TIniFile ini(file_);
  ini.WriteString("Fonts", "Big Size", "99999999999");
  TFont f, before = f;
  ReadFontFromIni(ini, f, "Fonts", "Big", TFont{});
  // f and the default are both plain TFont objects and the other keys are missing, so taking the
  // default size leaves f equal to before.
  EXPECT_EQ(f, before);
  EXPECT_THAT(box.Errors(), ElementsAre("Font size out of range (1-1638): \"Big Size\"=99999999999\r\n"
                                        "The default size is used"));
  // Only the size is replaced: the rest of the font is read.
  box.Clear();
  ini.WriteString("Fonts", "Big Name", "Gentium");
  ini.WriteString("Fonts", "Big Size", "0");
  ReadFontFromIni(ini, f, "Fonts", "Big", TFont{});
  EXPECT_EQ(f.Name, "Gentium");
  EXPECT_EQ(f.Size(), TFont{}.Size());
  EXPECT_EQ(box.Errors().size(), 1u);
}

TEST_F(IniValues, NumberedValuesEndAtTheFirstGap) {
  TIniFile ini(file_);
  WriteNumberedIniValues(ini, "Recent", "File", {"a", "b", "c"}, false);
  std::vector<std::string> list;
  ReadNumberedIniValues(ini, "Recent", "File", list);
  EXPECT_THAT(list, ElementsAre("a", "b", "c"));
  // Erasing first removes the old b and c. Were File 2 still there, the reading would run on into
  // File 3, written next.
  WriteNumberedIniValues(ini, "Recent", "File", {"x"}, true);
  ini.WriteString("Recent", "File 3", "after gap");
  list.clear();
  ReadNumberedIniValues(ini, "Recent", "File", list);
  EXPECT_THAT(list, ElementsAre("x"));
}

}  // namespace
}  // namespace kv
