// The template element window as the template registry's window holds it:
// inside a panel, over template members instead of elements. Its menus
// offer no template operation, its type items write the member's format
// byte, and the edits of one template are stored before the next is shown,
// only with full access.
#include <QAction>
#include <QToolBar>
#include <QWidget>

#include "collection/database.h"
#include "element_window/el_wind_commands.h"
#include "element_window/template_el_wind.h"
#include "element_window/ui/el_wind_form_fixture.h"
#include "element_window/ui/template_el_wind_form.h"
#include "foundation/collection_access.h"

namespace kv {
namespace {

using C = TElementCommand;
using testing::ProcessEvents;

class ElWindTemplateWindowTest : public testing::TElWindFormFixture {
 protected:
  ElWindTemplateWindowTest() {
    panel_.resize(500, 400);
    panel_.show();
    window_ = MakeTemplateElementWindow(Db(), &panel_);
    ProcessEvents();
  }
  ~ElWindTemplateWindowTest() override { CollectionAccess = amFullAccess; }
  TTemplateElWind& T() { return dynamic_cast<TTemplateElWind&>(window_->Engine()); }
  QAction* Item(C command) {
    window_->RefreshCommands();
    return window_->CommandAction(command);
  }
  int Left(const TComponentData& data, int n) {
    int left = 0, top = 0, width = 0, height = 0;
    data.GetComponentBounds(n, left, top, width, height);
    return left;
  }

  QWidget panel_;
  TElWindForm* window_ = nullptr;  // owned by the panel
};

TEST_F(ElWindTemplateWindowTest, ShowsTemplatesAndOffersNoTemplateOperation) {
  const int32_t cloze = MakeTemplate("Cloze", {{ctText, "Question", {10, 10, 200, 40}}, {ctText, "Answer", {10, 80, 200, 40}}});
  Db().GetRegistry(rkTemplate)->SetMemberFormat(cloze, etTopic);
  W().GoToElement(1);
  ProcessEvents();
  ShowTemplateInWindow(*window_, cloze);
  ProcessEvents();
  EXPECT_EQ(T().TemplateMember, cloze);
  EXPECT_EQ(T().ElementNo, 0);
  EXPECT_EQ(T().GetComponentNo(), 2);
  EXPECT_EQ(W().ElementNo, 1) << "the element window goes on showing its element";
  EXPECT_FALSE(window_->NavigationBar()->isVisible());
  EXPECT_EQ(window_->parentWidget(), &panel_);
  EXPECT_EQ(window_->geometry().size(), panel_.size()) << "it fills the panel";
  testing::Shoot(panel_, "template-window");

  for (C command : {C::SaveAsTemplate, C::SaveAsDefaultTemplate, C::SaveWithObjects, C::MergeWithTemplate,
                    C::ChooseTemplate, C::DetachTemplate, C::ImposeTemplate, C::AddTemplate, C::SourceView,
                    C::LoadTemplateFile, C::PasteTemplate}) {
    SCOPED_TRACE(CommandRow(command).Caption);
    EXPECT_FALSE(Item(command)->isEnabled());
  }

  // The type items read and write the member's format byte.
  EXPECT_TRUE(Item(C::SetTopic)->isChecked());
  const uint8_t rootType = Db().GetElementType(1);
  ASSERT_TRUE(Item(C::SetItem)->isEnabled());
  Item(C::SetItem)->trigger();
  ProcessEvents();
  int32_t position = cloze;
  EXPECT_EQ(Db().GetRegistry(rkTemplate)->GetMemberFormat(position), etItem);
  EXPECT_TRUE(Item(C::SetItem)->isChecked());
  EXPECT_EQ(Db().GetElementType(1), rootType) << "no element record changes";
}

TEST_F(ElWindTemplateWindowTest, EditsAreStoredBeforeTheNextTemplateOnlyWithFullAccess) {
  const int32_t first = MakeTemplate("Wide", {{ctText, "Question", {10, 10, 200, 40}}});
  const int32_t second = MakeTemplate("Narrow", {{ctText, "Question", {10, 10, 100, 40}}});
  for (TAccessMode access : {amReadOnly, amFullAccess}) {
    SCOPED_TRACE(int(access));
    CollectionAccess = access;
    ShowTemplateInWindow(*window_, first);
    ASSERT_EQ(T().GetComponentNo(), 1);
    T().ComponentData->SetComponentBounds(1, 60, 10, 200, 40);
    T().ComponentData->Modified = true;
    ShowTemplateInWindow(*window_, second);
    EXPECT_EQ(T().TemplateMember, second);
    EXPECT_EQ(Left(*StoredTemplate(first), 1), access == amFullAccess ? 60 : 10);
  }
  // The window going (with the registry window) stores the one shown.
  T().ComponentData->SetComponentBounds(1, 30, 10, 100, 40);
  T().ComponentData->Modified = true;
  delete window_;
  window_ = nullptr;
  EXPECT_EQ(Left(*StoredTemplate(second), 1), 30);
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << testing::JoinedLines(Scratch.Box.Errors());
}

}  // namespace
}  // namespace kv
