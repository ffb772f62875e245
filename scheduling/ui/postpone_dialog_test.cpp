/*
 * Drives the real dialog with key presses and clicks over a scratch collection, then checks the
 * controls, the messages shown and what was stored. Message boxes, progress, random draws and help
 * are scripted or recorded, so no test waits for a user. One test follows a whole session from
 * simulation to a real run; the other feeds numbers that must be refused and checks that nothing
 * changes.
 */
#include "scheduling/ui/postpone_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

#include "collection/database.h"
#include "foundation/help_seam.h"
#include "scheduling/postpone_settings.h"
#include "testing/fixed_draws.h"
#include "testing/memorized_elements.h"
#include "testing/recording_help.h"
#include "testing/scratch_collection.h"
#include "testing/widget_input.h"
#include "testing/scripted_progress.h"
#include "testing/test_desktop.h"

namespace kv {
namespace {

using testing::Tick;
using testing::Type;

// The steps share one dialog and build on each other: the delay typed at the start and the topic
// skip ticked midway are what the saved setting is checked for at the end.
TEST(PostponeDialog, SimulateSaveAndPostponeAsAUserWould) {
  testing::TScratchCollection s;
  ASSERT_TRUE(s.Open());
  testing::TScriptedProgress progress;
  const auto e = testing::MemorizeInThePast(s, {{etItem, 100, 100}, {etItem, 20, 20}});
  testing::TFixedDraws noDispersion;
  // With the draws fixed at 0 the new intervals come out exact, so the test can expect 110 and not
  // a range.
  noDispersion.RepeatAfterwards(0);
  TSeamGuard<IRandom> random(RandomSeam, &noDispersion);
  TPostponeData data;
  LoadPostponeSettings(data, 1, "Default");
  TPostponeDlg dlg(s.Db, data);
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "Postpone outstanding elements");
  EXPECT_EQ(dlg.BranchScope->text(), "Global scope");
  EXPECT_TRUE(dlg.ScopeButtons[0]->isChecked());
  EXPECT_EQ(dlg.ItemDelay->text(), "1.01");

  // The item delay 1.1 (10%) with a wider maximum, simulated first.
  dlg.Pages->setCurrentWidget(dlg.Parameters);
  Type(dlg.ItemDelay, "1.1");
  Type(dlg.ItemMaxInterval, "100");
  QTest::mouseClick(dlg.Simulate, Qt::LeftButton);
  EXPECT_TRUE(dlg.isVisible());
  ASSERT_FALSE(s.Box.Informations().empty());
  // rfind from position 0 tests only the start of the message. The average follows from the two
  // items: 100 grows by 10 days to 110 and 20 by 2 days to 22, which makes 6.
  EXPECT_EQ(s.Box.Informations().back().rfind("Elements to postpone: 2\r\nAverage delay interval: 6 days\r\n", 0),
            0u);
  EXPECT_EQ(dlg.ItemMaxInterval->text(), "100");
  EXPECT_EQ(dlg.ItemDelayPercent->text(), "10%");

  // Skipping topics greys their boxes and clears the items' skip.
  Tick(dlg.SkipItems);
  EXPECT_FALSE(dlg.ItemDelay->isEnabled());
  // Both kinds are not left skipped together: ticking the second releases the first.
  Tick(dlg.SkipTopics);
  EXPECT_FALSE(dlg.SkipItems->isChecked());
  EXPECT_TRUE(dlg.ItemDelay->isEnabled());
  EXPECT_FALSE(dlg.TopicDelay->isEnabled());

  // Saved under a typed name, which then stands in the combo box.
  dlg.Pages->setCurrentWidget(dlg.Scope);
  // The name must be scripted before the click, because the question is asked while the click is
  // being handled.
  s.Box.Input("Spring");
  QTest::mouseClick(dlg.Save, Qt::LeftButton);
  EXPECT_EQ(dlg.ComboBox1->currentText(), "Spring");
  ASSERT_EQ(dlg.ComboBox1->count(), 2) << "the settings of the simulation were kept as the last used";
  EXPECT_EQ(dlg.ComboBox1->itemText(0), "Last used");

  // Diluting warns and changes the captions.
  dlg.Pages->setCurrentWidget(dlg.Adjust);
  Tick(dlg.DelayAllBox);
  EXPECT_EQ(s.Box.Informations().back(), "Warning! This will dilute the learning process!");
  EXPECT_EQ(dlg.Postpone->text(), "Dilute");
  Tick(dlg.DelayAllBox);
  EXPECT_EQ(dlg.Postpone->text(), "Postpone");

  // Help opens the program's page about postponing, and nothing on the web.
  {
    testing::TTestDesktop desktop;
    testing::TRecordingHelp help;
    // The message box keeps earlier entries, so the count is compared and not expected to be zero.
    const size_t errors = s.Box.Errors().size();
    QTest::mouseClick(dlg.Help, Qt::LeftButton);
    EXPECT_EQ(help.Topics, std::vector<std::string>{"postpone"});
    EXPECT_TRUE(desktop.Opened.empty());
    EXPECT_EQ(s.Box.Errors().size(), errors);
  }

  s.Box.Answer(mrYes, "Postpone outstanding elements?");
  QTest::mouseClick(dlg.Postpone, Qt::LeftButton);
  EXPECT_FALSE(dlg.isVisible()) << "a real run closes the dialog";
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // The interval of 100 days times the delay factor 1.1.
  EXPECT_EQ(+s.Db.ReadItemInfo(e[0]).Interval, 110);
  TPostponeData spring;
  LoadPostponeSettings(spring, 1, "Spring");
  // The stored delay is the percentage above 1, so the typed 1.1 is saved as 10.
  EXPECT_EQ(spring.ItemDelay, 10);
  EXPECT_TRUE(spring.SkipTopics);
}

// Covers text that is no number, numbers out of range and an empty box, each through both run
// buttons.
TEST(PostponeDialog, ABadNumberIsNamedAndNothingIsPostponed) {
  testing::TScratchCollection s;
  ASSERT_TRUE(s.Open());
  testing::TScriptedProgress progress;
  const auto e = testing::MemorizeInThePast(s, {{etItem, 100, 100}});
  TPostponeData data;
  LoadPostponeSettings(data, 1, "Default");
  TPostponeDlg dlg(s.Db, data);
  dlg.show();
  dlg.Pages->setCurrentWidget(dlg.Parameters);
  struct Case {
    QLineEdit* box;
    const char* typed;
    const char* message;
  } cases[] = {
      {dlg.ItemDelay, "abc", "Item delay: \"abc\" is not a number"},
      {dlg.TopicDelay, "0", "Topic delay: 0 is not between 1.01 and 2"},
      {dlg.ItemSkipInterval, "99999", "Item skip interval: 99999 is not between 2 and 4000"},
      {dlg.TopicMaxDelay, "", "Topic max delay: \"\" is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Put back at the end of the pass, so that each case has just one bad box and the message can
    // name no other.
    const QString before = c.box->text();
    c.box->selectAll();
    // Clears the box separately because the last case types nothing and needs it empty.
    QTest::keyClick(c.box, Qt::Key_Delete);
    QTest::keyClicks(c.box, c.typed);
    for (QPushButton* run : {dlg.Simulate, dlg.Postpone}) {
      s.Box.Clear();
      QTest::mouseClick(run, Qt::LeftButton);
      EXPECT_EQ(s.Box.Informations(), std::vector<std::string>{std::string("Correct the postpone settings\r\n") + c.message});
      EXPECT_TRUE(s.Box.Errors().empty()) << "a refusal, not a fault";
      // A single box in all means the refusal came before the question whether to postpone.
      EXPECT_TRUE(s.Box.Shown().size() == 1) << "no question either";
      EXPECT_TRUE(dlg.isVisible());
      EXPECT_EQ(c.box->text().toStdString(), c.typed) << "what was typed stays to be mended";
    }
    // Neither the element nor the file of postponed elements may show a trace of the refused runs.
    EXPECT_EQ(+s.Db.ReadItemInfo(e[0]).Interval, 100);
    EXPECT_FALSE(std::filesystem::exists(s.Db.CollectionFile("subsets\\postponed.sub")));
    c.box->setText(before);
  }
  // Nor is such a number saved.
  Type(dlg.ItemMaxInterval, "0");
  s.Box.Clear();
  QTest::mouseClick(dlg.Default, Qt::LeftButton);
  EXPECT_EQ(s.Box.Informations().size(), 1u);
  EXPECT_TRUE(s.Box.Errors().empty());
  TPostponeData saved;
  LoadPostponeSettings(saved, 1, "Default");
  // 30 is the value in force without the refused save; the typed 0 must not have replaced it.
  EXPECT_EQ(saved.ItemMaxInterval, 30);
}

}  // namespace
}  // namespace kv
