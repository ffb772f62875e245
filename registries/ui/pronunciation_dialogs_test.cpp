// The phonetic character picker and "Add pronunciation", driven through
// their dialogs: rows kept in step, a character picked or not, and the pair
// that reaches the phonetic registries.
#include "registries/ui/pronunciation_dialogs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "collection/database.h"
#include "foundation/element_window_services.h"
#include "foundation/shell_services.h"
#include "registries/phonetic_registries.h"
#include "registries/registry_factory.h"
#include "registries/ui/registry_form.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

// Writes a PNG only when KV_SCREENSHOTS names a folder; ordinary runs leave no pictures behind.
void PronunciationShot(QWidget& w, const char* name) {
  if (const char* folder = std::getenv("KV_SCREENSHOTS")) w.grab().save(QString(folder) + "/" + name + ".png");
}

// The element window's current text.
class TTextOfElement final : public TNoElementWindow {
 public:
  std::string SelectedText() override { return text; }
  std::string text;
};

// Answers the next modal dialog of type T with the action.
template <class T>
void WhenModal(QObject& alive, std::function<void(T&)> act) {
  // Must be armed before the call that opens the dialog, because exec blocks the test and only its
  // nested event loop delivers the ticks. The timer is a child of alive, so one that never finds
  // its dialog goes when alive does.
  auto* timer = new QTimer(&alive);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
    auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
    // With no modal widget, one of another type, or one not yet visible, the timer just tries
    // again 10 ms later.
    if (!d || !d->isVisible()) return;
    // Stopped before act runs, because act may open a further modal dialog whose loop would
    // deliver more ticks and answer this one twice. deleteLater keeps the timer and the act it
    // holds alive until the handler has returned.
    timer->stop();
    timer->deleteLater();
    act(*d);
  });
  timer->start();
}

TEST(CharPickerTest, RowsMoveTogetherAndOkOrADoubleClickPicks) {
  TFontForm form("Kelvandor IPA", nullptr);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // The count pins the length of PhoneticChars, and the row numbers used in these tests depend on
  // its order.
  EXPECT_EQ(form.AsciiList->count(), 18);
  EXPECT_EQ(form.AsciiList->currentRow(), 0);
  EXPECT_EQ(form.PhoneticList->currentRow(), 0);
  // Equal sizes show that showEvent has levelled the two fonts.
  EXPECT_EQ(form.AsciiList->font().pointSizeF(), form.PhoneticList->font().pointSizeF());
  EXPECT_EQ(form.Picked(), ' ') << "nothing is picked before OK";
  PronunciationShot(form, "phonetic-char-picker");

  form.PhoneticList->setFocus();
  // Five presses from row 0 end on row 5, which holds '0', the character expected after OK.
  for (int i = 0; i < 5; ++i) QTest::keyClick(form.PhoneticList, Qt::Key_Down);
  EXPECT_EQ(form.AsciiList->currentRow(), 5) << "a key in the symbols moves the characters too";
  QTest::mouseClick(form.Button(TCharPickerCommand::Ok), Qt::LeftButton);
  EXPECT_EQ(form.Picked(), '0');
  EXPECT_FALSE(form.isVisible());

  TFontForm again("Kelvandor IPA", nullptr);
  again.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
  // Row 11 holds '@'; the later tests pick it by the same number. The rectangle is in viewport
  // coordinates, so the clicks go to the viewport and not to the list.
  const QRect row = again.AsciiList->visualItemRect(again.AsciiList->item(11));
  QTest::mouseClick(again.AsciiList->viewport(), Qt::LeftButton, {}, row.center());
  QTest::mouseDClick(again.AsciiList->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(again.Picked(), '@');
  EXPECT_FALSE(again.isVisible());

  TFontForm cancelled("Kelvandor IPA", nullptr);
  cancelled.show();
  // A row other than the first is current when Cancel is pressed, so the blank below shows that
  // selecting alone picks nothing.
  cancelled.AsciiList->setCurrentRow(3);
  QTest::mouseClick(cancelled.Button(TCharPickerCommand::Cancel), Qt::LeftButton);
  EXPECT_EQ(cancelled.Picked(), ' ');
}

class AddPronunciationTest : public ::testing::Test {
 protected:
  AddPronunciationTest() : s_(0, &factory_) {}
  void SetUp() override {
    ASSERT_TRUE(s_.Open());
    auto twins = std::make_unique<TTwinRegistries>((s_.Folder.Path() / "program").string(), "English");
    // The plain pointer is taken before the move. From then on the collection's registries own the
    // twins, and twins_ is good only while they hold them.
    twins_ = twins.get();
    s_.Db.Registries.PhoneticRegistries = std::move(twins);
  }
  std::string TranscriptionOf(const std::string& word) {
    int32_t position = 0;
    // A word that is not found and position 0 both give an empty string, which the tests read as
    // "not added".
    if (!twins_->WordRegistry().FindMember(word, position) || position == 0) return {};
    return twins_->GetTranscriptionOf(position);
  }
  // Declared ahead of s_, which receives its address: members are destroyed in reverse order, so
  // the factory outlives the collection.
  TRegistryFactory factory_;
  testing::TScratchCollection s_;
  TTwinRegistries* twins_ = nullptr;
  TTextOfElement element_;
  QObject alive_;
};

TEST_F(AddPronunciationTest, TheWordStartsFromTheCurrentTextAndThePairIsAdded) {
  TSeamGuard<IElementWindowServices> window(ElementWindowSeam, &element_);
  element_.text = "colour of the sky";
  QString offered;
  bool modal = false;
  // Runs inside AskPronunciation below, while that call blocks. What it sees is copied to locals,
  // because the dialog is gone when the call returns.
  WhenModal<TAddTranscription>(alive_, [&](TAddTranscription& d) {
    offered = d.Word->text();
    modal = d.isModal();
    d.Transcription->setFocus();
    QTest::keyClicks(d.Transcription, "k");
    // The character map inserts the picked character; a cancelled one nothing.
    WhenModal<TFontForm>(alive_, [&](TFontForm& picker) {
      picker.AsciiList->setCurrentRow(11);
      QTest::mouseClick(picker.Button(TCharPickerCommand::Ok), Qt::LeftButton);
    });
    // The click returns only when the picker has closed, so the second answer is armed after the
    // first is spent and cannot take the wrong picker.
    QTest::mouseClick(d.Button(TPronunciationCommand::InsertChar), Qt::LeftButton);
    WhenModal<TFontForm>(alive_, [&](TFontForm& picker) {
      QTest::mouseClick(picker.Button(TCharPickerCommand::Cancel), Qt::LeftButton);
    });
    QTest::mouseClick(d.Button(TPronunciationCommand::InsertChar), Qt::LeftButton);
    // The field goes from "k" to "k@" with the pick, stays "k@" through the cancelled one, and
    // ends as "k@l@".
    QTest::keyClicks(d.Transcription, "l@");
    PronunciationShot(d, "add-pronunciation");
    QTest::mouseClick(d.Button(TPronunciationCommand::Ok), Qt::LeftButton);
  });
  std::string word, transcription;
  AskPronunciation(nullptr, word, transcription);
  EXPECT_TRUE(modal);
  EXPECT_EQ(offered, "colour");
  EXPECT_EQ(word, "colour");
  EXPECT_EQ(transcription, "k@l@");
  // Looked up in the registry as well, since the returned texts alone would not show that the pair
  // was stored.
  EXPECT_EQ(TranscriptionOf("colour"), "k@l@");
  EXPECT_TRUE(s_.Box.Errors().empty());
}

TEST_F(AddPronunciationTest, AnEmptyFieldAddsNothingAndCancelKeepsNothing) {
  TSeamGuard<IElementWindowServices> window(ElementWindowSeam, &element_);
  element_.text = "";
  // Starts as a value the dialog should not offer, so the check for an empty word fails if the
  // answer never ran.
  QString offered = "?";
  WhenModal<TAddTranscription>(alive_, [&](TAddTranscription& d) {
    offered = d.Word->text();
    QTest::keyClicks(d.Word, "sky");
    // OK with the transcription left empty: the dialog closes, the error box gets one message, and
    // no transcription is found for the word.
    QTest::mouseClick(d.Button(TPronunciationCommand::Ok), Qt::LeftButton);
  });
  std::string word, transcription;
  AskPronunciation(nullptr, word, transcription);
  EXPECT_EQ(offered, "") << "no text component: the word starts empty";
  EXPECT_EQ(s_.Box.Errors(), std::vector<std::string>{"Empty name ignored"});
  EXPECT_EQ(TranscriptionOf("sky"), "");

  WhenModal<TAddTranscription>(alive_, [&](TAddTranscription& d) {
    QTest::keyClicks(d.Word, "sea");
    QTest::keyClicks(d.Transcription, "si:");
    QTest::mouseClick(d.Button(TPronunciationCommand::Cancel), Qt::LeftButton);
  });
  // The same strings go in again without being cleared, so this also covers the assignment made
  // after Cancel.
  AskPronunciation(nullptr, word, transcription);
  EXPECT_EQ(word, "");
  EXPECT_EQ(TranscriptionOf("sea"), "");
}

TEST_F(AddPronunciationTest, ThePronunciationWindowsTakeAPickedCharacterAndAddPairs) {
  twins_->AddPair("sea", "si:");
  // The button panel shows above the basic level.
  struct TLevel {
    // The level is global. The destructor puts it back even when a failed ASSERT leaves the test
    // early.
    TUserLevel Was = UserLevel;
    TLevel() { UserLevel = ulProfessional; }
    ~TLevel() { UserLevel = Was; }
  } level;
  ASSERT_TRUE(OpenRegistryWindow(rkPhoneticTranscription, nullptr));
  TRegistryForm& sounds = *RegistryWindow(rkPhoneticTranscription);
  sounds.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sounds));
  QAction* pick = sounds.Action(TRegistryCommand::PhoneticChar);
  ASSERT_TRUE(pick->isEnabled());
  sounds.ComboBox1->setEditText("si");
  sounds.ComboBox1->lineEdit()->setCursorPosition(0);
  // A caret at the start goes to the end first; a cancelled pick types nothing.
  WhenModal<TFontForm>(alive_, [](TFontForm& picker) {
    picker.AsciiList->setCurrentRow(11);
    QTest::mouseClick(picker.Button(TCharPickerCommand::Ok), Qt::LeftButton);
  });
  // Blocks until the armed answer has closed the picker, so the text can be checked on the next
  // line.
  pick->trigger();
  // With the caret left at 0 a plain insert would have given "@si".
  EXPECT_EQ(sounds.ComboBox1->currentText(), "si@");
  WhenModal<TFontForm>(alive_, [](TFontForm& picker) {
    QTest::mouseClick(picker.Button(TCharPickerCommand::Cancel), Qt::LeftButton);
  });
  pick->trigger();
  EXPECT_EQ(sounds.ComboBox1->currentText(), "si@");
  sounds.close();

  // Add in the word window asks for the pair and lists the new word.
  ASSERT_TRUE(OpenRegistryWindow(rkPhoneticWord, nullptr));
  TRegistryForm& words = *RegistryWindow(rkPhoneticWord);
  WhenModal<TAddTranscription>(alive_, [](TAddTranscription& d) {
    d.Word->setText("sky");
    d.Transcription->setText("skaI");
    QTest::mouseClick(d.Button(TPronunciationCommand::Ok), Qt::LeftButton);
  });
  QTest::mouseClick(words.findChild<QPushButton*>("AddButton"), Qt::LeftButton);
  EXPECT_EQ(TranscriptionOf("sky"), "skaI");
  // The added word is also the window's current member, not just a new row in the registry.
  EXPECT_EQ(words.Engine().TitleAt(words.Engine().Place().Current), "sky");
  EXPECT_TRUE(s_.Box.Errors().empty());
  CloseRegistryWindows();
  // Deferred deletes wait for an event loop and none runs again in this test, so they are
  // delivered by hand while the fixture's registries still exist.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace kv
