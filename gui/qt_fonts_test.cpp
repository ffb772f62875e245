/*
 * A font record goes to Qt and back: the height must return with its minus sign, and the style
 * flags must be unchanged.
 */
#include "gui/qt_fonts.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(Fonts, QFontCarriesFamilySizeAndStyle) {
  TFont f;
  f.Name = "DejaVu Sans";
  f.Height = -16;
  f.Style = fsItalic | fsUnderline;
  const QFont q = ToQFont(f);
  EXPECT_EQ(q.family(), "DejaVu Sans");
  EXPECT_EQ(q.pixelSize(), 16);
  EXPECT_TRUE(q.italic() && q.underline() && !q.bold());
  EXPECT_EQ(FromQFont(q, f.Color).Height, -16);
  EXPECT_EQ(FromQFont(q, f.Color).Style, f.Style);
}

}  // namespace
}  // namespace kv
