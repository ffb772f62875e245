// Component objects of the shown element: numbers, creation, the current
// component, removal with renumbering, scaling and the question-answer swap.
#include "element_window/el_wind_fixture.h"
#include "foundation/errors.h"

namespace kv {
namespace {

using testing::TPart;

// Builds small elements, shows them in the window and checks how their components are numbered,
// created, selected, removed, scaled and swapped. MakeElement stores a record, GoToElement loads
// it into ComponentData with its controls, an action follows, and where saving matters Stored
// reads the record back. Frame and Viewer give the editing and display controls by component
// number, counted from 1. Questions are answered from replies held in Scratch.Box, so a reply has
// to be queued before the command that asks.
class ElWindComponentsTest : public testing::TElWindFixture {};

TEST_F(ElWindComponentsTest, TypesOfComponentNumbers) {
  const int32_t e = MakeElement({{ctText, "T"}, {ctRTF, "R"}});
  W().GoToElement(e);
  EXPECT_EQ(W().GetType(0), ctNone);
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << "component 0 is none, silently";
  EXPECT_EQ(W().GetType(2), ctRTF);
  EXPECT_EQ(W().GetType(3), ctNone);
  ASSERT_EQ(Scratch.Box.Errors().size(), 1u);
  EXPECT_EQ(Scratch.Box.Errors()[0], "CompNo>ComponentNo in ElWind.GetType\r\nCompNo=3\r\nComponentNo=2");
  EXPECT_EQ(W().DescribeComponent(2), "Component #2 (RTF): \"R\" ");
  EXPECT_EQ(W().FindComponentByName("R"), 2);
  EXPECT_EQ(W().FindComponentByName("missing"), 0);
}

TEST_F(ElWindComponentsTest, AddComponentPlacesClearOfTheOthersAndStopsAtAHundred) {
  const int32_t e = MakeElement({});
  W().GoToElement(e);
  View.Width = 600;
  View.Height = 420;
  ASSERT_TRUE(W().AddComponent(ctText, emEditing, 0.5));
  EXPECT_EQ(W().GetComponentBounds(1), (TRect{50, 35, 300, 210}));
  EXPECT_EQ(W().GetComponentState(1), emEditing);
  ASSERT_NE(Frame(1), nullptr);
  // The first component ends at 35 + 210 = 245. The second starts 8 lower, at 253, and is cut to
  // 420 - 253 = 167 high instead of 210, so that it stays inside the window.
  ASSERT_TRUE(W().AddComponent(ctImage, emPresentation, 0.5));
  // Cascaded 12 right and 8 down it would cover the first: it takes the
  // band left below it.
  EXPECT_EQ(W().GetComponentBounds(2), (TRect{62, 253, 300, 167}));
  EXPECT_EQ(Stored(e)->ComponentNo, 2) << "adding saves the element";

  // Two components exist already, so counting from 3 fills the element exactly to MaxComponents
  // and the next creation is the first one refused.
  for (int n = 3; n <= MaxComponents; ++n) ASSERT_TRUE(W().CreateComponent(0, 0, ctEllipse, 5, 5)) << n;
  Scratch.Box.Clear();
  EXPECT_FALSE(W().CreateComponent(0, 0, ctEllipse, 5, 5));
  EXPECT_EQ(W().GetComponentNo(), MaxComponents);
  ASSERT_EQ(Scratch.Box.Errors().size(), 1u);
  EXPECT_EQ(Scratch.Box.Errors()[0], "Too many components");
}

TEST_F(ElWindComponentsTest, CurrentComponentWrapsAndSelectionSteps) {
  const int32_t e = MakeElement({{ctText, "1"}, {ctText, "2"}, {ctText, "3"}});
  W().GoToElement(e);
  // Written directly to the field, so the following call starts with no current component; from
  // there 0 stays 0 instead of wrapping to the last.
  W().CurrentComponent = 0;
  W().SetCurrentComponent(0);
  EXPECT_EQ(W().CurrentComponent, 0) << "nothing current: nothing to wrap";
  W().SetCurrentComponent(2);
  W().SetCurrentComponent(0);
  EXPECT_EQ(W().CurrentComponent, 3);
  W().SetCurrentComponent(4);
  EXPECT_EQ(W().CurrentComponent, 1);
  // HasCurrentComponent does more than ask: a number beyond the three components is put back to 0.
  W().CurrentComponent = 7;
  EXPECT_FALSE(W().HasCurrentComponent());
  EXPECT_EQ(W().CurrentComponent, 0);

  // Tab edits the next component and puts the previous one back.
  W().EditComponent(3);
  EXPECT_EQ(W().GetComponentState(3), emEditing);
  W().SelectComponent(1);
  EXPECT_EQ(W().CurrentComponent, 1);
  EXPECT_EQ(W().GetComponentState(1), emEditing);
  EXPECT_EQ(W().GetComponentState(3), emPresentation);
  // 255 acts as minus one: from component 1 the step back reaches 0, which wraps to 3.
  W().SelectComponent(255);
  EXPECT_EQ(W().CurrentComponent, 3);
}

TEST_F(ElWindComponentsTest, RemovingRenumbersTheComponentsAbove) {
  const int32_t e = MakeElement({{ctText, "one"}, {ctText, "two"}, {ctText, "three"}, {ctImage, ""}, {ctText, "five"}});
  W().GoToElement(e);
  W().SetMode(emEditing);
  // The pointers are taken before the removal to prove that the controls of 4 and 5 move down one
  // place as the same objects and are not made anew.
  testing::TFakeViewer* fourth = Viewer(4);
  testing::TFakeFrame* fifthFrame = Frame(5);
  int32_t three = 0;
  // The use count is 1 before and has to be 0 after: removing the component also gives up its text
  // member.
  ASSERT_TRUE(Db().Registries.TextRegistry->FindMember("three", three));
  ASSERT_EQ(Db().Registries.TextRegistry->GetUseCount(three), 1);

  Scratch.Box.Answer(mrYes, "Delete component?");
  W().DeleteComponent(3, true);
  ASSERT_EQ(W().GetComponentNo(), 4);
  EXPECT_EQ(Viewer(3), fourth);
  EXPECT_EQ(fourth->Tag, 3) << "mouse events report the new number";
  EXPECT_EQ(Frame(4), fifthFrame);
  EXPECT_EQ(fifthFrame->Tag, 4);
  EXPECT_EQ(W().Viewers[5], nullptr);
  EXPECT_EQ(W().GetType(3), ctImage);
  EXPECT_TRUE(W().HasEditor(4));
  EXPECT_EQ(W().CurrentComponent, 1);
  EXPECT_EQ(Db().Registries.TextRegistry->GetUseCount(three), 0);
  const auto stored = Stored(e);
  ASSERT_EQ(stored->ComponentNo, 4);
  EXPECT_EQ(TextOf(*stored, 4), "five");
}

TEST_F(ElWindComponentsTest, DeleteComponentsAsksTwiceAndDismisses) {
  const int32_t e = MakeElement({{ctText, "a"}, {ctText, "b"}});
  W().GoToElement(e);
  Scratch.Box.Answer(mrYes, "Delete 2 components?");
  Scratch.Box.Answer(mrNo, "Sure?");
  W().DeleteComponentsCommand();
  EXPECT_EQ(W().GetComponentNo(), 2);

  Scratch.Box.Answer(mrYes, "Delete 2 components?");
  Scratch.Box.Answer(mrYes, "Sure?");
  W().DeleteComponentsCommand();
  EXPECT_EQ(W().GetComponentNo(), 0);
  EXPECT_EQ(W().TitleComponent, 0);
  EXPECT_TRUE(Db().IsDismissed(e));
  EXPECT_EQ(Stored(e)->ComponentNo, 0);
  EXPECT_EQ(Scratch.Box.PendingAnswers(), 0u);
}

TEST_F(ElWindComponentsTest, ScaledOnAndOffKeepsThePixels) {
  const int32_t e = MakeElement({{ctText, "s", {123, 77, 301, 55}}, {ctEllipse, "", {7, 9, 33, 21}}});
  W().GoToElement(e);
  W().SetScaled(true);
  EXPECT_EQ(W().ComponentData->Parameters.Scaled, 1);
  EXPECT_EQ(W().ModifyStatus, mbTemplate | mbElement);
  // Stored in ten-thousandths of the area: 123 of 800 pixels is 1538.
  EXPECT_EQ(StoredLeft(1), 1538);
  View.Width = 1600;  // a wider window spreads the components
  // 1538 ten-thousandths of 1600 is 246.08, shown as 246.
  EXPECT_EQ(W().GetComponentBounds(1).Left, 246);
  // The width goes back before scaling ends, because the pixels are worked out from the width of
  // that moment: 1538 of 800 gives 123.04, so 123 again, while 1600 would fix 246.
  View.Width = 800;
  W().SetScaled(false);
  EXPECT_EQ(W().GetComponentBounds(1), (TRect{123, 77, 301, 55}));
  EXPECT_EQ(W().GetComponentBounds(2), (TRect{7, 9, 33, 21}));
}

TEST_F(ElWindComponentsTest, SwapQuestionAndAnswer) {
  // 0xD7 is 0xD0, the bits SetAnswerOnly gives, with the three low bits for editing, dragging and
  // browsing.
  constexpr TDisplayAt answerOnly = 0xD7;
  const int32_t e = MakeElement({{ctText, "Capital of France?"}, {ctText, "Paris", {}, answerOnly}}, etItem,
                                "Capital of France?");
  W().GoToElement(e);
  ASSERT_EQ(W().TitleComponent, 1);
  W().SwapQuestionAnswer();
  const auto stored = Stored(e);
  EXPECT_EQ(TextOf(*stored, 1), "Paris");
  EXPECT_EQ(TextOf(*stored, 2), "Capital of France?");
  EXPECT_EQ(Db().GetTitleText(e), "Paris") << "the title followed the question";
  EXPECT_EQ(TextOf(*W().ComponentData, 1), "Paris");

  const int32_t none = MakeElement({{ctImage, ""}});
  W().GoToElement(none);
  Scratch.Box.Clear();
  W().SwapQuestionAnswer();
  EXPECT_TRUE(Scratch.Box.Errors().empty());
  ASSERT_EQ(Scratch.Box.Informations().size(), 1u);
  EXPECT_EQ(Scratch.Box.Informations()[0].rfind("No question components\r\n", 0), 0u);
}

TEST_F(ElWindComponentsTest, AnswerComponentsGroupsAndSharedMembers) {
  constexpr TDisplayAt answerOnly = 0xD7;
  const int32_t e = MakeElement({{ctText, "Shared"}, {ctImage, ""}, {ctHTML, "Answer", {}, answerOnly},
                                 {ctSpell, ""}, {ctText, "Shared"}});
  W().GoToElement(e);
  int found = 0;
  // The number comes back in found even though the result is false, and the search goes on after
  // the number given: 0 finds 3, 3 finds 4.
  EXPECT_FALSE(W().FindOtherAnswerComponent(0, found));
  EXPECT_EQ(found, 3);
  EXPECT_FALSE(W().FindOtherAnswerComponent(3, found));
  EXPECT_EQ(found, 4) << "a spell pad answers too";

  uint8_t kind = 0;
  EXPECT_FALSE(W().GetGroupRegistryKind(kind)) << "nothing in editing";
  W().SetComponentState(1, emEditing);
  W().SetComponentState(5, emEditing);
  ASSERT_TRUE(W().GetGroupRegistryKind(kind));
  EXPECT_EQ(kind, rkText);
  W().SetComponentState(2, emEditing);
  EXPECT_FALSE(W().GetGroupRegistryKind(kind)) << "a text and an image";

  // A changed member is shown again wherever it is used.
  const int loads = Viewer(5)->Loads;
  // Components 1 and 5 use one text member, so reloading by 1 must load viewer 5 once more, while
  // component 3 with its own text keeps its single load.
  W().ReloadMemberEverywhere(1, rkText);
  EXPECT_EQ(Viewer(5)->Loads, loads + 1);
  EXPECT_EQ(Viewer(3)->Loads, 1);
  EXPECT_EQ(Frame(5)->MemoText(), "Shared");
}

TEST_F(ElWindComponentsTest, DisplaySetEditsKeepTheFrameBits) {
  const int32_t e = MakeElement({{ctText, "a", {}, 0x05}});
  W().GoToElement(e);
  TComponentData& data = *W().ComponentData;
  // 0x05 has the middle one of the low bits clear, so a setter that overwrote them would show: the
  // results are 0xD5 and then 0xFD.
  data.SetAnswerOnly(1);
  EXPECT_EQ(data.GetDisplayAt(1), 0x05 | 0xD0);
  EXPECT_TRUE(W().IsAnswerComponent(1));
  EXPECT_FALSE(W().IsQuestionComponent(1));
  data.SetShownWhileLearning(1);
  EXPECT_EQ(data.GetDisplayAt(1), 0x05 | 0xF8) << "editing, dragging and browsing bits as they were";
  EXPECT_TRUE(W().IsQuestionComponent(1));
}

TEST_F(ElWindComponentsTest, MovedTemplateShapeLeavesTheTemplate) {
  const int32_t t = MakeTemplate("Marked", {{ctRect, "", {10, 10, 40, 40}}});
  const int32_t e = MakeElement({{ctText, "own"}});
  Db().SetTemplate(e, t);
  W().GoToElement(e);
  ASSERT_TRUE(W().ComponentData->IsTemplateExtra(1));
  // Dragging gives the component a frame; shifting its rectangle by 10 takes the place of the
  // mouse, and SaveEditorBounds then has a changed place to save.
  W().SetComponentState(1, emDragging);
  Frame(1)->Rect.Left += 10;
  W().SaveEditorBounds(1);
  EXPECT_EQ(W().ModifyStatus & (mbTemplate | mbLeaveTemplate | mbElement), mbTemplate | mbLeaveTemplate | mbElement);
}

}  // namespace
}  // namespace kv
