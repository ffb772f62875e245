/*
 * Drives TProgressBox with the Qt window installed as its view and reads the outcome back from the
 * widgets, found by object name. The fixture swaps in the Qt view and a fixed clock, so elapsed
 * and estimated times come out as exact numbers. Input is posted rather than sent: it waits in
 * Qt's queue until Break or processEvents takes it out. The PaintProgress tests need no window;
 * they paint into an image and check its pixels.
 */
#include "foundation/ui/progress_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>

#include "foundation/clock.h"
#include "foundation/progress_box.h"
#include "foundation/window_placement.h"

namespace kv {
namespace {

// The visible progress windows.
std::vector<QWidget*> ProgressWindows() {
  std::vector<QWidget*> found;
  // Hidden windows are in this list too, hence the visibility check. Qt promises no order, so a
  // caller with two boxes must tell them apart by title.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "ProgressBox" && w->isVisible()) found.push_back(w);
  return found;
}

QString LabelText(QWidget* window, const char* name) {
  auto* label = window->findChild<QLabel*>(QString::fromLatin1(name));
  // A missing label fails the test but still yields an empty text, because gtest's ASSERT macros
  // cannot be used in a function that returns a value.
  EXPECT_NE(label, nullptr) << name;
  return label ? label->text() : QString();
}

// Queues a press and its release. Both events must come from new, since postEvent takes ownership
// and deletes them after delivery.
void PostKey(QWidget* to, int key, const QString& text = {}) {
  QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
  QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

void PostClick(QWidget* on) {
  const QPointF at(on->width() / 2.0, on->height() / 2.0);
  const QPointF global = on->mapToGlobal(at);
  QCoreApplication::postEvent(
      on, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  // The third button argument is the set still held down, which is empty once the left button is
  // released.
  QCoreApplication::postEvent(
      on, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

class ProgressWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // InstallProgressWindow does not hand back the view factory it replaces, so installing nullptr
    // first fetches it for TearDown.
    previous_ = ProgressViewSeam.Install(nullptr);
    InstallProgressWindow();
  }
  void TearDown() override { ProgressViewSeam.Install(previous_); }

  IProgressViewFactory* previous_ = nullptr;
  // Must stay declared before the guard: members are destroyed in reverse order, so the guard goes
  // before the clock it points to.
  TFixedClock clock_{EncodeDate(2024, 5, 6) + EncodeTime(10, 0, 0, 0)};
  TSeamGuard<IClock> clockGuard_{ClockSeam, &clock_};
};

TEST_F(ProgressWindowTest, ShowsWhatTheBoxGives) {
  TProgressBox box(false);
  ASSERT_EQ(ProgressWindows().size(), 0u);  // nothing shows before Start
  box.Start("Copying files", 0);
  auto windows = ProgressWindows();
  ASSERT_EQ(windows.size(), 1u);
  QWidget* w = windows[0];
  EXPECT_EQ(w->windowTitle(), "Copying files");
  EXPECT_TRUE(w->windowFlags().testFlag(Qt::Tool));
  EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_EQ(w->cursor().shape(), Qt::WaitCursor);
  auto* cancel = w->findChild<QPushButton*>("Cancel");
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->cursor().shape(), Qt::ArrowCursor);
  EXPECT_FALSE(cancel->isEnabled());  // until the first poll
  // With a total of 0 the amount is still unknown, and a word stands where the number will be.
  EXPECT_EQ(LabelText(w, "Total"), "Searching");
  EXPECT_EQ(LabelText(w, "ReportLabel"), " Copying files");

  box.SetTotal(200);
  // 50 of 200 in 10 seconds makes 10 * 200 / 50 = 40 seconds expected, of which 40 - 10 = 30 are
  // left.
  clock_.AdvanceMs(10'000);
  box.ShowDone(50);
  box.AddMessage("Cannot copy a.txt", true);
  EXPECT_EQ(LabelText(w, "Passed"), "50");
  EXPECT_EQ(LabelText(w, "ToDo").trimmed(), "150");
  EXPECT_EQ(LabelText(w, "Total"), "200");
  EXPECT_EQ(LabelText(w, "TimePassed"), "00:00:10");
  EXPECT_EQ(LabelText(w, "TimeExpected"), "00:00:40");
  EXPECT_EQ(LabelText(w, "TimeLeft"), "00:00:30");
  // The message added with true counts as an error, and its text replaces the activity in the
  // report line.
  EXPECT_EQ(LabelText(w, "CountLabel"), "Errors:");
  EXPECT_EQ(LabelText(w, "CountValue"), "1");
  EXPECT_EQ(LabelText(w, "ReportLabel"), " Cannot copy a.txt");
  // The amount differs from machine to machine, so only its form is checked.
  EXPECT_TRUE(LabelText(w, "Memory").contains(QRegularExpression("^[0-9.,]+ (bytes|KB|MB)$")))
      << LabelText(w, "Memory").toStdString();
  EXPECT_FALSE(box.Break());
  EXPECT_TRUE(cancel->isEnabled());

  box.Finish();
  EXPECT_TRUE(ProgressWindows().empty());
}

TEST_F(ProgressWindowTest, ActivityReadsAsUtf8OrAnsi) {
  // C3 AB is the UTF-8 form of ë. A lone EB before a plain letter, or a lone 80, is not valid
  // UTF-8, so the whole text is then read as Windows-1252.
  const struct {
    const char* activity;
    const char16_t* shown;
  } cases[] = {
      {"Kopi\xC3\xABren", u"Kopiëren"},  // UTF-8
      {"Kopi\xEBren", u"Kopiëren"},      // Windows-1252
      {"Euro \x80", u"Euro €"},
  };
  for (const auto& c : cases) {
    // The box of the round before ended with its scope, so exactly one window may be visible here.
    TProgressBox box(false);
    box.Start(c.activity, 1);
    auto windows = ProgressWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->windowTitle(), QString::fromStdU16String(c.shown));
    EXPECT_EQ(LabelText(windows[0], "ReportLabel"), " " + QString::fromStdU16String(c.shown));
  }
}

TEST_F(ProgressWindowTest, PollingEatsInputAndEscOrCancelCancels) {
  QLineEdit other;  // another window of the program
  other.show();
  {
    TProgressBox box(false);
    box.Start("Sorting", 10);
    QWidget* w = ProgressWindows().at(0);
    EXPECT_FALSE(box.Break());
    // Typing and clicking elsewhere neither cancels nor reaches the window.
    PostKey(&other, Qt::Key_A, "a");
    PostClick(&other);
    EXPECT_FALSE(box.Break());
    // The letter was swallowed by the poll, not put off: it does not turn up later either, as the
    // final check for a plain "b" shows.
    EXPECT_TRUE(other.text().isEmpty());
    PostKey(w, Qt::Key_Escape);
    // Esc counts when the poll reads it from the queue, not at the moment it is posted.
    EXPECT_TRUE(box.Break());
    EXPECT_TRUE(box.Break());  // stays cancelled
  }
  {
    TProgressBox box(false);
    box.Start("Sorting", 10);
    auto* cancel = ProgressWindows().at(0)->findChild<QPushButton*>("Cancel");
    PostClick(cancel);  // the first poll enables the button, then reads the click
    EXPECT_TRUE(box.Break());
  }
  // Outside the polls input goes where it was sent.
  PostKey(&other, Qt::Key_B, "b");
  QCoreApplication::processEvents();
  EXPECT_EQ(other.text(), "b");
}

TEST_F(ProgressWindowTest, SecondBoxCascades) {
  TProgressBox first(false);
  first.Start("Outer", 10);
  TProgressBox second(false);
  second.Start("Inner", 10);
  auto windows = ProgressWindows();
  ASSERT_EQ(windows.size(), 2u);
  // Puts the outer window first, whatever order Qt listed them in.
  if (windows[0]->windowTitle() != "Outer") std::swap(windows[0], windows[1]);
  const QPoint centred((ScreenWidth - windows[0]->width()) / 2, (ScreenHeight - windows[0]->height()) / 2);
  EXPECT_EQ(windows[0]->pos(), centred);
  EXPECT_EQ(windows[1]->pos(), centred + QPoint(15, 83));
}

TEST(PaintProgress, BarSplitsAtTheFraction) {
  QPalette palette;
  palette.setColor(QPalette::Highlight, Qt::blue);
  palette.setColor(QPalette::Midlight, Qt::lightGray);
  for (double fraction : {0.0, 0.25, 0.5, 1.0}) {
    QImage image(200, 20, QImage::Format_RGB32);
    // Red is neither of the bar's colours, so a pixel the bar leaves unpainted fails both checks.
    image.fill(Qt::red);
    {
      // The inner scope ends the painter before the image is read.
      QPainter painter(&image);
      PaintProgress(painter, image.rect(), palette, fraction, QString());
    }
    // The first column of the rest: 0.25 gives 50, so column 49 is still blue and column 50
    // already grey. At 0 there is no done part and at 1 no rest, which the two conditions below
    // allow for.
    const int split = static_cast<int>(fraction * 200);
    SCOPED_TRACE(fraction);
    if (split > 0) {
      EXPECT_EQ(image.pixelColor(split - 1, 10), QColor(Qt::blue));
    }
    if (split < 200) {
      EXPECT_EQ(image.pixelColor(split, 10), QColor(Qt::lightGray));
    }
  }
}

TEST(PaintProgress, PercentageTakesTheTextColourOfTheHalfItStandsOn) {
  QPalette palette;
  palette.setColor(QPalette::Highlight, Qt::blue);
  palette.setColor(QPalette::Midlight, Qt::blue);  // one ground, so only the text colour differs
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::WindowText, Qt::black);
  const struct {
    double fraction;
    QColor text;
  } cases[] = {{0.49, Qt::black}, {0.5, Qt::white}, {0.9, Qt::white}};
  for (const auto& c : cases) {
    QImage image(200, 30, QImage::Format_RGB32);
    {
      QPainter painter(&image);
      QFont font = painter.font();
      // Strokes this thick contain pixels in the full text colour, not just blended edges.
      font.setPixelSize(24);
      painter.setFont(font);
      PaintProgress(painter, image.rect(), palette, c.fraction, QStringLiteral("88%"));
    }
    // Pixels near black and near white: only the expected one may appear.
    int black = 0, white = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor p = image.pixelColor(x, y);
        // Each comparison adds 0 or 1. The blue ground counts as neither: its blue is too high for
        // black and its red too low for white. The smoothed edges of white text keep full blue and
        // so never pass for black.
        black += p.red() < 60 && p.green() < 60 && p.blue() < 60;
        white += p.red() > 200 && p.green() > 200 && p.blue() > 200;
      }
    }
    SCOPED_TRACE(c.fraction);
    EXPECT_GT(c.text == Qt::black ? black : white, 10);
    EXPECT_EQ(c.text == Qt::black ? white : black, 0);
  }
}

}  // namespace
}  // namespace kv
