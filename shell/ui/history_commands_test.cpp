// The repetition history and the collection reset in the running program:
// Ctrl+Shift+H and a double click on the date panel open the history
// window (Esc in the element window closes it), File : Tools : Export and Import : Repetition history write and
// read the backup, File : Tools : Reset collection asks twice and resets.
#include <QLabel>
#include <QTableWidget>

#include "collection/consistency_check.h"
#include "collection/repetition_data.h"
#include "collection/ui/rep_history_form.h"
#include "shell/ui/main_window_fixture.h"
#include "testing/recording_desktop.h"

namespace kv::testing {
namespace {

namespace fs = std::filesystem;

class HistoryCommands : public MainWindow {
 public:
  // A professional with three memorized items, one repeated since.
  void Prepare(TProgram& p) {
    // An ASSERT that fails in here ends only this method, not the test that called it.
    p.Start();
    ASSERT_TRUE(p.Db().CollectionOpen);
    p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
    for (int i = 0; i < 3; ++i) p.Key(Qt::Key_A, Qt::AltModifier);
    TDatabase& db = p.Db();
    // Element 1 is passed over, and the items just added are found from 2 upwards. Those not yet
    // memorized are committed with grade 1, which gives each its first history record.
    for (int32_t e = 2; e <= db.GetElementCount(); ++e)
      if (!db.IsMemorized(e)) {
        ASSERT_TRUE(db.CommitElement(e, 1, false)) << e;
      }
    Clock.AdvanceDays(1);
    // The database keeps the current day in a cache. Without clearing it the repetition below
    // could still count for the day before the clock was moved.
    db.TodayCache = 0;
    TRepetitionData d;
    // Element 2 gets a second record, with grade 4, while the other two items keep one. The tests
    // rely on these numbers: 2 + 1 + 1 = 4 records in all.
    db.ComputeRepetitionResults(2, 4, d, false);
    db.CommitItemOptimizationData(2, d, false);
    p.Window->Engine().GoToElement(2);
    QApplication::processEvents();
  }
  // May be called with no window open. A deletion posted by the closing is carried out at once,
  // because processing events does not by itself deliver deferred deletions, and the next step
  // must not meet the old form.
  void CloseHistoryWindow() {
    if (TRepHistoryForm::Instance()) TRepHistoryForm::Instance()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

TEST_F(HistoryCommands, TheKeyAndTheDatePanelOpenTheHistoryOfTheShownElement) {
  TProgram p(Settings(), Bus);
  Prepare(p);
  p.Key(Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
  TRepHistoryForm* form = TRepHistoryForm::Instance();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  EXPECT_EQ(form->StringGrid1->item(0, 0)->text(), "Next");
  // One row for "Next" and one for each of the two repetitions of element 2.
  EXPECT_EQ(form->StringGrid1->rowCount(), 3);
  Screenshot(*form, "repetition_history");
  // Esc in the element window closes it first.
  p.Window->activateWindow();
  // The history window was opened last and may hold the keyboard, so Esc is sent only once the
  // element window is active. If no widget has the focus, the key goes to the window itself.
  ASSERT_TRUE(QTest::qWaitForWindowActive(p.Window.get()));
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : p.Window.get(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(TRepHistoryForm::Instance(), nullptr);
  CloseHistoryWindow();

  auto* panel = p.Window->findChild<QWidget*>("DatePanel");
  ASSERT_NE(panel, nullptr);
  QTest::mouseDClick(panel, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_NE(TRepHistoryForm::Instance(), nullptr);
  EXPECT_EQ(TRepHistoryForm::Instance()->StringGrid1->rowCount(), 3);
  CloseHistoryWindow();
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

TEST_F(HistoryCommands, ExportThenImportFromTheMenuKeepsEveryRecord) {
  TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  Prepare(p);
  TDatabase& db = p.Db();
  // Counts the stored records of an element. The head of the chain is read anew at each call,
  // since the reset and the import both change where it starts.
  const auto chain = [&](int32_t e) {
    TElementHistory h;
    db.RepetitionHistory().ReadStoredChain(e, db.ReadItemInfo(e).HistoryHead, h);
    return h.size();
  };
  ASSERT_EQ(chain(2), 2u);
  const std::string file = (Folder.Path() / "Repetition History.txt").string();
  Files.Accept(file);
  p.ClickMenu({"MIFile", "MIFileTools", "MIExport", "MIExportRepHistory"});
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(Box.Informations(), std::vector<std::string>{"Records exported: 4"});
  ASSERT_EQ(desktop.Opened.size(), 1u);
  EXPECT_EQ(desktop.Opened[0], file);

  // Empties the histories, so that the records counted after the import can only have come from
  // the file.
  db.ResetRepetitionHistory();
  ASSERT_EQ(chain(2), 0u);
  Files.Accept(file);
  p.ClickMenu({"MIFile", "MIFileTools", "MIImport", "MIImportRepHistory"});
  EXPECT_EQ(chain(2), 2u);
  EXPECT_EQ(chain(3), 1u);
  // The list keeps growing through the test: the exported file is its first entry and the report
  // its second.
  ASSERT_EQ(desktop.Opened.size(), 2u);  // the report of the import
  EXPECT_NE(desktop.Opened[1].find("Rep History Import"), std::string::npos);
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

TEST_F(HistoryCommands, ResetCollectionAsksTwiceAndResetsOnlyOnYesToBoth) {
  TProgram p(Settings(), Bus);
  Prepare(p);
  TDatabase& db = p.Db();
  ASSERT_EQ(+db.DataRecord.MemorizedElements, 3);
  // First round: Yes to the first question and No to the second must leave all three items
  // memorized.
  Box.Answer(mrYes, "Do you want to reset the entire collection?");
  Box.Answer(mrNo, "The learning process will be lost");
  p.ClickMenu({"MIFile", "MIFileTools", "MIReset"});
  EXPECT_EQ(+db.DataRecord.MemorizedElements, 3);

  Box.Answer(mrYes, "Do you want to reset the entire collection?");
  Box.Answer(mrYes, "The learning process will be lost");
  Box.Choose("C", "How should the pending queue be sorted?");
  p.ClickMenu({"MIFile", "MIFileTools", "MIReset"});
  // No prepared answer is left over, so both questions of each round and the sorting choice were
  // really asked.
  EXPECT_EQ(Box.PendingAnswers(), 0u);
  EXPECT_EQ(+db.DataRecord.MemorizedElements, 0);
  // The three items that were memorized have moved to the pending queue, so none was lost.
  EXPECT_EQ(db.PendingQueue->Count(), 3);
  TConsistencyOptions options;
  const auto faults = CheckCollectionConsistency(db, options);
  EXPECT_TRUE(faults.empty()) << JoinedLines(faults);
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

}  // namespace
}  // namespace kv::testing
