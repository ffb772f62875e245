/*
 * Clicks through the dialog as a learner would and checks what reaches the recording host, the
 * message bus and the collection settings. The fixture prepares one item with many lapses and a
 * long interval. Effects are checked after the window has closed, as closing is what stores the
 * choices.
 */
#include "scheduling/ui/leech_manager_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "collection/database.h"
#include "testing/recording_leech_host.h"
#include "testing/scratch_collection.h"
#include "testing/widget_input.h"

namespace kv {
namespace {

using testing::Tick;


using THost = testing::TRecordingLeechHost;

class LeechDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s_.Open());
    leech_ = s_.AddPendingElement(etItem);
    TItemInfo r = s_.Db.ReadItemInfo(leech_);
    // Seventeen lapses leave the first bar partly filled, while an interval of 3000 takes the
    // second to its limit of 1.
    r.Lapses = 17;
    r.Interval = 3000;
    s_.Db.WriteItemInfo(leech_, r);
    host_.Pending = true;  // a graded repetition waits to be stored
  }
  testing::TScratchCollection s_;
  testing::TRecordingMessageBus bus_;
  THost host_;
  int32_t leech_ = 0;
};

TEST_F(LeechDialog, AnswerGradeAndContinue) {
  s_.Db.Settings.LeechMode = lmShowDialog;
  TLeechManagerDlg dlg(s_.Db, leech_, host_);
  dlg.show();
  EXPECT_EQ(dlg.LapsesBar->Text(), "Lapses: 17");
  EXPECT_DOUBLE_EQ(dlg.LapsesBar->LeftPart(), 0.48) << "(17 - 5) / (30 - 5)";
  EXPECT_DOUBLE_EQ(dlg.IntervalBar->LeftPart(), 1);
  EXPECT_FALSE(dlg.GradeButtons[2]->isEnabled());
  EXPECT_TRUE(dlg.ShowAnswer->isDefault());

  QTest::mouseClick(dlg.ShowAnswer, Qt::LeftButton);
  EXPECT_TRUE(dlg.GradeButtons[2]->isEnabled());
  EXPECT_TRUE(dlg.GradeButtons[2]->isDefault()) << "Pass";
  EXPECT_FALSE(dlg.ShowAnswer->isEnabled());
  QTest::mouseClick(dlg.GradeButtons[1], Qt::LeftButton);  // Good
  EXPECT_TRUE(dlg.Continue->isDefault());

  // Ticked after grading and before closing, because the mode reaches the settings when the dialog
  // closes.
  Tick(dlg.AutoForget);
  EXPECT_FALSE(dlg.SemiLeeches->isChecked()) << "ticking one clears the others";
  QTest::mouseClick(dlg.Continue, Qt::LeftButton);
  EXPECT_FALSE(dlg.isVisible());
  // The second button sends 5 - 1 = 4, and the commit follows from Continue, so the order of the
  // calls matters as well.
  EXPECT_EQ(host_.Calls, (std::vector<std::string>{"answer", "grade 4", "commit"}));
  EXPECT_EQ(bus_.Count(UM_Learn), 1u);
  EXPECT_EQ(s_.Db.Settings.LeechMode, lmAutoForget) << "later leeches are forgotten without the dialog";
  EXPECT_FALSE(s_.Db.Settings.HuntSemiLeeches);
}

TEST_F(LeechDialog, WaysOutAndTheInterval) {
  {
    TLeechManagerDlg dlg(s_.Db, leech_, host_);
    dlg.show();
    QTest::keyClicks(dlg.PostponeInterval, "99");
    EXPECT_EQ(dlg.PostponeInterval->text(), "50") << "typing changes nothing";
    // The reply has to be queued before the click, which asks for the interval at once.
    s_.Box.Input("120");
    QTest::mouseClick(dlg.IntervalButton, Qt::LeftButton);
    EXPECT_EQ(dlg.PostponeInterval->text(), "120");
    QTest::mouseClick(dlg.Postpone, Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(bus_.Count(UM_PostponeLeech), 1u);
  }
  {
    TLeechManagerDlg dlg(s_.Db, leech_, host_);
    dlg.show();
    QTest::mouseClick(dlg.Dismiss, Qt::LeftButton);
    EXPECT_EQ(bus_.Count(UM_GoToElement), 1u);
    EXPECT_EQ(bus_.Count(UM_DismissElement), 1u);
  }
  {
    TLeechManagerDlg dlg(s_.Db, leech_, host_);
    dlg.show();
    // Escape runs reject(), which calls the manager's Continue() before closing.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(host_.Calls.back(), "commit") << "Esc continues";
  }
  // The interval is shared and outlives each dialog; without this the 120 entered above would
  // remain for later tests.
  LeechPostponeInterval = 50;
}

}  // namespace
}  // namespace kv
