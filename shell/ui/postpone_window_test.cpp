// Learn : Postpone in the running program: the dialog's forgetting-index
// threshold stays within 3..20 whatever is typed.
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "scheduling/ui/postpone_dialog.h"
#include "shell/ui/main_window_fixture.h"
#include "testing/scripted_progress.h"
#include "testing/widget_input.h"

namespace kv::testing {
namespace {

// All cases run in one opening of the dialog, so a refused text meets the value last taken: 21 and
// 20.4 come after 20, and 2 after 3. Kept is then both that value and the nearer bound.
TEST_F(MainWindow, PostponeKeepsTheSkipForgettingIndexWithinThreeToTwenty) {
  TScriptedProgress progress;
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  struct TCase {
    const char* Typed;
    int Kept;             // the threshold the settings hold afterwards
    const char* Refusal;  // nullptr: taken as typed
  };
  const TCase cases[] = {
      {"20", 20, nullptr},
      {"21", 20, "Item skip FI: 21 is not between 3 and 20"},
      {"20.4", 20, "Item skip FI: 20.4 is not between 3 and 20"},
      {"3", 3, nullptr},
      {"2", 3, "Item skip FI: 2 is not between 3 and 20"},
  };
  auto typeEach = [&](TPostponeDlg& d) {
    d.Pages->setCurrentWidget(d.Parameters);
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Typed);
      Box.Clear();
      Type(d.ItemSkipFI, c.Typed);
      QTest::mouseClick(d.Simulate, Qt::LeftButton);
      EXPECT_EQ(+d.Editor().Data.ItemSkipFI, c.Kept);
      // front() is evaluated only when the expectation fails, thus when there is an error to show.
      EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
      if (c.Refusal == nullptr) {
        // A taken value may still bring other information boxes; rfind at position 0 matches only
        // a text that begins with the refusal's heading.
        for (const std::string& shown : Box.Informations()) EXPECT_EQ(shown.rfind("Correct the postpone", 0), std::string::npos) << shown;
        EXPECT_EQ(d.ItemSkipFI->text().toStdString(), c.Typed);
      } else {
        const std::string refusal = std::string("Correct the postpone settings\r\n") + c.Refusal;
        // Comparing the whole list makes a second box fail the case too.
        EXPECT_EQ(Box.Informations(), std::vector<std::string>{refusal});
      }
    }
  };
  // The menu command opens a modal dialog, so the typing is handed over as a callback to run while
  // it is open.
  ASSERT_TRUE(
      WithModalDialog<TPostponeDlg>([&] { p.ClickMenu({"MILearn", "MIPostpone", "MIPostponeAll"}); }, typeEach));
}

}  // namespace
}  // namespace kv::testing
