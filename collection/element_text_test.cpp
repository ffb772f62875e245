// The text form of elements: writing, reading back into a new element,
// templates, the reader's handling of damaged blocks and of the files and
// launchers an outside text names.
#include "collection/element_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "collection/database.h"
#include "foundation/codecs.h"
#include "foundation/exchange_services.h"
#include "foundation/seam.h"
#include "foundation/message_box.h"
#include "foundation/text_utils.h"
#include "testing/scratch_collection.h"

namespace fs = std::filesystem;

namespace kv {
namespace {

using testing::TScratchCollection;

// Matches by substring and is false for an empty list, so a check for an expected message also
// fails when nothing was reported at all.
bool AnyHas(const std::vector<std::string>& texts, const std::string& part) {
  for (const auto& t : texts)
    if (t.find(part) != std::string::npos) return true;
  return false;
}

// Dates of imported history lines in the form the text writes them.
class TDateExchange final : public TNoExchange {
 public:
  // The guard receives this object for the exchange seam, and as a member it lives as long as the
  // object. The fixture holds one, so the conversion is in place before a test body runs.
  TDateExchange() : guard_(ExchangeSeam, this) {}
  // Uses the text alone: the number, the code and the reference argument are ignored, and the
  // reference is left as the caller set it. Database must point to a collection by the time a
  // history line is read.
  int32_t DateTextToDay(const std::string& text, uint16_t&, int32_t, uint8_t) override {
    return ElementTextDateToDay(*Database, text);
  }

 private:
  TSeamGuard<IExchangeServices> guard_;
};

// The member order matters: Db is a reference into S, so S has to be constructed first, and
// Exchange is destroyed before the collection is. ElementNo stays 0 in the tests here, so Read
// fills sets that belong to no element.
class ElementText : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes the framework skip the test body, so no test runs against a
    // collection that did not open.
    ASSERT_TRUE(S.Open());
    // Naming the open collection as the origin makes element numbers in hyperlinks count as its
    // own. With another path and no element map they would resolve to 0.
    Source.Collection = Db.CollectionPath;
  }
  ICollectionView* Host() { return Db.ComponentData->Database; }
  // Gives an empty set, as LoadFromList requires. Nothing is loaded from the element, which is
  // merely noted as the parent.
  std::unique_ptr<TComponentData> NewData(int32_t element) {
    auto d = std::make_unique<TComponentData>(Host());
    d->ParentElement = element;
    return d;
  }
  std::unique_ptr<TComponentData> Load(int32_t element) {
    auto d = NewData(element);
    d->LoadElement(element);
    return d;
  }
  // The lines of a component block list, read into a fresh set.
  std::unique_ptr<TComponentData> Read(std::vector<std::string> lines, bool isTemplate = false) {
    // The lines come by value because LoadFromList takes them off the front of its list, so a
    // caller can use its own list again. The shared Source keeps the answers about named files, so
    // a test that needs other answers must pass a source of its own.
    auto d = NewData(ElementNo);
    LoadFromList(Db, *d, lines, isTemplate, false, Source);
    return d;
  }
  // Places the file inside the collection, where a reader may use it without asking. The folders
  // in a name such as 1/1/1.jpg are made first, and the temporary stream closes at the end of its
  // statement, so the content is written before the path is returned.
  std::string File(const std::string& name, const std::string& content) {
    const fs::path p = fs::path(Db.CollectionPath) / "elements" / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  // Without a file the member is a bare name, as for fonts and texts. With one, the registry is
  // given the file without a user, so the users found later come from saving or reading an
  // element.
  int32_t Member(int kind, const std::string& name, const std::string& file = {}) {
    IRegistry* r = Db.GetRegistry(kind);
    return file.empty() ? r->AddMember(name) : r->AddObjectFileNoUser(file, name);
  }

  TScratchCollection S;
  TDatabase& Db = S.Db;
  TDateExchange Exchange;
  TElementTextSource Source;
  int32_t ElementNo = 0;
};

// Every component field, registry member and history record survives
// element -> text -> new element; the second text equals the first but for
// the element numbers.
TEST_F(ElementText, RoundTripKeepsTheWholeElement) {
  const int32_t target = S.AddElement(etTopic, 1, "target");
  const int32_t e = S.AddPendingElement(etItem, 1);
  Db.SetTitleText(e, "Round trip");
  auto d = NewData(e);
  d->Parameters.Scaled = 0;  // bounds in pixels: no window gives an area here
  // 10 + 120 = 130 characters: more than the 90 beyond which the registry file is named too, yet
  // below the limit of 200. The line break also has to survive as code 2.
  const std::string longText = "Line one\r\n" + std::string(120, 'x');
  const int32_t font = Member(rkFont, "Heading");
  const int32_t image = Member(rkImage, "Map", File("1/1/1.jpg", "jpeg bytes"));
  const int32_t sound = Member(rkSound, "Voice", File("1/1/2.wav", "wave bytes"));
  const int32_t ole = Member(rkOLE, "Sheet", File("1/1/3.ole", "ole bytes"));
  const int32_t video = Member(rkVideo, "Clip", File("1/1/4.avi", "avi bytes"));
  const int32_t script = Member(rkScript, "Macro", File("1/1/5.scr", "script"));
  const int32_t program = Member(rkProgram, "Tool", File("1/1/6.exe", "program"));
  int n = 0;
  // Raises n before using it, since slots count from 1, and gives each slot values of its own:
  // slot 2 gets bounds 20, 40, 102, 52 and display value 202. Slots mixed up by the reader
  // therefore show as differing lines. Calls that use n afterwards mean the slot added last.
  auto add = [&](uint8_t type) {
    EXPECT_TRUE(d->AddComponent(++n, type));
    d->SetComponentBounds(n, 10 * n, 20 * n, 100 + n, 50 + n);
    d->SetDisplayAt(n, static_cast<TDisplayAt>(200 + n));
    d->SetHyperlink(n, target);
    return n;
  };
  const int text = add(ctText);
  d->SetComponentText(text, Member(rkText, longText), false);
  // The font member straight into the record (linking it to the text is
  // the text registry's business).
  StoreLE<int32_t>(d->Slots[text].Record.data() + offsetof(TTextComponentRecord, Font), font);
  d->SetComponentColor(text, 0x123456);
  d->SetClickPlay(text, 1);
  d->SetTestElement(text, 2);
  d->SetTransparent(text, 1);
  const int spell = add(ctSpell);
  d->SetComponentText(spell, Member(rkText, "spelled"), false);
  d->SetCaseSensitive(spell, 1);
  d->SetImageMember(add(ctImage), image);
  d->SetStretch(n, 1);
  const int snd = add(ctSound);
  d->SetSoundMember(snd, sound);
  d->SetComponentText(snd, Member(rkText, "caption"), false);
  d->SetPlayAt(snd, 80);
  d->SetPlayRange(snd, 100, 900);
  d->SetPanel(snd, 3);
  d->SetVideoMember(add(ctVideo), video);
  d->SetContinuous(n, 1);
  d->SetShapeStyle(add(ctRRect), 2);
  d->SetLineWidth(add(ctUpLine), 7);
  d->SetScriptMember(add(ctScript), script);
  d->SetStopButtonText(n, "Halt");
  d->SetProgramMember(add(ctProgram), program);
  d->SetComponentText(add(ctRTF), Member(rkText, "rich"), false);
  d->SetComponentText(add(ctHTML), Member(rkText, "<b>bold</b>"), false);
  d->SetOLEMember(add(ctOLE), ole);
  d->Parameters.ElementColor = 0x00FF00;
  d->Parameters.BackgroundStyle = 3;
  d->Parameters.ReadPointComponent = 1;
  d->Parameters.ReadPointStart = 5;
  d->Parameters.ReadPointLength = 7;
  d->Parameters.Hyperlink = target;
  d->Save(e);
  // The repetitions lie before today, as imported learning data must.
  S.Clock.AdvanceDays(9);
  // Drops the day remembered from before the clock moved. Otherwise the repetitions on days 1 and
  // 4 could be judged against the old day.
  Db.TodayCache = 0;
  {
    TItemInfo r = Db.ReadItemInfo(e);
    int32_t head = 0;
    // Each call hands the same head on to AddRepetitionRecord, starting from 0 for no history. The
    // records must be added oldest first, and the resulting head must then be stored in the
    // element's record.
    auto repetition = [&](uint8_t n, uint16_t interval, int16_t date, uint8_t grade, uint16_t aFactor,
                          uint16_t uFactor) {
      TRepetitionRecord h{};
      h.Element = e;
      h.Repetition = n;
      h.Interval = interval;
      h.Date = date;
      h.Grade = grade;
      h.AFactor = aFactor;
      h.ForgettingIndex = 10;
      h.UFactor = uFactor;
      Db.AddRepetitionRecord(h, head);
    };
    repetition(1, 0, 1, 4, 2500, 0);
    // The interval of 3 is the step from day 1 to day 4. The memorized record below agrees with
    // it: two repetitions, the last on day 4, and the same A-Factor, 2600, which the text shows as
    // 2.600.
    repetition(2, 3, 4, 5, 2600, 3000);
    // Read again so that writing the head back does not undo anything stored in the record since
    // the first read.
    r = Db.ReadItemInfo(e);
    r.HistoryHead = head;
    Db.WriteItemInfo(e, r);
    // Copied after the head was set, so that integrating the element keeps its link to the
    // history.
    TItemInfo memorized = r;
    memorized.Status = esMemorized;
    memorized.Repetitions = 2;
    memorized.LastRepetition = 4;
    memorized.Interval = 9;
    memorized.AFactor = 2600;
    memorized.UFactor = 3000;
    // Differs on purpose from the 10 in the history records: a reader that took the value from the
    // last repetition would fail the check for 8.
    memorized.ForgettingIndex = 8;
    Db.IntegrateElement(e, memorized);
  }

  std::vector<std::string> first;
  // Loads the saved element rather than using d, so the text reflects what was stored.
  auto loaded = Load(e);
  WriteElementText(Db, *loaded, first, {true, true});
  EXPECT_TRUE(AnyHas(first, "LastRepetition=04.03.24")) << "day 4 of a collection whose day 1 is 1 March 2024";
  EXPECT_TRUE(AnyHas(first, "AFactor=2.600"));
  EXPECT_TRUE(AnyHas(first, "TextFile="));

  // The answer has to be ready before the read. Script and program members need consent even when
  // the text comes from this same collection, and without it the copy would lack both.
  S.Box.Answer(mrYes, "scripts or programs");
  // The reader consumes its list, which the check for an empty one relies on, while the original
  // is still needed for the comparison.
  std::vector<std::string> lines = first;
  const int32_t copy = ReadElementText(Db, lines, 1, Source);
  ASSERT_GT(copy, 0);
  EXPECT_TRUE(lines.empty());
  std::vector<std::string> second;
  auto copied = Load(copy);
  WriteElementText(Db, *copied, second, {true, true});

  // The texts differ only where they name the element or its history head.
  if (first.size() != second.size()) {
    // The comparison below goes line by line and needs equal lengths, so on a mismatch both texts
    // are shown whole instead.
    std::string a, b;
    for (auto& l : first) a += l + "\n";
    for (auto& l : second) b += l + "\n";
    FAIL() << a << "\n=====\n" << b;
  }
  for (size_t i = 0; i < first.size(); ++i) {
    std::string a = first[i], b = second[i];
    // The copy has its own chain of history records, so its head number may differ.
    if (a.rfind("RepetitionHistory=", 0) == 0) continue;
    // Component lines carry a # number as well. Were the element's number 3, replacing it would
    // also change "Component #3" in one text and not in the other.
    if (a.find("Component #") == std::string::npos) {
      ReplaceAll(a, "#" + std::to_string(e), "#N");
      ReplaceAll(b, "#" + std::to_string(copy), "#N");
    }
    ReplaceAll(b, "ElNo=" + std::to_string(copy), "ElNo=" + std::to_string(e));
    EXPECT_EQ(a, b) << "line " << i;
  }
  const TItemInfo r = Db.ReadItemInfo(copy);
  // The unary plus turns the field into a plain integer value, so the macro binds no reference to
  // a field of the record and prints a number.
  EXPECT_EQ(+r.Status, esMemorized);
  EXPECT_EQ(+r.Interval, 9);
  EXPECT_EQ(+r.UFactor, 3000);
  EXPECT_EQ(+r.ForgettingIndex, 8);
  EXPECT_EQ(Db.GetTitleText(copy), "Round trip");
  TElementHistory history;
  int32_t head = r.HistoryHead;
  Db.LoadElementHistory(copy, history, head);
  // Fatal, because the next check reads the second record.
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(+history[1].Interval, 3);
  std::vector<int32_t> users;
  Db.Registries.ImageRegistry->GetNoOfUser(image, users, false);
  EXPECT_EQ(users, (std::vector<int32_t>{e, copy})) << "the same member, with the copy as a new user";
  // The long text must lead back to the member it came from, not to a new one with the same
  // content.
  EXPECT_EQ(copied->GetTextMember(text), loaded->GetTextMember(text));
  // The message after the macro is evaluated only on failure, so front() is not called on an empty
  // list.
  EXPECT_TRUE(S.Box.Errors().empty()) << S.Box.Errors().front();
}

TEST_F(ElementText, TemplateFilesKeepTheElementsOwnLinks) {
  auto d = NewData(0);
  d->SetPredefinedTemplate(3);
  // Unlike the reader's 4, so a template read that took over the written category would show 9.
  d->Parameters.Category = 9;
  std::stringstream file;
  ComponentDataToTextFile(Db, *d, file);
  // str() copies the content without moving the read position, so the same stream can still be
  // loaded below.
  const std::string text = file.str();
  EXPECT_NE(text.find("\n  Type=HTML"), std::string::npos) << "blocks are indented";
  auto read = NewData(5);
  read->Parameters.Category = 4;
  read->Parameters.Task = 2;
  LoadFromTemplateFile(Db, *read, file, true, false, Source);
  EXPECT_EQ(read->ComponentNo, 3);
  EXPECT_EQ(read->GetDisplayAt(2), d->GetDisplayAt(2));
  EXPECT_EQ(int64_t{read->Parameters.Category}, 4) << "a template keeps the element's category";
  EXPECT_EQ(int64_t{read->Parameters.Task}, 2);
  EXPECT_EQ(int64_t{read->Parameters.ElementColor}, clWindow);
}

// The check before a template file is loaded: what the writer writes passes,
// anything the reader would not take whole is refused with its cause.
TEST_F(ElementText, TemplateCheckRefusesWhatDoesNotReadWhole) {
  auto d = NewData(0);
  d->SetPredefinedTemplate(3);
  std::stringstream file;
  ComponentDataToTextFile(Db, *d, file);
  EXPECT_NO_THROW(CheckTemplateLines(ReadTemplateLines(file)));

  using L = std::vector<std::string>;
  // Cause is a part of the expected message. The count is tried at 0, which passes, and at -1 and
  // 101, just outside the range. In the case with an empty block, the block labelled #2 still
  // serves as the first component, so the count of 1 is met.
  struct TCase {
    L Lines;
    const char* Cause;  // nullptr: passes
  } cases[] = {
      {{"ComponentNo=0"}, nullptr},
      {{"Begin Element #4", "ElementColor=1", "componentno = 1", "Begin Component #1", "type=rtf",
        "End Component #1", "End Element #4"},
       nullptr},
      // An empty block is passed over, as the reader does.
      {{"ComponentNo=1", "Begin Component #1", "End Component #1", "Begin Component #2", "Type=Image",
        "End Component #2"},
       nullptr},
      {{}, "no component data"},
      {{"Title=Notes", "Some text"}, "no component data"},
      {{"ComponentNo=many"}, "Wrong component count: many"},
      {{"ComponentNo=101"}, "Wrong component count: 101"},
      {{"ComponentNo=-1"}, "Wrong component count: -1"},
      {{"ComponentNo=1"}, "ends before component #1"},
      {{"ComponentNo=1", "Type=Text"}, "No \"Begin Component #\" line at component #1"},
      {{"ComponentNo=1", "Begin Component #1", "Type=Banana", "End Component #1"}, "No known type at component #1"},
      {{"ComponentNo=1", "Begin Component #1", "Cors=(1,2,3,4)", "End Component #1"}, "No known type"},
      {{"ComponentNo=1", "Begin Component #1", "Type=Text", "Cors=(1,2,3,4)"}, "ends inside component #1"},
  };
  for (const TCase& c : cases) {
    // Names the failing case by its first line; the case without lines needs a label of its own,
    // as front() must not be called on it.
    SCOPED_TRACE(c.Lines.empty() ? "(empty)" : c.Lines.front());
    if (!c.Cause) {
      EXPECT_NO_THROW(CheckTemplateLines(c.Lines));
      continue;
    }
    try {
      CheckTemplateLines(c.Lines);
      // Not fatal, so the remaining cases still run.
      ADD_FAILURE() << "passed";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.Cause), std::string::npos) << e.what();
    }
  }
  // One byte over the limit and without a line break, so the size has to be noticed even inside a
  // single line.
  std::istringstream huge(std::string(MaxTemplateFileBytes + 1, 'x'));
  EXPECT_THROW(ReadTemplateLines(huge), std::runtime_error);
}

TEST_F(ElementText, DamagedBlocksAndValues) {
  const std::string cors = "Cors=(1,2,3,4)";
  // The first block has no Type: its lines are reported, and the next block
  // is read into the same number.
  auto d = Read({"ComponentNo=2", "Begin Component #1", "Cors=(1,2,3,4)", "End Component #1", "Begin Component #2",
                 "Type=Banner", "Cors=(1,2,3)", "Transparent=no", "End Component #2", "Begin Component #3",
                 "Type=Shape?", "End Component #3"});
  EXPECT_TRUE(AnyHas(S.Box.Errors(), "Wrong token found in the parsed text file"));
  EXPECT_TRUE(AnyHas(S.Box.Errors(), "Wrong component initialization sequence"));
  EXPECT_TRUE(AnyHas(S.Box.Errors(), "Cannot read coordinates"));
  // Fatal, since the checks below read slot 1.
  ASSERT_GE(d->ComponentNo, 1);
  EXPECT_EQ(d->GetComponentType(1), ctText) << "an unknown keyword reads as a Text component";
  int l, t, w, h;
  // Bounds are compared in pixels, as there is no window here whose area could scale them.
  d->Parameters.Scaled = 0;
  d->GetComponentBounds(1, l, t, w, h);
  // The three coordinates given are not used in part: the whole default rectangle applies. The
  // parentheses keep the commas of the arrays from splitting the macro's arguments.
  EXPECT_EQ((std::array<int, 4>{l, t, w, h}), (std::array<int, 4>{10, 10, 300, 200}));
  EXPECT_EQ(d->GetTransparent(1), 1);

  // Both reads expect the same wrong token message, so the first one's must be gone or it would
  // satisfy the second check.
  S.Box.Clear();
  auto none = Read({"AutoPlay=yes", "Scaled=1"});
  EXPECT_TRUE(AnyHas(S.Box.Errors(), "Wrong token found in the parsed text file"));
  EXPECT_EQ(int64_t{none->Parameters.AutoPlay}, 0);
  EXPECT_EQ(none->ComponentNo, 0);

  // A component whose reader fails is not left counted.
  S.Box.Clear();
  // The color "red" makes the first block fail, so the announced count of 2 shrinks to 1 and the
  // rectangle moves into slot 1.
  auto failed = Read({"ComponentNo=2", "Begin Component #1", "Type=Text", "Color=red", "End Component #1",
                      "Begin Component #2", "Type=RECT", "Color=5", "End Component #2"});
  EXPECT_TRUE(AnyHas(S.Box.Errors(), "Cannot read text element"));
  EXPECT_EQ(failed->ComponentNo, 1);
  EXPECT_EQ(failed->GetComponentType(1), ctRect);
  EXPECT_EQ(failed->GetComponentColor(1), 5);
}

TEST_F(ElementText, LongTextsAndMembersWithoutFiles) {
  auto d = NewData(0);
  d->AddComponent(1, ctText);
  d->SetComponentText(1, Member(rkText, std::string(250, 'y')), false);
  std::vector<std::string> lines;
  ComponentToText(*d, 1, lines);
  // Without this the loop below would pass even if no text line had been written.
  ASSERT_TRUE(AnyHas(lines, "Text="));
  for (const auto& l : lines) {
    if (l.rfind("Text=", 0) == 0) {
      // 5 characters for the key and 200 for the value: the last 50 of the 250 are cut off.
      EXPECT_EQ(l.size(), 5u + 200u);
    }
  }

  // The literal is split after \x02 because a hex escape takes in every hex digit that follows:
  // "\x02b" would be the single character 0x2B. Code 2 must come back as a line break.
  auto read = Read({"ComponentNo=2", "Begin Component #1", "Type=Sound", "SoundName=Voice", "Text=a\x02" "b",
                    "End Component #1", "Begin Component #2", "Type=Text", "FontMember=Nothing", "FontName=Default",
                    "End Component #2"});
  ASSERT_EQ(read->ComponentNo, 2);
  EXPECT_EQ(read->GetSoundMember(1), 0) << "a sound without SoundFile keeps member 0";
  EXPECT_EQ(read->GetComponentText(1), "a\r\nb");
  EXPECT_EQ(read->GetFontMember(2), 0);
}

TEST_F(ElementText, OutsideFilesAndLaunchersNeedConsent) {
  TTempFolder elsewhere;
  const fs::path outside = elsewhere.Path() / "secret.jpg";
  // The file really exists, so its place outside the collection is what calls for the question,
  // not a missing file.
  std::ofstream(outside) << "x";
  const std::string inside = File("7/7/7.jpg", "y");
  // Lies inside the collection like the second image, yet it still needs consent, because it
  // belongs to a script.
  const std::string scriptFile = File("7/7/8.scr", "z");
  const std::vector<std::string> lines = {
      "ComponentNo=3",         "Begin Component #1",        "Type=Image", "ImageName=Outside",
      "ImageFile=" + outside.string(), "End Component #1", "Begin Component #2", "Type=Image",
      "ImageName=Inside",      "ImageFile=" + inside,       "End Component #2", "Begin Component #3",
      "Type=Script",           "ScriptName=Format disk",    "ScriptFile=" + scriptFile, "End Component #3"};
  // Two separate questions are expected, one naming the outside file and one the script. The
  // inside image is not asked about and must be used whatever the answers.
  S.Box.Answer(mrNo, outside.string());
  S.Box.Answer(mrNo, "Format disk");
  auto d = Read(lines);
  ASSERT_EQ(d->ComponentNo, 3);
  EXPECT_EQ(d->GetImageMember(1), 0) << "a declined outside file is not used";
  EXPECT_NE(d->GetImageMember(2), 0);
  EXPECT_EQ(d->GetScriptMember(3), 0) << "a declined script is not planted";

  // A fresh source, because Source already remembers both refusals and would not ask again.
  TElementTextSource agreed;
  S.Box.Answer(mrYes, outside.string());
  S.Box.Answer(mrYes, "Format disk");
  auto both = NewData(0);
  std::vector<std::string> copy = lines;
  LoadFromList(Db, *both, copy, false, false, agreed);
  EXPECT_NE(both->GetImageMember(1), 0);
  EXPECT_NE(both->GetScriptMember(3), 0);

  // Taken in place, a file of another collection never moves the secondary
  // storage: it is copied instead.
  const std::string before = Db.Settings.SecondaryStoragePath;
  TElementTextSource inPlace;
  // Marks the check as done and outside files as agreed, so no question is asked in this read.
  inPlace.FilesChecked = inPlace.OutsideFilesAllowed = true;
  auto placed = NewData(0);
  std::vector<std::string> one = {"ComponentNo=1", "Begin Component #1", "Type=Image", "ImageName=Other",
                                  "ImageFile=" + outside.string(), "End Component #1"};
  LoadFromList(Db, *placed, one, false, true, inPlace);
  EXPECT_EQ(Db.Settings.SecondaryStoragePath, before);
  EXPECT_NE(placed->GetImageMember(1), 0);
}

TEST_F(ElementText, HyperlinksSurviveOnlyWithinTheirCollection) {
  TElementTextSource other;
  other.Collection = "/somewhere/else";
  EXPECT_EQ(ResolveHyperlink(Db, "12", Source), 12);
  EXPECT_EQ(ResolveHyperlink(Db, "12", other), 0);
  const std::unordered_map<int32_t, int32_t> map = {{12, 40}};
  // The source keeps just a pointer, so the map has to exist for as long as hyperlinks are
  // resolved through it. With it, 12 becomes 40 although the text comes from another collection.
  other.ElementMap = &map;
  EXPECT_EQ(ResolveHyperlink(Db, "12", other), 40);
}

}  // namespace
}  // namespace kv
