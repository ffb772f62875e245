#include "registries/font_registry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/conversions.h"
#include "testing/registry_fixture.h"
#include "testing/registry_test_host.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

TFontRecord Font(const std::string& name, int16_t size, TColor color, uint8_t style = 0, uint8_t charset = 0) {
  TFontRecord r{};
  WriteShortString(r.Name, name);
  r.Size = size;
  r.Color = color;
  r.Style = style;
  r.Charset = charset;
  return r;
}

std::string NameOf(const TFontRecord& r) { return ReadShortString(r.Name); }

class FontRegistryTest : public testing::TRegistryFixture {
 protected:
  FontRegistryTest() : TRegistryFixture(5) { host_.DefaultFont = Font("Default", 10, clBlack); }
  std::string Name(TRegistry& r, int32_t p) {
    std::string s;
    r.GetMemberName(p, s);
    return s;
  }
  testing::TTestRegistryHost host_;
};

TEST_F(FontRegistryTest, AutomaticNamesAndRecordsInFontDat) {
  TFontRegistry fonts(dir_.string());
  const int32_t a = fonts.AddFont(Font("Arial", 12, clBlack), "", false);
  const int32_t b = fonts.AddFont(Font("Times New Roman", 9, clRed, fsBold), "", false);
  EXPECT_EQ(Name(fonts, a), "Arial, 12, Black");
  EXPECT_EQ(Name(fonts, b), "Times New Roman, 9, Red");
  EXPECT_EQ(fonts.GetMemberSlot(a), 1);
  EXPECT_EQ(fonts.GetMemberSlot(b), 2);
  EXPECT_EQ(fs::file_size(dir_ / "registry" / "font.dat"), 2u * 59u);

  // A second font of the same description asks for a name and stays apart.
  box_.Input("Arial, 12, Black");
  const int32_t c = fonts.AddFont(Font("Arial", 12, clBlack), "", true);
  EXPECT_NE(c, a);
  EXPECT_EQ(Name(fonts, c).substr(0, 16), "Arial, 12, Black");
  EXPECT_GT(Name(fonts, c).size(), 16u);
  box_.Input("", false);
  EXPECT_EQ(fonts.AddFont(Font("Arial", 12, clBlack), "", true), 0) << "cancelled";

  TFontRecord read{};
  int32_t p = b;
  fonts.GetFontRecord(p, read);
  EXPECT_EQ(NameOf(read), "Times New Roman");
  EXPECT_EQ(read.Style, fsBold);
  EXPECT_EQ(int32_t(read.Color), clRed);
  EXPECT_TRUE(box_.Errors().empty());
}

TEST_F(FontRegistryTest, WritingOnePartKeepsTheOthers) {
  TFontRegistry fonts(dir_.string());
  const int32_t p = fonts.AddFont(Font("Arial", 12, clBlack, fsItalic, 238), "arial", false);
  const TFontRecord changes = Font("Other", 30, clRed, fsBold, 1);
  struct Case {
    TFontPart part;
    std::string name;
    int16_t size;
    TColor color;
    uint8_t style, charset;
  } cases[] = {
      {fpColor, "Arial", 12, clRed, fsItalic, 238},
      {fpSize, "Arial", 30, clBlack, fsItalic, 238},
      {fpStyle, "Arial", 12, clBlack, fsBold, 238},
      {fpName, "Other", 12, clBlack, fsItalic, 238},
      {fpCharset, "Arial", 12, clBlack, fsItalic, 1},
      {fpWhole, "Other", 30, clRed, fsBold, 1},
  };
  for (const auto& c : cases) {
    fonts.WriteFontRecord(1, Font("Arial", 12, clBlack, fsItalic, 238));
    fonts.WriteFontRecordPart(1, changes, c.part);
    TFontRecord r{};
    int32_t q = p;
    fonts.GetFontRecord(q, r);
    EXPECT_EQ(NameOf(r), c.name) << int(c.part);
    EXPECT_EQ(int16_t(r.Size), c.size) << int(c.part);
    EXPECT_EQ(int32_t(r.Color), c.color) << int(c.part);
    EXPECT_EQ(r.Style, c.style) << int(c.part);
    EXPECT_EQ(r.Charset, c.charset) << int(c.part);
  }
}

TEST_F(FontRegistryTest, MemberWithoutRecordReadsAsTheDefault) {
  TFontRegistry fonts(dir_.string());
  const int32_t bare = fonts.AddMember("no record");
  host_.TextFontMember = bare;
  TFontRecord r{};
  int32_t p = bare;
  fonts.GetFontRecord(p, r);
  EXPECT_EQ(NameOf(r), "Default");
  EXPECT_EQ(host_.TextFontMember, 0) << "the default text font named a member without a font";

  // Storing a font gives the member a record of its own.
  TFont font;
  font.Name = "Courier";
  font.SetSize(14);
  fonts.StoreFont(bare, font, fpWhole);
  EXPECT_GT(fonts.GetMemberSlot(bare), 0);
  p = bare;
  fonts.GetFontRecord(p, r);
  EXPECT_EQ(NameOf(r), "Courier");
  EXPECT_EQ(int16_t(r.Size), 14);

  // Editing member 0 sets the collection's default font.
  host_.Fonts.push_back(Font("Chosen", 11, clRed));
  fonts.EditFont(0);
  EXPECT_EQ(NameOf(host_.DefaultFont), "Chosen");
  // A font chosen in the dialog is registered under its description.
  host_.Fonts.push_back(Font("Verdana", 8, clBlack));
  box_.Input("Verdana, 8, Black");
  const int32_t chosen = fonts.ChooseAndRegisterFont(nullptr);
  EXPECT_EQ(Name(fonts, chosen), "Verdana, 8, Black");
  EXPECT_EQ(fonts.ChooseAndRegisterFont(nullptr), 0) << "cancelled dialog";
}

}  // namespace
}  // namespace kv
