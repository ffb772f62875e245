/*
 * Checks the leech dialog's arithmetic, its check boxes and its commands. The first two tests use
 * plain values; the others share a fixture with a scratch collection holding one much-lapsed item,
 * a leech filter of their own, a recording message bus and a recording host. Commands are judged
 * by the messages and host calls they leave behind, so the bus is cleared between steps where
 * earlier messages would blur the count.
 */
#include "scheduling/leech_manager.h"

#include <gtest/gtest.h>

#include "collection/database.h"
#include "collection/contents_services.h"
#include "testing/recording_leech_host.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_dialogs.h"

namespace kv {
namespace {

TEST(LeechBars, LapsesAndIntervalBars) {
  struct Case {
    int lapses, threshold;
    double fill;
  } lapses[] = {{5, 5, 0}, {3, 5, 0}, {30, 5, 1}, {45, 5, 1}, {10, 5, 0.2}, {17, 5, 0.48}, {30, 40, 1}, {29, 29, 0}};
  // Worked case: 17 lapses at threshold 5 give (17 - 5) / (30 - 5) = 0.48. Three lapses lie below
  // the threshold and are raised to it, which gives 0.
  for (const auto& c : lapses)
    EXPECT_DOUBLE_EQ(LapsesBarFill(c.lapses, c.threshold), c.fill) << c.lapses << " lapses, threshold " << c.threshold;
  struct IntervalCase {
    int interval;
    double rest;
  } intervals[] = {{0, 0}, {1, 0}, {3000, 1}, {9000, 1}, {30, 0.42481}, {55, 0.50051}};
  // The expected values are rounded to five places, hence the tolerance: ln 30 / ln 3000 = 3.40120
  // / 8.00637 = 0.42481.
  for (const auto& c : intervals) EXPECT_NEAR(IntervalBarRest(c.interval), c.rest, 1e-5) << c.interval;
  EXPECT_EQ(LeechColors(true).Fill, 0xFFFF00u);
  EXPECT_EQ(LeechColors(true).Text, 0x000000u);
  EXPECT_EQ(LeechColors(false).Rest, 0x0000FFu);
  EXPECT_EQ(LeechColors(false).Text, 0xFFFFFFu);
}

TEST(LeechChoices, TickingOneClearsTheOthers) {
  using B = TLeechChoices::TBox;
  // Auto-postpone and semi-leeches can both be ticked at the start, because the constructor reads
  // them from two separate settings. Unticking one must then leave the other alone.
  struct Case {
    const char* what;
    TLeechChoices before;
    B box;
    bool checked;
    TLeechChoices after;
  } cases[] = {
      {"auto-forget clears the rest", {true, false, true}, B::boxAutoForget, true, {false, true, false}},
      {"semi-leeches clears the rest", {true, true, false}, B::boxSemiLeeches, true, {false, false, true}},
      {"unticking leaves the others", {true, false, true}, B::boxAutoPostpone, false, {false, false, true}},
  };
  for (const auto& c : cases) {
    TLeechChoices x = c.before;
    x.Tick(c.box, c.checked);
    EXPECT_EQ(x.AutoPostpone, c.after.AutoPostpone) << c.what;
    EXPECT_EQ(x.AutoForget, c.after.AutoForget) << c.what;
    EXPECT_EQ(x.SemiLeeches, c.after.SemiLeeches) << c.what;
  }
}

// A leech filter with a threshold: 7 lapses make a leech, 6 a semi-leech.
class TLeechFilter final : public TNoContents {
 public:
  // The record's contents don't matter here: ElementMatchesFilter below leaves its filter
  // parameter unread.
  const TFilterRecord* LeechFilter() override { return reinterpret_cast<const TFilterRecord*>(&token_); }
  bool ElementMatchesFilter(const TItemInfo& info, const TFilterRecord&, bool oneMore) override {
    // With oneMore the item is tested as if it had lapsed once more, so 6 lapses pass only then.
    return info.Lapses + (oneMore ? 1 : 0) >= 7;
  }
  int LeechThreshold() override { return 7; }

 private:
  int token_ = 0;
};

using THost = testing::TRecordingLeechHost;

class LeechManager : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s_.Open());
    leech_ = s_.AddPendingElement(etItem);
    TItemInfo r = s_.Db.ReadItemInfo(leech_);
    // Above MaxLeechLapses on purpose, so that the tests see the cap at work.
    r.Lapses = 40;
    r.Interval = 12;
    s_.Db.WriteItemInfo(leech_, r);
  }
  testing::TScratchCollection s_;
  TLeechFilter filter_;
  // Declared after filter_, so it is destroyed before the object it was given.
  TSeamGuard<IContentsServices> contents_{ContentsSeam, &filter_};
  testing::TRecordingMessageBus bus_;
  THost host_;
  int32_t leech_ = 0;
};

TEST_F(LeechManager, ShowsTheLeechAndItsSettings) {
  s_.Db.Settings.LeechMode = lmAutoForget;
  s_.Db.Settings.HuntSemiLeeches = false;
  TLeechManager m(s_.Db, leech_, host_);
  EXPECT_EQ(m.LapsesText(), "Lapses: 30");
  EXPECT_EQ(m.IntervalText(), "Interval: 12");
  EXPECT_TRUE(m.FullLeech());
  EXPECT_DOUBLE_EQ(m.LapsesFill(), 1);
  EXPECT_TRUE(m.Choices.AutoForget);
  EXPECT_FALSE(m.Choices.AutoPostpone);
  EXPECT_FALSE(m.Choices.SemiLeeches);

  TItemInfo r = s_.Db.ReadItemInfo(leech_);
  r.Lapses = 6;
  // The constructor reads the element once, so the change must be stored before a second manager
  // is made. Six lapses miss the filter's 7, which gives the semi-leech colours.
  s_.Db.WriteItemInfo(leech_, r);
  TLeechManager semi(s_.Db, leech_, host_);
  EXPECT_FALSE(semi.FullLeech());
  EXPECT_EQ(semi.Colors().Fill, 0xFF0000u);
}

TEST_F(LeechManager, ClosingSetsTheLeechMode) {
  struct Case {
    const char* what;
    TLeechChoices choices;
    uint8_t modeBefore, modeAfter;
  } cases[] = {
      {"auto-postpone", {true, false, false}, lmShowDialog, lmAutoPostpone},
      {"auto-forget", {false, true, false}, lmShowDialog, lmAutoForget},
      {"neither leaves it", {false, false, true}, lmAutoForget, lmAutoForget},
  };
  for (const auto& c : cases) {
    TLeechManager m(s_.Db, leech_, host_);
    m.Choices = c.choices;
    // Set after the manager is built, so its boxes owe nothing to this mode and the result comes
    // from Close alone.
    s_.Db.Settings.LeechMode = c.modeBefore;
    m.Close(s_.Db.Settings);
    EXPECT_EQ(s_.Db.Settings.LeechMode, c.modeAfter) << c.what;
    EXPECT_EQ(s_.Db.Settings.HuntSemiLeeches, c.choices.SemiLeeches) << c.what;
  }
}

TEST_F(LeechManager, TheWaysOutGoToTheElementWindow) {
  TLeechManager m(s_.Db, leech_, host_);
  m.Continue();
  EXPECT_EQ(bus_.Count(UM_Learn), 0u) << "nothing graded: learning does not resume";
  // Makes the host report a stored repetition, the condition under which Continue posts UM_Learn.
  host_.Pending = true;
  m.Continue();
  EXPECT_EQ(bus_.Count(UM_Learn), 1u);
  bus_.Clear();
  m.Dismiss();
  // Both the number and the order count: the jump to the element has to come before the dismissal.
  ASSERT_EQ(bus_.Posted().size(), 2u);
  EXPECT_EQ(bus_.Posted()[0].Message, UM_GoToElement);
  EXPECT_EQ(bus_.Posted()[0].LParam, leech_);
  EXPECT_EQ(bus_.Posted()[1].Message, UM_DismissElement);
  bus_.Clear();
  m.Forget();
  m.Postpone();
  m.Delete();
  m.Edit();
  m.Reschedule();
  std::vector<TUserMessage> posted;
  for (const auto& p : bus_.Posted()) {
    EXPECT_EQ(p.Target, TWindowId::ElementWindow);
    posted.push_back(p.Message);
  }
  EXPECT_EQ(posted, (std::vector<TUserMessage>{UM_ForgetLeech, UM_PostponeLeech, UM_DeleteElement, UM_EditingMode,
                                                UM_Learn}));
  // The two commits come from the two Continue calls. Dismiss, Forget, Postpone, Delete and Edit
  // work by messages alone and leave no trace here.
  EXPECT_EQ(host_.Calls, (std::vector<std::string>{"commit", "commit", "reschedule"}));
}

TEST_F(LeechManager, ThePostponementIntervalIsAskedWithinItsLimits) {
  TLeechManager m(s_.Db, leech_, host_);
  s_.Box.Input("500");  // beyond 300: asked again
  s_.Box.Input("120");
  m.AskPostponeInterval();
  EXPECT_EQ(LeechPostponeInterval, 120);
  // 20 lies within the limits, so it is the false, an input not accepted, that keeps 120 in place.
  s_.Box.Input("20", false);
  m.AskPostponeInterval();
  EXPECT_EQ(LeechPostponeInterval, 120);
  // The interval is a global; without this, later tests in the same process would start from 120.
  LeechPostponeInterval = 50;
}

}  // namespace
}  // namespace kv
