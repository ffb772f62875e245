// Pictures, sounds and videos in the real window, offscreen: the component
// menu's "&Image" and "&Sound and video" items, the player panel's strips,
// and one real playback through Qt Multimedia where the machine has a sound
// device.
#include <QAbstractButton>
#include <QAudioDevice>
#include <QAudioOutput>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <fstream>

#include "element_window/el_wind_commands.h"
#include "element_window/ui/el_wind_form_fixture.h"
#include "element_window/ui/qt_media_player.h"
#include "element_window/ui/track_section_dialog.h"
#include "testing/modal_dialogs.h"

namespace kv {
namespace {

using C = TElementCommand;
using testing::ProcessEvents;

// A short mono 16-bit tone as a WAV file.
void WriteTone(const std::filesystem::path& file, int milliseconds) {
  // Multiplying before dividing keeps short lengths exact: 300 ms gives 8000 * 300 / 1000 = 2400
  // samples, or 4800 bytes of sound data. The product fits an int up to about 268 seconds.
  const int rate = 8000, samples = rate * milliseconds / 1000;
  // The bytes are written as they lie in memory. WAV fields are little-endian, so this helper and
  // the next one rely on a little-endian machine.
  const auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
  std::ofstream out(file, std::ios::binary);
  out << "RIFF";
  // The RIFF size leaves out the first 8 bytes of the file: 36 bytes of remaining header plus the
  // data, which is 4836 for a 300 ms tone.
  u32(out, 36 + samples * 2);
  out << "WAVEfmt ";
  // The format block is 16 bytes long: PCM, one channel, the sample rate, 16000 bytes per second,
  // 2 bytes per sample frame and 16 bits per sample. These values must agree with each other and
  // with the loop that writes the samples.
  u32(out, 16);
  u16(out, 1);
  u16(out, 1);
  u32(out, rate);
  u32(out, rate * 2);
  u16(out, 2);
  u16(out, 16);
  out << "data";
  u32(out, samples * 2);
  // The sign flips every 10 samples, so one period is 20 samples and the result is a 400 Hz square
  // wave. Casting -3000 to uint16_t gives 62536, which has the same bits as the signed 16-bit
  // sample.
  for (int i = 0; i < samples; ++i) u16(out, static_cast<uint16_t>((i / 10) % 2 ? 3000 : -3000));
}

// The Add helpers write a file named after a slot number into slots_ and register a member with
// that same number; the two must match for the member to find its file. Click takes the user's
// route through the menus, so a command missing from its menu, hidden or disabled fails the test.
class ElWindMediaFormTest : public testing::TElWindFormFixture {
 protected:
  // Opens the menus that hold the command's item and chooses it.
  void Click(C command) {
    QAction* action = form_->CommandAction(command);
    ASSERT_NE(action, nullptr);
    const std::vector<QMenu*> chain = MenusHolding(command);
    for (QMenu* menu : chain) {
      ASSERT_NE(menu, nullptr);
      // The menus are opened in chain order, with events processed after each, so the action's
      // state is read while its menu is up. The last menu in the chain is the one that must
      // contain the action.
      menu->popup(form_->mapToGlobal(QPoint(50, 50)));
      ProcessEvents();
    }
    ASSERT_TRUE(chain.back()->actions().contains(action)) << action->text().toStdString();
    ASSERT_TRUE(action->isVisible() && action->isEnabled()) << action->text().toStdString();
    // The command runs inside this call, including any question it asks, so answers have to be
    // queued in Scratch.Box before Click is called.
    action->trigger();
    ProcessEvents();
    for (QMenu* open : chain) open->close();
  }
  // This reads the check mark as it was last set, so the tests call RefreshCommands first.
  bool Checked(C command) { return form_->CommandAction(command)->isChecked(); }

  int32_t AddBitmap() {
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    EXPECT_TRUE(picture.save(QString::fromStdString((slots_ / "9.bmp").string()), "BMP"));
    auto* images = dynamic_cast<TRegistry*>(Db().Registries.ImageRegistry.get());
    return images->AddObjectMember("Blue square", 9);
  }
  int32_t AddSound() {
    WriteTone(slots_ / "11.wav", 300);
    auto* sounds = dynamic_cast<TRegistry*>(Db().Registries.SoundRegistry.get());
    return sounds->AddObjectMember("Hello", 11);
  }
  // An element of one sound component of the width, shown.
  int32_t ShowSound(int width) {
    const int32_t member = AddSound();
    const int32_t e = MakeElement({{ctSound, "Hello", {10, 10, width, 80}}}, etItem, {}, [&](TComponentData& data) {
      data.SetSoundMember(1, member);
      data.SetPlayAt(1, 0);
    });
    W().GoToElement(e);
    ProcessEvents();
    return e;
  }
};

TEST_F(ElWindMediaFormTest, ImageMenuSetsTheSizeModeAndConvertsTheBitmap) {
  const int32_t member = AddBitmap();
  const int32_t e = MakeElement({{ctImage, "", {10, 10, 200, 150}}}, etItem, {},
                                [&](TComponentData& data) { data.SetImageMember(1, member); });
  W().GoToElement(e);
  ProcessEvents();
  W().SetCurrentComponent(1);

  const struct {
    C Command;
    uint8_t Mode;
  } modes[] = {{C::ImageFill, 1}, {C::ImageNormal, 0}, {C::ImageStretch, 2}};
  for (const auto& m : modes) {
    Click(m.Command);
    EXPECT_EQ(W().ComponentData->GetStretch(1), m.Mode);
    form_->RefreshCommands();
    EXPECT_TRUE(Checked(m.Command));
  }
  // "Switch" cycles: proportional, stretched, natural size.
  for (uint8_t next : {1, 0, 2}) {
    // The loop above ended with ImageStretch, mode 2. The three clicks therefore go from 2 to 1,
    // to 0 and back to 2, one full cycle.
    Click(C::SwitchImageStretch);
    EXPECT_EQ(W().ComponentData->GetStretch(1), next);
  }
  testing::Shoot(*form_, "image_component");

  Scratch.Box.Answer(mrNo, "Replace BMP file with PNG file?");
  Click(C::ConvertToPNG);
  EXPECT_TRUE(std::filesystem::exists(slots_ / "9.bmp"));
  EXPECT_FALSE(std::filesystem::exists(slots_ / "9.png")) << "No drops the new file";

  Scratch.Box.Answer(mrYes, "Old size: ");
  Click(C::ConvertToJPG);
  int32_t position = member;
  EXPECT_EQ(Db().Registries.ImageRegistry->GetMemberFormat(position), 2);
  // After Yes the picture has moved from 9.bmp to 9.jpg in the same slot. In the No case above,
  // the BMP file stayed and the PNG file was dropped.
  EXPECT_FALSE(std::filesystem::exists(slots_ / "9.bmp"));
  ASSERT_TRUE(std::filesystem::exists(slots_ / "9.jpg"));
  // Loading the file again shows that it holds a readable picture; its existence alone would not.
  EXPECT_FALSE(QImage(QString::fromStdString((slots_ / "9.jpg").string())).isNull());

  // The box is cleared so that the comparison below sees only what the GIF attempt reports. The
  // picture is a JPG by now, so the command must refuse and leave no new file.
  Scratch.Box.Clear();
  Click(C::ConvertToGIF);
  EXPECT_EQ(Scratch.Box.Informations(), std::vector<std::string>{"This file is already compressed"});
  EXPECT_FALSE(std::filesystem::exists(slots_ / "9.gif"));
}

TEST_F(ElWindMediaFormTest, SoundMenuSwitchesThePanelsStrips) {
  const int32_t e = ShowSound(110);
  W().SetCurrentComponent(1);
  // The same pointer is used after each panel command, so the test relies on the control switching
  // its strips in place and not being built anew.
  QWidget* panel = form_->ComponentControl(1);
  ASSERT_NE(panel, nullptr);
  const auto strip = [&](const char* name) { return panel->findChild<QWidget*>(name); };
  EXPECT_TRUE(strip("SliderPanel")->isVisible()) << "a new sound shows the slider";

  Click(C::PanelRecorder);
  EXPECT_EQ(W().ComponentData->GetPanel(1), 3);
  EXPECT_TRUE(strip("RecorderPanel")->isVisible());
  EXPECT_FALSE(strip("SliderPanel")->isVisible());
  // 110 pixels wide: four buttons of 27.
  for (const char* name : {"OPlay", "UPlay", "URecord", "UCancel"}) {
    QWidget* button = strip(name);
    ASSERT_NE(button, nullptr) << name;
    EXPECT_TRUE(button->isVisible()) << name;
    // The component is 110 pixels wide, and 110 / 4 in whole pixels is 27, with 2 left over.
    EXPECT_EQ(button->width(), 27) << name;
  }
  testing::Shoot(*form_, "sound_recorder_panel");

  Click(C::PanelButtons);
  EXPECT_TRUE(strip("ButtonsPanel")->isVisible());
  EXPECT_FALSE(strip("RecorderPanel")->isVisible());
  Click(C::PanelNone);
  EXPECT_FALSE(strip("ButtonsPanel")->isVisible());
  EXPECT_FALSE(strip("SliderPanel")->isVisible());

  Click(C::ContinuousPlay);
  form_->RefreshCommands();
  EXPECT_TRUE(Checked(C::ContinuousPlay));
  // The commands are checked on the window's ComponentData first; saving comes before Stored(e) is
  // compared, so that the stored element has the changes.
  W().SaveComponents();
  EXPECT_EQ(Stored(e)->GetContinuous(1), 1);
  // The last panel choice was PanelNone, so the stored value is 1, not the 3 seen after
  // PanelRecorder.
  EXPECT_EQ(Stored(e)->GetPanel(1), 1);
}

// An element with a sound, shown, starts no media back end (on a machine
// without a sound server one failed in its own thread now and then);
// playing it without a sound device says so, once, and makes nothing.
TEST_F(ElWindMediaFormTest, AShownSoundMakesNoMediaObjectsUntilPlayed) {
  ShowSound(200);
  ASSERT_TRUE(W().PlayerOf(1) && W().PlayerOf(1)->IsOpen());
  // The player already reports itself open at this point, yet no Qt media object may exist among
  // the form's children. Opening therefore must not create the back end.
  EXPECT_TRUE(form_->findChildren<QMediaPlayer*>().isEmpty());
  EXPECT_TRUE(form_->findChildren<QAudioOutput*>().isEmpty());
  // The checks above hold on any machine. The rest needs one without a sound device, so the skip
  // comes only here.
  if (!QMediaDevices::audioOutputs().isEmpty()) GTEST_SKIP() << "This machine has a sound device";
  // Played twice by the slider's button: told once, and not playing.
  W().SetCurrentComponent(1);
  auto* play = form_->ComponentControl(1)->findChild<QAbstractButton*>("SliderPlay");
  ASSERT_NE(play, nullptr);
  ASSERT_TRUE(play->isVisible()) << "a new sound shows the slider";
  for (int i = 0; i < 2; ++i) {
    // The button must still be enabled on the second round: a refused play may not leave it
    // locked.
    ASSERT_TRUE(play->isEnabled());
    play->click();
    ProcessEvents();
  }
  EXPECT_FALSE(W().PlayerOf(1)->Mode() == TPlayerMode::Playing) << "refused, not playing";
  EXPECT_TRUE(form_->findChildren<QMediaPlayer*>().isEmpty());
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << testing::JoinedLines(Scratch.Box.Errors());
  ASSERT_EQ(Scratch.Box.Informations().size(), 1u) << testing::JoinedLines(Scratch.Box.Texts());
  // rfind with position 0 tests only the beginning of the message, so more text may follow this
  // sentence.
  EXPECT_EQ(Scratch.Box.Informations()[0].rfind("No sound device: the sound is not played.", 0), 0u);
}

// "&Extract section": the dialog stays open after a wrong number and its
// section becomes the component's on OK.
TEST_F(ElWindMediaFormTest, TrackSectionDialogKeepsAWrongNumberForCorrection) {
  ShowSound(200);
  W().SetCurrentComponent(1);
  ASSERT_TRUE(W().PlayerOf(1) && W().PlayerOf(1)->IsOpen());
  bool stayedOpen = false;
  // Answered once the dialog is up, however long the machine takes to show it.
  ASSERT_TRUE(testing::WithModalDialog<QDialog>([&] { Click(C::ExtractSection); }, [&](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Extracting track sections");
    testing::Shoot(dialog, "track_sections");
    auto* start = dialog.findChild<QLineEdit*>("Start");
    auto* end = dialog.findChild<QLineEdit*>("End_");
    auto* ok = dialog.findChild<QPushButton*>("OK");
    ASSERT_TRUE(start && end && ok);
    start->setText("100");
    end->setText("two");
    ok->click();
    // Visibility is recorded between the two clicks on OK, because the second click closes the
    // dialog and the difference could not be seen afterwards.
    stayedOpen = dialog.isVisible();
    // Only the wrong field is corrected. The final range of 100 to 250 therefore also shows that
    // the start typed before the error was kept.
    end->setText("250");
    ok->click();
  }));
  EXPECT_TRUE(stayedOpen);
  // The whole list is compared, so the second OK must not add another error.
  EXPECT_EQ(Scratch.Box.Errors(), std::vector<std::string>{"Wrong ending position"});
  int32_t start = 0, end = 0;
  W().ComponentData->GetPlayRange(1, start, end);
  EXPECT_EQ(start, 100);
  EXPECT_EQ(end, 250);
  EXPECT_TRUE(W().PlayerOf(1)->IsOpen()) << "the component's player is open again";
}

// The one test of a real playback: it needs a sound device.
TEST_F(ElWindMediaFormTest, ARealShortSoundPlaysToItsEnd) {
  if (QMediaDevices::audioOutputs().isEmpty()) GTEST_SKIP() << "No audio output device here: real playback not tested";
  const std::filesystem::path file = slots_ / "tone.wav";
  WriteTone(file, 400);
  TQtMediaPlayer player;
  player.SetFile(file.string());
  ASSERT_TRUE(player.Open());
  bool completed = false;
  QEventLoop wait;
  // The callback is set before Play, so an early completion is not missed. If it came before exec
  // started, quit would have no effect, but completed would already be true when the timer ends
  // the loop.
  player.OnCompleted = [&] {
    completed = true;
    wait.quit();
  };
  // If the sound never completes, the loop ends after 8 seconds and the test fails on completed
  // instead of hanging. With the loop as context, the timer does not fire once the loop is gone.
  QTimer::singleShot(8000, &wait, &QEventLoop::quit);
  player.Play();
  wait.exec();
  EXPECT_TRUE(completed);
  // The tone lasts 400 ms; the limit of 300 leaves room for a back end that reports a slightly
  // different length.
  EXPECT_GT(player.Length(), 300);
  EXPECT_EQ(player.Mode(), TPlayerMode::Stopped);
}

}  // namespace
}  // namespace kv
