// The import of element text and of the learning-process backup into a
// scratch collection: blocks as people and other programs write them (a
// block numbered 0, keys out of order, a decimal comma, no line after the
// last block), parents found through the file's own numbers, and a backup
// whose profile is taken only from beside it.
#include "exchange/import_collection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "collection/component_data.h"
#include "collection/consistency_check.h"
#include "collection/database.h"
#include "collection/element_text.h"
#include "collection/item_texts.h"
#include "foundation/day_numbers.h"
#include "foundation/document_text.h"
#include "testing/memorized_elements.h"
#include "testing/scratch_collection.h"
#include "testing/recording_desktop.h"
#include "testing/scripted_dialogs.h"

namespace fs = std::filesystem;

namespace kv {
namespace {

using testing::TScratchCollection;

// The keys go in as they stand between the Type line and the end line, so they must be empty or
// end with a newline; otherwise the end line would run on from the last key.
std::string InfoBlock(int n, const std::string& title, const std::string& type, const std::string& keys) {
  return "Begin ElementInfo #" + std::to_string(n) + "\nTitle=" + title + "\nType=" + type + "\n" + keys +
         "End ElementInfo #" + std::to_string(n) + "\n";
}

// A full set of keys in the order the import accepts. Two values are there to be checked:
// AFactor=2,500 must be stored as 2500, that is in thousandths, and RepetitionHistory=77 must not
// be taken over as a history link.
const char* const FullKeys =
    "Status=Dismissed\nFirstGrade=0\nOrdinal=10.000000\nRepetitions=0\nLapses=0\nInterval=0\n"
    "LastRepetition=0\nAFactor=2,500\nUFactor=1.000\nRepetitionHistory=77\nForgettingIndex=10\n";

// Each test gets its own fixture and so its own scratch collection; nothing one test imports can
// be seen by another.
class ImportCollection : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so the tests may use S.Db without
  // asking whether it is open.
  void SetUp() override { ASSERT_TRUE(S.Open()); }
  // A folder of the tree that waits for nothing.
  int32_t Folder(const std::string& title) {
    const int32_t e = S.AddElement(etTopic, 1, title);
    S.Db.DismissElement(e);
    return e;
  }
  std::string Write(const std::string& name, const std::string& text) {
    // The file lies inside the scratch collection's folder. Binary mode keeps \r\n and \n just as
    // the test wrote them, and the unnamed stream is closed at the end of its statement, so the
    // text is complete on disk before the path is returned.
    const fs::path file = S.Folder.Path() / name;
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
  }
  // The import's report, where its error entries go.
  std::string Report(const std::string& name) {
    // The search takes in subfolders and stops at the first file of that name. With no report the
    // result is empty, so a test that looks for a line fails; a test that expects a line to be
    // absent would pass without any report.
    for (const auto& e : fs::recursive_directory_iterator(S.Folder.Path()))
      if (e.path().filename() == name + ".txt") {
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
      }
    return {};
  }
  // Direct children only, in sibling order. Tests rely on that order when they take top[0] for the
  // first block imported and back() for the latest.
  std::vector<int32_t> Children(int32_t parent) {
    std::vector<int32_t> out;
    for (int32_t c = S.Db.GetFirstChild(parent); c != 0; c = S.Db.GetNextSibling(c)) out.push_back(c);
    return out;
  }
  void ExpectConsistent() {
    const auto faults = CheckCollectionConsistency(S.Db);
    EXPECT_TRUE(faults.empty()) << testing::JoinedLines(faults);
  }
  TScratchCollection S;
  testing::TRecordingDesktop Desktop;  // the reports are opened
};

TEST(ElementTextBlocks, ABlockWithoutAPositiveNumberIsDroppedWhole) {
  // Four blocks, numbered 0, x, -3 and 4, of which only the last may survive. The stray first line
  // must not turn up in it either, which is why its front line is compared.
  std::istringstream in(
      "noise\nBegin Element #0\nTitle=zero\nEnd Element #0\n\nBegin Element #x\nEnd Element #x\n"
      "Begin Element #-3\nEnd Element #-3\nBegin Element #4\nParent=0\nEnd Element #4\n");
  std::vector<std::string> list;
  std::vector<std::vector<std::string>> blocks;
  // True with an empty list means a dropped block, not the end of the file, so the loop has to go
  // on; only false ends it.
  while (ReadElementBlock(in, list))
    if (!list.empty()) blocks.push_back(list);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].front(), "Begin Element #4");
  EXPECT_EQ(blocks[0].back(), "End Element #4");
  // A blank after the number is accepted, a letter is not: "12 " gives 12 and "1x" gives 0. Zero
  // stands for every header that has no positive number.
  EXPECT_EQ(ElementBlockNumber("Begin Element #12 "), 12);
  EXPECT_EQ(ElementBlockNumber("Begin Element #0"), 0);
  EXPECT_EQ(ElementBlockNumber("Begin Element #-1"), 0);
  EXPECT_EQ(ElementBlockNumber("Begin Element #1x"), 0);
}

TEST_F(ImportCollection, ElementTextBuildsItsTreeUnderTheAnchorWhateverTheFileSays) {
  const int32_t anchor = Folder("Anchor");
  // Block 10 names parent 0 and block 12 parent -4, neither of them an element of the file, so
  // both land under the anchor. Block 11 names 10 and must land under the element made for that
  // number. Block 0 is dropped.
  const std::string file = Write(
      "blocks.txt",
      "Begin Element #10\nSource=/elsewhere/Other\nParent=0\nParentTitle=\n" +
          InfoBlock(10, "Chapter", "Topic", FullKeys) + "End Element #10\n\n" +
          "Begin Element #0\nTitle=dropped\nEnd Element #0\n\n" +
          "Begin Element #11\nParent=10\nParentTitle=Chapter\n" +
          InfoBlock(11, "Out of order", "item", "Status=Pending\nRepetitions=3\nFirstGrade=0\n") +
          "End Element #11\n\n" + "Begin Element #12\nParent=-4\nParentTitle=\n" +
          InfoBlock(12, "Negative parent", "Topic", FullKeys) + "End Element #12");  // no line after it
  TElementTextImport run(S.Db, TImportKind::ElementText, anchor);
  ASSERT_TRUE(run.Run(file));
  // Four blocks are in the file; the one numbered 0 is not counted.
  EXPECT_EQ(run.Counts().Scanned, 3);
  const std::vector<int32_t> top = Children(anchor);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(S.Db.GetTitleText(top[0]), "Chapter");
  EXPECT_EQ(S.Db.GetTitleText(top[1]), "Negative parent");
  const TItemInfo chapter = S.Db.GetItemInfo(top[0]);
  EXPECT_EQ(+chapter.ElementType, etTopic);
  EXPECT_EQ(+chapter.AFactor, 2500);  // written with a decimal comma
  EXPECT_EQ(+chapter.HistoryHead, 0);  // the file's link means nothing here
  const std::vector<int32_t> under = Children(top[0]);
  ASSERT_EQ(under.size(), 1u);
  // Block 11 gives Repetitions where FirstGrade is due. Status, read before that point, is kept,
  // while the 3 must not reach the record.
  const TItemInfo outOfOrder = S.Db.GetItemInfo(under[0]);
  EXPECT_EQ(S.Db.GetTitleText(under[0]), "Out of order");
  EXPECT_EQ(+outOfOrder.ElementType, etItem);
  EXPECT_EQ(+outOfOrder.Status, esPending);
  EXPECT_EQ(+outOfOrder.Repetitions, 0);  // the key out of place and all after it keep their defaults
  EXPECT_EQ(run.ElementMap().count(0), 0u);
  EXPECT_EQ(run.ElementMap().at(11), under[0]);
  EXPECT_NE(Report("Text Import").find("Wrong token found in the parsed text file"), std::string::npos)
      << Report("Text Import");
  ExpectConsistent();
}

TEST_F(ImportCollection, BadValuesGetTheirDefaultsAndAReportLine) {
  // A wrong value costs only its own field, unlike a wrong key: the reader goes on to the next
  // one, so the bad ordinal, date and AFactor of this one block each get a report line. 31.02.2024
  // is well formed but no day of the calendar.
  const std::string file =
      Write("bad.txt", "Begin Element #5\nParent=x\nParentTitle=\n" +
                           InfoBlock(5, "Bad values", "Thing",
                                     "Status=Sleeping\nFirstGrade=0\nOrdinal=abc\nRepetitions=0\nLapses=0\n"
                                     "Interval=0\nLastRepetition=31.02.2024\nAFactor=fast\nUFactor=1.000\n"
                                     "RepetitionHistory=0\nForgettingIndex=10\n") +
                           "End Element #5\n\n");
  TElementTextImport run(S.Db, TImportKind::ElementText, 1);
  ASSERT_TRUE(run.Run(file));
  // The anchor is element 1 itself, which may have other children, so the new element is looked
  // for as the last of them.
  const int32_t e = Children(1).back();
  const TItemInfo info = S.Db.GetItemInfo(e);
  EXPECT_EQ(+info.ElementType, etItem);
  // The default is 3.500 in thousandths.
  EXPECT_EQ(+info.AFactor, 3500);
  EXPECT_EQ(+info.LastRepetition, 0);
  const std::string report = Report("Text Import");
  for (const char* line : {"Wrong parent x", "Wrong element type: Thing", "Wrong element status: Sleeping",
                           "Wrong ordinal: abc", "Wrong AFactor: fast", "Wrong date of the last repetition: 31.02.2024"})
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  ExpectConsistent();
}

TEST_F(ImportCollection, ComponentsComeInOnTheSecondPass) {
  // A round trip: an element built here is written out as text and imported again, and its
  // question and answer must come back unchanged.
  const int32_t source = S.AddPendingElement(etItem);
  TItemTexts texts;
  SetItemTexts(texts, "Capital of France?", "Paris");
  S.Db.BuildComponentsFromTexts(source, texts);
  TComponentData data(S.Db.ComponentData->Database);
  data.ParentElement = source;
  data.LoadElement(source);
  std::vector<std::string> lines;
  WriteElementText(S.Db, data, lines, {true, true});
  std::string plain;
  for (const auto& l : lines) plain += l + "\r\n";
  // The exports write the same lines indented by their blocks.
  std::ostringstream indented;
  WriteIndentedLines(indented, lines);
  // The same lines are imported twice, plain and indented, since the reader has to accept both
  // layouts.
  for (const std::string& text : {plain, indented.str()}) {
    // A new anchor in each round keeps the count of children at one; under a shared anchor the
    // second round would find two.
    const int32_t anchor = Folder("Imported");
    TElementTextImport run(S.Db, TImportKind::ElementText, anchor);
    ASSERT_TRUE(run.Run(Write("one.txt", text + "\r\n")));
    ASSERT_EQ(run.Counts().Imported, 1);
    const std::vector<int32_t> in = Children(anchor);
    ASSERT_EQ(in.size(), 1u);
    std::string q, a;
    S.Db.GetQuestionAndAnswer(in[0], q, a);
    EXPECT_EQ(q, "Capital of France?") << text;
    EXPECT_EQ(a, "Paris");
  }
  ExpectConsistent();
}

class LearningBackup : public ImportCollection {
 protected:
  // FirstDay is the date of this collection's own day 1, so the dates in the backup fall on the
  // same day numbers here. The profile is put in unchanged, which lets a test name a path from any
  // system.
  std::string Header(const std::string& profile) {
    return "Learning process backup: " + S.Db.CollectionPath + "\r\nCreated on 01.03.2024\r\n====\r\nFirstDay=" +
           FormatDateTime("dd.mm.yyyy", S.Db.DayToDate(1)) + "\r\nUserProfileFile=" + profile + "\r\n";
  }
};

TEST_F(LearningBackup, TheCollectionsOwnElementsGetTheirLearningDataBack) {
  const int32_t e = S.AddPendingElement(etItem);
  S.Db.SetTitleText(e, "Known");
  // Learned on days 1 and 4; today is day 6.
  S.Clock.AdvanceDays(5);
  // The cached day is cleared once the clock has moved, so that today is worked out again as 1 + 5
  // = 6; a day kept from before would lie ahead of the repetition on day 4.
  S.Db.TodayCache = 0;
  // The record agrees with the history below: two repetitions, no lapses, the last on day 4. With
  // other counts the import would make the record follow the history, and the values checked at
  // the end would no longer be these.
  const std::string keys =
      "Status=Memorized\nFirstGrade=4\nOrdinal=1.000000\nRepetitions=2\nLapses=0\nInterval=9\n"
      "LastRepetition=" + FormatDateTime("dd.mm.yyyy", S.Db.DayToDate(4)) +
      "\nAFactor=2.750\nUFactor=3.000\nRepetitionHistory=0\nForgettingIndex=10\n";
  // History lines carry a two-digit year, while LastRepetition above has four digits.
  const auto day = [&](int32_t d) { return FormatDateTime("dd.mm.yy", S.Db.DayToDate(d)); };
  // The second repetition has Int=3 because it falls on day 4, three days after the first on day
  // 1.
  const std::string history = "Begin RepHist #" + std::to_string(e) + "\nRep=1 Date=" + day(1) +
                              " Int=0 Grade=4 Laps=0 ElNo=2 AFactor=2.500 UFactor=1.000 FI=10\nRep=2 Date=" + day(4) +
                              " Int=3 Grade=4 Laps=0 ElNo=2 AFactor=2.750 UFactor=3.000 FI=10\nEnd RepHist #" +
                              std::to_string(e) + "\n";
  // Element 999 does not exist here. A learning import creates no elements, so its block must end
  // as a report line.
  const std::string file = Write(
      "backup.txt", Header("/etc/passwd") + "Begin Element #" + std::to_string(e) + "\nParent=1\nParentTitle=" +
                        S.Db.GetTitleText(1) + "\n" + InfoBlock(e, "Known", "Item", keys) + history + "End Element #" +
                        std::to_string(e) + "\n\nBegin Element #999\n" + InfoBlock(999, "Far", "Item", keys) +
                        "End Element #999\n\n");
  // The profile named in the file lies elsewhere: only its name is looked
  // for beside the backup, then the backup's own .LR1.
  S.Box.Answer(mrYes, "Cannot find user profile file: " + (S.Folder.Path() / "backup.LR1").string());
  TElementTextImport run(S.Db, TImportKind::LearningProcess, 1);
  ASSERT_TRUE(run.Run(file));
  // An answer left over would mean that the question about backup.LR1 was never asked.
  EXPECT_EQ(S.Box.PendingAnswers(), 0u);
  const TItemInfo info = S.Db.GetItemInfo(e);
  EXPECT_EQ(+info.Status, esMemorized);
  EXPECT_EQ(+info.Repetitions, 2);
  EXPECT_EQ(+info.Interval, 9);
  EXPECT_EQ(+info.AFactor, 2750);
  // The element added last has the highest number, so the count still equals e.
  EXPECT_EQ(S.Db.GetElementCount(), e);  // nothing was added
  EXPECT_NE(Report("Learning Import").find("Element beyond the size of the system: 999"), std::string::npos);
  // The backup's histories were never learned here: the retention records
  // are built again from the histories and agree with them.
  TConsistencyOptions options;
  options.Retention = true;
  options.ExactRetention = true;
  const auto faults = CheckCollectionConsistency(S.Db, options);
  EXPECT_TRUE(faults.empty()) << testing::JoinedLines(faults);
}

TEST_F(LearningBackup, AProfileOfTheWrongSizeIsRefusedAndTheRestImported) {
  Write("profile.dat", std::string(100, '\0'));
  const int32_t e = S.AddPendingElement(etItem);
  // The profile's folder is written the Windows way and does not belong to this collection. The
  // error expected below names profile.dat in the scratch folder, so the name must be split off at
  // the backslash on every platform.
  const std::string file = Write("backup.txt", Header("C:\\old\\profile.dat") + "Begin Element #" +
                                                   std::to_string(e) + "\nEnd Element #" + std::to_string(e) +
                                                   "\n\n");
  TElementTextImport run(S.Db, TImportKind::LearningProcess, 1);
  // A refused profile does not end the run, which still returns true.
  ASSERT_TRUE(run.Run(file));
  EXPECT_EQ(S.Box.Errors(),
            std::vector<std::string>{"Wrong size of the user profile file: " + (S.Folder.Path() / "profile.dat").string()});
  // The block has no ElementInfo, so the element keeps the status it had.
  EXPECT_EQ(+S.Db.GetItemInfo(e).Status, esPending);
}

TEST_F(LearningBackup, AWrongHeaderImportsNothing) {
  const int32_t e = S.AddPendingElement(etItem);
  // The element block itself is well formed, so the first line alone is the reason for the
  // refusal.
  const std::string file = Write("backup.txt", "Something else\r\nBegin Element #" + std::to_string(e) +
                                                   "\nEnd Element #" + std::to_string(e) + "\n\n");
  TElementTextImport run(S.Db, TImportKind::LearningProcess, 1);
  EXPECT_FALSE(run.Run(file));
  EXPECT_EQ(S.Box.Errors(), std::vector<std::string>{"Wrong header of the learning backup file\r\nSomething else"});
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST(ImportedScripts, ElementLinesFollowTheElementsMadeForThem) {
  // Element 13 is listed with 0, which must give the same line as a number that is not listed at
  // all.
  const std::unordered_map<int32_t, int32_t> made{{12, 340}, {13, 0}};
  // The whole line is replaced, so leading blanks and further words go, but its own line end
  // stays, \r\n, \n or none. 99999999999 does not fit 32 bits, yet it is a number and gives 0, not
  // the 1 of a word. Only a whole first word counts: "GOTO ELEMENT 12" and "elements 12" stay as
  // they are.
  struct {
    const char* Before;
    const char* After;
  } cases[] = {
      {"element 12 and more words\r\n", "ELEMENT 340\r\n"},
      {"  Topic\t12\n", "ELEMENT 340\n"},
      {"ELEMENT 99", "ELEMENT 0"},          // no element was made for it
      {"ELEMENT 13\n", "ELEMENT 0\n"},
      {"ELEMENT twelve\n", "ELEMENT 1\n"},  // no number
      {"ELEMENT\n", "ELEMENT 1\n"},
      {"ELEMENT 99999999999\n", "ELEMENT 0\n"},
      {"GOTO ELEMENT 12\nelements 12\n", "GOTO ELEMENT 12\nelements 12\n"},
      {"WAIT 5\r\nELEMENT 12\r\nEND", "WAIT 5\r\nELEMENT 340\r\nEND"},
  };
  for (const auto& c : cases) EXPECT_EQ(RenumberScriptLines(c.Before, made), c.After) << c.Before;
}

}  // namespace
}  // namespace kv
