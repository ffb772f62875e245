// The older versions' text form: the E-Factor scale, long lines cut into
// pieces and joined again, learning data, media references (never outside
// the text's folder), items with the line that starts the next one pushed
// back, the count scan, and the .fnt, .crv and .DAT readers.
#include "exchange/older_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "foundation/document_text.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

TEST(OlderText, EFactorsBecomeAFactorsOnOneScaleWithinTheirLimits) {
  const struct {
    double E, A;
  } cases[] = {{2.5, 4.62}, {1.3, 1.2}, {1.0, 1.2}, {3.3, 6.9}, {4.0, 6.9}};
  for (const auto& c : cases) {
    EXPECT_NEAR(EFactorToAFactor(c.E), c.A, 1e-9) << c.E;
    if (c.E >= 1.3 && c.E <= 3.3) {
      EXPECT_NEAR(AFactorToEFactor(c.A), c.E, 1e-9) << c.A;
    }
  }
  EXPECT_EQ(OlderFirstGrade(4.62), 5);
  EXPECT_EQ(OlderFirstGrade(EFactorToAFactor(2.0)), 4);
  EXPECT_EQ(OlderFirstGrade(EFactorToAFactor(1.7)), 3);
  EXPECT_EQ(OlderFirstGrade(1.2), 2);
}

TEST(OlderText, LongLinesAreCutAt33To64AndJoinedAgain) {
  // 150 characters without a blank: cut at 64 and 128, one line again.
  const std::string solid(150, 'x');
  TOlderText t;
  t.AddLine(solid);
  EXPECT_EQ(t.Pieces(), 3u);
  EXPECT_EQ(t.Text(), solid);

  // A blank at 40 and one at 20: the cut follows the last blank from 33 on.
  std::string words = std::string(19, 'a') + " " + std::string(19, 'b') + " " + std::string(40, 'c');
  TOlderText w;
  w.AddLine(words);
  w.AddLine("second line");
  EXPECT_EQ(w.Pieces(), 3u);
  EXPECT_EQ(w.Text(), words + "\r\nsecond line");

  // 65 characters stay one piece; the eleventh piece is lost.
  TOlderText edge;
  edge.AddLine(std::string(65, 'y'));
  EXPECT_EQ(edge.Pieces(), 1u);
  TOlderText many;
  for (int i = 0; i < 11; ++i) many.AddLine("line " + std::to_string(i));
  EXPECT_EQ(many.Pieces(), 10u);
  EXPECT_EQ(many.Text().find("line 10"), std::string::npos);
  EXPECT_NE(many.Text().find("line 9"), std::string::npos);
}

TEST(OlderText, LearningDataNeedsRepetitionsAndTheLastDate) {
  const TOlderLearning full = ParseOlderLearning("REP=3 LAP=1 EF=2.5 UF=1.7 INT=12 LAST=04.05.1999");
  EXPECT_TRUE(full.Present);
  EXPECT_EQ(full.Repetitions, 3);
  EXPECT_EQ(full.Lapses, 1);
  EXPECT_EQ(full.AFactor, 4620);
  EXPECT_EQ(full.UFactor, 1700);
  EXPECT_EQ(full.Interval, 12);
  EXPECT_EQ(full.LastDate, "04.05.1999");

  const TOlderLearning never = ParseOlderLearning("REP=1 LAP=0 EF=2.5 UF=1 INT=1 LAST=0");
  EXPECT_TRUE(never.Present);
  EXPECT_EQ(never.LastDate, "");
  // Without LAST= the item stays new, without REP= nothing is read.
  EXPECT_FALSE(ParseOlderLearning("REP=3 LAP=1 EF=2.5 UF=1.7 INT=12").Present);
  EXPECT_EQ(ParseOlderLearning("REP=3 LAP=1 EF=2.5 UF=1.7 INT=12").Repetitions, 0);
  EXPECT_FALSE(ParseOlderLearning("LAP=1 LAST=0").Present);
}

TEST(OlderText, MediaReferencesAndFilesOnlyBesideTheText) {
  const TOlderReference shared = ParseOlderReference("A C:\\KV7\\AV 12");
  EXPECT_EQ(shared.Kind, TOlderReferenceKind::Shared);
  EXPECT_EQ(shared.Folder, "C:\\KV7\\AV");
  EXPECT_EQ(shared.Number, 12);
  EXPECT_EQ(ParseOlderReference("C x 7").Kind, TOlderReferenceKind::Stored);
  EXPECT_EQ(ParseOlderReference("A x 0").Kind, TOlderReferenceKind::None);
  EXPECT_EQ(ParseOlderReference("X map.bmp").Kind, TOlderReferenceKind::None);
  const TOlderReference file = ParseOlderReference("L maps\\france.bmp");
  EXPECT_EQ(file.Kind, TOlderReferenceKind::File);
  EXPECT_EQ(ResolveBesideText("/texts", file.File), "/texts/maps/france.bmp");
  for (const char* refused : {"/etc/passwd", "\\\\server\\share\\x.wav", "C:\\x.wav", "..\\x.wav", "a/../../x.wav", ""})
    EXPECT_EQ(ResolveBesideText("/texts", refused), "") << refused;
}

TEST(OlderText, ItemsRunFromAQuestionToTheNextQuestionAfterAnAnswer) {
  std::istringstream in(
      "3\r\nQ: Capital of\r\nq: France?\r\nA: Paris\r\nB: L map.bmp\r\nW: A C:\\av 5\r\n"
      "I: REP=2 LAP=0 EF=2.5 UF=2 INT=4 LAST=0\r\nnot a tagged line\r\nQ: Without answer\r\nA: 1\r\nA: 2\r\n");
  TOlderItemReader reader(in);
  EXPECT_EQ(reader.Reported(), 3);
  TOlderItem item;
  ASSERT_TRUE(reader.Next(item));
  EXPECT_EQ(item.Question.Text(), "Capital of\r\nFrance?");
  EXPECT_EQ(item.Answer.Text(), "Paris");
  EXPECT_EQ(item.Image, "L map.bmp");
  EXPECT_EQ(item.Sound, "A C:\\av 5");
  EXPECT_EQ(item.Learning, "REP=2 LAP=0 EF=2.5 UF=2 INT=4 LAST=0");
  ASSERT_TRUE(reader.Next(item));
  EXPECT_EQ(item.Question.Text(), "Without answer");
  EXPECT_EQ(item.Answer.Text(), "1\r\n2");
  EXPECT_FALSE(reader.Next(item));

  // A first line that is no count is a line of the text.
  std::istringstream uncounted("Q: first\nA: one\n");
  TOlderItemReader second(uncounted);
  EXPECT_EQ(second.Reported(), -1);
  ASSERT_TRUE(second.Next(item));
  EXPECT_EQ(item.Question.Text(), "first");
}

TEST(OlderText, TheScanCountsItemsAndBlanksTheEndOfFileMarkOnDisk) {
  TTempFolder folder;
  const std::string file = (folder.Path() / "older.txt").string();
  std::ofstream(file, std::ios::binary) << std::string("Q: a\n  A: b\x1a\nQ: c\nQ: d\nA: e\nA: f\nB: g\n");
  EXPECT_EQ(ScanItemCount(file), 2);
  EXPECT_EQ(ReadFileToString(file), "Q: a\n  A: b \nQ: c\nQ: d\nA: e\nA: f\nB: g\n");
}

TEST(OlderText, FontsCurveAndFirstDay) {
  std::istringstream fonts("Arial\n12\n255\nBI\n" + std::string(60, 'F') + "\n10\n");
  TOlderFont q, a;
  ASSERT_TRUE(ReadOlderFonts(fonts, q, a));
  EXPECT_EQ(q.Face, "Arial");
  EXPECT_EQ(q.Size, 12);
  EXPECT_EQ(q.Color, 255);
  EXPECT_TRUE(q.Bold && q.Italic && !q.Underline && !q.StrikeOut);
  // The answer font stops where its lines end: what was read stays.
  EXPECT_EQ(a.Face, std::string(50, 'F'));
  EXPECT_EQ(a.Size, 10);
  EXPECT_EQ(a.Color, 0);

  std::string curve;
  for (int i = 1; i <= 45; ++i) curve += std::to_string(i) + "\n";
  std::istringstream c(curve);
  const std::vector<int32_t> numbers = ReadForgettingCurve(c);
  ASSERT_EQ(numbers.size(), 41u);
  EXPECT_EQ(numbers.back(), 41);

  const struct {
    const char* Text;
    int32_t Day;
  } days[] = {{"2900\n", 2899}, {"10000", 9999}, {"2899", 7}, {"10001", 7}, {"x", 7}, {"", 7}};
  for (const auto& d : days) {
    std::istringstream in(d.Text);
    EXPECT_EQ(ReadOlderFirstDay(in, 7), d.Day) << d.Text;
  }
}

}  // namespace
}  // namespace kv
