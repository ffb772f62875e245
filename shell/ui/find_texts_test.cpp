// "Find texts" in the running program: the text typed into its find dialog
// is searched for in the text registry, and the text registry window opens
// on the members found. The registry window's own Find over the whole
// registry goes to the same search engine.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "contents/search_settings.h"
#include "foundation/ui/find_dialog.h"
#include "registries/registry.h"
#include "registries/ui/registry_form.h"
#include "shell/ui/main_window_fixture.h"

namespace kv {
namespace {

using testing::MainWindow;
using testing::TProgram;

class FindTexts : public MainWindow {
 protected:
  // SearchSettings is a global that outlives each test, and the searches here change it. Resetting
  // it keeps a choice such as whole words from reaching the next test.
  ~FindTexts() override { SearchSettings = {}; }
  // The ASSERT inside needs a void function and leaves only this helper, so a caller goes on after
  // a failure and notices it through its own checks. The field is cleared first because the same
  // dialog may be used for a second search.
  static void TypeAndFind(QWidget& dialog, const char* text) {
    auto* field = dialog.findChild<QLineEdit*>("FindText");
    ASSERT_NE(field, nullptr);
    field->clear();
    QTest::keyClicks(field, text);
    QTest::mouseClick(dialog.findChild<QPushButton*>("FindNext"), Qt::LeftButton);
    QApplication::processEvents();
  }
  static std::vector<std::string> Members(TRegistryForm& f) {
    std::vector<std::string> titles;
    // The engine numbers its members from 1, so the loop runs up to and including Count().
    for (int32_t i = 1; i <= f.Engine().Count(); ++i) titles.push_back(f.Engine().TitleAt(i));
    return titles;
  }
};

TEST_F(FindTexts, TheTextRegistryWindowShowsExactlyTheMembersFound) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  IRegistry& texts = *p.Db().Registries.TextRegistry;
  // "osmo" is part of the first and third names, whatever the case of the letters. "Mitosis" comes
  // close, ending in "osis", but must stay out.
  for (const char* name : {"Osmosis in plants", "Diffusion", "Reverse osmosis", "Mitosis"}) texts.AddMember(name);
  ASSERT_TRUE(p.Main.Action("MIFindSubstring")->isEnabled());
  p.ClickMenu({"MISearch", "MIFindSubstring"});
  // The dialog is only hidden after a search, so this pointer serves for the second search below
  // as well.
  auto* dialog = p.Main.findChild<TFindDialog*>("FindTextsDialog");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->isVisible());
  TypeAndFind(*dialog, "osmo");
  EXPECT_FALSE(dialog->isVisible());
  TRegistryForm* form = RegistryWindow(rkText);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Engine().Registry().CurrentSubset(), 1);
  EXPECT_EQ(Members(*form), (std::vector<std::string>{"Osmosis in plants", "Reverse osmosis"}));
  EXPECT_EQ(form->windowTitle().toStdString(), "Text Registry Subset 1 (2 members)");

  // Nothing found: said, and the window shows the registry searched.
  p.ClickMenu({"MISearch", "MIFindSubstring"});
  EXPECT_EQ(RegistryWindow(rkText), nullptr) << "the open text registry window is closed first";
  // Drops earlier messages, so that the comparison below sees only what the second search said.
  Box.Clear();
  TypeAndFind(*dialog, "photosynthesis");
  EXPECT_EQ(Box.Informations(), std::vector<std::string>{"\"photosynthesis\" not found"});
  ASSERT_NE(RegistryWindow(rkText), nullptr);
  // Subset 0 is the whole registry, while the successful search above ended in subset 1.
  EXPECT_EQ(RegistryWindow(rkText)->Engine().Registry().CurrentSubset(), 0);
}

TEST_F(FindTexts, TheRegistryWindowsFindOverTheWholeRegistryUsesTheEngine) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  IRegistry& texts = *p.Db().Registries.TextRegistry;
  // "Excellent" has "cell" inside a word, so it would be found if the whole word option were
  // ignored. "Cell wall" is added before "Cell membrane" but expected after it, which shows that
  // members are listed by title and not in the order of adding.
  for (const char* name : {"Cell wall", "Cell membrane", "Nucleus", "Excellent"}) texts.AddMember(name);
  p.ClickMenu({"MISearch", "MITextRegistry"});
  TRegistryForm* form = RegistryWindow(rkText);
  ASSERT_NE(form, nullptr);
  form->Action(TRegistryCommand::Find)->trigger();
  ASSERT_NE(form->FindDialog(), nullptr);
  form->FindDialog()->findChild<QCheckBox*>("WholeWord")->setChecked(true);
  TypeAndFind(*form->FindDialog(), "cell");
  EXPECT_EQ(form->Engine().Registry().CurrentSubset(), 1);
  EXPECT_EQ(Members(*form), (std::vector<std::string>{"Cell membrane", "Cell wall"}));
  // The kind left in the shared settings tells that the window's Find went through the search
  // engine as a search of the whole registry.
  EXPECT_EQ(SearchSettings.Kind, TSearchKind::RegistryFindAll);
}

}  // namespace
}  // namespace kv
