#include "scheduling/ui/postpone_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "collection/database.h"
#include "foundation/help_pages.h"
#include "scheduling/postpone_settings.h"
#include "testing/fixed_draws.h"
#include "testing/memorized_elements.h"
#include "testing/scratch_collection.h"
#include "testing/widget_input.h"
#include "testing/scripted_progress.h"
#include "testing/test_desktop.h"

namespace kv {
namespace {

using testing::Tick;
using testing::Type;

TEST(PostponeDialog, SimulateSaveAndPostponeAsAUserWould) {
  testing::TScratchCollection s;
  ASSERT_TRUE(s.Open());
  testing::TScriptedProgress progress;
  const auto e = testing::MemorizeInThePast(s, {{etItem, 100, 100}, {etItem, 20, 20}});
  testing::TFixedDraws noDispersion;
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
  Type(dlg.ItemMaxInterval, "500");  // clamped to 100
  QTest::mouseClick(dlg.Simulate, Qt::LeftButton);
  EXPECT_TRUE(dlg.isVisible());
  ASSERT_FALSE(s.Box.Informations().empty());
  EXPECT_EQ(s.Box.Informations().back().rfind("Elements to postpone: 2\r\nAverage delay interval: 6 days\r\n", 0),
            0u);
  EXPECT_EQ(dlg.ItemMaxInterval->text(), "100");
  EXPECT_EQ(dlg.ItemDelayPercent->text(), "10%");

  // Skipping topics greys their boxes and clears the items' skip.
  Tick(dlg.SkipItems);
  EXPECT_FALSE(dlg.ItemDelay->isEnabled());
  Tick(dlg.SkipTopics);
  EXPECT_FALSE(dlg.SkipItems->isChecked());
  EXPECT_TRUE(dlg.ItemDelay->isEnabled());
  EXPECT_FALSE(dlg.TopicDelay->isEnabled());

  // Saved under a typed name, which then stands in the combo box.
  dlg.Pages->setCurrentWidget(dlg.Scope);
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

  // Help opens the on-line page about postponing.
  {
    testing::TTestDesktop desktop;
    const size_t errors = s.Box.Errors().size();
    QTest::mouseClick(dlg.Help, Qt::LeftButton);
    EXPECT_EQ(desktop.Opened, std::vector<QUrl>{QUrl(QString::fromStdString(HelpPage("postpone.htm")))});
    EXPECT_EQ(s.Box.Errors().size(), errors);
  }

  s.Box.Answer(mrYes, "Postpone outstanding elements?");
  QTest::mouseClick(dlg.Postpone, Qt::LeftButton);
  EXPECT_FALSE(dlg.isVisible()) << "a real run closes the dialog";
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(+s.Db.ReadItemInfo(e[0]).Interval, 110);
  TPostponeData spring;
  LoadPostponeSettings(spring, 1, "Spring");
  EXPECT_EQ(spring.ItemDelay, 10);
  EXPECT_TRUE(spring.SkipTopics);
}

}  // namespace
}  // namespace kv
