/*
 * Tests the postpone dialog's engine in two layers. The PostponeBoxes tests need no collection:
 * they pass a settings record through ShowSettings and ReadControls and compare fields, texts and
 * messages. The PostponeEditor tests open a scratch collection and drive the commands as the
 * window would, taking boxes from View, changing them and handing them back. Replies to questions
 * are queued on s_.Box before the command that asks, and what the person was told is read from its
 * Informations afterwards.
 */
#include "scheduling/postpone_editor.h"

#include <gtest/gtest.h>

#include "collection/database.h"
#include "scheduling/postpone.h"
#include "scheduling/postpone_settings.h"
#include "testing/memorized_elements.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_progress.h"

namespace kv {
namespace {

// Each case types into one box of an otherwise valid dialog and checks both the field and the
// complaint. Typing "1.25" must store 25, for example, while "3" must leave the seeded 3 percent
// alone and name the range 1.01 to 2. The case of 20.4 shows that the range is tested before
// rounding, as it would round to an allowed 20.
TEST(PostponeBoxes, ReadBackRoundedOrNamedWhenOutOfRange) {
  struct Case {
    const char* what;
    // Plain function pointers suffice because the lambdas in the table capture nothing; a case
    // that needs a captured value would not convert.
    void (*type)(TPostponeBoxes&);
    void (*check)(const TPostponeData&);
    const char* problem;  // none: read
  } cases[] = {
      {"delay factor 1.25 is 25%", [](TPostponeBoxes& b) { b.ItemDelay = "1.25"; },
       [](const TPostponeData& d) { EXPECT_EQ(d.ItemDelay, 25); }, nullptr},
      {"delay factor 2 is 100%", [](TPostponeBoxes& b) { b.ItemDelay = "2"; },
       [](const TPostponeData& d) { EXPECT_EQ(d.ItemDelay, 100); }, nullptr},
      {"delay with a comma", [](TPostponeBoxes& b) { b.ItemDelay = "1,5"; },
       [](const TPostponeData& d) { EXPECT_EQ(d.ItemDelay, 50); }, nullptr},
      {"delay factor below 1.01", [](TPostponeBoxes& b) { b.TopicDelay = "0.5"; },
       [](const TPostponeData& d) { EXPECT_EQ(d.TopicDelay, 2); }, "Topic delay: 0.5 is not between 1.01 and 2"},
      {"delay factor above 2", [](TPostponeBoxes& b) { b.ItemDelay = "3"; },
       [](const TPostponeData& d) { EXPECT_EQ(d.ItemDelay, 3); }, "Item delay: 3 is not between 1.01 and 2"},
      {"maximum interval 1..100", [](TPostponeBoxes& b) { b.ItemMaxInterval = "250"; },
       [](const TPostponeData& d) { EXPECT_EQ(d.ItemMaxInterval, 17); },
       "Item max interval: 250 is not between 1 and 100"},
      {"minimum interval 1..10", [](TPostponeBoxes& b) { b.TopicMinInterval = "0"; },
       [](const TPostponeData& d) { EXPECT_EQ(d.TopicMinInterval, 1); },
       "Topic min interval: 0 is not between 1 and 10"},
      {"topic skip interval up to 2000", [](TPostponeBoxes& b) { b.TopicSkipInterval = "2000"; },
       [](const TPostponeData& d) { EXPECT_EQ(d.TopicSkipInterval, 2000); }, nullptr},
      {"item skip interval up to 4000", [](TPostponeBoxes& b) { b.ItemSkipInterval = "9999"; },
       [](const TPostponeData& d) { EXPECT_EQ(d.ItemSkipInterval, 400); },
       "Item skip interval: 9999 is not between 2 and 4000"},
      {"forgetting index 3..20, rounded to even", [](TPostponeBoxes& b) { b.ItemSkipFI = "6.5"; },
       [](const TPostponeData& d) { EXPECT_EQ(d.ItemSkipFI, 6); }, nullptr},
      {"forgetting index 3 taken", [](TPostponeBoxes& b) { b.ItemSkipFI = "3"; },
       [](const TPostponeData& d) { EXPECT_EQ(d.ItemSkipFI, 3); }, nullptr},
      {"forgetting index 20 taken", [](TPostponeBoxes& b) { b.ItemSkipFI = "20"; },
       [](const TPostponeData& d) { EXPECT_EQ(d.ItemSkipFI, 20); }, nullptr},
      {"forgetting index below 3", [](TPostponeBoxes& b) { b.ItemSkipFI = "2"; },
       [](const TPostponeData& d) { EXPECT_EQ(d.ItemSkipFI, 5); }, "Item skip FI: 2 is not between 3 and 20"},
      {"forgetting index above 20", [](TPostponeBoxes& b) { b.ItemSkipFI = "21"; },
       [](const TPostponeData& d) { EXPECT_EQ(d.ItemSkipFI, 5); }, "Item skip FI: 21 is not between 3 and 20"},
      {"forgetting index above 20 that rounds to 20", [](TPostponeBoxes& b) { b.ItemSkipFI = "20.4"; },
       [](const TPostponeData& d) { EXPECT_EQ(d.ItemSkipFI, 5); }, "Item skip FI: 20.4 is not between 3 and 20"},
      {"A-Factor as entered", [](TPostponeBoxes& b) { b.TopicSkipAF = "2.345"; },
       [](const TPostponeData& d) { EXPECT_DOUBLE_EQ(d.TopicSkipAF, 2.345); }, nullptr},
      {"A-Factor 1.01..6", [](TPostponeBoxes& b) { b.TopicSkipAF = "7"; },
       [](const TPostponeData& d) { EXPECT_DOUBLE_EQ(d.TopicSkipAF, 1.3); },
       "Topic skip AF: 7 is not between 1.01 and 6"},
      {"postpone count 0..200", [](TPostponeBoxes& b) { b.ItemSkipPostpone = "0"; },
       [](const TPostponeData& d) { EXPECT_EQ(d.ItemSkipPostpone, 0); }, nullptr},
      {"maximum delay with its %", [](TPostponeBoxes& b) { b.ItemMaxDelay = "50%"; },
       [](const TPostponeData& d) { EXPECT_EQ(d.ItemMaxDelay, 50); }, nullptr},
      {"topic maximum delay up to 200", [](TPostponeBoxes& b) { b.TopicMaxDelay = "150%"; },
       [](const TPostponeData& d) { EXPECT_EQ(d.TopicMaxDelay, 150); }, nullptr},
      {"item maximum delay up to 100", [](TPostponeBoxes& b) { b.ItemMaxDelay = "150"; },
       [](const TPostponeData& d) { EXPECT_EQ(d.ItemMaxDelay, 50); }, "Item max delay: 150 is not between 1 and 100"},
      {"no number", [](TPostponeBoxes& b) { b.ItemMaxInterval = "many"; },
       [](const TPostponeData& d) { EXPECT_EQ(d.ItemMaxInterval, 17); },
       "Item max interval: \"many\" is not a number"},
      {"empty", [](TPostponeBoxes& b) { b.ItemDelay.clear(); },
       [](const TPostponeData& d) { EXPECT_EQ(d.ItemDelay, 3); }, "Item delay: \"\" is not a number"},
  };
  for (const auto& c : cases) {
    // The loop shares its assertions among the cases, so the trace is what tells which one failed.
    SCOPED_TRACE(c.what);
    TPostponeData data;
    // The seeds differ from what the cases type, so a refused box can be told from one that was
    // read. The delay of 3 also differs from the default of 1, so an unwanted reset would show.
    data.ItemDelay = 3;
    data.ItemMaxInterval = 17;
    // Starting from shown texts keeps every other box readable, so any problem reported comes from
    // the one box the case changes.
    TPostponeBoxes boxes = ShowSettings(data).Boxes;
    c.type(boxes);
    const std::vector<std::string> problems = ReadControls(boxes, data);
    c.check(data);
    // The whole list is compared, so an extra complaint about an untouched box fails the case too.
    EXPECT_EQ(problems, c.problem ? std::vector<std::string>{c.problem} : std::vector<std::string>{});
  }
}

// Checks the format of each kind of number, how a tie between the skip flags is settled, and that
// the texts lead back to the record they came from.
TEST(PostponeBoxes, ShownAsTheDialogWritesThem) {
  TPostponeData data;
  // Both flags are set on purpose, a state the click commands do not leave behind, to reach the
  // tie rule in ShowSettings.
  data.SkipItems = data.SkipTopics = true;
  const TPostponeView v = ShowSettings(data);
  EXPECT_EQ(v.Boxes.ItemDelay, "1.01");
  EXPECT_EQ(v.Boxes.TopicDelay, "1.02");
  EXPECT_EQ(v.ItemDelayPercent, "1%");
  EXPECT_EQ(v.Boxes.TopicSkipAF, "1.3");
  EXPECT_EQ(v.Boxes.ItemMaxDelay, "50%");
  EXPECT_EQ(v.Boxes.ItemSkipInterval, "400");
  // The record itself is checked, not the view, because ShowSettings clears the flag in its
  // argument.
  EXPECT_FALSE(data.SkipItems) << "skipping topics wins";
  EXPECT_TRUE(v.ItemsEnabled);
  EXPECT_FALSE(v.TopicsEnabled);
  EXPECT_EQ(v.Caption, "Postpone outstanding elements");
  data.Dilute = true;
  EXPECT_EQ(ShowSettings(data).PostponeCaption, "Dilute");
  // What is shown reads back to the same record.
  TPostponeData back;
  // A value unlike the expected 1 percent, so that equality below proves the box was read and not
  // that both records began alike.
  back.ItemDelay = 77;
  ReadControls(ShowSettings(data).Boxes, back);
  EXPECT_EQ(back.ItemDelay, data.ItemDelay);
  EXPECT_EQ(back.TopicMaxDelay, data.TopicMaxDelay);
  // The flag travels through the DelayAll box, which has a different name from the field it stands
  // for.
  EXPECT_TRUE(back.Dilute);
}

class PostponeEditor : public ::testing::Test {
 protected:
  // A fatal assertion in SetUp keeps the test body from running on a collection that did not open.
  void SetUp() override { ASSERT_TRUE(s_.Open()); }
  testing::TScratchCollection s_;
  testing::TScriptedProgress progress_;
};

// Follows one setting through its life: saved under a typed name, loaded over defaults, saved
// again as the default, and deleted. The steps build on each other, so their order cannot be
// changed freely.
TEST_F(PostponeEditor, SavingLoadingAndDeletingNamedSettings) {
  TPostponeEditor editor(s_.Db, TPostponeData{}, false);
  TPostponeBoxes boxes = editor.View().Boxes;
  boxes.ItemDelay = "1.2";
  // Queued before the click, since SaveClick asks for the name while it runs.
  s_.Box.Input("Exams");
  editor.SaveClick(boxes);
  EXPECT_EQ(editor.ComboText, "Exams");
  EXPECT_EQ(editor.SettingNames, std::vector<std::string>{"Exams"});

  // Clears the typed delay from memory, so the 20 found after ChooseSetting must come from the
  // file: factor 1.2 was stored as 20 percent.
  editor.RestoreDefaults();
  EXPECT_EQ(editor.Data.ItemDelay, 1);
  editor.ChooseSetting("Exams");
  EXPECT_EQ(editor.Data.ItemDelay, 20);

  editor.DefaultClick(editor.View().Boxes);
  EXPECT_EQ(editor.SettingNames, (std::vector<std::string>{"Default", "Exams"}));
  EXPECT_EQ(editor.ComboText, "Default");

  // The question names "Default" because DefaultClick has just put that in the combo box.
  // Answering no must leave both names listed.
  s_.Box.Answer(mrNo, "Delete setting \"Default\"?");
  editor.DeleteClick();
  EXPECT_EQ(editor.SettingNames.size(), 2u);
  s_.Box.Answer(mrYes, "Delete setting \"Default\"?");
  editor.DeleteClick();
  EXPECT_EQ(editor.SettingNames, std::vector<std::string>{"Exams"});

  editor.ListClick();
  ASSERT_FALSE(s_.Box.Informations().empty());
  // Finding the text at position 0 makes this a test of the beginning only. It stops at the
  // bracket, so it does not depend on the branch's title; the number is branch 1 padded to seven
  // digits.
  EXPECT_EQ(s_.Box.Informations().back().rfind("Settings found for branches:\r\n\r\n0000001 (", 0), 0u);
}

TEST_F(PostponeEditor, SkipChoicesExcludeEachOtherAndTheBrowserNeedsABrowser) {
  TPostponeEditor editor(s_.Db, TPostponeData{}, false);
  TPostponeBoxes b = editor.View().Boxes;
  b.SkipItems = true;
  editor.SkipItemsClick(b);
  // The new view still has SkipItems ticked, so ticking topics hands over both flags and
  // SkipTopicsClick has to drop the older one.
  b = editor.View().Boxes;
  b.SkipTopics = true;
  editor.SkipTopicsClick(b);
  EXPECT_TRUE(editor.Data.SkipTopics);
  EXPECT_FALSE(editor.Data.SkipItems);

  editor.ScopeClick(psSubset);
  EXPECT_TRUE(editor.SubsetBoxEnabled());
  editor.ScopeClick(psBrowser);
  EXPECT_EQ(editor.ScopeIndex(), 0);
  // Comparing the whole list also proves that the skip clicks and the choice of a subset showed no
  // message.
  EXPECT_EQ(s_.Box.Informations(), std::vector<std::string>{"No open browser in use"});
  EXPECT_EQ(editor.Data.Scope, psAllOutstanding) << "the run keeps its scope";
}

TEST_F(PostponeEditor, ARealRunAsksClosesAndRemembersItsSettings) {
  const auto e = testing::MemorizeInThePast(s_, {{etItem, 10, 10}});
  TPostponeEditor editor(s_.Db, TPostponeData{}, false);
  // Declining must leave the dialog open and the interval at 10.
  s_.Box.Answer(mrNo, "Postpone outstanding elements?");
  editor.Execute(editor.View().Boxes, false);
  EXPECT_FALSE(editor.Closed);
  EXPECT_EQ(+s_.Db.ReadItemInfo(e[0]).Interval, 10);

  // No reply is queued for this call, as a simulation asks nothing.
  editor.Execute(editor.View().Boxes, true);
  EXPECT_FALSE(editor.Closed) << "a simulation keeps the dialog";
  EXPECT_EQ(s_.Box.Informations().back().rfind("Elements to postpone: 1\r\n", 0), 0u);

  TPostponeBoxes b = editor.View().Boxes;
  b.DelayAll = true;
  editor.DelayAllClick(b);
  EXPECT_EQ(s_.Box.Informations().back(), "Warning! This will dilute the learning process!");
  s_.Box.Answer(mrYes, "Are you sure you want to dilute the learning process?");
  // The second question alone must be able to stop a dilution, so the first is answered yes here.
  s_.Box.Answer(mrNo, "Sure?");
  editor.Execute(editor.View().Boxes, false);
  EXPECT_FALSE(editor.Closed);
  s_.Box.Answer(mrYes, "Are you sure");
  s_.Box.Answer(mrYes, "Sure?");
  editor.Execute(editor.View().Boxes, false);
  EXPECT_TRUE(editor.Closed);
  EXPECT_EQ(+s_.Db.ReadItemInfo(e[0]).Interval, 11);

  // The name is spelled out, so the test also pins the text under which Execute remembers
  // settings. The earlier simulation saved Dilute as false and the declined runs saved nothing, so
  // true must come from the final run.
  TPostponeData last;
  TPostponeSettingsFile(s_.Db).Load(last, 1, "Last used");
  EXPECT_TRUE(last.Dilute);
}

}  // namespace
}  // namespace kv
