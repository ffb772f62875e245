/*
 * Drives the two mercy windows through real key and mouse events and checks the figures shown and
 * what is stored. The first test follows a plan from its opening numbers to the workload it leaves
 * in the collection; the second follows slider moves into the collection's ini file.
 */
#include "scheduling/ui/mercy_window.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include "collection/database.h"
#include "collection/workload_guard.h"
#include "platform/ini_file.h"
#include "scheduling/ui/mercy_options.h"
#include "testing/memorized_elements.h"
#include "testing/scratch_collection.h"
#include "testing/widget_input.h"
#include "testing/scripted_progress.h"

namespace kv {
namespace {

using testing::Tick;
using testing::Type;


// The call requires both output counts, but just its return value is used here.
int32_t ScheduledOn(TDatabase& db, int32_t day) {
  int32_t items, topics;
  return db.GetWorkload(day, items, topics);
}

TEST(MercyWindow, ThirtyADayOverFourDays) {
  testing::TScratchCollection s{EncodeDate(2021, 1, 1) + 0.5};
  ASSERT_TRUE(s.Open());
  testing::TScriptedProgress progress;
  // With an interval of 5 and the last repetition 10 days ago, all 100 items are 5 days overdue.
  testing::MemorizeInThePast(s, std::vector<testing::TMemorizedSpec>(100, {etItem, 5, 10}));
  const int32_t today = s.Db.GetToday();

  TMercyForm form(s.Db, nullptr);
  form.show();
  EXPECT_EQ(form.ElementsToReschedule->text(), "100");
  EXPECT_EQ(form.ReschedulingPeriod->text(), "1");
  EXPECT_EQ(form.ElementsPerDay->text(), "100");
  EXPECT_FALSE(form.GatheringPeriod->isEnabled());

  Type(form.ElementsPerDay, "30");
  EXPECT_TRUE(form.Update->isDefault()) << "an edited number makes Update the default";
  QTest::mouseClick(form.Update, Qt::LeftButton);
  EXPECT_TRUE(form.Ok->isDefault());
  // 100 / 30 is 3.33, rounded up to 4 days.
  EXPECT_EQ(form.ReschedulingPeriod->text(), "4");
  EXPECT_EQ(form.CollectedLine->text(), "100 elements collected from a gathering period of");
  EXPECT_TRUE(form.ScheduledLine->text().endsWith(" with 30 repetitions per day."));

  // A period that is no number gets its value back.
  Type(form.ReschedulingPeriod, "soon");
  QTest::mouseClick(form.Update, Qt::LeftButton);
  EXPECT_EQ(form.ReschedulingPeriod->text(), "4");

  Tick(form.ConsiderFuture);
  EXPECT_TRUE(form.GatheringPeriod->isEnabled());
  // The second tick restores the first state, so the run below does not consider future
  // repetitions.
  Tick(form.ConsiderFuture);

  QTest::mouseClick(form.Ok, Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // The run spreads the items evenly, 100 / 4 = 25 a day, and not 30, 30, 30 and 10.
  for (int32_t d = 0; d < 4; ++d) EXPECT_EQ(ScheduledOn(s.Db, today + d), 25) << "day " << d;
}

TEST(MercyCriteriaWindow, BarsSharesAndSaving) {
  testing::TScratchCollection s;
  ASSERT_TRUE(s.Open());
  TMercyOptions options(s.Db);
  options.show();
  EXPECT_EQ(options.Shares[2]->text(), "33%") << "investment 10 of 30";
  EXPECT_TRUE(options.SortingOption->button(mmRandomize)->isChecked());
  options.Bars[0]->setFocus();
  QTest::keyClick(options.Bars[0], Qt::Key_Right);  // importance 6
  // One step raises the sum from 30 to 31, and 6 / 31 is 19.35%, shown as 19%.
  EXPECT_EQ(options.Shares[0]->text(), "19%");
  // Moving a slider has also switched the sorting option from random to the criteria.
  EXPECT_TRUE(options.SortingOption->button(mmUseCriteria)->isChecked());
  QTest::mouseClick(options.DefaultBtn, Qt::LeftButton);
  EXPECT_EQ(options.Bars[0]->value(), 5);
  QTest::keyClick(options.Bars[4], Qt::Key_Left);  // recency 7
  QTest::mouseClick(options.Ok, Qt::LeftButton);
  EXPECT_EQ(options.result(), QDialog::Accepted);
  // A new object reads the file itself, so values held just in memory would not pass. The fallback
  // of -1 would reveal a missing key.
  TIniFile ini(s.Db.CollectionIni->FileName());
  EXPECT_EQ(ini.ReadInteger("Mercy", "Recency", -1), 7);
  EXPECT_EQ(ini.ReadInteger("Mercy", "Mode", -1), mmUseCriteria);
}

}  // namespace
}  // namespace kv
