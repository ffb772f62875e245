// The registry window's page view writes back what the person edited, but
// never a page it shows simplified: the file keeps the whole page.
#include "registries/ui/registry_web_view.h"

#include <gtest/gtest.h>

#include <QTextEdit>
#include <filesystem>
#include <functional>

#include "foundation/bounded_html.h"
#include "testing/registry_fixture.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

class RegistryWebViewTest : public testing::TRegistryFixture {
 protected:
  RegistryWebViewTest() : TRegistryFixture(7) {}
};

TEST_F(RegistryWebViewTest, AnEditedPageIsWrittenBackUnlessItWasShownSimplified) {
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<b>";
  deep += "deep text";
  const struct {
    std::string page;
    TPageSave saved;
    bool told;
  } cases[] = {
      {"<html><body><p>short page</p></body></html>", TPageSave::Written, false},
      {"<html><body>" + deep + "</body></html>", TPageSave::Failed, true},
  };
  for (const auto& c : cases) {
    const std::string file = (dir_ / "page.htm").string();
    TTempFolder::Write(file, c.page);
    QTextEdit edit;
    TRegistryWebView view(&edit);
    view.LoadFile(file);
    edit.append(QStringLiteral("added line"));
    ASSERT_TRUE(view.Modified());
    const size_t toldBefore = box_.Informations().size();
    EXPECT_EQ(view.SaveToFile(file), c.saved) << c.page.size();
    EXPECT_EQ(box_.Informations().size() > toldBefore, c.told);
    const std::string stored = TTempFolder::Read(file);
    if (c.told) {
      EXPECT_EQ(stored, c.page) << "the whole page stays in its file";
    } else {
      EXPECT_NE(stored.find("added line"), std::string::npos);
    }
    EXPECT_FALSE(view.Modified());
  }
}

// A plain or rich text shown bounded is not written back either: the
// member keeps its whole text, the person is told.
TEST_F(RegistryWebViewTest, PlainAndRichTextsShownBoundedAreNotWrittenBack) {
  const std::string file = (dir_ / "text.htm").string();
  const std::string word(3 * MaxUnbrokenRun, 'w');
  QTextEdit edit;
  TRegistryWebView view(&edit);
  const std::function<void()> shows[] = {
      [&] { view.ShowPlainText(word); },
      [&] { view.ShowRtf("{\\rtf1 " + word + "}"); },
  };
  for (const auto& show : shows) {
    show();
    EXPECT_TRUE(view.Simplified());
    edit.append(QStringLiteral("added line"));
    const size_t toldBefore = box_.Informations().size();
    EXPECT_EQ(view.SaveToFile(file), TPageSave::Failed);
    EXPECT_EQ(box_.Informations().size(), toldBefore + 1);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(view.Modified());
  }
  view.ShowPlainText("short words");
  EXPECT_FALSE(view.Simplified());
  EXPECT_EQ(view.SaveToFile(file), TPageSave::NoMarkup);
}

}  // namespace
}  // namespace kv
