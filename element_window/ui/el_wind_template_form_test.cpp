// Elements under a template in the element window with its real widgets,
// offscreen: a component removed through the component menu, for this
// element or for all, a cancelled scope question, and question and answer
// swapped as the main window's Edit menu asks for it; each result is read
// again after the element was shown anew.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QtTest/QTest>

#include "element_window/el_wind_fixture.h"
#include "element_window/ui/el_wind_form.h"
#include "foundation/element_window_services.h"
#include "foundation/ui/qt_message_bus.h"
#include "testing/widget_input.h"

namespace kv {
namespace {


using testing::ProcessEvents;

class ElWindTemplateFormTest : public testing::TElementsFixture {
 protected:
  // The component menu opens on a right click from the level Middle up.
  ElWindTemplateFormTest() : level_(UserLevel) {
    UserLevel = ulMiddle;
    form_ = std::make_unique<TElWindForm>(Db());
    form_->resize(800, 600);
    form_->show();
    ProcessEvents();
  }
  ~ElWindTemplateFormTest() override {
    form_.reset();
    UserLevel = level_;
  }
  TUserLevel level_;

  TElWind& W() { return form_->Engine(); }

  // A question-and-answer template and an item whose own text fills its
  // question, shown in the window.
  void ShowTemplated(const std::string& name = "Pair") {
    templ_ = MakeTemplate(name, {{ctText, "", {5, 5, 300, 60}}, {ctText, "", {5, 100, 300, 60}, testing::AnswerOnlyDisplay}});
    element_ = MakeElement({{ctText, "Own text", {0, 0, 10, 10}}});
    Db().SetTemplate(element_, templ_);
    W().GoToElement(element_);
    ProcessEvents();
    ASSERT_EQ(W().GetComponentNo(), 2);
  }
  // The element shown anew from what is stored.
  void ShowAgain() {
    W().GoToElement(1);
    W().GoToElement(element_);
    ProcessEvents();
  }
  std::string Shown(int n) {
    auto* label = dynamic_cast<QLabel*>(form_->ComponentControl(n));
    return label ? label->text().toStdString() : std::string("(no label)");
  }
  // A right click on the component and a click on an item of the menu that
  // opens.
  void ComponentMenu(int n, const char* item) {
    QWidget* control = form_->ComponentControl(n);
    ASSERT_NE(control, nullptr);
    QTest::mouseClick(control, Qt::RightButton, {}, {5, 5});
    auto* menu = form_->findChild<QMenu*>("ComponentMenu");
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    QAction* action = nullptr;
    for (QAction* a : menu->actions())
      if (a->text() == item) action = a;
    ASSERT_NE(action, nullptr) << item;
    ASSERT_TRUE(action->isVisible() && action->isEnabled()) << item;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    ProcessEvents();
  }

  TQtMessageBus bus_;
  TSeamGuard<IMessageBus> busGuard_{MessageBusSeam, &bus_};
  std::unique_ptr<TElWindForm> form_;
  int32_t templ_ = 0, element_ = 0;
};

TEST_F(ElWindTemplateFormTest, CancelledScopeQuestionChangesNothing) {
  ShowTemplated();
  Scratch.Box.Answer(mrYes, "Delete component?");
  Scratch.Box.Choose("", "What do you want to change?");
  ComponentMenu(2, "Delete component");
  EXPECT_EQ(Scratch.Box.Choices().size(), 1u);
  EXPECT_EQ(W().GetComponentNo(), 2);
  EXPECT_EQ(W().TemplateUsed, templ_);
  EXPECT_EQ(int32_t(Db().GetItemInfo(element_).Template), templ_) << "the element keeps its template";
  EXPECT_EQ(Stored(element_)->ComponentNo, 1) << "its own data is untouched";
  EXPECT_EQ(StoredTemplate(templ_)->ComponentNo, 2);
  ShowAgain();
  EXPECT_EQ(W().GetComponentNo(), 2);
  EXPECT_EQ(Shown(1), "Own text");
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

TEST_F(ElWindTemplateFormTest, ComponentRemovedForAllElementsStaysRemoved) {
  // The component with the element's text, and the empty one of the
  // template alone.
  for (int removed : {1, 2}) {
    SCOPED_TRACE(removed);
    ShowTemplated("Pair " + std::to_string(removed));
    Scratch.Box.Answer(mrYes, "Delete component?");
    Scratch.Box.Choose("G", "What do you want to change?");
    ComponentMenu(removed, "Delete component");
    EXPECT_EQ(StoredTemplate(templ_)->ComponentNo, 1) << "the template lost it";
    EXPECT_EQ(int32_t(Db().GetItemInfo(element_).Template), templ_);
    ShowAgain();
    EXPECT_EQ(W().TemplateUsed, templ_);
    ASSERT_EQ(W().GetComponentNo(), 1) << "the component does not come back";
    EXPECT_EQ(Shown(1), removed == 1 ? "" : "Own text");
    EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
  }
}

TEST_F(ElWindTemplateFormTest, ComponentRemovedForThisElementLeavesTheTemplate) {
  ShowTemplated();
  Scratch.Box.Answer(mrYes, "Delete component?");
  Scratch.Box.Choose("L", "What do you want to change?");
  ComponentMenu(2, "Delete component");
  EXPECT_EQ(StoredTemplate(templ_)->ComponentNo, 2) << "the template keeps it";
  ShowAgain();
  EXPECT_EQ(W().TemplateUsed, 0);
  ASSERT_EQ(W().GetComponentNo(), 1);
  EXPECT_EQ(Shown(1), "Own text");
}

TEST_F(ElWindTemplateFormTest, SwapUnderATemplateSwapsWhatIsShown) {
  templ_ = MakeTemplate("Question", {{ctText, "", {5, 5, 300, 60}}, {ctText, "", {5, 100, 300, 60}, testing::AnswerOnlyDisplay}});
  // The element's own picture comes first: its own numbers are not those
  // of the look shown.
  const int32_t map = Db().Registries.ImageRegistry->AddMember("Map of Chile");
  element_ = MakeElement({{ctImage, "", {400, 5, 100, 100}}, {ctText, "Capital of Chile?"},
                          {ctText, "Santiago", {10, 10, 200, 50}, testing::AnswerOnlyDisplay}},
                         etItem, "Capital of Chile?", [&](TComponentData& d) { d.SetImageMember(1, map); });
  Db().SetTemplate(element_, templ_);
  W().GoToElement(element_);
  ProcessEvents();
  ASSERT_EQ(W().GetComponentNo(), 3);
  ASSERT_EQ(Shown(1), "Capital of Chile?");
  ASSERT_EQ(Shown(2), "Santiago");
  ASSERT_EQ(W().GetType(3), ctImage);

  ElementWindowSeam->RunCommand(TElementCommand::SwapQuestionAnswer);  // Edit > Swap
  ProcessEvents();
  EXPECT_EQ(Shown(1), "Santiago");
  EXPECT_EQ(Shown(2), "Capital of Chile?");
  EXPECT_EQ(Db().GetTitleText(element_), "Santiago");
  ShowAgain();
  ASSERT_EQ(W().GetComponentNo(), 3);
  EXPECT_EQ(Shown(1), "Santiago");
  EXPECT_EQ(Shown(2), "Capital of Chile?");
  EXPECT_EQ(W().GetType(3), ctImage);
  EXPECT_EQ(W().ComponentData->GetImageMember(3), map);
  EXPECT_EQ(W().TemplateUsed, templ_) << "the element keeps its template";
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

}  // namespace
}  // namespace kv
