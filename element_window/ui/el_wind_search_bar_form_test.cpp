// The navigation bar's Search button and the buttons beside it, with the
// real widgets, offscreen: the button and its menu hand the searches to the
// main window, its menu drops down only above the middle user level, and
// "Find string" needs a current text.
#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>

#include "element_window/el_wind_commands.h"
#include "element_window/element_window_host.h"
#include "element_window/ui/el_wind_form_fixture.h"
#include "foundation/element_window_services.h"
#include "testing/recording_mail.h"

namespace kv {
namespace {

using C = TElementCommand;
using testing::ProcessEvents;

// Records the searches the element window asks the main window for.
class TSearchRecordingHost final : public IElementWindowHost {
 public:
  void RunSearch(TElementSearch what) override { Searches.push_back(what); }
  std::vector<TElementSearch> Searches;
};

// UserLevel is a global that outlives a test, so the constructor keeps the level it finds and the
// destructor puts it back; otherwise a test ending at ulBeginner would change the ones run after
// it.
class ElWindSearchBarTest : public testing::TElWindFormFixture {
 protected:
  ElWindSearchBarTest() : level_(UserLevel) {}
  ~ElWindSearchBarTest() override { UserLevel = level_; }
  QToolButton* Button(const char* name) { return form_->NavigationButton(name); }
  // The global is written first because ApplyAccess() takes no level; the events are then run so
  // that the buttons can be checked at once.
  void SetLevel(TUserLevel level) {
    UserLevel = level;
    ElementWindowSeam->ApplyAccess();
    ProcessEvents();
  }
  TSearchRecordingHost host_;
  // Must stay declared after host_, whose address it takes: members are destroyed in reverse
  // order, so the guard goes while the host still exists.
  TSeamGuard<IElementWindowHost> hostGuard_{ElementWindowHostSeam, &host_};

 private:
  TUserLevel level_;
};

TEST_F(ElWindSearchBarTest, SearchButtonAndItsMenuHandTheSearchesOn) {
  SetLevel(ulProfessional);
  W().GoToElement(1);
  ProcessEvents();
  QToolButton* search = Button("SearchButton");
  ASSERT_NE(search, nullptr);
  testing::Shoot(*form_, "navigation_bar");
  // Five pixels from the left edge, well away from the right end, where a split tool button has
  // its menu arrow.
  QTest::mouseClick(search, Qt::LeftButton, {}, QPoint(5, search->height() / 2));
  ProcessEvents();
  // Comparing the whole list also proves that one click asks for one search; the later checks look
  // only at the newest entry.
  ASSERT_EQ(host_.Searches, std::vector<TElementSearch>{TElementSearch::FindElements});

  QMenu* menu = search->menu();
  ASSERT_NE(menu, nullptr) << "a drop-down button above the middle level";
  // popup() returns at once, where exec() would hold the test until the menu closed.
  menu->popup(form_->mapToGlobal(QPoint(50, 50)));
  ProcessEvents();
  EXPECT_FALSE(form_->CommandAction(C::FindString)->isEnabled()) << "no current component";
  form_->CommandAction(C::SearchTextRegistry)->trigger();
  ProcessEvents();
  EXPECT_EQ(host_.Searches.back(), TElementSearch::TextRegistry);
  ASSERT_TRUE(form_->CommandAction(C::FindWord)->isEnabled());
  form_->CommandAction(C::FindWord)->trigger();
  ProcessEvents();
  menu->close();
  EXPECT_EQ(host_.Searches.back(), TElementSearch::FindWord);

  const int32_t e = MakeElement({{ctText, "Lima", {10, 10, 200, 40}}});
  W().GoToElement(e);
  W().SetCurrentComponent(1);
  menu->popup(form_->mapToGlobal(QPoint(50, 50)));
  ProcessEvents();
  EXPECT_TRUE(form_->CommandAction(C::FindString)->isEnabled());
  menu->close();

  SetLevel(ulBeginner);
  EXPECT_EQ(search->menu(), nullptr) << "a plain button at the lower levels";
}

TEST_F(ElWindSearchBarTest, TranslationAndMailButtonsShowFromTheBasicLevelAndTheMailButtonSendsTheElement) {
  testing::TRecordingMail mail;
  W().GoToElement(MakeElement({{ctText, "Tides", {10, 10, 200, 40}}}, etTopic, "Tides"));
  // The order matters: the loop ends at ulProfessional, which leaves the mail button visible for
  // the click below.
  for (TUserLevel level : {ulBeginner, ulProfessional}) {
    SCOPED_TRACE(int(level));
    SetLevel(level);
    for (const char* name : {"InstantTranslation", "InstantTranscription", "MailButton"}) {
      QToolButton* button = Button(name);
      ASSERT_NE(button, nullptr) << name;
      // A widget in a QToolBar is shown or hidden through its QAction, so visibility is read from
      // the action and the enabled state from the button.
      QAction* place = form_->NavigationBar()->findChild<QAction*>(name);
      ASSERT_NE(place, nullptr) << name;
      EXPECT_EQ(place->isVisible(), level != ulBeginner) << name;
      EXPECT_TRUE(button->isEnabled()) << name;
    }
  }
  QTest::mouseClick(Button("MailButton"), Qt::LeftButton);
  ASSERT_EQ(mail.Runs.size(), 1u);
  // rfind() from position 0 can match only at the start, so this tests a prefix and lets more text
  // follow.
  EXPECT_EQ(mail.Option("--body").rfind("Tides", 0), 0u) << "the element goes with its texts";
}

}  // namespace
}  // namespace kv
