// The import and export of learning material from the File menu, as a
// person runs them: the XML export, the XML import that merges what was
// learned elsewhere, and the import of element text under the element
// shown. Each ends in a collection that passes the consistency check.
#include <fstream>
#include <sstream>

#include "collection/component_data.h"
#include "collection/consistency_check.h"
#include "collection/element_text.h"
#include "collection/item_texts.h"
#include "foundation/day_numbers.h"
#include "shell/ui/main_window_fixture.h"
#include "testing/recording_desktop.h"

namespace kv::testing {
namespace {

namespace fs = std::filesystem;

class ExchangeCommands : public MainWindow {
 public:
  void Prepare(TProgram& p) {
    p.Start();
    ASSERT_TRUE(p.Db().CollectionOpen);
    p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  }
  int32_t AddItem(TDatabase& db, int32_t parent, const std::string& q, const std::string& a) {
    const int32_t e = db.AddNewElement(0, parent, etItem, lmLastChild);
    TItemTexts texts;
    SetItemTexts(texts, q, a);
    db.PendingQueue->Add(e, false);
    db.BuildComponentsFromTexts(e, texts);
    return e;
  }
  static std::string Text(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void ExpectConsistent(TDatabase& db) {
    const auto faults = CheckCollectionConsistency(db);
    EXPECT_TRUE(faults.empty()) << JoinedLines(faults);
  }
};

TEST_F(ExchangeCommands, XmlExportedAndEditedElsewhereComesBackThroughTheImport) {
  TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  Prepare(p);
  TDatabase& db = p.Db();
  const int32_t item = AddItem(db, 1, "Capital of France?", "Paris");
  ASSERT_TRUE(db.CommitElement(item, 4, false));
  Clock.AdvanceDays(20);
  db.TodayCache = 0;
  const TItemInfo old = db.GetItemInfo(item);
  const int32_t count = db.GetElementCount();

  // Exported into a folder of its own: the import starts there.
  fs::create_directories(Folder.Path() / "exchange");
  const std::string file = (Folder.Path() / "exchange" / "material.xml").string();
  Box.Choose("cf", "Select XML export options:");
  Files.Accept(file);
  p.ClickMenu({"MIFile", "MIFileTools", "MIExport", "MIExportXML"});
  ASSERT_TRUE(fs::exists(file));
  ASSERT_FALSE(desktop.Opened.empty());
  EXPECT_EQ(desktop.Opened.back(), file);

  // Elsewhere: repeated once more today, and a new item added at the top.
  std::string text = Text(file);
  const auto replace = [&](const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  replace("<Repetitions>" + std::to_string(old.Repetitions) + "</Repetitions>",
          "<Repetitions>" + std::to_string(old.Repetitions + 1) + "</Repetitions>");
  replace(FormatDateTime("dd.mm.yyyy", db.DayToDate(old.LastRepetition)),
          FormatDateTime("dd.mm.yyyy", db.DayToDate(db.GetToday())));
  replace("<Interval>" + std::to_string(old.Interval) + "</Interval>", "<Interval>30</Interval>");
  replace("</KelvandorElement>\n</KelvandorCollection>",
          "<KelvandorElement><ID>900000</ID><Type>Item</Type><Content><Question>Longest river?</Question>"
          "<Answer>Nile&lt;script&gt;alert(1)&lt;/script&gt;&lt;b onclick=\"x()\"&gt;!&lt;/b&gt;</Answer>"
          "</Content></KelvandorElement></KelvandorElement>\n</KelvandorCollection>");
  std::ofstream(file, std::ios::binary) << text;

  Box.Choose("A", "How do you want to introduce text updates?");
  Files.Accept(file);
  // The collection is opened again after the import, on a day 20 days on.
  Box.Answer(mrYes, "This collection has not been used for 20 days");
  p.ClickMenu({"MIFile", "MIFileTools", "MIImport", "MIImportLearning", "MIImportXML"});
  EXPECT_EQ(Box.PendingAnswers(), 0u);
  ASSERT_FALSE(Files.Requests().empty());
  EXPECT_EQ(Files.Requests().back().InitialFolder, (Folder.Path() / "exchange").string());
  ASSERT_TRUE(db.CollectionOpen);
  EXPECT_EQ(db.GetElementCount(), count + 1);
  const int32_t added = db.GetLastChild(1);
  EXPECT_EQ(db.GetTitleText(added), "Longest river?");
  std::string q, a;
  db.GetQuestionAndAnswer(added, q, a);
  EXPECT_EQ(a, "Nile<b>!</b>") << "the file's HTML is kept only through the allow-list";
  const TItemInfo now = db.GetItemInfo(item);
  EXPECT_EQ(+now.Repetitions, old.Repetitions + 1);
  EXPECT_EQ(+now.LastRepetition, db.GetToday());
  ASSERT_FALSE(desktop.Opened.empty());
  EXPECT_NE(desktop.Opened.back().find("XML Import"), std::string::npos);
  EXPECT_NE(Text(desktop.Opened.back()).find("Learning updated: 1"), std::string::npos) << Text(desktop.Opened.back());
  ExpectConsistent(db);
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

// A file of a hundred thousand nested elements beside its element: the
// element comes in, and the program survives the freeing of the tree.
TEST_F(ExchangeCommands, ADeeplyNestedXmlFileIsImportedWhole) {
  TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  Prepare(p);
  TDatabase& db = p.Db();
  const int32_t count = db.GetElementCount();
  const std::string file = (Folder.Path() / "deep.xml").string();
  {
    std::ofstream out(file, std::ios::binary);
    out << "<KelvandorCollection><Notes>";
    for (int i = 0; i < 100000; ++i) out << "<n>";
    for (int i = 0; i < 100000; ++i) out << "</n>";
    out << "</Notes><KelvandorElement><ID>900000</ID><Type>Item</Type><Content><Question>Deepest lake?</Question>"
           "<Answer>Baikal</Answer></Content></KelvandorElement></KelvandorCollection>";
  }
  Box.Choose("A", "How do you want to introduce text updates?");
  Files.Accept(file);
  p.ClickMenu({"MIFile", "MIFileTools", "MIImport", "MIImportLearning", "MIImportXML"});
  ASSERT_TRUE(db.CollectionOpen);
  EXPECT_EQ(db.GetElementCount(), count + 1);
  EXPECT_EQ(db.GetTitleText(db.GetLastChild(1)), "Deepest lake?");
  ExpectConsistent(db);
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

TEST_F(ExchangeCommands, ElementTextComesInUnderTheElementShown) {
  TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  Prepare(p);
  TDatabase& db = p.Db();
  const int32_t source = AddItem(db, 1, "Capital of Italy?", "Rome");
  const int32_t folder = db.AddNewElement(0, 1, etTopic, lmLastChild);
  db.SetTitleText(folder, "Imported here");
  db.SetStatusDismissed(folder);
  TComponentData data(db.ComponentData->Database);
  data.ParentElement = source;
  data.LoadElement(source);
  std::vector<std::string> lines;
  WriteElementText(db, data, lines, {true, true});
  fs::create_directories(Folder.Path() / "texts");
  const std::string file = (Folder.Path() / "texts" / "element.txt").string();
  {
    std::ofstream out(file, std::ios::binary);
    for (const std::string& l : lines) out << l << "\r\n";
    out << "\r\n";
  }
  p.Window->Engine().GoToElement(folder);
  QApplication::processEvents();

  Files.Accept(file);
  p.ClickMenu({"MIFile", "MIFileTools", "MIImport", "MIImportText"});
  ASSERT_TRUE(db.CollectionOpen);
  const int32_t added = db.GetFirstChild(folder);
  ASSERT_NE(added, 0);
  std::string q, a;
  db.GetQuestionAndAnswer(added, q, a);
  EXPECT_EQ(q, "Capital of Italy?");
  EXPECT_EQ(a, "Rome");
  ASSERT_FALSE(desktop.Opened.empty());
  EXPECT_NE(desktop.Opened.back().find("Text Import"), std::string::npos);
  EXPECT_EQ(db.Settings.LastFolders[lfText], (Folder.Path() / "texts").string()) << "remembered with the collection";
  ExpectConsistent(db);
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

}  // namespace
}  // namespace kv::testing
