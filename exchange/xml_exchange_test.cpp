// XML learning material: a branch exported and imported into an empty
// collection comes back whole; the document's shape (ancestors, Count,
// types) is as other tools expect it; the reader refuses entity tricks;
// and nodes with bad IDs or without a type do not stop the import.
#include <gtest/gtest.h>

#include <QLocale>
#include <filesystem>
#include <fstream>
#include <functional>
#include <locale>
#include <sstream>

#include "collection/consistency_check.h"
#include "collection/database.h"
#include "collection/element_text.h"
#include "exchange/import_collection.h"
#include "collection/item_texts.h"
#include "exchange/xml_document.h"
#include "foundation/day_numbers.h"
#include "foundation/queue.h"
#include "exchange/xml_export.h"
#include "exchange/xml_import.h"
#include "registries/registry_factory.h"
#include "testing/memorized_elements.h"
#include "testing/scratch_collection.h"
#include "testing/recording_desktop.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace fs = std::filesystem;

namespace kv {
namespace {

using testing::TScratchCollection;

std::vector<int32_t> AllElements(TDatabase& db) {
  std::vector<int32_t> items;
  for (int32_t e = 1; e <= db.GetElementCount(); ++e) items.push_back(e);
  return items;
}

int32_t WithTexts(TScratchCollection& s, TElementType type, int32_t parent, const std::string& q,
                  const std::string& a) {
  const int32_t e = type == etItem ? s.AddPendingElement(etItem, parent) : s.AddElement(type, parent);
  TItemTexts texts;
  SetItemTexts(texts, q, a);
  s.Db.BuildComponentsFromTexts(e, texts);
  EXPECT_TRUE(s.Db.HasComponents(e)) << q << testing::JoinedLines(s.Box.Texts());
  return e;
}

// One element as the test compares it: its place, title, texts and record.
struct TSeenElement {
  std::string Path, Title, Question, Answer;
  int Type = 0, Repetitions = 0, Lapses = 0, Interval = 0, LastRepetition = 0, AFactor = 0;
  bool operator==(const TSeenElement&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TSeenElement& e) {
  return out << e.Path << " '" << e.Title << "' " << e.Question << "/" << e.Answer << " type " << e.Type << " reps "
             << e.Repetitions << " lapses " << e.Lapses << " ivl " << e.Interval << " last " << e.LastRepetition
             << " af " << e.AFactor;
}

std::vector<TSeenElement> Seen(TDatabase& db) {
  std::vector<TSeenElement> out;
  std::function<void(int32_t, const std::string&)> walk = [&](int32_t e, const std::string& path) {
    int i = 0;
    for (int32_t c = db.GetFirstChild(e); c != 0; c = db.GetNextSibling(c), ++i) {
      TSeenElement s;
      s.Path = path + "/" + std::to_string(i);
      s.Title = db.GetTitleText(c);
      const TItemInfo r = db.GetItemInfo(c);
      s.Type = r.ElementType;
      if (r.ElementType == etItem) db.GetQuestionAndAnswer(c, s.Question, s.Answer);
      s.Repetitions = r.Repetitions;
      s.Lapses = r.Lapses;
      s.Interval = r.Interval;
      // Before its first repetition the field holds no learning data.
      s.LastRepetition = r.Repetitions > 0 ? r.LastRepetition : 0;
      s.AFactor = r.AFactor;
      out.push_back(s);
      walk(c, s.Path);
    }
  };
  walk(1, "");
  return out;
}

// A comma as the decimal separator for the C++ library and Qt while it lives.
class TCommaLocale {
 public:
  struct TComma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  TCommaLocale() : cpp_(std::locale::global(std::locale(std::locale::classic(), new TComma))) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  }
  ~TCommaLocale() {
    std::locale::global(cpp_);
    QLocale::setDefault(QLocale::c());
  }

 private:
  std::locale cpp_;
};

TEST(XmlExchange, ABranchExportedAndImportedIntoAnEmptyCollectionComesBackWhole) {
  testing::TRecordingDesktop desktop;
  TTempFolder out;
  const std::string file = (out.Path() / "branch.xml").string();
  std::vector<TSeenElement> before;
  {
    TRegistryFactory registries;  // HTML texts need the registries' files
    TScratchCollection s(0, &registries);
    ASSERT_TRUE(s.Open());
    // The item made first and moved into the chapter made after it: its
    // node follows the chapter's in the file, and its ID is the number the
    // import gives the chapter.
    const int32_t france = WithTexts(s, etItem, 1, "Capital of France?", "Paris");
    const int32_t chapter = WithTexts(s, etTopic, 1, "Geography", "");
    ASSERT_TRUE(s.Db.MoveElement(france, chapter, mmLastChild));
    WithTexts(s, etItem, chapter, "Caf\xE9 & <b>bar</b>", "A \"place\"");
    const int32_t river = WithTexts(s, etItem, 1, "Longest river?", "Nile");
    ASSERT_TRUE(s.Db.CommitElement(france, 4, false));
    testing::AdvanceDays(s, 5);
    ASSERT_TRUE(s.Db.CommitElement(river, 7, false));
    testing::AdvanceDays(s, 3);
    before = Seen(s.Db);
    TCommaLocale comma;
    ASSERT_TRUE(WriteXMLFile(s.Db, AllElements(s.Db), file, {}));
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().rfind("<KelvandorCollection>", 0), 0u) << "no XML declaration";
  EXPECT_NE(text.str().find("<AFactor>"), std::string::npos);
  EXPECT_EQ(text.str().find("<AFactor>2,"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("Caf\xC3\xA9 &amp; &lt;b&gt;"), std::string::npos) << "UTF-8 and escaped";

  TRegistryFactory registries;
  TScratchCollection t(0, &registries);
  ASSERT_TRUE(t.Open());
  testing::AdvanceDays(t, 8);
  TXmlImport run(t.Db, true, TTextUpdatePolicy::All, 1);
  ASSERT_TRUE(run.Run(file));
  EXPECT_EQ(run.Counts().Added, 4);
  EXPECT_EQ(run.Counts().LearningUpdated, 2) << "the two learned items' data, taken as they were made";
  EXPECT_EQ(run.Counts().TextsUpdated, 0);
  const std::vector<TSeenElement> after = Seen(t.Db);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_TRUE(after[i] == before[i]) << after[i] << "\n" << before[i];
  const auto faults = CheckCollectionConsistency(t.Db);
  EXPECT_TRUE(faults.empty()) << testing::JoinedLines(faults);
  // Only the item without learning data waits in the pending queue, in its
  // file as well; the learned ones are scheduled.
  ASSERT_TRUE(t.Db.PendingQueue);
  const TQueue stored(t.Db.PendingQueue->FileName(), false);
  ASSERT_EQ(stored.Count(), 1);
  EXPECT_EQ(t.Db.PendingQueue->Count(), 1);
  EXPECT_TRUE(t.Db.IsPending(stored.GetItem(1)));
  EXPECT_EQ(t.Db.GetItemInfo(stored.GetItem(1)).Repetitions, 0);
}

TEST(XmlExchange, AnItemRepeatedOnTheDayOfTheImportKeepsItsLearningData) {
  // A new element's record reads today as its last repetition before it has
  // any; the file's repetition of today must still be taken.
  TTempFolder out;
  const std::string file = (out.Path() / "today.xml").string();
  {
    TScratchCollection s;
    ASSERT_TRUE(s.Open());
    testing::AdvanceDays(s, 4);
    const int32_t learned = WithTexts(s, etItem, 1, "Capital of Peru?", "Lima");
    ASSERT_TRUE(s.Db.CommitElement(learned, 4, false));
    ASSERT_TRUE(s.Db.CommitElement(WithTexts(s, etItem, 1, "Capital of Chile?", "Santiago"), 4, false));
    ASSERT_TRUE(WriteXMLFile(s.Db, AllElements(s.Db), file, {}));
  }
  // Into an empty collection and beside a memorized element, in both modes.
  for (const auto& [memorizedBefore, update] : {std::pair{false, false}, {true, false}, {false, true}}) {
    TScratchCollection t;
    ASSERT_TRUE(t.Open());
    if (memorizedBefore) ASSERT_TRUE(t.Db.CommitElement(WithTexts(t, etItem, 1, "Old", "One"), 4, false));
    testing::AdvanceDays(t, 4);
    TXmlImport run(t.Db, update, TTextUpdatePolicy::All, 1);
    ASSERT_TRUE(run.Run(file));
    for (int32_t e = t.Db.GetElementCount() - 1; e <= t.Db.GetElementCount(); ++e) {
      const TItemInfo info = t.Db.GetItemInfo(e);
      EXPECT_EQ(+info.Repetitions, 1) << "element " << e << (memorizedBefore ? " beside a memorized one" : "") << (update ? " updating" : "");
      EXPECT_EQ(+info.LastRepetition, t.Db.GetToday());
      EXPECT_TRUE(t.Db.IsMemorized(e));
    }
    const auto faults = CheckCollectionConsistency(t.Db);
    EXPECT_TRUE(faults.empty()) << testing::JoinedLines(faults);
  }
}

std::string FileText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Report(TScratchCollection& s, const std::string& name) {
  for (const auto& e : fs::recursive_directory_iterator(s.Folder.Path()))
    if (e.path().filename() == name + ".txt") return FileText(e.path().string());
  return {};
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

TEST(XmlExchange, UpdateModeMergesWhatWasLearnedElsewhereAndNothingElse) {
  testing::TRecordingDesktop desktop;
  TScratchCollection s;
  ASSERT_TRUE(s.Open());
  const int32_t item = WithTexts(s, etItem, 1, "Capital of France?", "Paris");
  ASSERT_TRUE(s.Db.CommitElement(item, 4, false));
  testing::AdvanceDays(s, 20);
  const std::string file = (s.Folder.Path() / "own.xml").string();
  ASSERT_TRUE(WriteXMLFile(s.Db, AllElements(s.Db), file, {}));
  const std::vector<TSeenElement> before = Seen(s.Db);
  const TItemInfo old = s.Db.GetItemInfo(item);

  TXmlImport same(s.Db, true, TTextUpdatePolicy::All, 1);
  ASSERT_TRUE(same.Run(file));
  EXPECT_EQ(same.Counts().Added + same.Counts().LearningUpdated + same.Counts().TextsUpdated, 0);
  EXPECT_EQ(Seen(s.Db), before);
  EXPECT_NE(Report(s, "XML Import").find("XML UPDATE STATISTICS:\r\n   New elements added: 0\r\n   Learning "
                                         "updated: 0\r\n   Texts updated: 0\r\n"),
            std::string::npos)
      << Report(s, "XML Import");

  // Repeated once more elsewhere today, and the answer edited there.
  std::string text = FileText(file);
  Replace(text, "<Repetitions>" + std::to_string(old.Repetitions) + "</Repetitions>",
          "<Repetitions>" + std::to_string(old.Repetitions + 1) + "</Repetitions>");
  Replace(text, FormatDateTime("dd.mm.yyyy", s.Db.DayToDate(old.LastRepetition)),
          FormatDateTime("dd.mm.yyyy", s.Db.DayToDate(s.Db.GetToday())));
  Replace(text, "<Interval>" + std::to_string(old.Interval) + "</Interval>", "<Interval>30</Interval>");
  Replace(text, "<Answer>Paris</Answer>", "<Answer>Paris, France</Answer>");
  std::ofstream(file, std::ios::binary) << text;
  s.Box.Clear();
  TXmlImport merged(s.Db, true, TTextUpdatePolicy::All, 1);
  ASSERT_TRUE(merged.Run(file));
  EXPECT_EQ(merged.Counts().Added, 0);
  EXPECT_EQ(merged.Counts().LearningUpdated, 1);
  EXPECT_EQ(merged.Counts().TextsUpdated, 1);
  const TItemInfo now = s.Db.GetItemInfo(item);
  EXPECT_EQ(+now.Repetitions, old.Repetitions + 1);
  EXPECT_EQ(+now.LastRepetition, s.Db.GetToday());
  std::string q, a;
  s.Db.GetQuestionAndAnswer(item, q, a);
  EXPECT_EQ(a, "Paris, France");
  TElementHistory h;
  int32_t head = 0;
  s.Db.LoadElementHistory(item, h, head);
  ASSERT_FALSE(h.empty());
  EXPECT_EQ(+h.back().Date, s.Db.GetToday());
  const auto faults = CheckCollectionConsistency(s.Db);
  EXPECT_TRUE(faults.empty()) << testing::JoinedLines(faults);
}

TEST(XmlExchange, TheDocumentNestsEveryElementUnderItsAncestors) {
  TScratchCollection s;
  ASSERT_TRUE(s.Open());
  const int32_t bare = s.AddElement(etTopic, 1, "Bare folder");
  const int32_t task = s.AddElement(etTask, bare, "A task");
  const int32_t item = WithTexts(s, etItem, task, "Q", "A");
  const int32_t emptyTexts = s.AddElement(etTopic, 1, "");
  TItemTexts none;
  s.Db.BuildComponentsFromTexts(emptyTexts, none);
  const int32_t gone = WithTexts(s, etItem, 1, "Gone", "x");
  ASSERT_TRUE(s.Db.DeleteElement(gone));
  const int32_t taskWithTexts = WithTexts(s, etTask, 1, "Do it", "");
  const std::string file = (s.Folder.Path() / "shape.xml").string();
  ASSERT_TRUE(WriteXMLFile(s.Db, {item, bare, emptyTexts, gone, taskWithTexts}, file, {}));
  const std::unique_ptr<TXmlNode> doc = ReadXmlFile(file);
  std::vector<const TXmlNode*> nodes;
  doc->Collect("KelvandorElement", nodes);
  EXPECT_EQ(doc->TextOf("Count"), std::to_string(nodes.size()));
  // The root, the bare folder and the task as ancestors, the item, the
  // element with empty texts and the task with texts; not the deleted one.
  ASSERT_EQ(nodes.size(), 6u);
  const TXmlNode* root = doc->Find("KelvandorElement");
  EXPECT_EQ(root->TextOf("ID"), "1");
  const TXmlNode* folder = root->Find("KelvandorElement");
  EXPECT_EQ(folder->TextOf("ID"), std::to_string(bare));
  EXPECT_EQ(folder->TextOf("Title"), "Bare folder");
  EXPECT_EQ(folder->TextOf("Type"), "Topic");
  EXPECT_EQ(folder->Find("Content"), nullptr);  // no components: only an ancestor
  const TXmlNode* asAncestor = folder->Find("KelvandorElement");
  EXPECT_EQ(asAncestor->TextOf("Type"), "Task");
  const TXmlNode* leaf = asAncestor->Find("KelvandorElement");
  EXPECT_EQ(leaf->TextOf("ID"), std::to_string(item));
  EXPECT_EQ(leaf->Find("Title"), nullptr);
  EXPECT_EQ(leaf->TextOf("Content/Question"), "Q");
  EXPECT_NE(leaf->Find("LearningData/AFactor"), nullptr);
  for (const TXmlNode* n : nodes) {
    if (n->TextOf("ID") == std::to_string(emptyTexts)) {
      EXPECT_NE(n->Find("Content"), nullptr);
      EXPECT_EQ(n->Find("LearningData"), nullptr);
    }
    if (n->TextOf("ID") == std::to_string(taskWithTexts)) {
      EXPECT_EQ(n->TextOf("Type"), "Topic");
    }
    EXPECT_NE(n->TextOf("ID"), std::to_string(gone));
  }
}

// The file is written from the root down while the set comes in any order:
// a node keeps its fields and children in the order the set made them. A
// folder exported after its first child has that child between its
// ancestor fields and its own; a child exported after the folder follows
// them. What the file gives back is the same either way.
TEST(XmlExchange, AnElementExportedAfterItsDescendantKeepsTheOrderOfTheSet) {
  TScratchCollection s;
  ASSERT_TRUE(s.Open());
  const int32_t folder = WithTexts(s, etTopic, 1, "Folder text", "");
  const int32_t first = WithTexts(s, etItem, folder, "First?", "1");
  const int32_t second = WithTexts(s, etItem, folder, "Second?", "2");
  const int32_t other = WithTexts(s, etItem, 1, "Other?", "3");
  const std::string file = (s.Folder.Path() / "order.xml").string();
  ASSERT_TRUE(WriteXMLFile(s.Db, {first, other, folder, second}, file, {}));
  const std::unique_ptr<TXmlNode> doc = ReadXmlFile(file);
  EXPECT_EQ(doc->TextOf("Count"), "5");
  const TXmlNode* root = doc->Find("KelvandorElement");
  ASSERT_NE(root, nullptr);
  std::vector<std::string> rootChildren;
  for (const auto& c : root->Children) rootChildren.push_back(c->Name + ":" + c->TextOf("ID"));
  // The folder's node was made for the first item, before the other item's.
  EXPECT_EQ(rootChildren, (std::vector<std::string>{"ID:", "Title:", "Type:", "KelvandorElement:" + std::to_string(folder),
                                                    "KelvandorElement:" + std::to_string(other)}));
  const TXmlNode* node = root->Find("KelvandorElement");
  std::vector<std::string> names;
  for (const auto& c : node->Children) names.push_back(c->Name + (c->Name == "KelvandorElement" ? c->TextOf("ID") : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"ID", "Title", "Type", "KelvandorElement" + std::to_string(first), "Type",
                                             "Content", "LearningData", "KelvandorElement" + std::to_string(second)}));
  EXPECT_EQ(node->TextOf("Title"), "Folder text");
  EXPECT_EQ(node->TextOf("Content/Question"), "Folder text");
  EXPECT_EQ(node->Children[3]->TextOf("Content/Question"), "First?");
  EXPECT_EQ(node->Children[7]->TextOf("Content/Answer"), "2");
  // Indented one space a level, as before.
  const std::string text = FileText(file);
  EXPECT_EQ(text.rfind("<KelvandorCollection>\n <Count>5</Count>\n <KelvandorElement>\n  <ID>1</ID>\n", 0), 0u)
      << text.substr(0, 200);
  EXPECT_TRUE(text.ends_with("\n  </KelvandorElement>\n </KelvandorElement>\n</KelvandorCollection>"))
      << text.substr(text.size() - 100);
  EXPECT_NE(text.find("\n  <KelvandorElement>\n   <ID>" + std::to_string(folder) + "</ID>\n   <Title>"),
            std::string::npos);
}

TEST(XmlExchange, TheReaderRefusesDeclaredEntitiesAndDamage) {
  EXPECT_THROW(ReadXmlDocument("<!DOCTYPE x [<!ENTITY a \"bbbb\">]><x>&a;</x>"), std::runtime_error);
  EXPECT_THROW(ReadXmlDocument("<!DOCTYPE x SYSTEM \"file:///etc/passwd\"><x>&e;</x>"), std::runtime_error);
  EXPECT_THROW(ReadXmlDocument("<x><y></x>"), std::runtime_error);
  EXPECT_THROW(ReadXmlDocument(""), std::runtime_error);
  const auto doc = ReadXmlDocument("<a><b>1 &amp; 2</b><b>&#233;</b></a>");
  EXPECT_EQ(doc->TextOf("b"), "1 & 2");
  EXPECT_EQ(doc->CountOf("b"), 2u);
}

// Learning data of the file is merged only while its last repetition lies at
// most 62 days back: a day earlier it is ignored with its message.
TEST(XmlExchange, LearningDataOlderThanTwoMonthsIsIgnored) {
  testing::TRecordingDesktop desktop;
  for (const auto& [daysBack, taken] : {std::pair{62, true}, {63, false}}) {
    TScratchCollection s;
    ASSERT_TRUE(s.Open());
    const int32_t item = WithTexts(s, etItem, 1, "Capital of France?", "Paris");
    ASSERT_TRUE(s.Db.CommitElement(item, 4, false));
    testing::AdvanceDays(s, 100);
    const TItemInfo old = s.Db.GetItemInfo(item);
    const std::string file = (s.Folder.Path() / "own.xml").string();
    ASSERT_TRUE(WriteXMLFile(s.Db, AllElements(s.Db), file, {}));
    // Repeated once more elsewhere, daysBack days ago.
    const int32_t day = s.Db.GetToday() - daysBack;
    std::string text = FileText(file);
    Replace(text, "<Repetitions>" + std::to_string(old.Repetitions) + "</Repetitions>",
            "<Repetitions>" + std::to_string(old.Repetitions + 1) + "</Repetitions>");
    Replace(text, FormatDateTime("dd.mm.yyyy", s.Db.DayToDate(old.LastRepetition)),
            FormatDateTime("dd.mm.yyyy", s.Db.DayToDate(day)));
    Replace(text, "<Interval>" + std::to_string(old.Interval) + "</Interval>", "<Interval>30</Interval>");
    std::ofstream(file, std::ios::binary) << text;
    TXmlImport run(s.Db, true, TTextUpdatePolicy::None, 1);
    ASSERT_TRUE(run.Run(file));
    const TItemInfo now = s.Db.GetItemInfo(item);
    const bool ignored = Report(s, "XML Import").find("Ignoring repetitions older than 2 months") != std::string::npos;
    EXPECT_EQ(ignored, !taken) << daysBack << " days back";
    EXPECT_EQ(run.Counts().LearningUpdated, taken ? 1 : 0) << daysBack << " days back";
    EXPECT_EQ(+now.LastRepetition, taken ? day : old.LastRepetition) << daysBack << " days back";
    EXPECT_EQ(+now.Repetitions, old.Repetitions + (taken ? 1 : 0)) << daysBack << " days back";
  }
}

// The same learned item, taken from a collection that began 25 days before
// the receiving one, by both imports: its last repetition falls before the
// receiver's first day and its next one would too. Each import moves the
// next repetition to day 1 and scales the U-Factor with the interval; they
// give the same learning data.
TEST(XmlExchange, AnItemRepeatedBeforeTheCollectionBeganGetsTheSameLearningDataFromBothImports) {
  TTempFolder out;
  const std::string xml = (out.Path() / "item.xml").string(), text = (out.Path() / "item.txt").string();
  {
    TScratchCollection s;
    ASSERT_TRUE(s.Open());
    testing::AdvanceDays(s, 20);
    const int32_t item = WithTexts(s, etItem, 1, "Capital of Peru?", "Lima");
    TItemInfo r = s.Db.ReadItemInfo(item);
    r.Status = esMemorized;
    r.Repetitions = 3;
    r.Interval = 10;
    r.LastRepetition = 5;
    r.AFactor = 2500;
    r.UFactor = 2500;
    s.Db.IntegrateElement(item, r);
    ASSERT_TRUE(WriteXMLFile(s.Db, {item}, xml, {}));
    TComponentData data(s.Db.ComponentData->Database);
    data.ParentElement = item;
    data.LoadElement(item);
    std::vector<std::string> lines;
    WriteElementText(s.Db, data, lines, {true, false});
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    std::ofstream(text, std::ios::binary) << bytes;
  }
  struct TLearned {
    int Status, Repetitions, Interval, LastRepetition, AFactor, UFactor;
  };
  auto learned = [](TScratchCollection& t, int32_t e) {
    const TItemInfo r = t.Db.ReadItemInfo(e);
    return TLearned{r.Status, r.Repetitions, r.Interval, r.LastRepetition, r.AFactor, r.UFactor};
  };
  std::vector<TLearned> seen;
  for (const bool asXml : {true, false}) {
    // Day 1 of this collection is day 26 of the other: the repetition there
    // on day 5 is day -20 here, due on day -10.
    TScratchCollection t(EncodeDate(2024, 3, 26) + 0.5);
    ASSERT_TRUE(t.Open());
    if (asXml) {
      ASSERT_TRUE(TXmlImport(t.Db, false, TTextUpdatePolicy::None, 1).Run(xml));
    } else {
      ASSERT_TRUE(TElementTextImport(t.Db, TImportKind::ElementText, 1).Run(text));
    }
    // The XML document brings the item's ancestors along: it is the last
    // element made.
    const int32_t e = t.Db.GetElementCount();
    ASSERT_EQ(t.Db.GetTitleText(e), "Capital of Peru?") << (asXml ? "XML" : "element text");
    seen.push_back(learned(t, e));
    const auto faults = CheckCollectionConsistency(t.Db);
    EXPECT_TRUE(faults.empty()) << testing::JoinedLines(faults);
  }
  for (const TLearned& l : seen) {
    EXPECT_EQ(l.Status, esMemorized);
    EXPECT_EQ(l.Repetitions, 3);
    EXPECT_EQ(l.LastRepetition, -20);
    EXPECT_EQ(l.Interval, 21) << "the next repetition on day 1";
    EXPECT_EQ(l.AFactor, 2500);
    EXPECT_EQ(l.UFactor, 5250) << "2.5 times 21 / 10";
  }
}

// A hundred thousand nested elements (the tree once freed itself with a
// call for each level, and overflowed the stack).
TEST(XmlExchange, ADeeplyNestedDocumentIsReadAndFreed) {
  std::string xml;
  for (int i = 0; i < 100000; ++i) xml += "<a>";
  xml += "x";
  for (int i = 0; i < 100000; ++i) xml += "</a>";
  auto doc = ReadXmlDocument(xml);
  EXPECT_EQ(doc->CountOf("a"), 100000u);
  // A message shows a node's text up to its limit, not the whole depth below it.
  const std::string excerpt = XmlNodeExcerpt(*doc->Children[0], 2000);
  EXPECT_LE(excerpt.size(), 2003u);
  EXPECT_EQ(excerpt.substr(excerpt.size() - 3), "...");
  const TXmlNode* leaf = doc.get();
  while (!leaf->Children.empty()) leaf = leaf->Children[0].get();
  EXPECT_EQ(XmlNodeExcerpt(*leaf, 2000), "<a>x</a>");
  doc.reset();
}

class XmlImportNodes : public ::testing::Test {
 protected:
  testing::TRecordingDesktop Desktop;  // the import's report is opened
  void SetUp() override { ASSERT_TRUE(S.Open()); }
  std::string Write(const std::string& xml) {
    const fs::path file = S.Folder.Path() / "in.xml";
    std::ofstream(file, std::ios::binary) << xml;
    return file.string();
  }
  TScratchCollection S;
};

TEST_F(XmlImportNodes, BadNodesAreReportedAndTheRestImported) {
  const int32_t hook = S.AddElement(etTopic, 1, "Imports");
  S.Db.DismissElement(hook);
  const int32_t count = S.Db.GetElementCount();
  const std::string file = Write(
      "<KelvandorCollection><Count>9</Count>"
      "<KelvandorElement><ID>-5</ID><Type>Item</Type><Content><Question>Negative</Question><Answer>a</Answer>"
      "</Content></KelvandorElement>"
      "<KelvandorElement><ID>abc</ID><Type>Item</Type></KelvandorElement>"
      "<KelvandorElement><ID>0</ID><Content><Question>No type</Question></Content></KelvandorElement>"
      "<KelvandorElement><ID>99999999999</ID><Type>item</Type><Content><Question>Huge</Question></Content>"
      "<KelvandorElement><ID>7</ID><Type>Item</Type><Content><Question>Child</Question><Answer>c</Answer>"
      "</Content></KelvandorElement></KelvandorElement>"
      "</KelvandorCollection>");
  TXmlImport run(S.Db, true, TTextUpdatePolicy::None, hook);
  ASSERT_TRUE(run.Run(file));
  EXPECT_EQ(run.Counts().Added, 2);
  EXPECT_EQ(S.Db.GetElementCount(), count + 2);
  const int32_t huge = S.Db.GetFirstChild(hook);
  EXPECT_EQ(S.Db.GetTitleText(huge), "Huge");
  EXPECT_EQ(S.Db.GetNextSibling(huge), 0);
  EXPECT_TRUE(S.Db.IsTopic(huge));  // "item" in lower case makes a topic
  EXPECT_EQ(S.Db.GetTitleText(S.Db.GetFirstChild(huge)), "Child");
  const std::string report = Report(S, "XML Import");
  for (const char* refused : {"node #1", "node #2", "node #3"})
    EXPECT_NE(report.find(std::string("Error in KelvandorCollection at ") + refused), std::string::npos)
        << refused << "\n" << report;
  EXPECT_EQ(report.find("Error in KelvandorCollection at node #4"), std::string::npos) << report;
  const auto faults = CheckCollectionConsistency(S.Db);
  EXPECT_TRUE(faults.empty()) << testing::JoinedLines(faults);
}

// The file is read node by node: a node is taken when its first nested node
// begins, yet fields it has after its nested nodes (an element exported
// after its descendant) still count, and a node without an ID is shown in
// its message.
TEST_F(XmlImportNodes, FieldsAfterNestedNodesAreTakenWithTheirNode) {
  const int32_t hook = S.AddElement(etTopic, 1, "Imports");
  S.Db.DismissElement(hook);
  ASSERT_LT(S.Db.GetElementCount(), 10);
  const std::string file = Write(
      "<KelvandorCollection><Count>3</Count>"
      "<KelvandorElement><ID>10</ID><Title>Folder</Title><Type>Topic</Type>"
      "<KelvandorElement><ID>11</ID><Type>Item</Type><Content><Question>Child?</Question><Answer>c</Answer>"
      "</Content></KelvandorElement>"
      "<Type>Item</Type><Content><Question>Late question</Question><Answer>late</Answer></Content>"
      "</KelvandorElement>"
      "<KelvandorElement><Type>Topic</Type><Content><Question>Without an ID</Question></Content>"
      "</KelvandorElement></KelvandorCollection>");
  TXmlImport run(S.Db, true, TTextUpdatePolicy::None, hook);
  ASSERT_TRUE(run.Run(file));
  EXPECT_EQ(run.Counts().Added, 2);
  const int32_t folder = S.Db.GetFirstChild(hook);
  ASSERT_NE(folder, 0);
  EXPECT_EQ(S.Db.GetTitleText(folder), "Folder");
  EXPECT_TRUE(S.Db.IsTopic(folder));  // the first Type counts
  std::string question, answer;
  S.Db.GetQuestionAndAnswer(folder, question, answer);
  EXPECT_NE(question.find("Late question"), std::string::npos) << question;
  const int32_t child = S.Db.GetFirstChild(folder);
  ASSERT_NE(child, 0);
  EXPECT_EQ(S.Db.GetTitleText(child), "Child?");
  const std::string report = Report(S, "XML Import");
  const size_t missing = report.find("Element does not have an ID number");
  ASSERT_NE(missing, std::string::npos) << report;
  EXPECT_NE(report.find("<Question>Without an ID</Question>", missing), std::string::npos) << report;
  const auto faults = CheckCollectionConsistency(S.Db);
  EXPECT_TRUE(faults.empty()) << testing::JoinedLines(faults);
}

TEST_F(XmlImportNodes, AFileWithoutElementsOrWithEntitiesChangesNothing) {
  const int32_t count = S.Db.GetElementCount();
  TXmlImport empty(S.Db, true, TTextUpdatePolicy::All, 1);
  ASSERT_TRUE(empty.Run(Write("<KelvandorCollection><Count>3</Count></KelvandorCollection>")));
  EXPECT_NE(Report(S, "XML Import").find("This file does not form a correct KelvandorElement tree structure"),
            std::string::npos);
  S.Box.Clear();
  TXmlImport entities(S.Db, true, TTextUpdatePolicy::All, 1);
  EXPECT_FALSE(entities.Run(Write("<!DOCTYPE KelvandorCollection [<!ENTITY q \"Question\">]>"
                                  "<KelvandorCollection><KelvandorElement><ID>5</ID><Type>Item</Type><Content>"
                                  "<Question>&q;</Question></Content></KelvandorElement></KelvandorCollection>")));
  EXPECT_EQ(S.Db.GetElementCount(), count);
  ASSERT_EQ(S.Box.Errors().size(), 1u);
  EXPECT_EQ(S.Box.Errors()[0].rfind("Cannot read XML file", 0), 0u);
}

// A file nesting far deeper than a stack holds calls, never closed: read
// in one pass whose work grows with its size, refused whole before anything
// changes.
TEST_F(XmlImportNodes, AnUnclosedFileNestedDeeperThanAStackHoldsIsRefused) {
  const int32_t count = S.Db.GetElementCount();
  std::string xml = "<KelvandorCollection>";
  for (int i = 0; i < 130000; ++i) xml += i % 1000 == 0 ? "<KelvandorElement><ID>5</ID><Type>Topic</Type>" : "<a>";
  TXmlImport deep(S.Db, true, TTextUpdatePolicy::All, 1);
  EXPECT_FALSE(deep.Run(Write(xml)));
  EXPECT_EQ(S.Db.GetElementCount(), count);
  ASSERT_EQ(S.Box.Errors().size(), 1u);
  EXPECT_EQ(S.Box.Errors()[0].rfind("Cannot read XML file", 0), 0u);
}

}  // namespace
}  // namespace kv
