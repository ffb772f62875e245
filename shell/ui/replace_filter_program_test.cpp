// The running program offscreen: Tools : Apply filter over the whole
// collection, a text shared by two elements filtered once, cut texts in the
// comment under their component's tag.
#include <filesystem>

#include <QApplication>
#include <QTest>

#include "collection/component_data.h"
#include "collection/database.h"
#include "collection/element_links.h"
#include "collection/item_info.h"
#include "platform/paths.h"
#include "shell/ui/main_window_fixture.h"
#include "testing/recording_desktop.h"

namespace kv::testing {
namespace {

namespace fs = std::filesystem;

using ReplaceFilterProgram = MainWindow;

// Gives an empty text for an element without a comment: a registry member number of zero or less
// means there is none, so the registry is not asked.
std::string CommentOf(TDatabase& db, int32_t element) {
  int32_t member = db.ReadItemInfo(element).Comment;
  std::string text;
  if (member > 0) db.GetRegistry(rkComment)->GetMemberName(member, text);
  return text;
}

std::string ComponentText(TDatabase& db, int32_t element, int component) {
  TComponentData d(db.ComponentData->Database);
  d.LoadElement(element);
  return d.GetComponentText(component);
}

// The filter file cuts " [src]" into the comment and replaces "a" with "aa". The replacement takes
// the first match of a text only: "Capital of France?" becomes "Caapital of France?", its later
// letters untouched.
TEST_F(ReplaceFilterProgram, ToolsApplyFilterFiltersEveryTextOnce) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  TRecordingDesktop desktop;
  TCategoryRecord place{};
  place.Root = place.Hook = 1;
  TItemTexts first, second;
  SetItemTexts(first, "Capital of France? [src]", "a Paris");
  // With the answer shared, a second pass through this element would find an "a" again and give
  // "aaa Paris".
  SetItemTexts(second, "Capital of Peru?", "a Paris");  // the same answer text
  const int32_t a = p.Db().AddQAItem(place, first), b = p.Db().AddQAItem(place, second);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  const fs::path filter = ProgramFolder() / "filters" / "tidy.flt";
  TTempFolder::Write(filter, "[CUT]\n' [src]' COMMENT\n[REPLACE]\na aa\n");
  // The path must be queued before the click, since the file is asked for while the menu command
  // runs.
  Files.Accept(filter.string());
  p.ClickMenu({"MITools", "MIApplyFilter"});
  EXPECT_EQ(ComponentText(p.Db(), a, 2), "aa Paris");
  EXPECT_EQ(ComponentText(p.Db(), b, 2), "aa Paris") << "a shared text is filtered once";
  EXPECT_EQ(ComponentText(p.Db(), a, 1), "Caapital of France?");
  // The match starts at the end of an opening tag and runs into a closing one, so it proves the
  // cut text stands alone between tags, leading space included, whatever the tag's name.
  EXPECT_NE(CommentOf(p.Db(), a).find("> [src]</"), std::string::npos) << CommentOf(p.Db(), a);
  ASSERT_EQ(desktop.Opened.size(), 1u) << "the report is shown";
  EXPECT_EQ(fs::path(desktop.Opened[0]).filename(), "filter.txt");
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

}  // namespace
}  // namespace kv::testing
