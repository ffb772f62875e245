// The template operations of the element window (replace, apply, detach,
// impose) change nothing below full access or when their question is
// cancelled.
#include "element_window/el_wind_fixture.h"

namespace kv {
namespace {

class ElWindTemplatesTest : public testing::TElWindFixture {
 protected:
  // An element whose own text fills the first of a two-text template, and
  // another template with one picture.
  void MakeTemplated() {
    templ_ = MakeTemplate("Pair", {{ctText, "", {5, 5, 300, 60}}, {ctText, "", {5, 100, 300, 60}}});
    other_ = MakeTemplate("Picture", {{ctImage, "", {5, 5, 100, 100}}});
    element_ = MakeElement({{ctText, "Own text", {0, 0, 10, 10}}});
    Db().SetTemplate(element_, templ_);
    W().GoToElement(element_);
    ASSERT_EQ(W().GetComponentNo(), 2);
  }
  // Nothing stored has changed, and the window still shows the element
  // under its template.
  void ExpectUnchanged() {
    EXPECT_EQ(int32_t(Db().GetItemInfo(element_).Template), templ_);
    EXPECT_EQ(W().TemplateUsed, templ_);
    const auto own = Stored(element_);
    ASSERT_EQ(own->ComponentNo, 1);
    EXPECT_EQ(TextOf(*own, 1), "Own text");
    EXPECT_EQ(own->GetTop(1), 0);
    EXPECT_EQ(Db().Registries.TemplateRegistry->GetUseCount(templ_), 1);
    EXPECT_EQ(Db().Registries.TemplateRegistry->GetUseCount(other_), 0);
  }
  int32_t templ_ = 0, other_ = 0, element_ = 0;
};

TEST_F(ElWindTemplatesTest, NothingIsWrittenBelowFullAccess) {
  MakeTemplated();
  for (TAccessMode access : {amLearnOnly, amReadOnly}) {
    SCOPED_TRACE(int(access));
    TAccessModeGuard guard(access);
    W().ImposeTemplate(false, false);
    W().ImposeTemplateData();
    W().DetachTemplate();
    for (uint8_t mode : {0, 1}) W().LoadTemplate(other_, mode);
    W().LoadTemplate(0, 0);  // detaches
    ExpectUnchanged();
    EXPECT_EQ(W().GetComponentNo(), 2);
  }
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

TEST_F(ElWindTemplatesTest, CancelledImposeChangesNothing) {
  MakeTemplated();
  for (TModalResult answer : {mrCancel, mrNo}) {
    Scratch.Box.Answer(answer, "Overwrite source data with the current template?\r\nTemplate=Pair");
    W().ImposeTemplate(true, true);
    ExpectUnchanged();
  }
  Scratch.Box.Answer(mrYes, "Overwrite source data");
  Scratch.Box.Answer(mrNo, "Detach the template?");
  W().ImposeTemplate(true, true);
  EXPECT_EQ(Stored(element_)->ComponentNo, 2) << "the look shown became the element's own";
  EXPECT_EQ(int32_t(Db().GetItemInfo(element_).Template), templ_) << "kept, as answered";
  EXPECT_EQ(Scratch.Box.PendingAnswers(), 0u);
}

}  // namespace
}  // namespace kv
