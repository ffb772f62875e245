// Saving the shown element: where each kind of change goes (the element's own
// data, the template member, or the element leaving its template).
#include "element_window/el_wind_fixture.h"
#include "element_window/template_el_wind.h"

namespace kv {
namespace {

using testing::TPart;

// The tests change the window's ComponentData, name the kind of change through SetModifyStatus and
// let the window save. They then read back with Stored and StoredTemplate, so a passing check is
// about what was written and not about the window's working copy.
class ElWindSavingTest : public testing::TElWindFixture {
 protected:
  // An element whose own text fills the first of a two-text template.
  void MakeTemplated() {
    // The positions differ on purpose: the template's texts have tops 5 and 100, the element's
    // text has top 0. A test can therefore tell from one number which side a stored component came
    // from.
    templ_ = MakeTemplate("Pair", {{ctText, "", {5, 5, 300, 60}}, {ctText, "", {5, 100, 300, 60}}});
    element_ = MakeElement({{ctText, "Own text", {0, 0, 10, 10}}});
    // The template must be set before GoToElement, which builds the merged view. The element owns
    // one component, so a count of 2 proves that the template's second text was added.
    Db().SetTemplate(element_, templ_);
    W().GoToElement(element_);
    ASSERT_EQ(W().GetComponentNo(), 2);
    ASSERT_EQ(W().TemplateUsed, templ_);
  }
  int32_t templ_ = 0, element_ = 0;
};

TEST_F(ElWindSavingTest, BackgroundChangeWithoutTemplateSavesTheElement) {
  const int32_t e = MakeElement({{ctText, "Plain"}});
  W().GoToElement(e);
  W().ComponentData->Parameters.BackgroundStyle = 3;
  W().SetModifyStatus(mbParameters);
  // Without a template the parameters can only belong to the element, so SetModifyStatus adds
  // mbElement to the bit it was given.
  EXPECT_EQ(W().ModifyStatus, mbParameters | mbElement);
  W().SaveComponents();
  EXPECT_EQ(W().ModifyStatus, 0);
  EXPECT_FALSE(W().ComponentData->Modified);
  EXPECT_EQ(Stored(e)->Parameters.BackgroundStyle, 3);
}

TEST_F(ElWindSavingTest, BackgroundChangeUnderATemplateIsNotLost) {
  MakeTemplated();
  const int32_t picture = Db().Registries.ImageRegistry->AddMember("Sunset");
  W().ComponentData->Parameters.BackgroundImage = picture;
  W().ComponentData->Parameters.BackgroundStyle = 1;
  W().SetModifyStatus(mbParameters);
  // No explicit save here: leaving the element has to store the pending change by itself.
  W().DeactivateElement();
  EXPECT_EQ(int32_t(Stored(element_)->Parameters.BackgroundImage), picture);
  EXPECT_EQ(int32_t(StoredTemplate(templ_)->Parameters.BackgroundImage), 0) << "the template keeps its own";
  EXPECT_EQ(int32_t(Db().GetItemInfo(element_).Template), templ_);
  // Reloading merges the element with its template again. The picture must win over the template's
  // 0, or the stored background would vanish from view.
  W().RefreshElement();
  EXPECT_EQ(int32_t(W().ComponentData->Parameters.BackgroundImage), picture) << "shown again after loading";
  EXPECT_EQ(W().ComponentData->Parameters.BackgroundStyle, 1);
}

TEST_F(ElWindSavingTest, OnlyThisElementDetachesAndKeepsTheMergedLook) {
  MakeTemplated();
  // The answer is prepared first because GetChangeKind opens the choice box and waits for it.
  Scratch.Box.Choose("L", "What do you want to change?");
  const uint8_t kind = W().GetChangeKind(false, false).value();
  EXPECT_EQ(kind, mbOnlyThisElement | mbLeaveTemplate);
  EXPECT_EQ(Scratch.Box.Choices().size(), 1u);
  // Component 2 exists in the template alone. Once the element has left the template nothing else
  // supplies it, so the save must write both components into the element, with the top moved from
  // 100 to 150.
  W().ComponentData->SetComponentBounds(2, 5, 150, 300, 60);
  W().SetModifyStatus(kind);
  W().SaveComponents();
  EXPECT_EQ(int32_t(Db().GetItemInfo(element_).Template), 0);
  EXPECT_EQ(W().TemplateUsed, 0);
  const auto own = Stored(element_);
  ASSERT_EQ(own->ComponentNo, 2);
  EXPECT_EQ(TextOf(*own, 1), "Own text");
  EXPECT_EQ(own->GetTop(2), 150);
  EXPECT_EQ(StoredTemplate(templ_)->GetTop(2), 100) << "the template is untouched";
}

TEST_F(ElWindSavingTest, AllElementsOverwritesTheTemplateOnly) {
  MakeTemplated();
  Scratch.Box.Choose("G", "What do you want to change?");
  const uint8_t kind = W().GetChangeKind(false, true).value();
  EXPECT_EQ(kind, mbTemplateForAll);
  EXPECT_EQ(Scratch.Box.Choices().size(), 1u);
  W().ComponentData->SetComponentBounds(2, 5, 180, 300, 60);
  W().SetModifyStatus(kind);
  // The choice gives mbTemplateForAll, and SetModifyStatus adds mbTemplate, the bit that sends the
  // layout to the template member.
  EXPECT_EQ(W().ModifyStatus, mbTemplateForAll | mbTemplate);
  W().SaveComponents();
  const auto layout = StoredTemplate(templ_);
  ASSERT_EQ(layout->ComponentNo, 2);
  EXPECT_EQ(layout->GetTop(2), 180);
  EXPECT_EQ(layout->GetTextMember(1), 0) << "the element's text does not enter the template";
  const auto own = Stored(element_);
  // The window shows two components, yet the element must still own one. A count of 2 would mean
  // that the merged view had leaked into its data.
  ASSERT_EQ(own->ComponentNo, 1);
  EXPECT_EQ(own->GetTop(1), 0) << "the element's own data is untouched";
  EXPECT_EQ(int32_t(Db().GetItemInfo(element_).Template), templ_);
}

TEST_F(ElWindSavingTest, SourceViewNeverWritesTheTemplate) {
  MakeTemplated();
  W().SetSourceView(true);
  // Source view shows the element's own data without the merge, hence 1 component instead of 2.
  ASSERT_EQ(W().GetComponentNo(), 1);
  W().SetMode(emDragging);
  // The own top is 0, so the drag gives 0 + 40 = 40. Had the merged position been used, the result
  // would be 5 + 40 = 45.
  Frame(1)->Rect.Top += 40;
  W().FrameMoved(1);
  W().SetSourceView(false);
  EXPECT_EQ(Stored(element_)->GetTop(1), 40);
  EXPECT_EQ(StoredTemplate(templ_)->GetTop(1), 5);
}

TEST_F(ElWindSavingTest, TextEditedInAFrameBecomesAMemberOfItsOwn) {
  const int32_t a = MakeElement({{ctText, "Shared"}});
  const int32_t b = MakeElement({{ctText, "Shared"}});
  int32_t shared = 0;
  ASSERT_TRUE(Db().Registries.TextRegistry->FindMember("Shared", shared));
  // Equal texts share one registry member, so both elements count as its users. An edit in place
  // would change b along with a.
  ASSERT_EQ(Db().Registries.TextRegistry->GetUseCount(shared), 2);
  W().GoToElement(a);
  W().SetMode(emEditing);
  EXPECT_EQ(Frame(1)->MemoText(), "Shared") << "the frame takes the text";
  Frame(1)->TypeIn("Edited");
  // Leaving the editing mode takes the text out of the frame and marks the element. The change
  // reaches storage when the window goes to b.
  W().SetMode(emPresentation);
  EXPECT_EQ(W().ModifyStatus, mbElement);
  W().GoToElement(b);
  EXPECT_EQ(TextOf(*Stored(a), 1), "Edited");
  EXPECT_EQ(TextOf(*Stored(b), 1), "Shared") << "the shared member is not changed in place";
  // The count falls from 2 to 1 because a now refers to a member of its own.
  EXPECT_EQ(Db().Registries.TextRegistry->GetUseCount(shared), 1);
}

TEST_F(ElWindSavingTest, ContentUnderATemplateGoesIntoTheElement) {
  MakeTemplated();
  W().SetMode(emEditing);
  // Frame 1 shows the element's text at the template's place. Only the text may travel back: the
  // stored top stays 0 and does not become the template's 5.
  Frame(1)->TypeIn("New content");
  W().DeactivateElement();
  const auto own = Stored(element_);
  ASSERT_EQ(own->ComponentNo, 1);
  EXPECT_EQ(TextOf(*own, 1), "New content");
  EXPECT_EQ(own->GetTop(1), 0) << "the element keeps its own look";
  EXPECT_EQ(StoredTemplate(templ_)->GetTextMember(1), 0);
}

TEST_F(ElWindSavingTest, NothingIsWrittenWithoutFullAccessOrForADeletedElement) {
  const int32_t e = MakeElement({{ctText, "Kept", {10, 10, 100, 20}}});
  W().GoToElement(e);
  {
    // The guard limits access inside this block only. The refused save keeps the status, which is
    // why the SaveComponents call after the block still has something to write.
    TAccessModeGuard learnOnly(amLearnOnly);
    W().ComponentData->SetComponentBounds(1, 50, 10, 100, 20);
    W().SetModifyStatus(mbElement);
    W().SaveComponents();
    EXPECT_EQ(W().ModifyStatus, mbElement) << "the change stays in the window";
  }
  EXPECT_EQ(Stored(e)->GetLeft(1), 10);

  Db().SetItemStatus(e, esDeleted);
  W().SaveComponents();
  ASSERT_FALSE(Scratch.Box.Errors().empty());
  // A position of 0 from rfind means that the message starts with this text; what follows the line
  // break is left open.
  EXPECT_EQ(Scratch.Box.Errors().back().rfind("Saving data for a deleted element\r\n", 0), 0u);
  EXPECT_EQ(Stored(e)->GetLeft(1), 10);
}

TEST_F(ElWindSavingTest, StatusWithoutAChangeIsReported) {
  const int32_t e = MakeElement({{ctText, "x"}});
  W().GoToElement(e);
  // Set directly, with ComponentData left untouched, so that the status and the data disagree.
  W().ModifyStatus = mbElement;
  W().SaveComponents();
  ASSERT_EQ(Scratch.Box.Informations().size(), 1u);
  EXPECT_EQ(Scratch.Box.Informations()[0], "ModifyStatus indicates change while ComponentData is unchanged!");
}

TEST_F(ElWindSavingTest, TemplatePreviewStoresEditsWithFullAccessOnly) {
  const int32_t first = MakeTemplate("First", {{ctText, "", {5, 5, 100, 20}}});
  const int32_t second = MakeTemplate("Second", {{ctImage, "", {5, 5, 100, 100}}});
  testing::TFakeView view;
  TTemplateElWind preview(view, Db());
  preview.ShowTemplate(first);
  ASSERT_EQ(preview.GetComponentNo(), 1);
  EXPECT_EQ(preview.ElementNo, 0);
  // The preview needs no SetModifyStatus: the changed data is enough for the next ShowTemplate to
  // store it.
  preview.ComponentData->SetComponentBounds(1, 40, 5, 100, 20);
  {
    TAccessModeGuard readOnly(amReadOnly);
    preview.ShowTemplate(second);
  }
  EXPECT_EQ(StoredTemplate(first)->GetLeft(1), 5) << "a read-only collection is never written";

  // Showing the first template again loads its stored left of 5, so the same edit can be repeated
  // with full access.
  preview.ShowTemplate(first);
  preview.ComponentData->SetComponentBounds(1, 40, 5, 100, 20);
  preview.ShowTemplate(second);
  EXPECT_EQ(StoredTemplate(first)->GetLeft(1), 40) << "the first template's edit is stored before it goes";
  EXPECT_EQ(preview.GetType(1), ctImage);
  // The preview has no element, so its element type comes from the format of the shown template
  // member.
  Db().Registries.TemplateRegistry->SetMemberFormat(second, etTopic);
  EXPECT_EQ(preview.GetElementType(), etTopic);
}

}  // namespace
}  // namespace kv
