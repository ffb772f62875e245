// The analysis window as a person uses it: its pages and tabs, the keys and
// the shortcut menu, the matrix grid, the usage graph under the mouse and
// the settings it keeps.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "analysis/daily_statistics.h"
#include "analysis/ui/analysis_paint_box.h"
#include "analysis/ui/analysis_window.h"
#include "analysis/ui/form_printer.h"
#include "foundation/collection_access.h"
#include "platform/ini_file.h"
#include "scheduling/algorithm.h"
#include "scheduling/matrix_learning.h"
#include "scheduling/scheduling_install.h"
#include "testing/scratch_collection.h"
#include "testing/widget_input.h"

namespace kv {
namespace {

class TRecordingPrinter final : public IFormPrinter {
 public:
  bool PrintImage(const QImage& image, const std::string& title) override {
    Images.push_back(image);
    Title = title;
    return true;
  }
  std::vector<QImage> Images;
  std::string Title;
};

void Shot(QWidget& w, const std::string& name) {
  if (const char* folder = std::getenv("KV_SCREENSHOTS"))
    w.grab().save(QString(folder) + "/" + QString::fromStdString(name) + ".png");
}

// The window open on a scratch collection.
class AnalysisWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(c.Open());
    w = TAnalysisDlg::ShowAnalysis(c.Db, nullptr);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  }
  void TearDown() override {
    delete TAnalysisDlg::Instance();
    // A closed window is freed by the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = {}) {
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w, static_cast<Qt::Key>(key), modifiers);
    QApplication::processEvents();
  }
  TOptimizationRecord& Record() { return Algorithm.State().Committed(); }

  TSchedulingServicesGuard services;
  testing::TScratchCollection c;
  TAnalysisDlg* w = nullptr;
};

int Share(const QImage& image, const QColor& colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
  return 100 * n / (image.width() * image.height());
}

TEST_F(AnalysisWindow, OpensOnTheForgettingCurvesOnceAndEveryPageDraws) {
  EXPECT_EQ(w->windowTitle(), "Analysis");
  EXPECT_EQ(w->Page(), apForgettingCurves);
  EXPECT_TRUE(w->LapsesTabSet->isVisible());
  EXPECT_FALSE(w->AFTabSet->isVisible());
  EXPECT_EQ(w->GraphTabset->currentIndex(), 3) << "First Interval";
  EXPECT_EQ(TAnalysisDlg::ShowAnalysis(c.Db, nullptr), w) << "a second opening brings the first to front";
  const char* names[] = {"distributions", "forgetting_curves", "curves_3d", "graphs",
                         "graphs_3d",     "approximations",    "matrices",  "use"};
  const char* captions[] = {"Interval", "Time [days]", "", "Lapses", "", "Repetition", "", "Day"};
  for (int page = 0; page < AnalysisPageCount; ++page) {
    w->Notebook->setCurrentIndex(page);
    QApplication::processEvents();
    Shot(*w, std::string("analysis_") + names[page]);
    EXPECT_EQ(w->ViewCombo->isVisible(), page == apDistributions) << names[page];
    EXPECT_EQ(w->Command(TAnalysisCommand::Rotate)->isEnabled(), page == apCurves3D || page == apGraphs3D);
    EXPECT_EQ(w->Command(TAnalysisCommand::CutOffLeft)->isEnabled(), page == apUse);
    if (page == apMatrices) {
      EXPECT_EQ(w->StringGrid1->item(0, 0)->text().toStdString(), MatrixView(Record(), TMatrixView::OFMatrix)[0][0]);
      continue;
    }
    const bool flat = page != apCurves3D && page != apGraphs3D;
    if (flat) {
      EXPECT_EQ(w->Graph.XCaption, captions[page]) << names[page];
    }
    QWidget* surface = w->Notebook->currentWidget()->findChildren<TPaintBox*>().value(0);
    ASSERT_NE(surface, nullptr) << names[page];
    const QImage image = surface->grab().toImage();
    // The plot area takes a good share of the surface: the graph was drawn.
    EXPECT_GT(Share(image, flat ? Lime : Aqua), 10) << names[page];
  }
}

TEST_F(AnalysisWindow, RepetitionTabsSwapTheLapsesAndAFactorTabs) {
  QTest::mouseClick(w->LapsesTabSet, Qt::LeftButton, {}, w->LapsesTabSet->tabRect(3).center());
  EXPECT_EQ(w->ForgettingCurveRow, 4);
  EXPECT_EQ(w->Graph.X[4], 4) << "the first repetition runs in days";
  QTest::mouseClick(w->RepTabSet, Qt::LeftButton, {}, w->RepTabSet->tabRect(1).center());
  EXPECT_EQ(w->ForgettingCurveRepetition, 2);
  EXPECT_TRUE(w->AFTabSet->isVisible());
  EXPECT_FALSE(w->LapsesTabSet->isVisible());
  EXPECT_EQ(w->ForgettingCurveRow, 4) << "the lapses choice stays the row until an A-Factor is chosen";
  EXPECT_EQ(w->Graph.XCaption, "Time [U-Factor]");
  QTest::mouseClick(w->AFTabSet, Qt::LeftButton, {}, w->AFTabSet->tabRect(6).center());
  EXPECT_EQ(w->ForgettingCurveRow, 7);
  EXPECT_DOUBLE_EQ(w->Graph.XMax, UFactorFromCategory(7, 2, 20));
  QTest::mouseClick(w->RepTabSet, Qt::LeftButton, {}, w->RepTabSet->tabRect(0).center());
  EXPECT_TRUE(w->LapsesTabSet->isVisible());
  EXPECT_FALSE(w->AFTabSet->isVisible());
}

TEST_F(AnalysisWindow, KeysMoveThroughTheTabsOfEveryPage) {
  for (int page = 0; page < AnalysisPageCount; ++page) {
    w->Notebook->setCurrentIndex(page);
    QTabBar* tabs = w->CurrentTabSet();
    Key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), page == apGraphs ? 0 : 1) << page << " wraps from the last";
    Key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    Key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tabs->currentIndex(), page == apGraphs ? 2 : tabs->count() - 1) << page;
    w->Command(TAnalysisCommand::First)->trigger();
    EXPECT_EQ(tabs->currentIndex(), 0) << page;
  }
  EXPECT_EQ(w->Graph.YCaption, "Total") << "the first usage series is built";
  Key(Qt::Key_Escape);
  EXPECT_EQ(TAnalysisDlg::Instance(), nullptr) << "Esc closes and frees the window";
}

TEST_F(AnalysisWindow, AnEditedCasesCellIsStoredWhenTheTabChanges) {
  w->Notebook->setCurrentIndex(apMatrices);
  QApplication::processEvents();
  QTest::mouseClick(w->MatrixTabSet, Qt::LeftButton, {}, w->MatrixTabSet->tabRect(2).center());
  ASSERT_EQ(w->StringGrid1->item(1, 0)->text(), "-");
  const TOptimizationRecord before = Record();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  w->StringGrid1->setFocus();
  w->StringGrid1->setCurrentCell(1, 0);
  QTest::keyClick(w->StringGrid1, Qt::Key_F2);

  QWidget* editor = QApplication::focusWidget();
  ASSERT_NE(editor, w->StringGrid1) << "the cell is edited";
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, "70000");
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the item view commits the edit queued
  EXPECT_EQ(w->PendingMatrixEdit, meCases);
  EXPECT_EQ(Record().CaseCount(1, 2), 0) << "not stored before the view changes";
  QTest::mouseClick(w->MatrixTabSet, Qt::LeftButton, {}, w->MatrixTabSet->tabRect(0).center());
  EXPECT_EQ(w->PendingMatrixEdit, meNone);
  EXPECT_EQ(Record().CaseCount(1, 2), 65535);
  TOptimizationRecord expected = before;
  expected.SetCaseCount(1, 2, 65535);
  ReestimateOFMatrix(expected);
  EXPECT_EQ(Record().OF(5, 6), expected.OF(5, 6)) << "the O-Factors re-estimated";
  EXPECT_EQ(w->StringGrid1->item(5, 4)->text().toStdString(), MatrixView(expected, TMatrixView::OFMatrix)[5][4]);
  // Stored with the collection.
  std::ifstream file(c.Db.CollectionFile("info\\kv8opt.dat"), std::ios::binary);
  TOptimizationRecord stored{};
  file.read(reinterpret_cast<char*>(&stored), sizeof stored);
  EXPECT_EQ(stored.CaseCount(1, 2), 65535);
  // Other views and a read-only collection do not edit.
  EXPECT_FALSE(w->StringGrid1->item(1, 0)->flags() & Qt::ItemIsEditable);
  TAccessModeGuard readOnly(amReadOnly);
  QTest::mouseClick(w->MatrixTabSet, Qt::LeftButton, {}, w->MatrixTabSet->tabRect(2).center());
  EXPECT_FALSE(w->StringGrid1->item(1, 0)->flags() & Qt::ItemIsEditable);
}

TEST_F(AnalysisWindow, DoubleClickingACellOpensItsForgettingCurve) {
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  w->Notebook->setCurrentIndex(apMatrices);
  QApplication::processEvents();
  const auto doubleClick = [&](int row, int column) {
    const QRect cell = w->StringGrid1->visualItemRect(w->StringGrid1->item(row, column));
    QTest::mouseClick(w->StringGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(w->StringGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    QApplication::processEvents();
  };
  w->StringGrid1->scrollToItem(w->StringGrid1->item(0, 13));
  doubleClick(0, 13);
  EXPECT_EQ(w->Page(), apForgettingCurves);
  EXPECT_EQ(w->RepTabSet->currentIndex(), 0);
  EXPECT_EQ(w->LapsesTabSet->currentIndex(), 10) << "lapses stop at 10";
  EXPECT_EQ(w->ForgettingCurveRow, 11);
  w->Notebook->setCurrentIndex(apMatrices);
  QApplication::processEvents();
  w->StringGrid1->scrollToItem(w->StringGrid1->item(4, 2));
  doubleClick(4, 2);
  EXPECT_EQ(w->ForgettingCurveRepetition, 5);
  EXPECT_EQ(w->ForgettingCurveRow, 3);
  EXPECT_TRUE(w->AFTabSet->isVisible());
  EXPECT_EQ(w->Graph.Title.rfind("R-Factor=" + FixedText(Record().RF(3, 5) / 1000.0, 3) + "   O-Factor=", 0), 0u)
      << w->Graph.Title;
}

TEST_F(AnalysisWindow, SmoothTwiceSmoothsTwiceAndATabChangeRestores) {
  w->Notebook->setCurrentIndex(apGraphs);
  QTest::mouseClick(w->GraphTabset, Qt::LeftButton, {}, w->GraphTabset->tabRect(0).center());
  const TGraph::TSeries raw = w->Graph.Y;
  TGraph expected = w->Graph;
  w->Button(TAnalysisCommand::Smooth)->click();
  expected.Smooth();
  EXPECT_EQ(w->Graph.Y, expected.Y);
  EXPECT_NE(w->Graph.Y, raw);
  w->Button(TAnalysisCommand::Smooth)->click();
  expected.Smooth();
  EXPECT_EQ(w->Graph.Y, expected.Y);
  QTest::mouseClick(w->GraphTabset, Qt::LeftButton, {}, w->GraphTabset->tabRect(1).center());
  QTest::mouseClick(w->GraphTabset, Qt::LeftButton, {}, w->GraphTabset->tabRect(0).center());
  EXPECT_EQ(w->Graph.Y, raw);
  // The 3-D pages smooth and rotate the surface.
  w->Notebook->setCurrentIndex(apGraphs3D);
  w->Button(TAnalysisCommand::Rotate)->click();
  EXPECT_EQ(w->Graph3D.RowCaption, "Repetition [1..20]");
  w->Notebook->setCurrentIndex(apMatrices);
  EXPECT_FALSE(w->Button(TAnalysisCommand::Smooth)->isEnabled()) << "the matrices have nothing to smooth";
}

TEST_F(AnalysisWindow, TheViewFilterCyclesTheDistributions) {
  uint16_t items[20] = {}, topics[20] = {};
  items[0] = 7;
  topics[0] = 5;
  std::memcpy(&c.Db.DataRecord.ItemAFactorDistribution, items, sizeof c.Db.DataRecord.ItemAFactorDistribution);
  std::memcpy(&c.Db.DataRecord.TopicAFactorDistribution, topics, sizeof c.Db.DataRecord.TopicAFactorDistribution);
  w->Notebook->setCurrentIndex(apDistributions);
  QTest::mouseClick(w->DistrTabSet, Qt::LeftButton, {}, w->DistrTabSet->tabRect(1).center());
  EXPECT_EQ(w->Graph.Y[0], 12);
  w->Button(TAnalysisCommand::ViewMode)->click();
  EXPECT_EQ(w->ViewCombo->currentText(), "Items only");
  EXPECT_EQ(w->Graph.Y[0], 7);
  w->ViewCombo->setCurrentIndex(2);
  emit w->ViewCombo->activated(2);
  EXPECT_EQ(w->Graph.Y[0], 5);
  EXPECT_EQ(w->Graph.XDecimals, 3);
  w->Button(TAnalysisCommand::ViewMode)->click();
  EXPECT_EQ(w->ViewCombo->currentText(), "All elements");
  EXPECT_EQ(w->Graph.Y[0], 12);
}

// Writes a stored usage series of the scratch collection.
void WriteSeries(TDatabase& db, const std::string& name, const std::vector<int32_t>& values) {
  std::filesystem::create_directories(db.CollectionFile("stats"));
  std::ofstream out(db.CollectionFile("stats\\" + name + ".dat"), std::ios::binary);
  out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * 4));
}

TEST_F(AnalysisWindow, TheUsageGraphIsCutByTheMouseAndTheKeys) {
  c.Clock.AdvanceDays(400);
  c.Db.TodayCache = 0;
  const int32_t today = c.Db.GetToday();
  ASSERT_GT(today, 400);
  WriteSeries(c.Db, "outstanding", std::vector<int32_t>(static_cast<size_t>(today), 50));
  WriteSeries(c.Db, "itemoutstanding", std::vector<int32_t>(static_cast<size_t>(today), 40));
  w->Notebook->setCurrentIndex(apUse);
  QTest::mouseClick(w->UseTabIndex, Qt::LeftButton, {}, w->UseTabIndex->tabRect(15).center());
  EXPECT_EQ(w->Graph.YCaption, "Topicload");
  EXPECT_EQ(w->Graph.Y[w->Graph.Count - 1], 20);
  EXPECT_FALSE(std::filesystem::exists(c.Db.CollectionFile("stats\\topicload.dat"))) << "derived in memory";
  const int count = w->Graph.Count;
  Key(Qt::Key_Right, Qt::ControlModifier);  // cut off left
  EXPECT_EQ(w->Graph.Count, count - std::max<int>(std::lround(0.05 * count), 2) + 1);
  Key(Qt::Key_Left, Qt::ControlModifier);  // cut off right
  EXPECT_LT(w->Graph.X[w->Graph.Count - 1], today);
  // A plain click keeps the part from the clicked day on.
  TPaintBox* box = w->UsePaintBox;
  const QPoint at(box->width() / 2, box->height() / 2);
  double value, y, x;
  int index = 0;
  ASSERT_TRUE(w->Graph.PointAt(at.x(), at.y(), value, y, x, index));
  const double day = w->Graph.X[index - 1];
  const int now = w->Graph.Count;
  QTest::mouseClick(box, Qt::LeftButton, {}, at);
  EXPECT_EQ(w->Graph.X[0], day);
  EXPECT_EQ(w->Graph.Count, now - index + 1);
  // Moving over the graph reads out the day and the value.
  QTest::mouseMove(box, at);
  QMouseEvent move(QEvent::MouseMove, QPointF(at), box->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton, {});
  QApplication::sendEvent(box, &move);
  EXPECT_NE(w->XYLabel->text().indexOf(": 20"), -1) << w->XYLabel->text().toStdString();
  Shot(*w, "analysis_use_cut");
  // Switching the tab builds the whole two years again.
  Key(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(w->Graph.YCaption, "Fi");
}

TEST_F(AnalysisWindow, PagesAreRememberedAndPrintingLeavesOutTheBottomBar) {
  w->Notebook->setCurrentIndex(apUse);
  w->UseTabIndex->setCurrentIndex(6);
  w->Notebook->setCurrentIndex(apGraphs);
  w->GraphTabset->setCurrentIndex(1);
  TRecordingPrinter printer;
  TSeamGuard<IFormPrinter> guard(FormPrinterSeam, &printer);
  w->Button(TAnalysisCommand::Print)->click();
  ASSERT_EQ(printer.Images.size(), 1u);
  // The page fills the whole window while it is printed.
  const QImage shown = w->grab().toImage();
  ASSERT_EQ(printer.Images[0].size(), shown.size());
  const QRect bar(0, shown.height() - w->Bottom->height(), shown.width(), w->Bottom->height());
  EXPECT_NE(printer.Images[0].copy(bar), shown.copy(bar)) << "the bottom bar was hidden";
  EXPECT_TRUE(w->Bottom->isVisible());
  EXPECT_EQ(printer.Title, "Analysis");
  w->OK->click();
  EXPECT_EQ(TAnalysisDlg::Instance(), nullptr);
  EXPECT_EQ(c.Db.CollectionIni->ReadInteger("Defaults", "Analysis page", -1), apGraphs);
  EXPECT_EQ(c.Db.CollectionIni->ReadInteger("Defaults", "Usage page", -1), 6);
  EXPECT_EQ(c.Db.CollectionIni->ReadInteger("Defaults", "Graphs page", -1), 1);
  w = TAnalysisDlg::ShowAnalysis(c.Db, nullptr);
  EXPECT_EQ(w->Page(), apGraphs);
  // Read-only, the pages are not stored.
  {
    TAccessModeGuard readOnly(amReadOnly);
    w->Notebook->setCurrentIndex(apUse);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_EQ(c.Db.CollectionIni->ReadInteger("Defaults", "Analysis page", -1), apGraphs);
  w = TAnalysisDlg::ShowAnalysis(c.Db, nullptr);
  EXPECT_EQ(w->GraphTabset->currentIndex(), 1);
  EXPECT_EQ(w->Graph.XCaption, "Expected forgetting index");
  EXPECT_EQ(w->UseTabIndex->currentIndex(), 6);
}

class TRecordedHelp final : public IHelpPages {
 public:
  void ShowTopic(const std::string& topic) override { Topics.push_back(topic); }
  std::vector<std::string> Topics;
};

TEST_F(AnalysisWindow, HelpShowsTheAnalysisPageOnceTheProgramHasHelp) {
  EXPECT_FALSE(w->Button(TAnalysisCommand::Help)->isEnabled()) << "no help installed";
  delete TAnalysisDlg::Instance();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  TRecordedHelp help;
  TSeamGuard<IHelpPages> installed(HelpPagesSeam, &help);
  w = TAnalysisDlg::ShowAnalysis(c.Db, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  ASSERT_TRUE(w->Button(TAnalysisCommand::Help)->isEnabled());
  QTest::mouseClick(w->Button(TAnalysisCommand::Help), Qt::LeftButton);
  EXPECT_EQ(help.Topics, std::vector<std::string>{"analysis"});
}

TEST_F(AnalysisWindow, EveryMatrixValueFitsItsColumn) {
  w->Notebook->setCurrentIndex(apMatrices);
  w->resize(640, 480);  // narrower than twenty readable columns
  QApplication::processEvents();
  for (int tab = 0; tab < w->MatrixTabSet->count(); ++tab) {
    w->MatrixTabSet->setCurrentIndex(tab);
    QApplication::processEvents();
    const QFontMetrics metrics(w->StringGrid1->font());
    for (int c = 0; c < 20; ++c)
      for (int n = 0; n < 20; ++n) {
        const QString text = w->StringGrid1->item(n, c)->text();
        EXPECT_GE(w->StringGrid1->columnWidth(c), metrics.horizontalAdvance(text) + 4)
            << "tab " << tab << " cell " << n << "," << c << ": " << text.toStdString();
      }
  }
  Shot(*w, "analysis_matrix_narrow");
}

}  // namespace
}  // namespace kv
