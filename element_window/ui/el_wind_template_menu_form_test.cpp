// The element window's template menu with its real widgets, offscreen:
// saving the look as a template member, template files in the collection's
// "files" folder, the template pasted from the clipboard, the template
// flags, and how a chosen template is merged (its type checked first).
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <filesystem>

#include "collection/database.h"
#include "element_window/el_wind_commands.h"
#include "element_window/ui/el_wind_form_fixture.h"
#include "platform/codepage.h"

namespace kv {
namespace {

using C = TElementCommand;
using testing::ProcessEvents;

class ElWindTemplateMenuTest : public testing::TElWindFormFixture {
 protected:
  void PickFromMenus(C command) {
    QAction* action = form_->CommandAction(command);
    ASSERT_NE(action, nullptr);
    const std::vector<QMenu*> chain = MenusHolding(command);
    for (QMenu* menu : chain) {
      ASSERT_NE(menu, nullptr);
      menu->popup(form_->mapToGlobal(QPoint(50, 50)));
      ProcessEvents();
    }
    ASSERT_TRUE(chain.back()->actions().contains(action));
    ASSERT_TRUE(action->isVisible() && action->isEnabled()) << action->text().toStdString();
    action->trigger();
    ProcessEvents();
    for (QMenu* menu : chain) menu->close();
  }
  bool Enabled(C command) {
    form_->RefreshCommands();
    return form_->CommandAction(command)->isEnabled();
  }
  void Show(int32_t element) {
    W().GoToElement(element);
    ProcessEvents();
  }
  // The stored look of a set: type, bounds and text of every component.
  std::vector<std::string> Look(const TComponentData& d) {
    std::vector<std::string> look;
    for (int k = 1; k <= d.ComponentNo; ++k) {
      int left = 0, top = 0, width = 0, height = 0;
      d.GetComponentBounds(k, left, top, width, height);
      look.push_back(std::to_string(d.GetComponentType(k)) + " " + std::to_string(left) + "," + std::to_string(top) +
                     " " + std::to_string(width) + "x" + std::to_string(height) + " " + TextOf(d, k));
    }
    return look;
  }
  IRegistry& Templates() { return *Db().Registries.TemplateRegistry; }
  testing::TScriptedFileDialogs files_;
};

TEST_F(ElWindTemplateMenuTest, SaveAsTemplateAsksAgainForATakenName) {
  const int32_t pair = MakeTemplate("Pair", {{ctText, "", {5, 5, 300, 60}}});
  const int32_t e = MakeElement({{ctText, "Own", {10, 10, 200, 40}}}, etItem, "Own");
  Show(e);
  Scratch.Box.Input("Pair");
  Scratch.Box.Answer(mrNo, "Template Pair already exists\r\nDo you want to replace?");
  Scratch.Box.Input("Pair 2");
  PickFromMenus(C::SaveAsTemplate);
  int32_t saved = 0;
  ASSERT_TRUE(Templates().FindMember("Pair 2", saved));
  EXPECT_NE(saved, pair);
  EXPECT_EQ(int32_t(Db().GetItemInfo(e).Template), saved) << "the element uses the new template";
  // Without objects the template keeps the layout, not the element's text.
  EXPECT_EQ(Look(*StoredTemplate(saved)), std::vector<std::string>{"0 10,10 200x40 "});
  EXPECT_EQ(Templates().GetMemberFormat(saved), etItem);

  // Cancel at either question saves nothing.
  const int32_t count = Templates().IndexCount();
  Scratch.Box.Input("Pair");
  Scratch.Box.Answer(mrCancel, "already exists");
  PickFromMenus(C::SaveAsTemplate);
  Scratch.Box.Input("", false);
  PickFromMenus(C::SaveWithObjects);
  EXPECT_EQ(Templates().IndexCount(), count);
  EXPECT_EQ(Look(*StoredTemplate(pair)), std::vector<std::string>{"0 5,5 300x60 "});
  EXPECT_EQ(Scratch.Box.PendingAnswers(), 0u);
}

TEST_F(ElWindTemplateMenuTest, TemplateFileRoundTripsThroughTheFilesFolder) {
  const int32_t source = MakeElement({{ctText, "Question", {10, 10, 300, 40}},
                                      {ctText, "Answer", {10, 80, 300, 40}, testing::AnswerOnlyDisplay}});
  const int32_t target = MakeElement({{ctImage, "", {0, 0, 50, 50}}});
  const std::filesystem::path folder = Db().CollectionFile("files");
  EXPECT_EQ(folder.filename(), "files");
  Show(source);
  const std::string file = (folder / "Pair.tpl").string();
  files_.Accept(file);
  PickFromMenus(C::SaveTemplateFile);
  ASSERT_TRUE(std::filesystem::exists(file));
  ASSERT_FALSE(files_.Requests().empty());
  EXPECT_EQ(std::filesystem::path(files_.Requests().back().InitialFolder), folder);

  Show(target);
  files_.Accept(file);
  Scratch.Box.Answer(mrYes, "Overwrite components?");
  PickFromMenus(C::LoadTemplateFile);
  EXPECT_EQ(std::filesystem::path(files_.Requests().back().InitialFolder), folder) << "one folder for both";
  EXPECT_EQ(Look(*Stored(target)), Look(*Stored(source)));
  EXPECT_EQ(W().GetComponentNo(), 2);
  Show(1);
  Show(target);
  EXPECT_EQ(W().GetComponentNo(), 2) << "stored, not only shown";
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

// A template file is read whole before the element loses anything: a file
// that is no template, a No or a closed file browser leave the element as
// it was.
TEST_F(ElWindTemplateMenuTest, LoadedTemplateFileReplacesComponentsOnlyWhenReadAndAnswered) {
  const int32_t source = MakeElement({{ctText, "Question", {10, 10, 300, 40}}});
  const int32_t target = MakeElement({{ctText, "Kept", {20, 20, 200, 40}}}, etItem, "Target");
  const int32_t empty = MakeElement({}, etItem, "Empty");
  const std::filesystem::path folder = Db().CollectionFile("files");
  const std::string templ = (folder / "One.tpl").string();
  Show(source);
  files_.Accept(templ);
  PickFromMenus(C::SaveTemplateFile);
  ASSERT_TRUE(std::filesystem::exists(templ));
  const std::vector<std::string> kept = Look(*Stored(target));

  Show(target);
  struct TCase {
    const char* Name;
    std::string Text;  // of the chosen file; empty: the template above
  } notTemplates[] = {
      {"notes.tpl", "Shopping\r\nmilk\r\nbread\r\n"},
      {"empty.tpl", ""},
      {"counted.tpl", "ElementColor=16777215\r\nComponentNo=2\r\n"},  // the components are missing
      {"typeless.tpl", "ComponentNo=1\r\nBegin Component #1\r\nCors=(1,1,1,1)\r\nEnd Component #1\r\n"},
  };
  for (const TCase& c : notTemplates) {
    SCOPED_TRACE(c.Name);
    const std::string file = (folder / c.Name).string();
    TTempFolder::Write(file, c.Text);
    Scratch.Box.Clear();
    files_.Accept(file);
    PickFromMenus(C::LoadTemplateFile);
    EXPECT_EQ(Look(*Stored(target)), kept);
    EXPECT_EQ(Look(*W().ComponentData), kept) << "shown as before";
    ASSERT_EQ(Scratch.Box.Errors().size(), 1u);
    EXPECT_EQ(Scratch.Box.Errors()[0].rfind("Cannot load template from: " + file, 0), 0u) << Scratch.Box.Errors()[0];
  }

  Scratch.Box.Clear();
  files_.CancelBrowser();
  PickFromMenus(C::LoadTemplateFile);
  Scratch.Box.Answer(mrNo, "Overwrite components?");
  files_.Accept(templ);
  PickFromMenus(C::LoadTemplateFile);
  EXPECT_EQ(Look(*Stored(target)), kept) << "No keeps the components";
  {
    // A collection that may not be written refuses before it reads or asks.
    TAccessModeGuard guard(amReadOnly);
    W().LoadTemplateFile(templ);
    EXPECT_EQ(Look(*Stored(target)), kept);
  }
  EXPECT_EQ(Scratch.Box.PendingAnswers(), 0u);

  Scratch.Box.Answer(mrYes, "Overwrite components?");
  files_.Accept(templ);
  PickFromMenus(C::LoadTemplateFile);
  EXPECT_EQ(Look(*Stored(target)), Look(*Stored(source)));

  Show(empty);
  files_.Accept(templ);
  PickFromMenus(C::LoadTemplateFile);  // nothing to lose: no question
  EXPECT_EQ(Look(*Stored(empty)), Look(*Stored(source)));
  EXPECT_EQ(Scratch.Box.PendingAnswers(), 0u);
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

TEST_F(ElWindTemplateMenuTest, PastedTemplateReplacesComponentsWhenAnswered) {
  const int32_t source = MakeElement({{ctText, "Question", {10, 10, 300, 40}}}, etItem, "Source");
  const int32_t target = MakeElement({{ctImage, "", {0, 0, 50, 50}}}, etItem, "Target");
  const int32_t empty = MakeElement({}, etItem, "Empty");
  Show(source);
  PickFromMenus(C::CopyTemplate);

  Show(target);
  Scratch.Box.Answer(mrNo, "Overwrite components?");
  PickFromMenus(C::PasteTemplate);
  EXPECT_EQ(Stored(target)->GetComponentType(1), ctImage) << "No keeps the components";

  Scratch.Box.Answer(mrYes, "Overwrite components?");
  PickFromMenus(C::PasteTemplate);
  EXPECT_EQ(Look(*Stored(target)), Look(*Stored(source)));
  EXPECT_EQ(Db().GetTitleText(target), "Source");

  Show(empty);
  PickFromMenus(C::PasteTemplate);  // nothing to lose: no question
  EXPECT_EQ(Look(*Stored(empty)), Look(*Stored(source)));
  EXPECT_EQ(Scratch.Box.PendingAnswers(), 0u);
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

TEST_F(ElWindTemplateMenuTest, TemplateFlagsTurnOverTheirBit) {
  const int32_t e = MakeElement({{ctText, "Own", {10, 10, 200, 40}}});
  Show(e);
  const C flags[] = {C::TemplateDeleteExtras, C::TemplateSkipExtras, C::TemplateCheckSource, C::TemplateCheckTemplate};
  for (int bit = 0; bit < 4; ++bit) {
    SCOPED_TRACE(bit);
    EXPECT_FALSE(form_->CommandAction(flags[bit])->isChecked());
    PickFromMenus(flags[bit]);
    EXPECT_EQ(Stored(e)->Parameters.TemplateFlags, (2 << bit) - 1) << "stored";
    form_->RefreshCommands();
    EXPECT_TRUE(form_->CommandAction(flags[bit])->isChecked());
  }
  PickFromMenus(flags[0]);
  EXPECT_EQ(Stored(e)->Parameters.TemplateFlags, 0x0E);
}

TEST_F(ElWindTemplateMenuTest, TemplateWritesNeedFullAccess) {
  const int32_t e = MakeElement({{ctText, "Own", {10, 10, 200, 40}}});
  Show(e);
  QGuiApplication::clipboard()->setText("Begin Element #1");
  for (TAccessMode access : {amLearnOnly, amReadOnly}) {
    SCOPED_TRACE(int(access));
    TAccessModeGuard guard(access);
    for (C command : {C::SaveAsTemplate, C::SaveWithObjects, C::SaveAsDefaultTemplate, C::LoadTemplateFile,
                      C::PasteTemplate, C::TemplateDeleteExtras, C::PasteElement, C::TransferElement})
      EXPECT_FALSE(Enabled(command)) << CommandRow(command).Caption;
    // What only reads the element stays.
    EXPECT_TRUE(Enabled(C::SaveTemplateFile));
    // A template chosen in the registry window does nothing either.
    const int32_t other = MakeTemplate("Other", {{ctImage, "", {5, 5, 50, 50}}});
    W().LoadTemplate(other, 0);
    EXPECT_EQ(Stored(e)->ComponentNo, 1);
  }
}

// A template chosen in the registry window is merged in one of four modes,
// after its type was checked against the element's.
TEST_F(ElWindTemplateMenuTest, MergeModesWriteWhatTheyShould) {
  struct TCase {
    uint8_t Mode;
    int Shown;       // components in the window afterwards
    int StoredOwn;   // the element's own stored components
    bool Tied;       // the element uses the template
  } cases[] = {
      {0, 2, 2, true},   // replace: the merged look becomes the element's own
      {1, 2, 1, true},   // apply: the own data stays, under the template
      {2, 2, 2, false},  // merged without the tie: the look is the element's own
      {3, 3, 3, false},  // add: the template's components after the own one
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Mode));
    const int32_t templ = MakeTemplate("Pair " + std::to_string(c.Mode),
                                       {{ctText, "", {5, 5, 300, 60}}, {ctText, "", {5, 100, 300, 60}}});
    Templates().SetMemberFormat(templ, etItem);
    const int32_t e = MakeElement({{ctText, "Own", {0, 0, 10, 10}}});
    Show(e);
    W().LoadTemplate(templ, c.Mode);
    ProcessEvents();
    EXPECT_EQ(W().GetComponentNo(), c.Shown);
    EXPECT_EQ(Stored(e)->ComponentNo, c.StoredOwn);
    EXPECT_EQ(int32_t(Db().GetItemInfo(e).Template), c.Tied ? templ : 0);
    EXPECT_EQ(W().TemplateUsed, c.Tied ? templ : 0);
    EXPECT_EQ(TextOf(*W().ComponentData, 1), "Own");
  }
  EXPECT_TRUE(Scratch.Box.Choices().empty()) << "templates of the element's type ask nothing";
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

TEST_F(ElWindTemplateMenuTest, TemplateOfAnotherTypeIsCheckedFirst) {
  struct TCase {
    uint8_t TemplateType;
    const char* Choice;  // nullptr: nothing is asked
    bool Applied;
    uint8_t TypeAfter;
  } cases[] = {
      {etNeutral, nullptr, true, etTopic},  // fits every element
      {etTopic, nullptr, true, etTopic},
      {etItem, "E", true, etTopic},         // the element keeps its type
      {etItem, "T", true, etItem},          // the element takes the template's
      {etItem, "C", false, etTopic},
      {etItem, "", false, etTopic},         // the box closed
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(n);
    const int32_t templ = MakeTemplate("Typed " + std::to_string(n++), {{ctImage, "", {5, 5, 50, 50}}});
    Templates().SetMemberFormat(templ, c.TemplateType);
    const int32_t e = MakeElement({{ctText, "Own", {0, 0, 10, 10}}}, etTopic);
    Show(e);
    Scratch.Box.Clear();
    if (c.Choice) Scratch.Box.Choose(c.Choice, "Template type differs from the element type");
    W().LoadTemplate(templ, 1);
    ProcessEvents();
    EXPECT_EQ(Scratch.Box.Choices().size(), c.Choice ? 1u : 0u);
    EXPECT_EQ(int32_t(Db().GetItemInfo(e).Template), c.Applied ? templ : 0);
    EXPECT_EQ(W().GetComponentNo(), c.Applied ? 2 : 1);
    EXPECT_EQ(Db().GetItemInfo(e).ElementType, c.TypeAfter);
  }
}

TEST_F(ElWindTemplateMenuTest, ImposedTemplateBecomesTheElementsOwnLook) {
  struct TCase {
    TModalResult Overwrite, Detach;
    int StoredOwn;
    bool Tied;
  } cases[] = {
      {mrYes, mrYes, 2, false},
      {mrYes, mrNo, 2, true},  // imposed, but the template stays attached
      {mrNo, mrNone, 1, true},
      {mrCancel, mrNone, 1, true},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(n);
    const int32_t templ = MakeTemplate("Imposed " + std::to_string(n++),
                                       {{ctText, "", {5, 5, 300, 60}}, {ctText, "", {5, 100, 300, 60}}});
    const int32_t e = MakeElement({{ctText, "Own", {0, 0, 10, 10}}});
    Db().SetTemplate(e, templ);
    Show(e);
    Scratch.Box.Answer(c.Overwrite, "Overwrite source data with the current template?");
    if (c.Detach != mrNone) Scratch.Box.Answer(c.Detach, "Detach the template?");
    PickFromMenus(C::ImposeTemplate);
    EXPECT_EQ(Scratch.Box.PendingAnswers(), 0u);
    EXPECT_EQ(Stored(e)->ComponentNo, c.StoredOwn);
    EXPECT_EQ(int32_t(Db().GetItemInfo(e).Template), c.Tied ? templ : 0);
  }
}

}  // namespace
}  // namespace kv
