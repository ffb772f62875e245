// The registry window's page view writes back what the person edited, but
// never a page it shows simplified: the file keeps the whole page.
#include "registries/ui/registry_web_view.h"

#include <gtest/gtest.h>

#include <QTextEdit>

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

}  // namespace
}  // namespace kv
