// The ancestors window as a person uses it: shown on an element, a double
// click on its last line, and the list in the knowledge tree's font.
#include "contents/ui/path_list_form.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>

#include "collection/database.h"
#include "contents/contents_fixture.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/contents_windows.h"
#include "foundation/conversions.h"
#include "foundation/font_record.h"

namespace kv {
namespace {

// Records the calls in order, so a test can check both that the element was shown and what came
// last.
class TContentsCalls final : public TNoElementWindow {
 public:
  std::vector<std::string> Calls;
  void GoToElement(int32_t e) override { Calls.push_back("show " + std::to_string(e)); }
  void ShowContents(bool select) override { Calls.push_back(select ? "contents on it" : "contents"); }
};

class AncestorsWindow : public ::testing::Test, public testing::TSmallTree {
 protected:
  AncestorsWindow() { windows_.UpdateCaption(); }  // the root takes the collection's name
  // Declaration order matters: the recorder exists before the guard puts it in the seam, and both
  // outlive the windows, which are destroyed first.
  TContentsCalls elWind_;
  TSeamGuard<IElementWindowServices> guard_{ElementWindowSeam, &elWind_};
  TContentsWindows windows_{S.Db};
  TPathListForm& list_{windows_.PathList()};
};

TEST_F(AncestorsWindow, ADoubleClickOnTheChildlessLineBringsUpTheTreeOnTheElement) {
  windows_.ShowAncestors(BetaDeep);
  // The clicks below need a laid-out list, since they aim at item rectangles.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list_));
  QStringList lines;
  for (int i = 0; i < list_.ListBox1->count(); ++i) lines << list_.ListBox1->item(i)->text();
  // Each level adds four dots: the root has none, Beta four, Beta one eight. The childless line
  // stands one step below the element itself.
  EXPECT_EQ(lines.join("|").toStdString(),
            "scratch|....Beta|........Beta one|............Beta one deep|............... [childless]");
  QListWidgetItem* last = list_.ListBox1->item(list_.ListBox1->count() - 1);
  // The single click selects the line and shows its element; the double click then asks for the
  // tree with selection, recorded as "contents on it".
  QTest::mouseClick(list_.ListBox1->viewport(), Qt::LeftButton, {}, list_.ListBox1->visualItemRect(last).center());
  QTest::mouseDClick(list_.ListBox1->viewport(), Qt::LeftButton, {}, list_.ListBox1->visualItemRect(last).center());
  ASSERT_FALSE(elWind_.Calls.empty());
  EXPECT_EQ(elWind_.Calls.back(), "contents on it");
  // Searched for anywhere in the record, because the tree call comes after it.
  EXPECT_NE(std::find(elWind_.Calls.begin(), elWind_.Calls.end(), "show " + std::to_string(BetaDeep)),
            elWind_.Calls.end());
}

// One SetContentsFont call must reach both windows; comparing whole fonts covers the size as well
// as the family.
TEST_F(AncestorsWindow, TheListTakesTheTreesFont) {
  TFont font;
  font.Name = "Courier";
  font.SetSize(17);
  TFontRecord record;
  FontToFontRecord(font, record);
  windows_.SetContentsFont(record);  // as the collection's settings give it
  EXPECT_EQ(windows_.Contents().TreeFont().family(), "Courier");
  EXPECT_EQ(list_.ListBox1->font(), windows_.Contents().TreeFont());
}

}  // namespace
}  // namespace kv
