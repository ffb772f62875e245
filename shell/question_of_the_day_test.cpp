// The question of the day over its tips file: reading pairs in either case,
// taking them with and without removing, moving the shown pair to the end,
// the end of the set, and writing the file back.
#include "shell/question_of_the_day.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/paths.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

std::string ReadTips(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteTips(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

TEST(QuestionSet, TakesPairsInEitherCaseAndRemovesWhatItPasses) {
  struct Case {
    const char* text;
    bool remove;
    const char *question, *answer;
    size_t linesLeft;
  };
  const Case cases[] = {
      // Lower-case marks read like upper-case ones; CR LF and LF alike.
      {"q: Capital of France?\r\na: Paris\r\n \r\nQ: Two?\r\nA: 2\r\n", false, "Capital of France?", "Paris", 5},
      {"q: Capital of France?\r\na: Paris\r\n \r\nQ: Two?\r\nA: 2\r\n", true, "Capital of France?", "Paris", 3},
      // Lines before the question and between it and its answer are passed.
      {"comment\nQ: First\nnote\nQ: Second\nA: its answer\nQ: Third\n", true, "First", "its answer", 1},
      // A question without an answer line after it has an empty answer.
      {"Q: Alone\n", true, "Alone", "", 0},
  };
  for (const Case& c : cases) {
    TQuestionSet set;
    set.Parse(c.text);
    const TTip tip = set.Take(c.remove);
    EXPECT_TRUE(tip.Found) << c.text;
    EXPECT_EQ(tip.Question, c.question) << c.text;
    EXPECT_EQ(tip.Answer, c.answer) << c.text;
    EXPECT_EQ(set.Lines.size(), c.linesLeft) << c.text;
  }
  // "Q:" without its blank is no question, and an answer needs one before it.
  TQuestionSet none;
  none.Parse("Q:no blank\nA: an answer\n\n");
  EXPECT_FALSE(none.Take(true).Found);
  EXPECT_TRUE(none.Lines.empty());
}

TEST(QuestionSet, NextQuestionMovesTheEditedPairToTheEnd) {
  TQuestionSet set;
  set.Parse("Q: One\nA: 1\nQ: Two\nA: 2\n");
  set.MoveToEnd("One, edited", "1!");
  EXPECT_EQ(set.Text(), "Q: Two\r\nA: 2\r\nq: One, edited\r\na: 1!\r\n \r\n");
  EXPECT_EQ(set.Take(false).Question, "Two");
}

class QuestionFile : public ::testing::Test {
 public:
  TTempFolder Folder;
  fs::path File = Folder.Path() / "tips.txt";
  testing::TScriptedMessageBox Box;
  bool ShowTips = true;
};

TEST_F(QuestionFile, DeleteAndCloseRewriteTheFileAndTheLastPairDeletesIt) {
  WriteTips(File, "Q: One\nA: 1\nQ: Two\nA: 2\n");
  TQuestionOfTheDay q(File.string(), ShowTips);
  q.Load();
  ASSERT_TRUE(q.ShowNext());
  EXPECT_EQ(q.Shown().Question, "One");
  ASSERT_TRUE(q.Delete());
  EXPECT_EQ(q.Shown().Question, "Two");
  q.Store();
  EXPECT_EQ(ReadTips(File), "Q: Two\r\nA: 2\r\n");
  // "Remember" takes the last pair: nothing is left, the file goes.
  EXPECT_EQ(q.TakeFirst().Answer, "2");
  EXPECT_FALSE(q.ShowNext());
  EXPECT_EQ(Box.Informations(), std::vector<std::string>{"No more questions"});
  EXPECT_FALSE(ShowTips);
  q.Store();
  EXPECT_FALSE(fs::exists(File));
}

TEST_F(QuestionFile, AReadOnlyFileKeepsItsQuestions) {
  WriteTips(File, "Q: One\nA: 1\n");
  fs::permissions(File, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  TQuestionOfTheDay q(File.string(), ShowTips);
  q.Load();
  ASSERT_TRUE(q.ShowNext());
  q.TakeFirst();
  q.Store();
  EXPECT_EQ(ReadTips(File), "Q: One\nA: 1\n");
}

// The questions shipped beside the program: each a question with its own
// answer, all of them shown one after the other and none twice.
TEST_F(QuestionFile, TheShippedQuestionsArePairsOfAQuestionAndItsAnswer) {
  const fs::path shipped = DefaultProgramFolder() / "bin" / "tips.txt";
  ASSERT_TRUE(fs::exists(shipped)) << shipped;
  fs::copy_file(shipped, File);
  TQuestionOfTheDay q(File.string(), ShowTips);
  q.Load();
  std::set<std::string> seen;
  while (q.ShowNext()) {
    const TTip tip = q.TakeFirst();
    EXPECT_FALSE(tip.Question.empty());
    EXPECT_FALSE(tip.Answer.empty()) << tip.Question;
    EXPECT_EQ(tip.Question.back(), '?') << tip.Question;
    EXPECT_TRUE(seen.insert(tip.Question).second) << tip.Question;
  }
  EXPECT_GE(seen.size(), 10u);
  EXPECT_EQ(Box.Informations(), std::vector<std::string>{"No more questions"});
}

TEST_F(QuestionFile, AMissingFileSwitchesTheQuestionsOff) {
  TQuestionOfTheDay q(File.string(), ShowTips);
  q.Load();
  EXPECT_FALSE(ShowTips);
  EXPECT_FALSE(fs::exists(File));
}

}  // namespace
}  // namespace kv
