// Element creation, imported items and records, the merged form of an
// element and copies of component data, over a scratch collection.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "collection/component_data.h"
#include "collection/consistency_check.h"
#include "collection/file_guard.h"
#include "foundation/clock.h"
#include "foundation/collection_access.h"
#include "foundation/exchange_services.h"
#include "foundation/seam.h"
#include "foundation/shell_open.h"
#include "testing/fixed_draws.h"
#include "testing/recording_desktop.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

using testing::TScratchCollection;

// Each test runs on its own scratch collection, opened in SetUp. A failed open there is a fatal
// failure, so the test body is skipped instead of running against a collection that is not open.
// The tests act through Db and then read stored records back, rather than trusting the objects
// they passed in.
class ElementCreation : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(S.Open()); }
  // Reads the element's stored components into a new object, so the checks see what was saved and
  // not what a test still holds in memory.
  std::unique_ptr<TComponentData> Load(int32_t element) {
    auto d = std::make_unique<TComponentData>(Db.ComponentData->Database);
    d->LoadElement(element);
    return d;
  }
  std::string Text(TComponentData& d, int component) { return d.GetComponentText(component); }
  // Root and hook are the same element, and the rest of the record is value-initialised. Calls
  // that take the record by reference may rewrite it, as the missing hook 9999 below shows.
  TCategoryRecord HookedAt(int32_t hook) {
    TCategoryRecord c{};
    c.Root = c.Hook = hook;
    return c;
  }
  // Adds one non-fatal failure per fault, so a broken collection lists all its faults in a single
  // run. The retention part of the check is switched off.
  void ExpectConsistent() {
    TConsistencyOptions options;
    options.Retention = false;
    const auto faults = CheckCollectionConsistency(Db, options);
    for (const auto& f : faults) ADD_FAILURE() << f;
  }
  TScratchCollection S;
  // Refers into S and must stay declared below it, since members are initialised in order of
  // declaration.
  TDatabase& Db = S.Db;
};

TEST_F(ElementCreation, NewElementsAreLinkedAndCounted) {
  const int32_t topic = Db.AddNewElement(0, 1, etTopic, lmLastChild);
  // Taken after the topic is added, so the differences below cover just the item and the topic put
  // before it: one more item, two more elements.
  const int32_t items = Db.DataRecord.TotalItems, total = Db.DataRecord.TotalElements;
  const int32_t item = Db.AddNewElement(0, topic, etItem, lmLastChild);
  // With lmPrevSibling the second argument is the sibling to stand before, not the parent. The new
  // topic therefore lands under the same parent as the item and becomes its first child.
  const int32_t before = Db.AddNewElement(0, item, etTopic, lmPrevSibling);
  EXPECT_EQ(Db.GetParent(item), topic);
  EXPECT_EQ(Db.GetFirstChild(topic), before);
  EXPECT_EQ(Db.GetNextSibling(before), item);
  EXPECT_EQ(Db.DataRecord.TotalItems, items + 1);
  EXPECT_EQ(Db.DataRecord.TotalElements, total + 2);
  EXPECT_EQ(Db.GetCategory(item), 0);

  // The category is verified first: a root and hook that do not exist
  // become the collection's root, which is reported.
  TCategoryRecord nowhere = HookedAt(9999);
  const int32_t appended = Db.AppendImportedElement(nowhere, etItem);
  ASSERT_GT(appended, 0);
  EXPECT_EQ(Db.GetParent(appended), 1);
  EXPECT_EQ(nowhere.Hook, 1);
  ASSERT_FALSE(S.Box.Informations().empty());
  // rfind with position 0 tests for a prefix: the message must begin with this text, and what
  // follows is left open.
  EXPECT_EQ(S.Box.Informations().back().rfind("Category verification:\r\nRoot and hook have been deleted!", 0), 0u);
}

TEST_F(ElementCreation, QuestionWithOneAnswerUsesTheItemLayout) {
  TItemTexts t;
  t.Question = "\r\nWhat is the capital of France?\r\n";
  // The two places before it stay empty, yet the answer must come back as component 2, right
  // behind the question. The line breaks around both texts must be gone as well.
  t.Answers[2] = "Paris\r\n";  // moved to the front
  TCategoryRecord c = HookedAt(1);
  const int32_t e = Db.AddQAItem(c, t);
  ASSERT_GT(e, 0);
  EXPECT_TRUE(Db.PendingQueue->Contains(e));
  EXPECT_EQ(Db.GetTitleText(e), "What is the capital of France?");
  auto loaded = Load(e);
  TComponentData& d = *loaded;
  ASSERT_EQ(d.ComponentNo, 2);
  EXPECT_EQ(d.GetComponentType(1), ctHTML);
  EXPECT_EQ(Text(d, 1), "What is the capital of France?");
  EXPECT_EQ(Text(d, 2), "Paris");
  std::string q, a;
  Db.GetQuestionAndAnswer(e, q, a);
  EXPECT_EQ(q + "|" + a, "What is the capital of France?|Paris");
  Db.UpdateElementTexts(e, "Capital of Italy?", "Rome");
  // q and a still hold the earlier texts, so this also shows that the call replaces its outputs
  // and does not append to them.
  Db.GetQuestionAndAnswer(e, q, a);
  EXPECT_EQ(q + "|" + a, "Capital of Italy?|Rome");
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(S.Box.Errors().empty()) << S.Box.Errors().front();
}

TEST_F(ElementCreation, MultipleChoicePutsTheRightAnswerAtARandomPlace) {
  struct Row {
    double draw;
    int correct;  // component holding the right answer
  };
  // With three answers the expected places match floor(draw * 3) + 2: 0.0 gives component 2, and
  // 0.7 gives floor(2.1) + 2 = 4. Component 1 is the question.
  for (const Row& row : {Row{0.0, 2}, Row{0.7, 4}}) {
    SCOPED_TRACE(row.draw);
    testing::TFixedDraws random;
    random.RepeatAfterwards(row.draw);
    // The guard holds the address of random, so random must be declared first in order to be
    // destroyed last.
    TSeamGuard<IRandom> guard(RandomSeam, &random);
    TItemTexts t;
    t.Question = "Pick the even number";
    // The right answer is passed first. The empty places make no components, which leaves one
    // question and three answers, four in all.
    t.Answers = {"4", "3", "5", "", "", "", ""};
    TCategoryRecord c = HookedAt(1);
    const int32_t e = Db.AddQAItem(c, t);
    auto loaded = Load(e);
  TComponentData& d = *loaded;
    ASSERT_EQ(d.ComponentNo, 4);
    EXPECT_EQ(Text(d, 1), "Pick the even number");
    // A test value of 2 marks the right answer and 1 a wrong one, so this loop also proves that no
    // second component is marked right.
    for (int i = 2; i <= 4; ++i) EXPECT_EQ(d.GetTestElement(i), i == row.correct ? 2 : 1) << i;
    EXPECT_EQ(Text(d, row.correct), "4");
  }
}

TEST_F(ElementCreation, IntegratedRecordsAreQueuedOrScheduled) {
  const int32_t e = S.AddPendingElement(etItem);
  TItemInfo imported = Db.ReadItemInfo(e);
  imported.Status = esMemorized;
  imported.Title = 777;  // the element keeps its own
  // Together with the interval of 3 this gives a due day of -5 + 3 = -2, already past. The
  // interval expected below is 6, which brings the due day to -5 + 6 = 1. That is twice the
  // imported interval, and UFactor follows in proportion: 40000 * 2 = 80000, held at 60000.
  imported.LastRepetition = -5;
  imported.Interval = 3;
  imported.UFactor = 40000;
  imported.Repetitions = 2;
  Db.IntegrateElement(e, imported);
  TItemInfo r = Db.ReadItemInfo(e);
  // Unary plus gives the macro a promoted temporary instead of a reference to the record's field,
  // and small fields then print as numbers.
  EXPECT_EQ(+r.Status, esMemorized);
  EXPECT_EQ(+r.Interval, 6);
  EXPECT_EQ(+r.UFactor, 60000);  // doubled, clamped
  EXPECT_NE(+r.Title, 777);
  EXPECT_FALSE(Db.PendingQueue->Contains(e));
  EXPECT_EQ(Db.DataRecord.MemorizedElements, 1);
  EXPECT_EQ(Db.GetFirstScheduledElement(1), e);

  // The way back must undo what memorizing did: the element returns to the pending queue and
  // leaves the memorized count.
  imported.Status = esPending;
  Db.IntegrateElement(e, imported);
  EXPECT_TRUE(Db.PendingQueue->Contains(e));
  EXPECT_EQ(Db.DataRecord.MemorizedElements, 0);
  ExpectConsistent();

  // A deleted record is not taken over: the element stays as it is, a new
  // one (not yet in any queue) pending in the pending queue.
  imported.Status = esDeleted;
  // Differs from the type of both elements, so a type wrongly taken over would show in the record
  // and in TotalItems.
  imported.ElementType = etTopic;
  const int32_t fresh = Db.AddNewElement(0, 1, etItem, lmLastChild);
  const int32_t items = Db.DataRecord.TotalItems;
  for (const int32_t element : {e, fresh}) {
    Db.IntegrateElement(element, imported);
    EXPECT_EQ(+Db.ReadItemInfo(element).Status, esPending);
    EXPECT_EQ(+Db.ReadItemInfo(element).ElementType, etItem);
    EXPECT_TRUE(Db.PendingQueue->Contains(element));
  }
  EXPECT_EQ(Db.DataRecord.TotalItems, items);
  ExpectConsistent();
}

TEST_F(ElementCreation, AnIntegratedMemorizedRecordWithoutHistoryKeepsItsLastRepetition) {
  const int32_t e = S.AddPendingElement(etItem);
  TItemInfo imported = Db.ReadItemInfo(e);
  imported.Status = esMemorized;
  // Two days ago with an interval of 5 is due at today - 2 + 5 = today + 3, so unlike the record
  // in the test before, this one is not overdue.
  imported.LastRepetition = static_cast<int16_t>(Db.GetToday() - 2);
  imported.Interval = 5;
  imported.Repetitions = 3;
  imported.Lapses = 1;
  Db.IntegrateElement(e, imported);
  TElementHistory h;
  // The history head is read from the stored record after the integration, since the imported copy
  // does not receive it. A single entry must stand for all three repetitions and carry the
  // imported count, lapses and date.
  Db.RepetitionHistory().ReadStoredChain(e, Db.ReadItemInfo(e).HistoryHead, h);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(+h[0].Repetition, 3);
  EXPECT_EQ(+h[0].Lapses, 1);
  EXPECT_EQ(+h[0].Date, Db.GetToday() - 2);
  EXPECT_EQ(+h[0].Grade, 6) << "its grade is not known";
  ExpectConsistent();
}

TEST_F(ElementCreation, MergingWithoutDataOrTemplateGivesDefaults) {
  const int32_t e = S.AddElement(etTopic, 1, "t");
  TComponentData own(Db.ComponentData->Database), merged(Db.ComponentData->Database),
      templ(Db.ComponentData->Database);
  // A leftover value, set to prove that merging resets the target's parameters and does not just
  // fill in what is missing.
  merged.Parameters.Hyperlink = 5;
  Db.MergeComponentData(e, own, merged, templ);
  EXPECT_EQ(merged.ComponentNo, 0);
  EXPECT_EQ(merged.ParentElement, e);
  // The braces make a widened copy of the field and would refuse a narrowing conversion at compile
  // time.
  EXPECT_EQ(int64_t{merged.Parameters.Hyperlink}, 0);
  EXPECT_EQ(int64_t{merged.Parameters.ElementColor}, StoredDefaultColor);
  EXPECT_FALSE(merged.Modified);
}

TEST_F(ElementCreation, AnUnreadableSlotIsReportedAndItsPointerKept) {
  TItemTexts t;
  SetItemTexts(t, "q", "a");
  TCategoryRecord c = HookedAt(1);
  const int32_t e = Db.AddQAItem(c, t);
  TItemInfo r = Db.ReadItemInfo(e);
  r.ComponentPosition += 1;  // no slot marker there
  Db.WriteItemInfo(e, r);
  TComponentData own(Db.ComponentData->Database), merged(Db.ComponentData->Database),
      templ(Db.ComponentData->Database);
  Db.MergeComponentData(e, own, merged, templ);
  EXPECT_FALSE(S.Box.Errors().empty());
  // r holds the shifted position written above. Finding it unchanged shows that the merge neither
  // cleared nor corrected the pointer.
  EXPECT_EQ(+Db.ReadItemInfo(e).ComponentPosition, +r.ComponentPosition);
  EXPECT_EQ(merged.ComponentNo, 0);
}

TEST_F(ElementCreation, CopiesLinkToTheirSourceAndTakeItsLearningTraits) {
  TItemTexts t;
  SetItemTexts(t, "source question", "source answer");
  TCategoryRecord c = HookedAt(1);
  const int32_t source = Db.AddQAItem(c, t);
  {
    TItemInfo r = Db.ReadItemInfo(source);
    r.ForgettingIndex = 7;
    r.AFactor = 3200;
    Db.WriteItemInfo(source, r);
  }
  const int32_t copy = Db.AddNewElement(0, 1, etItem, lmLastChild);
  Db.CopyComponentData(source, copy, false);
  auto loaded = Load(copy);
  TComponentData& d = *loaded;
  ASSERT_EQ(d.ComponentNo, 2);
  EXPECT_EQ(Text(d, 2), "source answer");
  // The link to the source is kept in the copy's own parameters. It is what GetReference returns
  // below, and the copy does not count as an unlinked article, while the bare topic does.
  EXPECT_EQ(int64_t{d.Parameters.Hyperlink}, source);
  const TItemInfo r = Db.ReadItemInfo(copy);
  EXPECT_EQ(+r.ForgettingIndex, 7);
  EXPECT_EQ(+r.AFactor, 3200);
  // The copy has a slot of its own in the component file and does not share the source's.
  EXPECT_NE(+r.ComponentPosition, +Db.ReadItemInfo(source).ComponentPosition);
  EXPECT_EQ(Db.GetReference(copy), source);
  EXPECT_FALSE(Db.IsUnlinkedArticle(copy));
  const int32_t topic = S.AddElement(etTopic, 1, "bare");
  EXPECT_TRUE(Db.IsUnlinkedArticle(topic));
}

// A built-in layout saved as a template slot of compon.dat; its position.
int32_t SaveLayout(TDatabase& db, int kind, int choices = 0) {
  TComponentData t(db.ComponentData->Database);
  // A nonzero number of choices takes precedence, and kind is then ignored.
  if (choices)
    t.SetMultipleChoiceLayout(choices);
  else
    t.SetPredefinedTemplate(kind);
  int32_t position = -1;
  uint16_t size = 0;
  // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used in a
  // function that returns one. If the save fails without setting a position, the caller gets -1.
  EXPECT_TRUE(t.SaveToComponentFile(0, "", position, size));
  return position;
}

TEST_F(ElementCreation, MergedFormTakesTheTemplatesLookAndTheElementsContent) {
  TItemTexts t;
  SetItemTexts(t, "question", "answer");
  TCategoryRecord c = HookedAt(1);
  const int32_t e = Db.AddQAItem(c, t);
  const int32_t member = Db.Registries.TemplateRegistry->AddMember("Classic");
  Db.Registries.TemplateRegistry->SetMemberSlot(member, SaveLayout(Db, 2));
  TItemInfo r = Db.ReadItemInfo(e);
  r.Template = member;
  Db.WriteItemInfo(e, r);
  TComponentData own(Db.ComponentData->Database), merged(Db.ComponentData->Database),
      templ(Db.ComponentData->Database);
  // own receives the element's stored components and merged the combined form. The element keeps
  // its HTML component, while the merged one has the template's Text type with the element's words
  // in it.
  Db.MergeComponentData(e, own, merged, templ);
  EXPECT_EQ(own.GetComponentType(1), ctHTML);
  ASSERT_EQ(merged.ComponentNo, 2);
  EXPECT_EQ(merged.GetComponentType(1), ctText);
  EXPECT_EQ(merged.GetComponentText(1), "question");
  EXPECT_EQ(merged.GetComponentText(2), "answer");
  EXPECT_EQ(int64_t{merged.Parameters.ElementColor}, 0xFF0000);
  EXPECT_EQ(merged.ParentElement, e);
  std::string q, a;
  Db.GetQuestionAndAnswer(e, q, a);
  EXPECT_EQ(q + "|" + a, "question|answer");

  // The element's own background shows above the template's.
  own.Parameters.BackgroundImage = 7;
  own.Parameters.BackgroundStyle = 3;
  // The parameters above were written directly, so the test raises the flag itself before saving.
  own.Modified = true;
  own.Save(e);
  Db.MergeComponentData(e, own, merged, templ);
  EXPECT_EQ(int32_t{merged.Parameters.BackgroundImage}, 7);
  EXPECT_EQ(merged.Parameters.BackgroundStyle, 3);

  // A template slot that cannot be read is reported and kept for the repair.
  Db.Registries.TemplateRegistry->SetMemberSlot(member, SaveLayout(Db, 2) + 3);
  // Read back before the merge, so the later comparison is with what the registry really held.
  const int32_t broken = Db.Registries.TemplateRegistry->GetMemberSlot(member);
  // New objects, so that results left from the earlier merges cannot satisfy the checks.
  TComponentData own2(Db.ComponentData->Database), merged2(Db.ComponentData->Database),
      templ2(Db.ComponentData->Database);
  Db.MergeComponentData(e, own2, merged2, templ2);
  EXPECT_FALSE(S.Box.Errors().empty());
  EXPECT_EQ(Db.Registries.TemplateRegistry->GetMemberSlot(member), broken);
  ASSERT_EQ(merged2.ComponentNo, 2) << "the element's own components still show";
  EXPECT_TRUE(merged2.IsSourceExtra(1));
}

TEST_F(ElementCreation, ImportedItemsUseTheChosenTemplates) {
  // The template choices are globals that outlive the fixture. A destructor resets them even when
  // a failed ASSERT leaves the test early, so later tests start from mode 0.
  struct TRestore {
    ~TRestore() { QATemplateMode = MCTTemplateMode = QAChoiceCount = 0; }
  } restore;
  QATemplateMode = 1;
  QATemplateSlot = SaveLayout(Db, 2);  // Classic: Text components
  TItemTexts t;
  SetItemTexts(t, "q", "a");
  TCategoryRecord c = HookedAt(1);
  auto plain = Load(Db.AddQAItem(c, t));
  ASSERT_EQ(plain->ComponentNo, 2);
  EXPECT_EQ(plain->GetComponentType(1), ctText);
  EXPECT_EQ(plain->GetComponentText(2), "a");

  // A choice template with room for the choices is used; one without falls
  // back to the built-in layout with as many choices as there are answers.
  MCTTemplateMode = 1;
  MCTTemplateSlot = SaveLayout(Db, 0, 5);
  TItemTexts mc;
  mc.Question = "q";
  mc.Answers = {"1", "2", "3", "", "", "", ""};
  // The slot holds the five-choice layout in both rounds and only the announced room changes. Room
  // 5 takes the template: one question and five choices, 6 components. Room 2 is too small for
  // three answers, so the built-in layout gives 1 + 3 = 4.
  for (uint8_t room : {5, 2}) {
    SCOPED_TRACE(int(room));
    QAChoiceCount = room;
    auto d = Load(Db.AddQAItem(c, mc));
    EXPECT_EQ(d->ComponentNo, room >= 3 ? 6 : 4);
    int marked = 0;
    // The draws are not fixed in this test, so the right answer may be at any of the three places.
    // The comparison adds 1 per match, and the sum must be exactly 1.
    for (int i = 2; i <= 4; ++i) marked += d->GetTestElement(i) == 2;
    EXPECT_EQ(marked, 1);
  }
  EXPECT_TRUE(S.Box.Errors().empty()) << S.Box.Errors().front();
}

TEST_F(ElementCreation, FontsLanguagesAndLexiconExport) {
  // A font whose name begins with "_" is never offered (no question is
  // scripted: one would fail the test).
  const std::filesystem::path fonts = std::filesystem::path(Db.CollectionPath) / "font";
  std::filesystem::create_directories(fonts);
  std::ofstream(fonts / "_x.ttf") << "font";
  Db.InstallCollectionFonts();

  // A translation registry that is missing is made only with full access.
  Db.Settings.TranslationLanguage = "French";
  {
    // The block ends the restricted mode before the second attempt, which needs full access to
    // make the registry.
    TAccessModeGuard learnOnly(amLearnOnly);
    Db.CreateTranslationRegistry();
  }
  EXPECT_EQ(Db.Registries.TranslationRegistry, nullptr);
  EXPECT_EQ(Db.Settings.TranslationLanguage, "NONE");
  ASSERT_FALSE(S.Box.Informations().empty());
  EXPECT_EQ(S.Box.Informations().back().rfind("Cannot find translation registry\r\n", 0), 0u);
  // Set again because the refused attempt changed the language to "NONE".
  Db.Settings.TranslationLanguage = "French";
  Db.CreateTranslationRegistry();
  EXPECT_NE(Db.Registries.TranslationRegistry, nullptr);

  TFont font;
  font.Name = "Arial";
  // No translation font has been set yet, so the font must come through unchanged. Once one is
  // set, both its name and its charset are taken over.
  Db.AssignTranslationFont(font);
  EXPECT_EQ(font.Name, "Arial");
  Db.Settings.TranslationFontName = "Doulos";
  Db.Settings.TranslationFontCharset = 7;
  Db.AssignTranslationFont(font);
  EXPECT_EQ(font.Name, "Doulos");
  EXPECT_EQ(font.Charset, 7);
  // true selects the answer font; the question font must stay as it was.
  Db.SetDefaultFont(font, true);
  EXPECT_EQ(Db.Settings.AnswerFont, font);
  EXPECT_NE(Db.Settings.QuestionFont, font);

  Db.Registries.LexiconRegistry->AddMember("apple");
  Db.Registries.LexiconRegistry->AddMember("pear");
  const std::string file = (S.Folder.Path() / "lexicon.txt").string();
  Db.ExportLexiconToText();  // the choice of the file cancelled: nothing written
  EXPECT_FALSE(std::filesystem::exists(file));
  S.Shell.TextFileName = file;
  testing::TRecordingDesktop desktop;
  Db.ExportLexiconToText();
  EXPECT_EQ(desktop.Opened, std::vector<std::string>{file});
  // Binary mode keeps the "\r\n" pairs as written, where text mode on Windows would turn them into
  // "\n".
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // Each lexicon word becomes an answer with an empty question, and a blank line closes each pair,
  // the last one included.
  EXPECT_EQ(text, "Q: \r\nA: apple\r\n\r\nQ: \r\nA: pear\r\n\r\n");
}

TEST_F(ElementCreation, TitleListsAndOutstandingDays) {
  const int32_t a = S.AddElement(etTopic, 1, "alpha"), b = S.AddElement(etTopic, 1, "beta");
  TQueue queue("", false);
  // Added against the order of creation, so the titles prove that the list follows the queue and
  // not the tree.
  queue.Add(b, true);
  queue.Add(a, true);
  std::vector<std::string> titles;
  Db.GetTitleList(queue, titles);
  EXPECT_EQ(titles, (std::vector<std::string>{"beta", "alpha"}));
  EXPECT_EQ(Db.GetContentsRecordCount(), Db.GetElementCount());
  TQueue outstanding("", false);
  EXPECT_TRUE(Db.CollectOutstandingDays(outstanding, 5, false, 0, 4));
}

}  // namespace
}  // namespace kv
