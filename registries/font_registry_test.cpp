#include "registries/font_registry.h"

#include <gtest/gtest.h>

#include "foundation/conversions.h"
#include "registries/registry_host.h"
#include "testing/registry_fixture.h"

namespace kv {
namespace {

class TDefaultFontHost final : public IRegistryHost {
 public:
  bool CollectionFont(bool, TFontRecord& font) override {
    WriteShortString(font.Name, "Default Serif");
    font.Size = 11;
    font.Color = clBlack;
    font.Style = 0;
    font.Charset = 1;
    return true;
  }
};

class FontRegistryTest : public testing::TRegistryFixture {
 protected:
  FontRegistryTest() : TRegistryFixture(3) {}
  TDefaultFontHost host_;
  TSeamGuard<IRegistryHost> hostGuard_{RegistryHostSeam, &host_};
  TFontRegistry fonts_{dir_.string()};

  TFont Font(const std::string& name, int points, TFontStyles style, TColor color) {
    TFont f;
    f.Name = name;
    f.SetSize(points);
    f.Style = style;
    f.Color = color;
    return f;
  }
  TFontRecord Record(int32_t member) {
    TFontRecord r{};
    fonts_.GetFontRecord(member, r);
    return r;
  }
};

TEST_F(FontRegistryTest, RegisteredFontsAreNamedAndStoredPartByPart) {
  UnattendedRegistryAdd = true;
  const int32_t arial = fonts_.RegisterFont(Font("Arial", 12, fsBold, clRed));
  const int32_t twin = fonts_.RegisterFont(Font("Arial", 12, fsBold, clRed));
  UnattendedRegistryAdd = false;
  ASSERT_NE(arial, 0);
  int32_t p = arial;
  std::string name;
  fonts_.GetMemberName(p, name);
  EXPECT_EQ(name, "Arial, 12, Red");
  ASSERT_NE(twin, 0);
  EXPECT_NE(twin, arial) << "a second font of the same look gets a name of its own";
  EXPECT_NE(fonts_.GetMemberSlot(twin), fonts_.GetMemberSlot(arial));

  // Only the colour changes; name, size, style and charset stay.
  fonts_.StoreFont(arial, Font("Courier New", 20, fsItalic, clBlack), fpColor);
  TFontRecord r = Record(arial);
  EXPECT_EQ(ReadShortString(r.Name), "Arial");
  EXPECT_EQ(r.Size, 12);
  EXPECT_EQ(r.Style, fsBold);
  EXPECT_EQ(r.Color, clBlack);
  fonts_.StoreFont(arial, Font("Courier New", 20, fsItalic, clBlack), fpWhole);
  EXPECT_EQ(ReadShortString(Record(arial).Name), "Courier New");
  EXPECT_EQ(ReadShortString(Record(twin).Name), "Arial") << "the other member keeps its record";

  // The shared member's font is what every user of it gets.
  TFont shown;
  int32_t member = arial;
  fonts_.AssignToFont(member, shown);
  EXPECT_EQ(shown.Name, "Courier New");
  EXPECT_EQ(shown.Size(), 20);
  EXPECT_EQ(shown.Style, fsItalic);
}

TEST_F(FontRegistryTest, MembersWithoutARecordReadAsTheDefaultFont) {
  const int32_t bare = fonts_.AddMember("No record");
  EXPECT_EQ(ReadShortString(Record(bare).Name), "Default Serif");
  EXPECT_EQ(ReadShortString(Record(0).Name), "Default Serif");
  EXPECT_EQ(ReadShortString(Record(999).Name), "Default Serif");

  // Storing a part into it makes a record from the default font.
  fonts_.StoreFont(bare, Font("Ignored", 30, 0, clRed), fpColor);
  ASSERT_GT(fonts_.GetMemberSlot(bare), 0);
  const TFontRecord r = Record(bare);
  EXPECT_EQ(ReadShortString(r.Name), "Default Serif");
  EXPECT_EQ(r.Size, 11);
  EXPECT_EQ(r.Color, clRed);
}

}  // namespace
}  // namespace kv
