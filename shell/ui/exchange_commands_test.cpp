// The import and export of learning material from the File menu, as a
// person runs them: the XML export, the XML import that merges what was
// learned elsewhere, and the import of element text under the element
// shown. Each ends in a collection that passes the consistency check.
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "collection/component_data.h"
#include "collection/consistency_check.h"
#include "collection/element_text.h"
#include "collection/item_texts.h"
#include "collection/learning_bounds.h"
#include "collection/repetition_data.h"
#include "collection/workload.h"
#include "element_window/ui/component_editor.h"
#include "exchange/ui/text_import_dialog.h"
#include "foundation/day_numbers.h"
#include "foundation/text_utils.h"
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
  // A new item (Alt+A) whose question and answer are typed into two text
  // components added after the layout's own, which stay empty; the second
  // is made an answer component from its component menu.
  int32_t TypeNewItem(TProgram& p, const char* question, const char* answer) {
    p.Key(Qt::Key_A, Qt::AltModifier);
    TElWind& w = p.Window->Engine();
    const int32_t item = w.ElementNo;
    EXPECT_GT(item, 1);
    const int layout = w.GetComponentNo();
    EXPECT_GE(layout, 2);
    const auto memo = [&](int k) {
      auto* frame = dynamic_cast<TComponentEditor*>(w.Editors[k].get());
      return frame ? frame->Memo() : nullptr;
    };
    for (int k = layout + 1; k <= layout + 2; ++k) {
      p.ClickMenu({"MIEdit", "MIAddComponents", "MIAddText"});
      QPlainTextEdit* edit = memo(k);
      if (!edit) {
        ADD_FAILURE() << "no text being edited in component " << k;
        return item;
      }
      p.Window->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(p.Window.get()));
      QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, {5, 5});
      QTest::keyClicks(edit, k == layout + 1 ? question : answer);
    }
    QTest::mouseClick(memo(layout + 2)->viewport(), Qt::RightButton, {}, {5, 5});
    QApplication::processEvents();
    QAction* answerOnly = p.Window->CommandAction(TElementCommand::AnswerComponent);
    EXPECT_TRUE(answerOnly->isVisible() && answerOnly->isEnabled());
    answerOnly->trigger();
    p.Window->ComponentMenu()->close();
    QTest::keyClick(p.Window.get(), Qt::Key_Escape);
    QApplication::processEvents();
    return item;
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

// An export is finished work even where no program on the computer shows
// its file: the person learns where the file is, and the box's link opens
// its folder; nothing calls it an error.
TEST_F(ExchangeCommands, AnExportNoProgramShowsSaysWhereTheFileIsAndOffersItsFolder) {
  TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  Prepare(p);
  AddItem(p.Db(), 1, "Capital of Chile?", "Santiago");
  fs::create_directories(Folder.Path() / "out");
  const std::string file = (Folder.Path() / "out" / "material.xml").string();
  desktop.FileCodes[file] = SE_ERR_NOASSOC;
  Box.Clear();
  Box.Choose("cf", "Select XML export options:");
  Files.Accept(file);
  p.ClickMenu({"MIFile", "MIFileTools", "MIExport", "MIExportXML"});
  ASSERT_TRUE(fs::exists(file));
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
  ASSERT_FALSE(Box.Shown().empty());
  const TShownMessage& told = Box.Shown().back();
  EXPECT_EQ(told.Kind, TMsgKind::InformationLink);
  EXPECT_NE(told.Text.find("The file\r\n" + file + "\r\nis ready"), std::string::npos) << told.Text;
  EXPECT_EQ(told.Url, (Folder.Path() / "out").string());
  EXPECT_EQ(desktop.Calls, std::vector<std::string>{"Open:" + file});
}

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
  // The person is told how many came in, not only where the report is.
  const std::vector<std::string> told = Box.Informations();
  EXPECT_TRUE(std::any_of(told.begin(), told.end(), [](const std::string& t) {
    return t.rfind("XML UPDATE STATISTICS:\r\n   New elements added: 1\r\n   Learning updated: 1\r\n", 0) == 0;
  })) << JoinedLines(Box.Texts());
  ExpectConsistent(db);
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

// Learning data out of the bounds the repair holds records to (intervals
// of 65535 and 30000 days, an A-Factor of 0, a U-Factor of 60 for a first
// interval of days) is set within them as it comes in, said in the
// import's report once for each element: nothing stored is damage to the
// repair, and the schedule grows no further than the longest interval.
TEST_F(ExchangeCommands, XmlLearningDataPassesTheRepairsBounds) {
  TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  Prepare(p);
  TDatabase& db = p.Db();
  const int32_t count = db.GetElementCount();
  const std::string yesterday = FormatDateTime("dd.mm.yyyy", db.DayToDate(db.GetToday() - 1));
  const auto element = [&](int id, const char* question, const char* interval, const char* repetitions,
                           const char* afactor) {
    return "<KelvandorElement><ID>" + std::to_string(id) + "</ID><Type>Item</Type><Content><Question>" + question +
           "</Question><Answer>Far</Answer></Content><LearningData><Interval>" + interval +
           "</Interval><Repetitions>" + repetitions + "</Repetitions><Lapses>0</Lapses><LastRepetition>" + yesterday +
           "</LastRepetition><AFactor>" + afactor + "</AFactor><UFactor>60</UFactor></LearningData></KelvandorElement>";
  };
  const std::string file = (Folder.Path() / "far.xml").string();
  std::ofstream(file, std::ios::binary) << "<KelvandorCollection>" << element(900001, "Longest wait?", "65535", "3", "0.000")
                                        << element(900002, "Long wait?", "30000", "1", "2.500") << "</KelvandorCollection>";
  Box.Choose("A", "How do you want to introduce text updates?");
  Files.Accept(file);
  p.ClickMenu({"MIFile", "MIFileTools", "MIImport", "MIImportLearning", "MIImportXML"});
  ASSERT_TRUE(db.CollectionOpen);
  ASSERT_EQ(db.GetElementCount(), count + 2);
  for (int32_t e = count + 1; e <= db.GetElementCount(); ++e) {
    TItemInfo stored = db.GetItemInfo(e);
    EXPECT_EQ(+stored.Status, esMemorized) << e;
    EXPECT_EQ(BoundLearningData(db, e, stored), std::vector<std::string>{}) << e;
    EXPECT_LE(stored.LastRepetition + stored.Interval, LongestInterval) << e;
  }
  EXPECT_LE(fs::file_size(db.CollectionFile("info\\workload.dat")), LongestInterval * sizeof(TWorkloadRecord));
  // Said in the import's report, once for each element.
  ASSERT_FALSE(desktop.Opened.empty());
  const std::string report = Text(desktop.Opened.back());
  for (const char* said : {"Too long interval of 65535 days", "Wrong A-Factor: 0.000", "Too long interval of 30000 days",
                           "Wrong U-Factor: 60.000"})
    EXPECT_NE(report.find(said), std::string::npos) << said << "\n" << report;
  EXPECT_NE(report.find("2 ERRORS"), std::string::npos) << report;
  ExpectConsistent(db);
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


// A page as the element window saves it is a whole document; the file
// carries its body, and the import makes the page and the title of it again.
TEST_F(ExchangeCommands, AnXmlExportImportedBackGivesTheSameTitlesAndTexts) {
  TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  Prepare(p);
  TDatabase& db = p.Db();
  TElWind& w = p.Window->Engine();
  const int32_t topic = w.AddElement(nkTopic, false);
  ASSERT_NE(topic, 0);
  ASSERT_TRUE(w.AddComponent(ctHTML, emEditing, 1.0));
  auto* page = dynamic_cast<QTextEdit*>(p.Window->ComponentControl(1));
  ASSERT_NE(page, nullptr);
  QTest::mouseClick(page->viewport(), Qt::LeftButton, Qt::NoModifier, {3, 5});
  QTest::keyClicks(page, "Rivers carry water to the sea");
  QTest::keyClick(p.Window.get(), Qt::Key_Escape);
  const int32_t item = AddItem(db, 1, "Capital of <i>Peru</i>?", "Lima");
  w.GoToElement(1);
  QApplication::processEvents();
  std::string pageText, none;
  db.GetQuestionAndAnswer(topic, pageText, none);
  ASSERT_NE(pageText.find("<html>"), std::string::npos) << "saved whole: " << pageText;

  const std::string file = (Folder.Path() / "material.xml").string();
  Box.Choose("cf", "Select XML export options:");
  Files.Accept(file);
  p.ClickMenu({"MIFile", "MIFileTools", "MIExport", "MIExportXML"});
  const int32_t count = db.GetElementCount();
  Files.Accept(file);
  ASSERT_TRUE(WithModalDialog<TImportTXTDlg>(
      [&] { p.ClickMenu({"MIFile", "MIFileTools", "MIImport", "MIImportQAXML"}); },
      [&](TImportTXTDlg& d) { QTest::mouseClick(d.OKBtn, Qt::LeftButton); }));
  // The root's node comes first, with the elements under it as in the file.
  const int32_t topicCopy = db.GetFirstChild(count + 1);
  ASSERT_NE(topicCopy, 0);
  const int32_t itemCopy = db.GetNextSibling(topicCopy);
  ASSERT_NE(itemCopy, 0);
  EXPECT_EQ(db.GetTitleText(topicCopy), db.GetTitleText(topic));
  EXPECT_EQ(db.GetTitleText(itemCopy), db.GetTitleText(item));
  std::string copyText, q, a, copyQ, copyA;
  db.GetQuestionAndAnswer(topicCopy, copyText, none);
  const auto plain = [](const std::string& html) {
    std::string text;
    HtmlToAnsiText(html, text);
    return text;
  };
  EXPECT_EQ(plain(copyText), "Rivers carry water to the sea");
  EXPECT_EQ(copyText.find("<html>"), std::string::npos) << "the page's body came in: " << copyText;
  EXPECT_NE(copyText.find("<span style="), std::string::npos) << "with its formatting: " << copyText;
  w.GoToElement(topicCopy);
  QApplication::processEvents();
  Screenshot(*p.Window, "xml-imported-topic");
  db.GetQuestionAndAnswer(item, q, a);
  db.GetQuestionAndAnswer(itemCopy, copyQ, copyA);
  EXPECT_EQ(copyQ, q);
  EXPECT_EQ(copyA, a);

  // Merged back into the collection it came from, nothing has changed.
  Box.Choose("A", "How do you want to introduce text updates?");
  Files.Accept(file);
  p.ClickMenu({"MIFile", "MIFileTools", "MIImport", "MIImportLearning", "MIImportXML"});
  ASSERT_FALSE(desktop.Opened.empty());
  EXPECT_NE(Text(desktop.Opened.back()).find("Texts updated: 0"), std::string::npos) << Text(desktop.Opened.back());
  ExpectConsistent(db);
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}


// A file written by another collection, merged in update mode: its IDs name
// no element of this collection, but one of them is the number the import
// gives an element it makes first. That node is new all the same.
TEST_F(ExchangeCommands, AnXmlFileOfAnotherCollectionComesInWholeInUpdateMode) {
  TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  Prepare(p);
  TDatabase& db = p.Db();
  const int32_t count = db.GetElementCount();
  const std::string next = std::to_string(count + 1);
  const std::string learned = FormatDateTime("dd.mm.yyyy", db.DayToDate(db.GetToday() - 3));
  const std::string file = (Folder.Path() / "other.xml").string();
  std::ofstream(file, std::ios::binary)
      << "<KelvandorCollection><Count>4</Count><KelvandorElement><ID>1</ID><Title>Other</Title><Type>Topic</Type>"
         "<KelvandorElement><ID>700</ID><Type>Topic</Type><Content><Question>Rivers</Question><Answer/></Content>"
         "<KelvandorElement><ID>" + next + "</ID><Type>Item</Type><Content><Question>Longest river?</Question>"
         "<Answer>Nile</Answer></Content><LearningData><Interval>6</Interval><Repetitions>2</Repetitions>"
         "<Lapses>0</Lapses><LastRepetition>" + learned + "</LastRepetition><AFactor>3.500</AFactor>"
         "<UFactor>2.000</UFactor></LearningData></KelvandorElement>"
         "<KelvandorElement><ID>701</ID><Type>Item</Type><Content><Question>Widest river?</Question>"
         "<Answer>Amazon</Answer></Content></KelvandorElement>"
         "</KelvandorElement></KelvandorElement></KelvandorCollection>";
  Files.Accept(file);
  Box.Choose("A", "How do you want to introduce text updates?");
  p.ClickMenu({"MIFile", "MIFileTools", "MIImport", "MIImportLearning", "MIImportXML"});
  ASSERT_TRUE(db.CollectionOpen);
  ASSERT_EQ(db.GetElementCount(), count + 3);
  const int32_t rivers = db.GetLastChild(1);
  EXPECT_EQ(db.GetTitleText(rivers), "Rivers");
  EXPECT_TRUE(db.IsDismissed(rivers)) << "a topic keeps no item's learning data";
  const int32_t longest = db.GetFirstChild(rivers);
  ASSERT_NE(longest, 0);
  EXPECT_EQ(db.GetTitleText(longest), "Longest river?");
  const TItemInfo info = db.GetItemInfo(longest);
  EXPECT_EQ(+info.Repetitions, 2);
  EXPECT_EQ(+info.Interval, 6);
  EXPECT_EQ(db.GetTitleText(db.GetNextSibling(longest)), "Widest river?");
  ASSERT_FALSE(desktop.Opened.empty());
  const std::string report = Text(desktop.Opened.back());
  EXPECT_NE(report.find("New elements added: 3"), std::string::npos) << report;
  EXPECT_NE(report.find("Texts updated: 0"), std::string::npos) << report;
  ExpectConsistent(db);
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

// Element text whose elements each name a picture kept outside the text's
// folder: the person is asked once for the whole file, not once an element.
TEST_F(ExchangeCommands, ElementTextAsksOnceAboutFilesOutsideItsFolder) {
  TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  Prepare(p);
  TDatabase& db = p.Db();
  fs::create_directories(Folder.Path() / "texts");
  fs::create_directories(Folder.Path() / "pictures");
  const std::string file = (Folder.Path() / "texts" / "pictures.txt").string();
  {
    std::ofstream out(file, std::ios::binary);
    for (int k = 1; k <= 3; ++k) {
      const int32_t e = AddItem(db, 1, "Picture " + std::to_string(k) + "?", "Seen");
      TComponentData data(db.ComponentData->Database);
      data.ParentElement = e;
      data.LoadElement(e);
      std::vector<std::string> lines;
      WriteElementText(db, data, lines, {true, false});
      const std::string picture = (Folder.Path() / "pictures" / ("p" + std::to_string(k) + ".jpg")).string();
      std::ofstream(picture, std::ios::binary) << "picture " << k;
      const std::string number = std::to_string(data.ComponentNo + 1);
      for (std::string& l : lines)
        if (l.rfind("ComponentNo=", 0) == 0) l = "ComponentNo=" + number;
      lines.insert(lines.end() - 1, {"Begin Component #" + number, "Type=Image", "ImageName=Picture " +
                                     std::to_string(k), "ImageFile=" + picture, "End Component #" + number});
      for (const std::string& l : lines) out << l << "\r\n";
      out << "\r\n";
    }
  }
  const int32_t count = db.GetElementCount();
  Box.Answer(mrYes, "The text names files outside its own folder:");
  Files.Accept(file);
  p.ClickMenu({"MIFile", "MIFileTools", "MIImport", "MIImportText"});
  ASSERT_TRUE(db.CollectionOpen);
  ASSERT_EQ(db.GetElementCount(), count + 3);
  int questions = 0;
  for (const std::string& t : Box.Texts()) questions += t.find("outside its own folder") != std::string::npos;
  EXPECT_EQ(questions, 1);
  for (int32_t e = count + 1; e <= count + 3; ++e) {
    TComponentData data(db.ComponentData->Database);
    ASSERT_TRUE(data.LoadElement(e));
    int32_t image = 0;
    for (int i = 1; i <= data.ComponentNo; ++i)
      if (data.GetComponentType(i) == ctImage) image = data.GetImageMember(i);
    EXPECT_GT(image, 0) << "element " << e << " has its picture";
  }
  ExpectConsistent(db);
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

// A new item whose texts are typed into text components added after the
// layout's own, which stay empty: the XML carries what was typed, and an
// import of the file makes an item with the same question and answer.
TEST_F(ExchangeCommands, TextsTypedIntoAddedComponentsTravelInXml) {
  TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  Prepare(p);
  TDatabase& db = p.Db();
  const int32_t item = TypeNewItem(p, "Capital of Kenya?", "Nairobi");
  Screenshot(*p.Window, "typed-into-added-components");

  const std::string file = (Folder.Path() / "typed.xml").string();
  Box.Choose("cf", "Select XML export options:");
  Files.Accept(file);
  p.ClickMenu({"MIFile", "MIFileTools", "MIExport", "MIExportXML"});
  const std::string xml = Text(file);
  EXPECT_NE(xml.find("<Question>Capital of Kenya?</Question>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<Answer>Nairobi</Answer>"), std::string::npos) << xml;

  const int32_t count = db.GetElementCount();
  Files.Accept(file);
  ASSERT_TRUE(WithModalDialog<TImportTXTDlg>(
      [&] { p.ClickMenu({"MIFile", "MIFileTools", "MIImport", "MIImportQAXML"}); },
      [&](TImportTXTDlg& d) { QTest::mouseClick(d.OKBtn, Qt::LeftButton); }));
  ASSERT_TRUE(db.CollectionOpen);
  std::string q, a;
  int32_t copy = 0;
  for (int32_t e = count + 1; e <= db.GetElementCount(); ++e)
    if (db.IsItem(e)) copy = e;
  ASSERT_NE(copy, 0);
  db.GetQuestionAndAnswer(copy, q, a);
  EXPECT_EQ(q, "Capital of Kenya?");
  EXPECT_EQ(a, "Nairobi");
  db.GetQuestionAndAnswer(item, q, a);
  EXPECT_EQ(q, "Capital of Kenya?") << "the item's own question and answer";
  EXPECT_EQ(a, "Nairobi");
  ExpectConsistent(db);
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

// Plain texts with angle brackets travel as plain texts: the file holds them
// as typed, the collection they came from finds nothing changed, and an
// import makes an item that shows them as typed.
TEST_F(ExchangeCommands, PlainTextsWithAngleBracketsTravelInXmlAsTyped) {
  TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  Prepare(p);
  TDatabase& db = p.Db();
  const int32_t item = TypeNewItem(p, "a<b and c>d", "x<y");
  const std::string file = (Folder.Path() / "plain.xml").string();
  Box.Choose("cf", "Select XML export options:");
  Files.Accept(file);
  p.ClickMenu({"MIFile", "MIFileTools", "MIExport", "MIExportXML"});
  const std::string xml = Text(file);
  EXPECT_NE(xml.find("<Question>a&lt;b and c&gt;d</Question>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<Answer>x&lt;y</Answer>"), std::string::npos) << xml;

  Box.Choose("A", "How do you want to introduce text updates?");
  Files.Accept(file);
  p.ClickMenu({"MIFile", "MIFileTools", "MIImport", "MIImportLearning", "MIImportXML"});
  ASSERT_TRUE(db.CollectionOpen);
  ASSERT_FALSE(desktop.Opened.empty());
  const std::string report = Text(desktop.Opened.back());
  EXPECT_NE(report.find("Texts updated: 0"), std::string::npos) << report;
  EXPECT_EQ(report.find("NO UPDATE"), std::string::npos) << "no text differs: " << report;
  std::string q, a;
  db.GetQuestionAndAnswer(item, q, a);
  EXPECT_EQ(q, "a<b and c>d");
  EXPECT_EQ(a, "x<y");

  const int32_t count = db.GetElementCount();
  Files.Accept(file);
  ASSERT_TRUE(WithModalDialog<TImportTXTDlg>(
      [&] { p.ClickMenu({"MIFile", "MIFileTools", "MIImport", "MIImportQAXML"}); },
      [&](TImportTXTDlg& d) { QTest::mouseClick(d.OKBtn, Qt::LeftButton); }));
  int32_t copy = 0;
  for (int32_t e = count + 1; e <= db.GetElementCount(); ++e)
    if (db.IsItem(e)) copy = e;
  ASSERT_NE(copy, 0);
  EXPECT_EQ(db.GetTitleText(copy), "a<b and c>d");
  db.GetQuestionAndAnswer(copy, q, a);
  std::string shownQ, shownA;
  HtmlToAnsiText(q, shownQ);
  HtmlToAnsiText(a, shownA);
  EXPECT_EQ(shownQ, "a<b and c>d") << q;
  EXPECT_EQ(shownA, "x<y") << a;
  p.Window->Engine().GoToElement(copy);
  QApplication::processEvents();
  Screenshot(*p.Window, "xml-plain-text-imported");
  ExpectConsistent(db);
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

// Element text whose history ends at a sixth repetition on the day its
// record gives as the last, while the record counts one: the record is
// brought in line with the history, the report says so, and the collection
// passes the consistency check.
TEST_F(ExchangeCommands, ElementTextWhoseHistoryContradictsItsRecordComesInConsistent) {
  TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  Prepare(p);
  TDatabase& db = p.Db();
  const int32_t source = AddItem(db, 1, "Capital of Ghana?", "Accra");
  ASSERT_TRUE(db.CommitElement(source, 4, false));
  TComponentData data(db.ComponentData->Database);
  data.ParentElement = source;
  data.LoadElement(source);
  std::vector<std::string> lines;
  WriteElementText(db, data, lines, {true, true});
  int changed = 0;
  for (std::string& l : lines)
    if (l.rfind("Rep=1 ", 0) == 0) {
      l.replace(0, 6, "Rep=6 ");
      ++changed;
    }
  ASSERT_EQ(changed, 1);
  const std::string file = (Folder.Path() / "crafted.txt").string();
  {
    std::ofstream out(file, std::ios::binary);
    for (const std::string& l : lines) out << l << "\r\n";
    out << "\r\n";
  }
  const int32_t count = db.GetElementCount();
  Files.Accept(file);
  p.ClickMenu({"MIFile", "MIFileTools", "MIImport", "MIImportText"});
  ASSERT_TRUE(db.CollectionOpen);
  ASSERT_EQ(db.GetElementCount(), count + 1);
  const TItemInfo info = db.GetItemInfo(count + 1);
  EXPECT_TRUE(db.IsMemorized(count + 1));
  EXPECT_EQ(+info.Repetitions, 6);
  ASSERT_FALSE(desktop.Opened.empty());
  const std::string report = Text(desktop.Opened.back());
  EXPECT_NE(report.find("history ends at repetition 6/0, the record says 1/0"), std::string::npos) << report;
  ExpectConsistent(db);
}

// A learned collection exported and imported back through the menus: as
// element text without the repetition history (one block marked deleted, as
// a file from elsewhere may have it) and as XML, which carries no history.
// Every import leaves a collection that passes the consistency check.
TEST_F(ExchangeCommands, ALearnedCollectionImportedBackPassesTheConsistencyCheck) {
  TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  Prepare(p);
  TDatabase& db = p.Db();
  // A new learning day as the program starts it.
  const auto nextDay = [&](int days) {
    Clock.AdvanceDays(days);
    db.TodayCache = 0;
    db.CountOutstanding(db.OutstandingItems, db.OutstandingTopics);
  };
  const auto grade = [&](int32_t e, uint8_t g) {
    TRepetitionData d;
    db.ComputeRepetitionResults(e, g, d, false);
    db.CommitItemOptimizationData(e, d, false);
  };
  const int32_t kept = AddItem(db, 1, "Capital of France?", "Paris");
  const int32_t lapsed = AddItem(db, 1, "Capital of Peru?", "Lima");
  const int32_t gone = AddItem(db, 1, "Capital of Chile?", "Santiago");
  AddItem(db, 1, "Capital of Spain?", "Madrid");  // never learned
  for (int32_t e : {kept, lapsed, gone}) ASSERT_TRUE(db.CommitElement(e, 3, false));
  nextDay(3);
  grade(kept, 5);
  grade(lapsed, 1);
  nextDay(2);
  grade(lapsed, 4);
  ASSERT_TRUE(db.IsMemorized(lapsed));
  ASSERT_GT(+db.GetItemInfo(lapsed).Lapses, 0);
  ExpectConsistent(db);

  const std::string text = (Folder.Path() / "learned.txt").string();
  Files.Accept(text);
  Box.Choose("CLr", "Select text export options:");
  p.ClickMenu({"MIFile", "MIFileTools", "MIExport", "MIExportAsText"});
  std::string lines = Text(text);
  ASSERT_EQ(lines.find("Begin RepHist #"), std::string::npos);
  const std::string block = "Begin ElementInfo #" + std::to_string(gone);
  const size_t status = lines.find("Status=Memorized", lines.find(block));
  ASSERT_NE(status, std::string::npos);
  lines.replace(status, 16, "Status=Deleted");
  std::ofstream(text, std::ios::binary) << lines;
  const int32_t count = db.GetElementCount();
  Files.Accept(text);
  p.ClickMenu({"MIFile", "MIFileTools", "MIImport", "MIImportText"});
  ASSERT_TRUE(db.CollectionOpen);
  ASSERT_GT(db.GetElementCount(), count);
  int32_t memorized = 0;
  for (int32_t e = count + 1; e <= db.GetElementCount(); ++e) {
    memorized += db.IsMemorized(e);
    // The block marked deleted is made all the same, a new element.
    if (db.GetTitleText(e) == "Capital of Chile?") {
      EXPECT_TRUE(db.IsPending(e) && db.PendingQueue->Contains(e)) << "element " << e;
    }
  }
  EXPECT_EQ(memorized, 2) << "the learned items came in learned";
  ExpectConsistent(db);

  const std::string xml = (Folder.Path() / "learned.xml").string();
  Box.Choose("cf", "Select XML export options:");
  Files.Accept(xml);
  p.ClickMenu({"MIFile", "MIFileTools", "MIExport", "MIExportXML"});
  const int32_t before = db.GetElementCount();
  Files.Accept(xml);
  ASSERT_TRUE(WithModalDialog<TImportTXTDlg>(
      [&] { p.ClickMenu({"MIFile", "MIFileTools", "MIImport", "MIImportQAXML"}); },
      [&](TImportTXTDlg& d) { QTest::mouseClick(d.OKBtn, Qt::LeftButton); }));
  ASSERT_GT(db.GetElementCount(), before);
  ExpectConsistent(db);
}

}  // namespace
}  // namespace kv::testing
