// The registry window's subset chain, searches, sorting, replacing and tools,
// driven through its menu and dialogs as a person drives them.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <limits>

#include "foundation/element_window_services.h"
#include "foundation/ui/find_dialog.h"
#include "registries/html_members.h"
#include "registries/object_registry.h"
#include "registries/registry.h"
#include "registries/registry_factory.h"
#include "registries/text_registry.h"
#include "registries/ui/registry_form.h"
#include "registries/ui/registry_replace_dialog.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using C = TRegistryCommand;

// Opens a scratch collection for each test and drives its text registry's window. Tests fill the
// registry through texts_, give commands through Trigger and read the result back through the
// window's engine and through s_.Box, which holds the messages shown and the answers prepared for
// questions.
class RegistrySubsetsFormTest : public ::testing::Test {
 protected:
  RegistrySubsetsFormTest() : s_(0, &factory_) {}
  void SetUp() override {
    ASSERT_TRUE(s_.Open());
    texts_ = dynamic_cast<TTextRegistry*>(s_.Db.Registries.TextRegistry.get());
    ASSERT_NE(texts_, nullptr);
  }
  // The windows go while the collection they show still stands. Deferred deletions get a call of
  // their own, because processEvents does not deliver them outside a running event loop.
  void TearDown() override {
    CloseRegistryWindows();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The checks are EXPECT and not ASSERT because a fatal assertion returns without a value, which
  // a function returning a reference cannot do.
  TRegistryForm& OpenTexts() {
    EXPECT_TRUE(OpenRegistryWindow(rkText, nullptr));
    TRegistryForm* form = RegistryWindow(rkText);
    form->resize(700, 420);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
    return *form;
  }
  // QAction::trigger does nothing on a disabled action, so the enabled state is checked first;
  // otherwise a test could go on as if the command had run. A failed ASSERT leaves only this
  // helper, not the test that called it.
  static void Trigger(TRegistryForm& f, C id) {
    QAction* a = f.Action(id);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->isEnabled()) << RegistryCommandRow(id).Caption;
    a->trigger();
  }
  // Members are numbered from 1 up to and including Count, in the order the window lists them, so
  // the result also tells the sort order.
  static std::vector<std::string> Shown(TRegistryForm& f) {
    std::vector<std::string> titles;
    for (int32_t i = 1; i <= f.Engine().Count(); ++i) titles.push_back(f.Engine().TitleAt(i));
    return titles;
  }
  static std::string Current(TRegistryForm& f) { return f.Engine().TitleAt(f.Engine().Place().Current); }
  static void Grab(TRegistryForm& f) {
    f.grab().save(QString::fromStdString((fs::temp_directory_path() / "registry_sorted.png").string()));
  }
  // Types into the find dialog the command opened and confirms.
  static void FindThroughDialog(TRegistryForm& f, const char* text, bool wholeWord = false) {
    // The command must have opened the dialog before this is called. The widgets are found by
    // their object names, so renaming one in the dialog breaks these lookups.
    TFindDialog* d = f.FindDialog();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->isVisible());
    auto* edit = d->findChild<QLineEdit*>("FindText");
    edit->clear();
    QTest::keyClicks(edit, text);
    d->findChild<QCheckBox*>("WholeWord")->setChecked(wholeWord);
    QTest::mouseClick(d->findChild<QPushButton*>("FindNext"), Qt::LeftButton);
  }
  // Marks the members of the names and extracts them into the next subset.
  void Extract(TRegistryForm& f, const std::vector<std::string>& names) {
    // A name that is not in the subset shown is passed over without a failure, so tests check the
    // resulting list or subset number themselves. The new subset becomes the current one, which
    // lets repeated calls build a chain.
    for (int32_t i = 1; i <= f.Engine().Count(); ++i)
      if (std::find(names.begin(), names.end(), f.Engine().TitleAt(i)) != names.end()) f.Engine().SetMark(i, true);
    Trigger(f, C::ExtractToSubset);
  }

  // Declared before s_, whose constructor takes its address. Members are destroyed in reverse
  // order, so the factory outlives the collection that uses it.
  TRegistryFactory factory_;
  testing::TScratchCollection s_;
  TTextRegistry* texts_ = nullptr;
  TNoElementWindow element_;
  // Declared after element_, so the guard is gone before the object it points to.
  TSeamGuard<IElementWindowServices> elementGuard_{ElementWindowSeam, &element_};
};

// Plain arithmetic checked at its limits; no collection or window is opened.
TEST(RegistrySearchRules, ThresholdPriorityAndNameKeys) {
  // The engine reads the whole names file: it is used unless the subset is
  // small for the length of the text.
  struct EngineCase {
    // All counts the members of the registry, Current those of the subset shown, and Length the
    // letters of the text sought.
    int32_t All, Current;
    size_t Length;
    bool Engine;
  } engineCases[] = {
      {1000, 1000, 1, true},   // the whole registry
      {1000, 10, 1, false},    // d = 3.5
      {1000, 10, 5, false},    // d = 98.66: 10 < 10.14
      {1000, 11, 5, true},
      {1000000, 2500, 20, true},  // d is cut to 400
      {1000000, 2499, 20, false},
  };
  // The cases fit the rule that the engine is used once Current reaches All / d. For 1000 members
  // and d = 3.5 the limit is about 286, so 10 are scanned; for a million and d = 400 it is 2500,
  // which itself still counts as reached.
  for (const EngineCase& c : engineCases)
    EXPECT_EQ(SearchUsesEngine(c.All, c.Current, c.Length), c.Engine) << c.All << " " << c.Current << " " << c.Length;

  // The width of one step of use: 2147483647 / 500, cut to a whole number. With 500 steps of this
  // width the keys of the listed users stay below the int32_t maximum, which is kept for members
  // beyond them.
  constexpr int32_t f = 4294967;
  constexpr int32_t Max = std::numeric_limits<int32_t>::max();
  struct PriorityCase {
    int32_t Uses;
    double Ordinal;
    int64_t Size;
    int32_t Key;
  } priorityCases[] = {
      {501, 0, 0, Max},                   // beyond the listed users
      {500, 1e6, 400000, 499 * f},        // the largest below it
      {1, 0, -1, f},                      // no users, no file: o and s at their floors
      {2, 1e6, 400000, f},                // a big file of late users: nothing added
      {2, 5e5, 200000, f + 3221225},      // 1 - 0.25
      {2, 5e9, 4000000, f},               // both cut at 1
      {0, 0, -1, 0},                      // unused: below every used member
  };
  // The expected keys follow (Uses - 1) * f plus f * (1 - o * s), where o is Ordinal / 1e6 and s
  // is Size / 400000, each cut at 1. For 2 uses, 5e5 and 200000 both are 0.5, so 0.75 * 4294967 =
  // 3221225 is added to f. Neighbouring steps may meet: one use at its best and two uses at their
  // worst both give f.
  for (const PriorityCase& c : priorityCases)
    EXPECT_EQ(PriorityKey(c.Uses, c.Ordinal, c.Size), c.Key) << c.Uses << " " << c.Ordinal << " " << c.Size;

  // The first name gets the largest key.
  EXPECT_EQ(NameOrderKey(100, 1), 100);
  // Both ends agree with count - place + 1: place 1 of 100 gives 100 and place 100 gives 1, so a
  // used place never gets the key 0.
  EXPECT_EQ(NameOrderKey(100, 100), 1);
  EXPECT_EQ(SubstitutionsDone(1), "1 substitution done");
  EXPECT_EQ(SubstitutionsDone(3), "3 substitutions done");
}

TEST_F(RegistrySubsetsFormTest, ScanOfASubsetShowsItsHitsInNameOrderAndWalksTheChain) {
  for (const char* name : {"pear tart", "apple pie", "plum", "apple", "cherry pie", "fig", "kiwi", "lime", "date",
                           "grape", "melon", "olive", "peach", "quince", "banana", "lemon", "mango", "nectarine",
                           "orange", "guava"})
    texts_->AddMember(name);
  // A registry large enough that a subset of four is scanned for texts of
  // up to three letters.
  for (int i = 0; i < 60; ++i) texts_->AddMember("filler " + std::to_string(100 + i));
  // The registry now holds 80 members, 20 names and 60 fillers. None of the fillers is extracted,
  // so a filler in a later list would mean that the search had left its subset.
  TRegistryForm& f = OpenTexts();
  Extract(f, {"pear tart", "apple pie", "plum", "cherry pie"});
  ASSERT_EQ(f.Engine().Registry().CurrentSubset(), 1);
  // The names were added with "pear tart" first; the subset lists them by name all the same.
  EXPECT_EQ(Shown(f), (std::vector<std::string>{"apple pie", "cherry pie", "pear tart", "plum"}));
  EXPECT_EQ(f.windowTitle().toStdString(), "Text Registry Subset 1 (4 members)");

  // Four of eighty members: the window scans.
  Trigger(f, C::Find);
  // The capital letter checks that case is ignored. All four members hold a "p", so the hits equal
  // the subset searched, and the subset number is what shows that a new one was made.
  FindThroughDialog(f, "P");
  EXPECT_FALSE(f.FindDialog()->isVisible());
  ASSERT_EQ(f.Engine().Registry().CurrentSubset(), 2);
  EXPECT_EQ(Shown(f), (std::vector<std::string>{"apple pie", "cherry pie", "pear tart", "plum"}));
  // Whole words: "pie" but not "pear" nor "apple".
  Trigger(f, C::PreviousSubset);
  // Searching again from subset 1 writes subset 2 anew, so the four earlier hits must give way to
  // two.
  ASSERT_EQ(f.Engine().Registry().CurrentSubset(), 1);
  Trigger(f, C::Find);
  FindThroughDialog(f, "pie", true);
  EXPECT_EQ(Shown(f), (std::vector<std::string>{"apple pie", "cherry pie"}));
  EXPECT_TRUE(fs::exists(f.Engine().Registry().GetSubsetFileName(2)));

  // A text found nowhere leaves the subset shown; its empty file stays.
  Trigger(f, C::PreviousSubset);
  // Messages gather in the box, so it is cleared before a step whose whole list of messages is
  // compared.
  s_.Box.Clear();
  Trigger(f, C::Find);
  FindThroughDialog(f, "zz");
  EXPECT_EQ(s_.Box.Informations(), std::vector<std::string>{"Text not found\n\"zz\""});
  EXPECT_EQ(f.Engine().Registry().CurrentSubset(), 1);
  // The two hits of the search before are gone from the file, although the window did not move to
  // it.
  EXPECT_EQ(fs::file_size(f.Engine().Registry().GetSubsetFileName(2)), 0u);

  // Next subset shows what stands above; Delete subset takes the shown one
  // out of the chain and shows the whole registry.
  EXPECT_TRUE(f.Action(C::NextSubset)->isEnabled());
  // The empty file still counts as a subset above, so the command is offered and shows a subset
  // without members.
  Trigger(f, C::NextSubset);
  EXPECT_EQ(f.Engine().Registry().CurrentSubset(), 2);
  Trigger(f, C::PreviousSubset);
  // The answer has to be prepared before the command is triggered, because the question is asked
  // while the command runs.
  s_.Box.Answer(mrYes, "Delete current registry subset?");
  Trigger(f, C::DeleteSubset);
  EXPECT_EQ(f.Engine().Registry().CurrentSubset(), 0);
  // Subset 0 is the whole registry, so its count is that of all members.
  EXPECT_EQ(f.Engine().Count(), f.Engine().Registry().SubsetCount(0));
  // File 1 held four members until now. Its size of 0 shows that the empty subset 2 has taken its
  // place and was not left behind as a gap in the chain.
  EXPECT_EQ(fs::file_size(f.Engine().Registry().GetSubsetFileName(1)), 0u) << "subset 2 moved down";
  EXPECT_FALSE(f.Action(C::PreviousSubset)->isEnabled());
  EXPECT_FALSE(f.Action(C::DeleteSubset)->isEnabled());
}

// The chain ends at subset 5. A search needs a free subset above the current one for its hits, so
// it is refused before any text is asked for.
TEST_F(RegistrySubsetsFormTest, FindInTheLastSubsetDoesNothing) {
  for (const char* name : {"one", "two", "three"}) texts_->AddMember(name);
  TRegistryForm& f = OpenTexts();
  // Each round marks the same two names in the subset made by the round before, so every round
  // climbs one subset.
  for (int n = 1; n <= 5; ++n) Extract(f, {"one", "two"});
  ASSERT_EQ(f.Engine().Registry().CurrentSubset(), 5);
  EXPECT_FALSE(f.Action(C::NextSubset)->isEnabled());
  s_.Box.Clear();
  Trigger(f, C::Find);
  EXPECT_EQ(s_.Box.Informations(), std::vector<std::string>{"Last registry subset in use"});
  // Both outcomes are accepted, since the dialog may not have been created at all when the command
  // is refused.
  EXPECT_TRUE(f.FindDialog() == nullptr || !f.FindDialog()->isVisible());
  EXPECT_EQ(f.Engine().Registry().CurrentSubset(), 5);
}

// By name the members stand as alpha, beta, delta, epsilon, gamma, which is not the order they
// were added in; the search steps through the former.
TEST_F(RegistrySubsetsFormTest, FindFirstAndFindNextStepThroughTheNames) {
  for (const char* name : {"alpha", "beta", "gamma", "delta", "epsilon"}) texts_->AddMember(name);
  TRegistryForm& f = OpenTexts();
  Trigger(f, C::FindFirst);
  FindThroughDialog(f, "TA");  // without case: beta, delta
  EXPECT_EQ(Current(f), "beta");
  EXPECT_EQ(f.ComboBox1->currentText().toStdString(), "beta");
  EXPECT_EQ(f.Engine().Registry().CurrentSubset(), 0) << "the subsets are not touched";
  // Find next repeats the last text without asking, so the remaining steps run with the dialog out
  // of the way.
  f.FindDialog()->hide();
  Trigger(f, C::FindNext);
  EXPECT_EQ(Current(f), "delta");
  s_.Box.Clear();
  // Neither epsilon nor gamma holds the text. The search ends there and does not start over at
  // beta, and the current member stays.
  Trigger(f, C::FindNext);
  EXPECT_EQ(s_.Box.Informations(), std::vector<std::string>{"Text not found\n\"TA\""});
  EXPECT_EQ(Current(f), "delta");
}

TEST_F(RegistrySubsetsFormTest, SortForFrequencyShowsMostUsedFirstAndIsLeftByPreviousSubset) {
  std::vector<int32_t> members;
  for (const char* name : {"rare", "common", "never", "often"}) members.push_back(texts_->AddMember(name));
  // The user numbers run up from 100 and differ within a member, so n calls give it n separate
  // users.
  auto use = [&](int32_t member, int n) {
    for (int i = 0; i < n; ++i) texts_->AddMemberUser(member, 100 + i);
  };
  use(members[0], 1);
  use(members[1], 5);
  use(members[3], 3);
  TRegistryForm& f = OpenTexts();
  // A chain of two subsets; the sort result takes the place of the first.
  Extract(f, {"rare", "never"});
  // Subset 1 now holds "never" and "rare", subset 2 only "rare". The different contents let the
  // test tell later which of them survived.
  Extract(f, {"rare"});
  // Two steps back lead to the whole registry, so the sort covers all four members and not just a
  // subset.
  Trigger(f, C::PreviousSubset);
  Trigger(f, C::PreviousSubset);
  Trigger(f, C::SortForFrequency);
  TRegistry& r = f.Engine().Registry();
  EXPECT_EQ(r.CurrentSubset(), 1);
  EXPECT_TRUE(r.KeySorted);
  EXPECT_FALSE(f.ComboBox1->isEnabled());
  const std::vector<std::string> sorted = Shown(f);
  ASSERT_GE(sorted.size(), 4u);
  // Use counts 5, 3 and 1 set this order, which is neither that of the names in general nor that
  // of adding: "rare" was added first and comes third.
  EXPECT_EQ(std::vector<std::string>(sorted.begin(), sorted.begin() + 3),
            (std::vector<std::string>{"common", "often", "rare"}));
  const fs::path srt = r.GetFileStem() + ".SRT";
  // The sort file holds 4 bytes for each member of the registry, here 16 for four, and the
  // temporary file must not remain beside it.
  EXPECT_EQ(fs::file_size(srt), 4u * r.SubsetCount(0));
  EXPECT_FALSE(fs::exists(r.GetFileStem() + ".TMP"));
  Grab(f);

  // Previous subset deletes the sort result: what stood above it moves
  // down and is next.
  Trigger(f, C::PreviousSubset);
  EXPECT_FALSE(r.KeySorted);
  EXPECT_TRUE(f.ComboBox1->isEnabled());
  EXPECT_EQ(r.CurrentSubset(), 0);
  Trigger(f, C::NextSubset);
  // Only "rare" shows, so this is the former subset 2. The former subset 1 also held "never" and
  // was replaced by the sort result.
  EXPECT_EQ(Shown(f), std::vector<std::string>{"rare"});

  // The old result is offered again; members added since are told.
  Trigger(f, C::PreviousSubset);
  // Added after the sort file was written, so the file is now one entry short of the registry.
  texts_->AddMember("newcomer");
  s_.Box.Clear();
  s_.Box.Answer(mrYes, "Use old sort result?");
  Trigger(f, C::SortForFrequency);
  // Five members make 20 bytes, while the old sort file still has the 16 bytes of four; the
  // warning names both sizes.
  const int64_t registryBytes = 4 * r.SubsetCount(0);
  EXPECT_EQ(s_.Box.Informations(),
            std::vector<std::string>{"Warning! Size mismatch!\nRegistry: " + std::to_string(registryBytes) +
                                     "\nSorted: " + std::to_string(registryBytes - 4)});
  // The old result is shown as it was saved, so the newcomer is missing from it.
  EXPECT_EQ(Shown(f), sorted) << "the old order";
}

TEST_F(RegistrySubsetsFormTest, ReplaceAllRefusesRecursionAndRenamesEachMemberOnce) {
  for (const char* name : {"cat food", "black cat", "dog"}) texts_->AddMember(name);
  TRegistryForm& f = OpenTexts();
  Trigger(f, C::FindAndReplace);
  TRegistryReplaceDialog* d = f.ReplaceDialog();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(d->isVisible());
  d->grab().save(QString::fromStdString((fs::temp_directory_path() / "registry_replace.png").string()));
  // The fields are set directly and the button is clicked for real. The click runs the whole
  // replacement before it returns, so the messages can be read on the next line.
  auto replaceAll = [&](const char* from, const char* to) {
    d->FindText->setText(from);
    d->ReplaceText->setText(to);
    QTest::mouseClick(d->ReplaceAllButton, Qt::LeftButton);
  };
  s_.Box.Clear();
  // "Scatter" holds "cat", so each replacement would create a new match.
  replaceAll("cat", "Scatter");
  EXPECT_EQ(s_.Box.Errors(), std::vector<std::string>{"Cannot run Replace All on infinitely recursive replacements"});
  int32_t p = 0;
  // The refusal comes before any change: the old name can still be found.
  EXPECT_TRUE(texts_->FindMember("cat food", p));

  // Its reverse is allowed: every member holding it is renamed once.
  Trigger(f, C::FindAndReplace);
  f.Engine().ShowMembers(1, 1);
  s_.Box.Clear();
  // The same dialog object is used after the command was given again, so the form must keep its
  // dialog and not build a new one each time.
  replaceAll("cat", "tac");
  EXPECT_EQ(s_.Box.Informations(), std::vector<std::string>{"2 substitutions done"});
  // "cat food" stood before "dog" and as "tac food" stands after it, so the list has to be put in
  // order again after the renaming.
  EXPECT_EQ(Shown(f), (std::vector<std::string>{"black tac", "dog", "tac food"}));
  EXPECT_FALSE(d->isVisible());
}

// A page's text changes with its name; its entities, tags and attribute
// values are no text of it and stay.
TEST_F(RegistrySubsetsFormTest, ReplaceAllChangesOnlyTheTextOfAPage) {
  // The member's name is the page's bare text: the entities are decoded and the tags dropped. So
  // "ex" and "ample" join into one word although a tag parts them in the page.
  const int32_t page =
      texts_->AddHTMLMember("<p title=\"example\">R&amp;D <b>ex</b>ample &lt;amp&gt;</p>");
  ASSERT_NE(page, 0);
  std::string name;
  int32_t p = page;
  texts_->GetMemberName(p, name);
  ASSERT_EQ(name, "R&D example <amp>");
  TRegistryForm& f = OpenTexts();
  Trigger(f, C::FindAndReplace);
  TRegistryReplaceDialog* d = f.ReplaceDialog();
  ASSERT_NE(d, nullptr);
  d->FindText->setText("amp");
  d->ReplaceText->setText("volt");
  s_.Box.Clear();
  QTest::mouseClick(d->ReplaceAllButton, Qt::LeftButton);
  // The two matches are in "example" and in "<amp>". The "&amp;" entity is a mere "&" in the name,
  // and the title attribute is not in the name at all, so neither is counted.
  EXPECT_EQ(s_.Box.Informations(), std::vector<std::string>{"2 substitutions done"});
  p = page;
  texts_->GetMemberName(p, name);
  EXPECT_EQ(name, "R&D exvoltle <volt>");
  // The page is changed at the places that belong to the matched letters: "ample" after the
  // closing tag becomes "voltle", and the text between the two bracket entities becomes "volt".
  // The attribute still says "example".
  EXPECT_EQ(ReadTextMemberHTML(*texts_, page), "<p title=\"example\">R&amp;D <b>ex</b>voltle &lt;volt&gt;</p>");
}

TEST_F(RegistrySubsetsFormTest, ReplaceAllOverAHundredThousandMembersRenamesEachOnce) {
  // A name takes 7 letters and the closing zero, so 16 bytes leave room.
  char name[16];
  texts_->HoldFiles();
  for (int i = 0; i < 100000; ++i) {
    std::snprintf(name, sizeof name, "m%06d", i);
    texts_->AddMember(name);
  }
  // The files held during the bulk adding are released before the window opens on the registry.
  texts_->ReleaseFiles();
  TRegistryForm& f = OpenTexts();
  Trigger(f, C::FindAndReplace);
  TRegistryReplaceDialog* d = f.ReplaceDialog();
  // Not refused: "M00" is not in "ZZZZM0". Yet every result holds the find
  // text again and moves to the end of the name order, where a walk down
  // the list would meet it again, and again.
  d->FindText->setText("m00");
  // "m000123" loses "m00" and becomes "zzzzm0" followed by "0123", which is the name looked up
  // below.
  d->ReplaceText->setText("zzzzm0");
  s_.Box.Clear();
  QTest::mouseClick(d->ReplaceAllButton, Qt::LeftButton);
  // The names from m000000 to m009999 begin with the text, which makes 10000. A member renamed a
  // second time would raise this count.
  EXPECT_EQ(s_.Box.Informations(), std::vector<std::string>{"10000 substitutions done"});
  int32_t p = 0;
  EXPECT_TRUE(texts_->FindMember("zzzzm00123", p));
  EXPECT_FALSE(texts_->FindMember("m000123", p));
  EXPECT_TRUE(texts_->FindMember("m010000", p)) << "beyond the matches";
  // Renaming neither adds nor loses a member.
  EXPECT_EQ(f.Engine().Count(), 100000);
}

TEST_F(RegistrySubsetsFormTest, DeleteUnusedWithAllDeletesTheRestAndReportsEach) {
  // This member has a user, so it must be passed over without a question.
  int32_t used = texts_->AddMember("kept");
  texts_->AddMemberUser(used, 7);
  for (const char* name : {"spare one", "spare two", "spare three"}) texts_->AddMember(name);
  TRegistryForm& f = OpenTexts();
  // The second answer is meant for "spare two", though "spare three" comes before it by name; the
  // questions follow the order of adding. All then covers "spare three" without another question.
  s_.Box.Answer(mrNo, "spare one");
  s_.Box.Answer(mrAll, "spare two");
  Trigger(f, C::DeleteUnused);
  // Both questions were really asked; an answer left over would mean that a member was passed
  // over.
  EXPECT_EQ(s_.Box.PendingAnswers(), 0u);
  EXPECT_EQ(Shown(f), (std::vector<std::string>{"kept", "spare one"}));
  std::string report;
  // The report is looked for by name through the whole scratch folder, so the test does not depend
  // on where it is written. If it is not found, the text stays empty and the first check below
  // fails.
  for (const auto& entry : fs::recursive_directory_iterator(s_.Folder.Path()))
    if (entry.path().filename() == "DeleteUnusedMembers-" + texts_->Name() + ".txt") {
      std::ifstream file(entry.path());
      report.assign(std::istreambuf_iterator<char>(file), {});
    }
  EXPECT_NE(report.find("Deleting: "), std::string::npos) << report;
  EXPECT_NE(report.find("spare two"), std::string::npos);
  EXPECT_NE(report.find("spare three"), std::string::npos);
  // A member kept by the answer No leaves no line in the report.
  EXPECT_EQ(report.find("spare one"), std::string::npos);
  EXPECT_NE(report.find("MEMBERS DELETED: 2"), std::string::npos);
}

// One image file: its count shows in the totals but not its size, which
// needs two; the second file brings the size line and the averages.
TEST_F(RegistrySubsetsFormTest, SizeStatisticsReportsEachFormatAndTheTotals) {
  auto* images = dynamic_cast<TObjectRegistry*>(s_.Db.Registries.ImageRegistry.get());
  ASSERT_NE(images, nullptr);
  // Returns the size of the saved file, because the length of a PNG depends on the encoder and the
  // expected figures must be worked out from it.
  auto addPicture = [&](const char* file, const char* name, int side) {
    const fs::path path = s_.Folder.Path() / file;
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    EXPECT_TRUE(picture.save(QString::fromStdString(path.string())));
    // A global switch, on only while the file is added and turned off at once, so that later
    // commands and tests do not run with it.
    UnattendedRegistryAdd = true;
    EXPECT_GT(images->AddObjectFileNoUser(path.string(), name), 0);
    UnattendedRegistryAdd = false;
    return static_cast<uint64_t>(fs::file_size(path));
  };
  auto bytes = [](uint64_t n) { return std::to_string(n) + " bytes"; };
  // Opens the window afresh for each report and closes it afterwards. The size check does not stop
  // the lambda, so the text is taken with care for an empty list.
  auto report = [&] {
    EXPECT_TRUE(OpenRegistryWindow(rkImage, nullptr));
    TRegistryForm* f = RegistryWindow(rkImage);
    s_.Box.Clear();
    Trigger(*f, C::SizeStatistics);
    EXPECT_EQ(s_.Box.Informations().size(), 1u);
    std::string text = s_.Box.Informations().empty() ? "" : s_.Box.Informations().back();
    CloseRegistryWindows();
    return text;
  };
  const uint64_t leaf = addPicture("leaf.png", "Leaf", 20);
  std::string r = report();
  EXPECT_EQ(r.rfind("FORMAT ", 0), 0u) << r;
  // The search starts at the colon after the format's name, so the name itself is not tied down.
  // "Leaf" has four letters, hence the 4 bytes of text.
  EXPECT_NE(r.find(":\n   Member count=1\n   Total texts size=4 bytes (avg. 4 bytes)\n"
                   "   Primary storage files count=1\n   Primary storage files size=" +
                   bytes(leaf) + " (avg. " + bytes(leaf) + ")\n   Secondary storage files count=0\n"
                   "   Linked files count=0\n   Total files count=1\n   Total files size=" + bytes(leaf)),
            std::string::npos)
      << r;
  // The secondary count follows the primary count directly, which proves that no size line stands
  // between them. The total size adds the 4 bytes of the name to the file.
  EXPECT_NE(r.find("\n\nTOTALS:\n   Primary file count: 1\n   Secondary file count: 0\n   Linked file count: 0\n\n"
                   "   TOTAL TEXTS SIZE: 4 bytes\n   TOTAL FILES: 1\n   TOTAL FILES SIZE: " + bytes(leaf) +
                   "\n   TOTAL SIZE: " + bytes(leaf + 4) + "\n"),
            std::string::npos)
      << r;
  EXPECT_EQ(r.find("INCOMPLETE"), std::string::npos);

  const uint64_t bark = addPicture("bark.png", "Bark", 60);
  r = report();
  // The average is rounded to the nearest byte, halves upwards: files of 100 and 201 bytes would
  // give (301 + 1) / 2 = 151.
  EXPECT_NE(r.find("   Member count=2\n   Total texts size=8 bytes (avg. 4 bytes)\n   Primary storage files count=2\n"
                   "   Primary storage files size=" + bytes(leaf + bark) + " (avg. " +
                   bytes((leaf + bark + 1) / 2) + ")"),
            std::string::npos)
      << r;
  EXPECT_NE(r.find("   Primary file count: 2\n   Primary file size: " + bytes(leaf + bark) + "\n"), std::string::npos)
      << r;
  EXPECT_NE(r.find("   TOTAL FILES: 2\n"), std::string::npos) << r;
}


// ---------------------------------------------------------------- internalize

class RegistryInternalizeTest : public RegistrySubsetsFormTest {
 protected:
  // The base class goes first, since it opens the collection from which the image registry is
  // taken.
  void SetUp() override {
    RegistrySubsetsFormTest::SetUp();
    images_ = dynamic_cast<TObjectRegistry*>(s_.Db.Registries.ImageRegistry.get());
    ASSERT_NE(images_, nullptr);
  }
  TRegistryForm& OpenImages() {
    EXPECT_TRUE(OpenRegistryWindow(rkImage, nullptr));
    TRegistryForm* form = RegistryWindow(rkImage);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
    return *form;
  }
  // Creates the folders above the file as needed. Different colours give the files different
  // contents, so a mix-up shows when bytes are compared.
  static void Picture(const fs::path& path, Qt::GlobalColor colour) {
    fs::create_directories(path.parent_path());
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(QString::fromStdString(path.string())));
  }
  // Read in binary mode so that no byte is converted. A file that cannot be opened reads as empty,
  // so tests check separately that a file exists.
  static std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Returns an empty text when no report was written, which makes the searches in it fail.
  std::string InternalizeReport() {
    for (const auto& entry : fs::recursive_directory_iterator(s_.Folder.Path()))
      if (entry.path().filename() == "internalize.txt") return Bytes(entry.path());
    return {};
  }
  // Gives an empty path unless the file is present, so a path that was only worked out cannot pass
  // for a file that is there.
  std::string MemberFile(int32_t position, int mode) {
    std::string file;
    TMemberFileStatus status = mfsNone;
    images_->GetMemberFile(position, mode, file, false, status);
    return status == mfsPresent ? file : std::string();
  }
  TObjectRegistry* images_ = nullptr;
};

// An outside file is copied into a new slot of the collection's own
// filespace and its member relinked there with the file's format; a file
// gone from outside is logged and its member left as it was.
TEST_F(RegistryInternalizeTest, CopiesOutsideFilesIntoNewSlotsAndLogsMissingOnes) {
  const fs::path outside = s_.Folder.Path() / "outside" / "harbour.png";
  const fs::path gone = s_.Folder.Path() / "outside" / "gone.jpg";
  Picture(outside, Qt::darkBlue);
  // The file has to exist while it is linked and is removed only afterwards.
  Picture(gone, Qt::darkGreen);
  UnattendedRegistryAdd = true;
  const int32_t linked = images_->AddLinkedFile(outside.string());
  const int32_t lost = images_->AddLinkedFile(gone.string());
  UnattendedRegistryAdd = false;
  ASSERT_GT(linked, 0);
  ASSERT_GT(lost, 0);
  fs::remove(gone);
  // A format that is not the file's own: the relinked member must take the
  // file's.
  const uint8_t png = TRegistry::FileFormatOf(outside.string());
  // Guards the test itself: if 2 were the file's own format, setting it below would change nothing
  // and the later format check would prove nothing.
  ASSERT_NE(png, 2);
  images_->SetMemberFormat(linked, 2);
  // Both slots are noted before the command runs, as they are what the outcome is compared with.
  const int32_t oldSlot = images_->GetMemberSlot(linked);
  const int32_t lostSlot = images_->GetMemberSlot(lost);
  ASSERT_TRUE(images_->IsExternalMember(linked));

  TRegistryForm& f = OpenImages();
  s_.Box.Answer(mrNo, "Do you also want to internalize secondary storage");
  Trigger(f, C::InternalizeFiles);
  EXPECT_EQ(s_.Box.PendingAnswers(), 0u);

  EXPECT_FALSE(images_->IsExternalMember(linked));
  const int32_t slot = images_->GetMemberSlot(linked);
  EXPECT_NE(slot, oldSlot);
  int32_t p = linked;
  EXPECT_EQ(images_->GetMemberFormat(p), png);
  // The expected path is built from the new slot and the file's own extension, so slot, format and
  // place on disk are checked together.
  EXPECT_EQ(MemberFile(linked, fmExisting), s_.Db.GetFilespacePath(slot, "png", fmPrimary));
  EXPECT_EQ(Bytes(MemberFile(linked, fmExisting)), Bytes(outside));
  EXPECT_TRUE(fs::exists(outside)) << "the outside file is copied, not moved";

  // The missing file leaves its member external and in its old slot, and the run still deals with
  // the other member: one is logged as missing, one counted as internalized.
  EXPECT_TRUE(images_->IsExternalMember(lost));
  EXPECT_EQ(images_->GetMemberSlot(lost), lostSlot);
  const std::string report = InternalizeReport();
  EXPECT_NE(report.find("File missing: " + gone.string()), std::string::npos) << report;
  EXPECT_NE(report.find("Internalized files: 1"), std::string::npos) << report;
}

// A member whose file lies only in the secondary filespace gets a primary
// copy when the user says Yes, and none on No.
TEST_F(RegistryInternalizeTest, CopiesSecondaryStorageOnlyWhenAsked) {
  const fs::path picked = s_.Folder.Path() / "outside" / "dunes.png";
  Picture(picked, Qt::yellow);
  UnattendedRegistryAdd = true;
  const int32_t member = images_->AddObjectFileNoUser(picked.string(), "dunes");
  UnattendedRegistryAdd = false;
  ASSERT_GT(member, 0);
  // Set before the paths are asked for, because the secondary path is built from it.
  s_.Db.Settings.SecondaryStoragePath = (s_.Folder.Path() / "second").string();
  const int32_t slot = images_->GetMemberSlot(member);
  const fs::path primary = s_.Db.GetFilespacePath(slot, "png", fmPrimary);
  const fs::path secondary = s_.Db.GetFilespacePath(slot, "png", fmSecondary);
  // A rename does not create folders, so the target's folder must exist first. Moving the file,
  // not copying it, leaves the member with a secondary file only.
  fs::create_directories(secondary.parent_path());
  fs::rename(primary, secondary);

  TRegistryForm& f = OpenImages();
  s_.Box.Answer(mrNo, "secondary storage");
  Trigger(f, C::InternalizeFiles);
  // After No the state is unchanged, so the second run starts from the same position and differs
  // only in the answer.
  EXPECT_FALSE(fs::exists(primary));

  s_.Box.Answer(mrYes, "secondary storage");
  Trigger(f, C::InternalizeFiles);
  EXPECT_EQ(s_.Box.PendingAnswers(), 0u);
  ASSERT_TRUE(fs::exists(primary));
  EXPECT_EQ(Bytes(primary), Bytes(picked));
  EXPECT_TRUE(fs::exists(secondary)) << "the secondary file stays";
  // Unlike a linked outside file, the member keeps its slot: the copy goes to the primary path
  // that belongs to it.
  EXPECT_EQ(images_->GetMemberSlot(member), slot);
  const std::string report = InternalizeReport();
  EXPECT_NE(report.find(primary.string()), std::string::npos) << report;
  EXPECT_NE(report.find("Internalized files: 1"), std::string::npos) << report;
}

// Only the windows of members with object files offer the tool, and only
// with full access.
TEST_F(RegistryInternalizeTest, OfferedOnlyInObjectWindowsWithFullAccess) {
  // With a member in the list, the missing command cannot be put down to an empty registry.
  texts_->AddMember("plain words");
  TRegistryForm& texts = OpenTexts();
  ASSERT_NE(texts.Action(C::InternalizeFiles), nullptr);
  EXPECT_FALSE(texts.Action(C::InternalizeFiles)->isVisible());
  // The rule is asked directly with a made-up context, which covers five kinds and three access
  // modes without opening their windows. Count is 1 so that an empty list does not decide the
  // answer.
  TRegistryCommandContext c;
  c.Count = 1;
  for (TRegistryKind kind : {rkImage, rkSound, rkVideo, rkScript, rkProgram}) {
    c.Kind = kind;
    c.Access = amFullAccess;
    EXPECT_TRUE(RegistryCommandState(C::InternalizeFiles, c).Visible) << kind;
    EXPECT_TRUE(RegistryCommandState(C::InternalizeFiles, c).Enabled) << kind;
    // Lower access is checked for the enabled state alone; whether the command stays visible is
    // left open here.
    for (TAccessMode access : {amReadOnly, amLearnOnly}) {
      c.Access = access;
      EXPECT_FALSE(RegistryCommandState(C::InternalizeFiles, c).Enabled) << kind;
    }
  }
}

}  // namespace
}  // namespace kv
