// ctest: one entry per test
// File > Repair collection (Ctrl+F12) in the running program: the key opens the
// Repair Options dialog, OK repairs the open collection, which comes back
// open and mended, and the report is opened for the user.
#include <QCheckBox>
#include <QTimer>

#include "collection/consistency_check.h"
#include "collection/repair_database.h"
#include "collection/ui/repair_options_dialog.h"
#include "shell/collection_files.h"
#include "shell/ui/main_window_fixture.h"
#include "testing/immutable_file.h"
#include "testing/recording_desktop.h"
#include "testing/repair_bound_cases.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_progress.h"

namespace kv::testing {
namespace {

namespace fs = std::filesystem;

// Answers the next Repair Options dialog when it shows: what it showed,
// then OK or Cancel.
struct TDialogAnswer {
  bool Shown = false, CancelEnabled = false, BasicChecked = false;
  std::vector<TRepairBox> Tick;  // boxes the user checks before OK
  bool Help = false;             // the user asks for help first
  QTimer Poll;
  void Answer(bool ok) {
    Poll.setInterval(10);
    QObject::connect(&Poll, &QTimer::timeout, [this, ok] {
      auto* dialog = qobject_cast<TRecoveryDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      Poll.stop();
      Shown = true;
      CancelEnabled = dialog->CancelBtn->isEnabled();
      BasicChecked = dialog->Box(TRepairBox::BasicCheckup)->isChecked();
      Screenshot(*dialog, "repair_options_dialog");
      if (Help) QTest::mouseClick(dialog->HelpBtn, Qt::LeftButton);
      for (TRepairBox box : Tick) dialog->Box(box)->click();
      QTest::mouseClick(ok ? dialog->OKBtn : dialog->CancelBtn, Qt::LeftButton);
    });
    Poll.start();
  }
};

TEST_F(MainWindow, RepairCollectionFromItsKeyMendsTheOpenCollectionAndShowsTheReport) {
  TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  EXPECT_FALSE(p.Main.Action("ActRecover")->isVisible()) << "not for a Beginner";
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  for (int i = 0; i < 3; ++i) p.Key(Qt::Key_A, Qt::AltModifier);
  ASSERT_EQ(p.Db().GetElementCount(), 4);
  TDatabase* own = &p.Db();
  const fs::path report = fs::path(p.Db().CollectionPath) / "reports" / "Recover.txt";

  // Cancel in the dialog: nothing is checked, no report.
  TDialogAnswer cancel;
  cancel.Answer(false);
  p.Key(Qt::Key_F12, Qt::ControlModifier);
  EXPECT_TRUE(cancel.Shown);
  EXPECT_TRUE(cancel.CancelEnabled);
  EXPECT_TRUE(cancel.BasicChecked);
  EXPECT_FALSE(fs::exists(report));

  // Damage the repair mends, then OK through the menu.
  p.Db().DataRecord.TotalItems = 2;
  TContentsRecord root = p.Db().GetContentsRecord(1);
  root.ChildCount = 7;
  p.Db().SetContentsRecord(1, root);
  TDialogAnswer ok;
  ok.Answer(true);
  // The repair's own opening meets the damaged counts first: a problem for
  // its log, no box that sends the user to the repair running already.
  Box.Clear();
  p.ClickMenu({"MIFile", "ActRecover"});
  ASSERT_TRUE(ok.Shown);
  for (const std::string& text : Box.Texts()) EXPECT_EQ(text.find("Fatal error"), std::string::npos) << text;
  ASSERT_TRUE(p.Db().CollectionOpen);
  EXPECT_EQ(Database, own);
  EXPECT_FALSE(RepairRunning);
  EXPECT_EQ(+p.Db().DataRecord.TotalItems, 3);
  EXPECT_EQ(+p.Db().GetContentsRecord(1).ChildCount, 3);
  ASSERT_TRUE(fs::exists(report));
  ASSERT_EQ(desktop.Opened.size(), 1u);
  EXPECT_EQ(fs::path(desktop.Opened[0]), report);
  std::ifstream in(report);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find("Wrong item count"), std::string::npos) << text;
  EXPECT_NE(text.find("Wrong children count at "), std::string::npos) << text;
  TConsistencyOptions options;
  options.Retention = false;
  const auto faults = CheckCollectionConsistency(p.Db(), options);
  EXPECT_TRUE(faults.empty()) << (faults.empty() ? "" : faults[0]);
  // The element window shows an element of the reopened collection.
  EXPECT_GE(p.Window->Engine().ElementNo, 1);
}

// The collection with the whole folder, every file with its bytes; the
// session's marker aside, which names the file it is and is made anew when
// the collection is closed and opened again. Visits reach their file with
// the upkeep, which may run within a later command: they count as written
// when they are made.
std::map<std::string, std::string> CollectionBytes(TDatabase& db) {
  if (db.History) db.History->WritePending();
  std::map<std::string, std::string> files = TTempFolder::Files(db.CollectionPath);
  files.erase("info/session.run");
  files[".Kno"] = TTempFolder::Read(db.KnoPath());
  return files;
}

// The damage of the tests below, written where the repair finds it: the
// root of the knowledge tree counts children it does not have.
void DamageTheTree(TDatabase& db) {
  TContentsRecord root = db.GetContentsRecord(1);
  root.ChildCount = 7;
  db.SetContentsRecord(1, root);
}

// The files that differ between two such pictures: changed, made or gone.
std::vector<std::string> ChangedFiles(const std::map<std::string, std::string>& before,
                                      const std::map<std::string, std::string>& after) {
  std::vector<std::string> changed;
  for (const auto& [name, bytes] : before)
    if (const auto it = after.find(name); it == after.end()) changed.push_back(name + " gone");
    else if (it->second != bytes) changed.push_back(name + " changed");
  for (const auto& [name, bytes] : after)
    if (!before.contains(name)) changed.push_back(name + " made");
  return changed;
}

std::string ReportText(TDatabase& db) {
  return TTempFolder::Read((fs::path(db.CollectionPath) / "reports" / "Recover.txt").string());
}

// Damage a repair leaves is named in the report it shows, each finding with
// where it lies and why it was left, and the summary says damage was left;
// the repair that mends it all names nothing and its summary is plain.
TEST_F(MainWindow, RepairNamesTheDamageItLeavesWithTheReason) {
  TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  for (int i = 0; i < 2; ++i) p.Key(Qt::Key_A, Qt::AltModifier);
  DamageTheTree(p.Db());
  const std::string root = p.Db().ElementCaption(1);

  // "&Basic checkup" unticked: the tree is not mended.
  TDialogAnswer lexicon;
  lexicon.Tick = {TRepairBox::BasicCheckup, TRepairBox::RebuildLexicon};
  lexicon.Answer(true);
  p.Key(Qt::Key_F12, Qt::ControlModifier);
  ASSERT_TRUE(lexicon.Shown);
  ASSERT_TRUE(p.Db().CollectionOpen);
  EXPECT_EQ(+p.Db().GetContentsRecord(1).ChildCount, 7);
  ASSERT_EQ(desktop.Opened.size(), 1u) << "the report is shown";
  std::string text = ReportText(p.Db());
  EXPECT_NE(text.find("Not mended: info\\contents.dat, " + root +
                      ": Tree: element #1 counts 7 children, has 2 (\"Basic checkup\", which sets it right, was not "
                      "chosen)"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(", ONE NOT MENDED"), std::string::npos) << text;

  // The whole repair mends it: nothing named, a plain summary.
  TDialogAnswer basic;
  basic.Answer(true);
  Box.Answer(mrNo, "Append report messages to earlier report?");
  p.Key(Qt::Key_F12, Qt::ControlModifier);
  ASSERT_TRUE(basic.Shown);
  EXPECT_EQ(Box.PendingAnswers(), 0u) << "the earlier report is replaced";
  EXPECT_EQ(+p.Db().GetContentsRecord(1).ChildCount, 2);
  text = ReportText(p.Db());
  EXPECT_NE(text.find("Wrong children count at "), std::string::npos) << text;
  EXPECT_EQ(text.find("Not mended"), std::string::npos) << text;
  EXPECT_EQ(text.find("NOT MENDED"), std::string::npos) << text;
}

// "&Make a backup" ticked: the quick backup is made before anything else,
// and the repair starts only once it is whole. Its Help opens the page on
// the repair.
TEST_F(MainWindow, RepairWithABackupCopiesTheCollectionBeforeTheRepairChangesIt) {
  TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  const std::string pages = InstallShippedHelp();
  for (int i = 0; i < 2; ++i) p.Key(Qt::Key_A, Qt::AltModifier);
  DamageTheTree(p.Db());
  const std::string damagedTree = TTempFolder::Read(p.Db().CollectionFile("info\\contents.dat"));
  const fs::path backups = fs::path(p.Db().CollectionPath).parent_path() / "backup";
  const std::string name = BackupName(p.Db().CollectionName, Now());
  TDialogAnswer ok;
  ok.Tick = {TRepairBox::MakeBackup};
  ok.Help = true;
  ok.Answer(true);
  Box.Choose("B", "Do you want to back up the collection?");
  p.Key(Qt::Key_F12, Qt::ControlModifier);
  ASSERT_TRUE(ok.Shown);
  ASSERT_EQ(desktop.Opened.size(), 2u);
  EXPECT_EQ(desktop.Opened[0], pages + "recoveropt.htm");
  ASSERT_EQ(Box.Choices().size(), 1u) << "the backup's question, once";
  // The backup holds the collection as it was, damage and all; the
  // collection itself is mended.
  const fs::path backup = backups / name;
  ASSERT_TRUE(fs::exists(backup.string() + ".Kno"));
  EXPECT_EQ(TTempFolder::Read(backup / "info" / "contents.dat"), damagedTree);
  ASSERT_TRUE(p.Db().CollectionOpen);
  EXPECT_EQ(+p.Db().GetContentsRecord(1).ChildCount, 2);
  EXPECT_EQ(fs::path(desktop.Opened[1]), fs::path(p.Db().CollectionPath) / "reports" / "Recover.txt");
  EXPECT_TRUE(Box.Errors().empty()) << testing::JoinedLines(Box.Errors());
}

// "&Do not backup" goes on with the repair, as the user chose; the backup's
// question closed without an answer repairs nothing.
TEST_F(MainWindow, RepairWithoutItsBackupGoesOnOnlyWhenTheUserSaysSo) {
  TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  for (int i = 0; i < 2; ++i) p.Key(Qt::Key_A, Qt::AltModifier);
  DamageTheTree(p.Db());
  const std::map<std::string, std::string> before = CollectionBytes(p.Db());
  TDialogAnswer ok;
  ok.Tick = {TRepairBox::MakeBackup};
  ok.Answer(true);
  Box.Choose("", "Do you want to back up the collection?");
  p.Key(Qt::Key_F12, Qt::ControlModifier);
  ASSERT_TRUE(ok.Shown);
  EXPECT_EQ(+p.Db().GetContentsRecord(1).ChildCount, 7) << "closed: not repaired";
  EXPECT_EQ(CollectionBytes(p.Db()), before);

  TDialogAnswer again;
  again.Tick = {TRepairBox::MakeBackup};
  again.Answer(true);
  Box.Choose("D", "Do you want to back up the collection?");
  p.Key(Qt::Key_F12, Qt::ControlModifier);
  ASSERT_TRUE(again.Shown);
  ASSERT_TRUE(p.Db().CollectionOpen);
  EXPECT_EQ(+p.Db().GetContentsRecord(1).ChildCount, 2) << "repaired without a backup";
  EXPECT_FALSE(fs::exists(fs::path(p.Db().CollectionPath).parent_path() / "backup"));
  EXPECT_TRUE(Box.Errors().empty()) << testing::JoinedLines(Box.Errors());
}

TEST_F(MainWindow, RepairStopsWhenItsBackupCannotBeMadeAndNothingChanges) {
  TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  for (int i = 0; i < 2; ++i) p.Key(Qt::Key_A, Qt::AltModifier);
  DamageTheTree(p.Db());
  // The backup folder of the collection, which nothing can be written into.
  const fs::path backups = Folder.Path() / "backups";
  fs::create_directories(backups);
  p.Db().Settings.LastFolders[10] = backups.string();
  Box.Choose("B", "Do you want to back up the collection?");
  p.ClickMenu({"MIFile", "MIFileTools", "MIQuickBackup"});
  ASSERT_EQ(std::distance(fs::directory_iterator(backups), fs::directory_iterator()), 2) << "a first backup is made";
  fs::remove_all(backups);
  fs::create_directories(backups);
  TImmutableFile locked(backups.string());
  if (!locked.Set()) GTEST_SKIP() << "no immutable folders here";
  const std::map<std::string, std::string> before = CollectionBytes(p.Db());
  Box.Clear();

  TDialogAnswer ok;
  ok.Tick = {TRepairBox::MakeBackup};
  ok.Answer(true);
  Box.Choose("B", "Location: " + backups.string());
  p.Key(Qt::Key_F12, Qt::ControlModifier);
  ASSERT_TRUE(ok.Shown);
  ASSERT_FALSE(Box.Errors().empty()) << "the copy's own failure";
  EXPECT_EQ(Box.Informations(), std::vector<std::string>{"The collection has not been repaired: its backup could not "
                                                         "be made\r\nNothing in the collection was changed"});
  ASSERT_TRUE(p.Db().CollectionOpen);
  EXPECT_EQ(+p.Db().GetContentsRecord(1).ChildCount, 7) << "not repaired";
  EXPECT_TRUE(desktop.Opened.empty()) << "no report";
  EXPECT_EQ(CollectionBytes(p.Db()), before);
}

// The opening finds damage the repair mends and asks; Yes runs the repair
// once the collection is shown.
TEST_F(MainWindow, DamageFoundAtOpeningIsRepairedWhenTheUserSaysYes) {
  TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  for (int i = 0; i < 2; ++i) p.Key(Qt::Key_A, Qt::AltModifier);
  const std::string first = p.Db().CollectionPath;
  TContentsRecord root = p.Db().GetContentsRecord(1);
  root.DescendantCount += 5;
  p.Db().SetContentsRecord(1, root);
  Files.Accept(Base("Other"));
  p.ClickMenu({"MIFile", "ActNew"});
  Box.Clear();

  TDialogAnswer ok;
  ok.Answer(true);
  Box.Answer(mrYes, "Do you want to repair the collection now?");
  Files.Accept(first + ".Kno");
  p.ClickMenu({"MIFile", "ActOpen"});
  QApplication::processEvents();
  ASSERT_TRUE(ok.Shown) << "the repair ran";
  EXPECT_EQ(Box.PendingAnswers(), 0u);
  ASSERT_FALSE(Box.Errors().empty());
  EXPECT_NE(Box.Errors()[0].find("File > Repair collection (Ctrl+F12)"), std::string::npos) << Box.Errors()[0];
  ASSERT_TRUE(p.Db().CollectionOpen);
  EXPECT_EQ(p.Db().CollectionPath, first);
  EXPECT_EQ(+p.Db().GetContentsRecord(1).DescendantCount, p.Db().DataRecord.TotalElements - 1);
  EXPECT_FALSE(RepairRunning);
}

// The bounds the repair keeps on A-Factors, U-Factors, intervals and last
// repetitions: each case damages an element of its own just beyond its
// bound or just inside it, and one repair from the menu mends the first
// kind, with its line in the report, and leaves the second as it was.
TEST_F(MainWindow, RepairKeepsFactorsIntervalsAndLastRepetitionsWithinTheirBounds) {
  TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  TDatabase& db = p.Db();
  const int32_t today = db.GetToday();
  ASSERT_EQ(today, 1) << "a new collection starts today: the due day 14601 comes with an interval of 14600";
  const auto aFactor = AFactorLine;
  const auto uFactor = [&db](const char* value) { return UFactorLine(db, value); };
  const auto tooLong = TooLongIntervalLine;
  const TReportLine dueTooLate = DueTooLateLine(db);
  const TReportLine dueAnyDay = [](int32_t n) { return " for item #" + std::to_string(n); };
  const TReportLine lastInFuture = LastRepetitionInFutureLine();
  const TLearningBoundCase cases[] = {
      {"topic A-Factor below 1.01", etTopic, 0, [](TItemInfo& r) { r.AFactor = 1009; }, aFactor("1.009", "Topic"), {},
       [](const TItemInfo& r) { EXPECT_EQ(+r.AFactor, 1010); }},
      {"topic A-Factor at 1.01", etTopic, 0, [](TItemInfo& r) { r.AFactor = 1010; }, {}, aFactor("1.010", "Topic"),
       [](const TItemInfo& r) { EXPECT_EQ(+r.AFactor, 1010); }},
      {"item A-Factor below 1.2", etItem, 0, [](TItemInfo& r) { r.AFactor = 1199; }, aFactor("1.199", "Item"), {},
       [](const TItemInfo& r) { EXPECT_EQ(+r.AFactor, 1300); }},
      {"item A-Factor at 1.2", etItem, 0, [](TItemInfo& r) { r.AFactor = 1200; }, {}, aFactor("1.200", "Item"),
       [](const TItemInfo& r) { EXPECT_EQ(+r.AFactor, 1200); }},
      {"task A-Factor below 1.01", etTopic, 0,
       [](TItemInfo& r) {
         r.ElementType = etTask;
         r.AFactor = 1000;
       },
       {}, aFactor("1.000", "Topic"), [](const TItemInfo& r) { EXPECT_EQ(+r.AFactor, 1000); }},
      // A first interval above 60 days: its own rule below stays out.
      {"U-Factor below 1", etItem, 61, [](TItemInfo& r) { r.UFactor = 999; },
       uFactor("0.999"), {}, [](const TItemInfo& r) { EXPECT_EQ(+r.UFactor, 1600); }},
      {"U-Factor at 1", etItem, 61, [](TItemInfo& r) { r.UFactor = 1000; },
       {}, uFactor("1.000"), [](const TItemInfo& r) { EXPECT_EQ(+r.UFactor, 1000); }},
      {"U-Factor above 60", etItem, 61, [](TItemInfo& r) { r.UFactor = 60001; },
       uFactor("60.001"), {}, [](const TItemInfo& r) { EXPECT_EQ(+r.UFactor, 60000); }},
      {"U-Factor at 60", etItem, 61, [](TItemInfo& r) { r.UFactor = 60000; },
       {}, uFactor("60.000"), [](const TItemInfo& r) { EXPECT_EQ(+r.UFactor, 60000); }},
      {"first interval of 60 days", etItem, 60, [](TItemInfo& r) { r.UFactor = 7000; }, uFactor("7.000"), {},
       [](const TItemInfo& r) { EXPECT_EQ(+r.UFactor, 60000); }},
      {"first interval of 61 days", etItem, 61, [](TItemInfo& r) { r.UFactor = 7001; }, {}, uFactor("7.001"),
       [](const TItemInfo& r) { EXPECT_EQ(+r.UFactor, 7001); }},
      {"U-Factor of a pending item", etItem, 0, [](TItemInfo& r) { r.UFactor = 500; }, {}, uFactor("0.500"),
       [](const TItemInfo& r) { EXPECT_EQ(+r.UFactor, 500); }},
      {"interval beyond 14600 days", etItem, 3, [](TItemInfo& r) { r.Interval = 14601; }, tooLong(14601), dueAnyDay,
       [](const TItemInfo& r) { EXPECT_EQ(+r.Interval, 10); }},
      {"next repetition on day 14600", etItem, 3,
       [today](TItemInfo& r) {
         r.LastRepetition = static_cast<int16_t>(today);
         r.Interval = static_cast<uint16_t>(14600 - today);
       },
       {}, dueAnyDay, [today](const TItemInfo& r) { EXPECT_EQ(+r.Interval, 14600 - today); }},
      {"next repetition after day 14600", etItem, 3,
       [today](TItemInfo& r) {
         r.LastRepetition = static_cast<int16_t>(today);
         r.Interval = static_cast<uint16_t>(14601 - today);
       },
       dueTooLate, tooLong(14601 - today),
       [today](const TItemInfo& r) {
         EXPECT_EQ(+r.LastRepetition, today);
         EXPECT_EQ(+r.Interval, 10);
       }},
      {"last repetition tomorrow", etItem, 3,
       [today](TItemInfo& r) { r.LastRepetition = static_cast<int16_t>(today + 1); }, lastInFuture, {},
       [today](const TItemInfo& r) { EXPECT_EQ(+r.LastRepetition, today); }},
      {"last repetition today", etItem, 3, [](TItemInfo&) {}, {}, lastInFuture,
       [today](const TItemInfo& r) { EXPECT_EQ(+r.LastRepetition, today); }},
  };
  const TDamagedBounds damaged = DamageBounds(db, cases);
  TDialogAnswer ok;
  ok.Answer(true);
  p.Key(Qt::Key_F12, Qt::ControlModifier);
  ASSERT_TRUE(ok.Shown);
  ASSERT_TRUE(p.Db().CollectionOpen);
  std::ifstream in(fs::path(p.Db().CollectionPath) / "reports" / "Recover.txt");
  const std::string report{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ExpectBoundsMended(p.Db(), cases, damaged, report);
  TConsistencyOptions options;
  options.Retention = false;
  const auto faults = CheckCollectionConsistency(p.Db(), options);
  EXPECT_TRUE(faults.empty()) << (faults.empty() ? "" : faults[0]);
}

// The registry, filespace and lexicon steps run from the same route when
// their boxes are checked, and the collection comes back with its titles.
TEST_F(MainWindow, RepairWithRegistriesFilespaceAndLexiconKeepsTheCollectionsTexts) {
  TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  for (int i = 0; i < 2; ++i) p.Key(Qt::Key_A, Qt::AltModifier);
  const int32_t elements = p.Db().GetElementCount();
  std::vector<std::string> titles;
  for (int32_t e = 1; e <= elements; ++e) titles.push_back(p.Db().GetTitleText(e));
  TDialogAnswer ok;
  ok.Tick = {TRepairBox::RebuildRegistries, TRepairBox::VerifyFilespace, TRepairBox::RebuildLexicon};
  ok.Answer(true);
  p.Key(Qt::Key_F12, Qt::ControlModifier);
  ASSERT_TRUE(ok.Shown);
  ASSERT_TRUE(p.Db().CollectionOpen);
  EXPECT_FALSE(RepairRunning);
  const fs::path report = fs::path(p.Db().CollectionPath) / "reports" / "Recover.txt";
  std::ifstream in(report);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find("Recovering registries and filespace references"), std::string::npos) << text;
  EXPECT_NE(text.find("Building new lexicon"), std::string::npos) << text;
  ASSERT_EQ(p.Db().GetElementCount(), elements);
  for (int32_t e = 1; e <= elements; ++e) EXPECT_EQ(p.Db().GetTitleText(e), titles[static_cast<size_t>(e) - 1]);
  TConsistencyOptions options;
  options.Retention = false;
  const auto faults = CheckCollectionConsistency(p.Db(), options);
  EXPECT_TRUE(faults.empty()) << (faults.empty() ? "" : faults[0]);
  EXPECT_TRUE(Box.Errors().empty()) << testing::JoinedLines(Box.Errors());
}

// A repair cancelled anywhere keeps only what the steps it finished wrote:
// nothing a step set in memory before its own end is written at the
// closing, and no undo copy, temporary or info\ file is left. The damage of
// the collection, a default text font the font registry does not have, is
// cleared only with the rebuilt registries put in place. Each test ticks the
// steps of a repair and cancels it at each of its polls in turn, one repair
// each, until a repair is not cancelled.
class RepairCancel : public MainWindow {
 protected:
  struct TRow {
    const char* Name;
    std::vector<TRepairBox> Tick;  // clicked in the dialog, whose basic checkup is ticked
    bool MendsTheFont;             // the registry step runs
    // A report line written only once the registry step ended; nullptr:
    // no step after it polls.
    const char* AfterRegistries;
  };

  // Every box ticked but the backup's, the lexicon's as asked.
  static TRow EveryStep(const char* name, bool lexicon) {
    TRow row{name,
             {TRepairBox::RebuildRegistries, TRepairBox::VerifyTranslation, TRepairBox::VerifyTasklists,
              TRepairBox::VerifyFilespace, TRepairBox::VerifyRepHistory},
             true,
             "Verifying OLE filespace"};
    if (lexicon) row.Tick.push_back(TRepairBox::RebuildLexicon);
    return row;
  }

  // The program on a collection of two items, a translation registry, whose
  // box the dialog offers with the registries', and `pending` pending items
  // more, 25 of them titled.
  void Start(TProgram& p, int pending) {
    p.Start();
    p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
    for (int i = 0; i < 2; ++i) p.Key(Qt::Key_A, Qt::AltModifier);
    p.Db().Settings.TranslationLanguage = "French";
    p.Db().CreateTranslationRegistry();
    ASSERT_NE(p.Db().Registries.TranslationRegistry, nullptr);
    for (int i = 0; i < pending; ++i) {
      const int32_t e = AddPendingElement(p.Db());
      if (i < 25) p.Db().SetTitleText(e, "Pending " + std::to_string(i));
    }
  }

  void CancelAtEachPoll(TProgram& p, const TRow& row) {
    SCOPED_TRACE(row.Name);
    const fs::path report = fs::path(p.Db().CollectionPath) / "reports" / "Recover.txt";
    // A repair of the same steps run to its end first: whatever else it
    // would set right is set right, and the font is the only damage left.
    TDialogAnswer first;
    first.Tick = row.Tick;
    first.Answer(true);
    p.Key(Qt::Key_F12, Qt::ControlModifier);
    ASSERT_TRUE(first.Shown);
    fs::remove(report);
    IRegistry* fonts = p.Db().GetRegistry(rkFont);
    ASSERT_NE(fonts, nullptr);
    const std::string font = std::to_string(fonts->CountMemberRecords() + 3);
    p.Db().Settings.TextFont = fonts->CountMemberRecords() + 3;
    // Closed and opened again, as the repair does, with nothing repaired:
    // what any closing writes is written now.
    const std::string kno = p.Db().KnoPath();
    Files.Accept(Base((std::string("Other ") + row.Name).c_str()));
    p.ClickMenu({"MIFile", "ActNew"});
    Files.Accept(kno);
    Box.Answer(mrNo, "Do you want to repair the collection now?");
    p.ClickMenu({"MIFile", "ActOpen"});
    ASSERT_TRUE(p.Db().CollectionOpen);
    ASSERT_EQ(Box.PendingAnswers(), 0u) << "the opening tells the font";
    const std::map<std::string, std::string> before = CollectionBytes(p.Db());
    ASSERT_NE(before.at("collection.ini").find("Text Font=" + font + "\r\n"), std::string::npos);
    // The same with the font mended.
    std::map<std::string, std::string> mended = before;
    std::string& ini = mended.at("collection.ini");
    ini.replace(ini.find("Text Font=" + font), font.size() + 10, "Text Font=0");
    int cancelledBefore = 0, cancelledAfterRegistries = 0;
    for (int polls = 0;; ++polls) {
      TScriptedProgress progress;
      progress.CancelAfterPolls(polls);
      TDialogAnswer ok;
      ok.Tick = row.Tick;
      ok.Answer(true);
      Box.Clear();
      p.Key(Qt::Key_F12, Qt::ControlModifier);
      ASSERT_TRUE(ok.Shown);
      ASSERT_TRUE(p.Db().CollectionOpen);
      // The report says what the repair found before the cancel.
      const std::string said = TTempFolder::Read(report);
      fs::remove(report);
      if (progress.Polls() <= polls) break;  // not cancelled: the repair ran to its end
      const bool registriesEnded = row.AfterRegistries != nullptr && said.find(row.AfterRegistries) != std::string::npos;
      ++(registriesEnded ? cancelledAfterRegistries : cancelledBefore);
      const std::string at = said.substr(said.size() - std::min<size_t>(said.size(), 400));
      ASSERT_EQ(ChangedFiles(registriesEnded ? mended : before, CollectionBytes(p.Db())), std::vector<std::string>{})
          << "cancelled at poll " << polls + 1 << ", the report ending " << at;
    }
    EXPECT_GT(cancelledBefore, 0) << "the repair polls";
    if (row.AfterRegistries) EXPECT_GT(cancelledAfterRegistries, 0) << "a step after the registries' polls";
    if (row.MendsTheFont) EXPECT_EQ(p.Db().Settings.TextFont, 0) << "the repair that ran to its end mends the font";
  }
};

TEST_F(RepairCancel, RegistriesAloneCancelledAtEachPoll) {
  TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  Start(p, 0);
  CancelAtEachPoll(p, {"registries alone", {TRepairBox::BasicCheckup, TRepairBox::RebuildRegistries}, true, nullptr});
}

TEST_F(RepairCancel, EveryStepCancelledAtEachPoll) {
  TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  Start(p, 0);
  CancelAtEachPoll(p, EveryStep("every step", true));
  EXPECT_TRUE(RepairOptions.VerifyTranslation) << "the translation was verified";
}

// Over a thousand elements the steps that poll every few hundred elements
// or every ten members are cancelled in their middle too: the basic
// checkup, the filespace's texts, the repetition history and the
// retention. The lexicon, which a finished step rebuilds with the new
// texts, is the small collection's.
TEST_F(RepairCancel, BasicCheckupOverAThousandElementsCancelledAtEachPoll) {
  TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  Start(p, 1000);
  CancelAtEachPoll(p, {"basic checkup", {}, false, nullptr});
}

TEST_F(RepairCancel, EveryStepButTheLexiconOverAThousandElementsCancelledAtEachPoll) {
  TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  Start(p, 1000);
  CancelAtEachPoll(p, EveryStep("every step but the lexicon", false));
}

// The collection's "Compile Lexicon" setting holds for the collection the
// repair opens and for the one it gives back: texts added after the repair
// feed the lexicon.
TEST_F(MainWindow, RepairKeepsTheCollectionsCompileLexiconSetting) {
  TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  ASSERT_TRUE(p.Db().CollectionIni);
  p.Db().CollectionIni->WriteBool("Access", "Compile Lexicon", true);
  p.Db().ReadCollectionIni();
  TDialogAnswer ok;
  ok.Tick = {TRepairBox::RebuildRegistries, TRepairBox::RebuildLexicon};
  ok.Answer(true);
  p.Key(Qt::Key_F12, Qt::ControlModifier);
  ASSERT_TRUE(ok.Shown);
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.Db().GetRegistry(rkText)->AddMember("zebra crossing");
  int32_t word = 0;
  EXPECT_TRUE(p.Db().GetRegistry(rkLexicon)->FindMember("zebra", word));
  EXPECT_TRUE(p.Db().Settings.CompileLexicon);
  CompileLexicon = false;
}

}  // namespace
}  // namespace kv::testing
