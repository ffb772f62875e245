// Names and small conversions shared by the whole program: element types and
// statuses, tree images, A-Factor scales, file kinds and colour scales.
#include <gtest/gtest.h>

#include "collection/component_data.h"
#include "collection/element_links.h"
#include "collection/element_names.h"
#include "collection/file_formats.h"
#include "collection/registry_services.h"
#include "collection/scale_colors.h"
#include "foundation/errors.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_dialogs.h"

namespace kv {
namespace {

// Codes past the last name (4 for types, 9 for statuses, 3 for tri-states) must give the fallback,
// which is empty by default.
TEST(ElementNames, NamesAndTheirReverseReadings) {
  EXPECT_EQ(ElementTypeName(etTopic), "Topic");
  EXPECT_EQ(ElementTypeName(etNeutral), "Neutral");
  EXPECT_EQ(ElementTypeName(4, "kept"), "kept") << "an unknown type leaves the text as it was";
  EXPECT_EQ(ElementStatusName(esDeleted), "Deleted");
  EXPECT_EQ(ElementStatusName(9, "kept"), "kept");
  EXPECT_EQ(TriStateName(0), "-");
  EXPECT_EQ(TriStateName(2), "True");
  EXPECT_EQ(TriStateName(3), "");

  testing::TScriptedMessageBox box;
  // The flag outlives the test, so its old value is kept and put back before ASSERT_EQ, which
  // leaves the test at once when it fails.
  const bool debug = DebugMode;
  DebugMode = true;
  EXPECT_EQ(StrToElementType("topic"), etTopic);
  EXPECT_EQ(StrToElementType("TaSk"), etTask);
  EXPECT_EQ(StrToElementStatus("Memorized"), esMemorized);
  EXPECT_EQ(StrToElementStatus("DELETED"), esDeleted);
  // Checked before the unknown texts are read: mixed case alone must not cause a report.
  EXPECT_TRUE(box.Shown().empty());
  EXPECT_EQ(StrToElementType("Article"), etItem) << "unknown types are read as items";
  EXPECT_EQ(StrToElementStatus("Lost"), esDismissed) << "unknown statuses as dismissed";
  DebugMode = debug;
  ASSERT_EQ(box.Shown().size(), 2u);
  EXPECT_NE(box.Shown()[0].Text.find("Wrong element type: Article"), std::string::npos);
  EXPECT_NE(box.Shown()[1].Text.find("Wrong element status: Lost"), std::string::npos);
}

// The rows cover each entry of the item and topic tables, then the special cases: a task keeps 7
// even when deleted, and a neutral element or a status past the last falls back to 2.
TEST(ElementNames, TreeImages) {
  struct {
    uint8_t Type, Status;
    int Index;
  } cases[] = {
      {etItem, esPending, 2},   {etItem, esMemorized, 1}, {etItem, esDismissed, 3},  {etItem, esDeleted, 2},
      {etTopic, esPending, 5},  {etTopic, esMemorized, 4}, {etTopic, esDismissed, 6}, {etTopic, esDeleted, 2},
      {etTask, esPending, 7},   {etTask, esDeleted, 7},    {etNeutral, esMemorized, 2}, {etItem, 7, 2},
  };
  // The rows list the type first while the function takes the status first; both are uint8_t, so a
  // swap would compile. The unary plus prints the codes as numbers, not as characters.
  for (const auto& c : cases) EXPECT_EQ(ElementStateIndex(c.Status, c.Type), c.Index) << +c.Type << "/" << +c.Status;
}

// Besides the ends and the middle of the scales, the rows check clamping (3.0 counts as 2.0 and
// gives 6.5) and the pairs that return the value untouched, even out of range, as 9.0 from item to
// item.
TEST(ElementNames, AFactorsMoveBetweenTheItemAndTopicScales) {
  struct {
    uint8_t From, To;
    double A, Expected;
  } cases[] = {
      {etTopic, etItem, 2.0, 6.5},  {etTopic, etItem, 1.05, 1.3},  {etTopic, etItem, 3.0, 6.5},
      {etItem, etTopic, 1.0, 1.05}, {etItem, etTask, 6.5, 2.0},    {etItem, etTopic, 3.9, 1.525},
      {etTopic, etTask, 2.7, 2.7},  {etItem, etItem, 9.0, 9.0},    {etItem, etNeutral, 4.0, 4.0},
  };
  for (const auto& c : cases) EXPECT_NEAR(ConvertAFactor(c.From, c.To, c.A), c.Expected, 1e-9) << c.A;

  TItemInfo info{};
  info.ElementType = etTopic;
  info.AFactor = 1525;
  ConvertElementAFactor(info, etItem);
  EXPECT_EQ(+info.AFactor, 3900);
  EXPECT_EQ(+info.ElementType, etTopic) << "the type is the caller's to change";
}

// Letter case must not matter to an extension, and an empty one counts as a program. A format
// number has meaning only within its kind: 3 is "-" for text but "BMP (KV7)" for images.
TEST(FileFormats, ExtensionsNameKindsAndFormats) {
  struct {
    const char* Extension;
    uint8_t Kind;
  } cases[] = {
      {"txt", rkText},  {"Html", rkText},   {"JPEG", rkImage}, {"png", rkImage}, {"wmf", rkImage}, {"Mp3", rkSound},
      {"m3u", rkSound}, {"mpeg", rkVideo}, {"WMV", rkVideo},  {"exe", rkProgram}, {"", rkProgram},
  };
  for (const auto& c : cases) EXPECT_EQ(ExtensionToRegistryKind(c.Extension), c.Kind) << c.Extension;
  struct {
    uint8_t Kind, Format;
    const char* Name;
  } names[] = {
      {rkText, 2, "HTML"},     {rkText, 3, "-"},     {rkImage, 3, "BMP (KV7)"}, {rkSound, 5, "Real Audio"},
      {rkVideo, 1, "MPG"},     {rkVideo, 2, "MPG"},  {rkProgram, 88, "Unsafe"}, {rkProgram, 44, "Safe"},
      {rkProgram, 2, "-"},     {rkTemplate, 3, "Template"}, {rkFont, 0, "none"}, {rkFont, 1, "-"},
      {rkCategory, 0, "none"}, {rkNone, 0, "-"},     {17, 0, "-"},
  };
  for (const auto& n : names) EXPECT_EQ(FileFormatName(n.Kind, n.Format), n.Name) << +n.Kind << "/" << +n.Format;
}

// Colours are written as 0xBBGGRR, so 0x004DFF is red 255, green 77 and blue 0. Values at or above
// the upper bound get the full shade.
TEST(ScaleColors, SharesBecomeShadesOfTheScale) {
  EXPECT_EQ(ScaleColor(TColorScale::Red, 0, 40, 75), 0xFFFFFF) << "below the range: white";
  EXPECT_EQ(ScaleColor(TColorScale::Red, 100, 40, 75), 0x004DFF) << "R 255, G 77, B 0";
  EXPECT_EQ(ScaleColor(TColorScale::Green, 100, 70, 100), 0x00FF4D);
  EXPECT_EQ(ScaleColor(TColorScale::Blue, 200, 10, 200), 0xFF4D00);
  // Half way: g = 128, h = round(89.6) = 90.
  EXPECT_EQ(DifficultyColor("57.5%"), 0x7FA5FF);
  // 85 is the middle of 70..100 and 105 that of 10..200, so the same two shades return in other
  // channels: 255 - 128 = 127 (0x7F) and 255 - 90 = 165 (0xA5).
  EXPECT_EQ(GreenScaleColor("85%"), 0x7FFFA5);
  EXPECT_EQ(BlueScaleColor("105%"), 0xFFA57F);
  // Text without a readable number gives the window colour instead of a shade.
  EXPECT_EQ(DifficultyColor("n/a%"), clWindow);
  EXPECT_EQ(DifficultyColor(""), clWindow);
}

TEST(ElementNames, OutstandingTextCountsThePendingGradeAndTheDrill) {
  testing::TScratchCollection s;
  ASSERT_TRUE(s.Open());
  s.Db.OutstandingItems = 5;
  s.Db.OutstandingTopics = 2;
  EXPECT_EQ(GetOutstandingText(s.Db), "5+2");
  s.Db.GradingPreview.PreviewItemCorrection = -1;
  // The text depends on the queue's length alone, so the number 7 plays no part in it.
  s.Db.FinalDrillQueue->Add(7, false);
  EXPECT_EQ(GetOutstandingText(s.Db), "4+2+1");
  s.Db.GradingPreview.DrillCorrection = -1;
  EXPECT_EQ(GetOutstandingText(s.Db), "4+2") << "the drill's count shows only while above 0";
}

TEST(ElementNames, CaptionsNameElementsOnOneLine) {
  testing::TScratchCollection s;
  ASSERT_TRUE(s.Open());
  const int32_t e = s.AddElement(etTopic, 1, "First");
  int32_t title = s.Db.GetTitle(e);
  // The blanks and line breaks at both ends must vanish, while the break between the two lines
  // becomes two dots and a space.
  s.Db.Registries.TextRegistry->RenameMember(title, " \r\nfirst line\r\nsecond line\r\n ", false);
  EXPECT_EQ(s.Db.ElementCaption(e), "Topic #" + std::to_string(e) + ": first line.. second line");
  // Numbers on both sides of the valid range, the last being the one after the element just added,
  // get a plain caption and no message.
  for (int32_t n : {0, -3, e + 1}) EXPECT_EQ(s.Db.ElementCaption(n), "Element #" + std::to_string(n));
  EXPECT_TRUE(s.Box.Shown().empty());
}

TEST(ElementNames, OnlyTasksKeepATaskInTheirParameters) {
  testing::TScratchCollection s;
  ASSERT_TRUE(s.Open());
  TComponentData data(s.Db.ComponentData->Database);
  data.Parameters.Task = 4;
  TItemInfo info{};
  // The task case comes first because the topic case clears the field: 4 must survive with
  // Modified still false, then become 0 with Modified set.
  info.ElementType = etTask;
  VerifyTaskStatus(data, info);
  EXPECT_EQ(data.Parameters.Task, 4);
  EXPECT_FALSE(data.Modified);
  info.ElementType = etTopic;
  VerifyTaskStatus(data, info);
  EXPECT_EQ(data.Parameters.Task, 0);
  EXPECT_TRUE(data.Modified);
}

}  // namespace
}  // namespace kv
