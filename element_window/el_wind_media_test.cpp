// Sounds and videos with a recording player: one player at a time, sections,
// looping, autoplay, the player panel's rules, the learner's recordings and
// the track-section editor.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <filesystem>

#include "collection/filespace_slots.h"
#include "element_window/el_wind_commands.h"
#include "element_window/el_wind_fixture.h"
#include "element_window/player_panel_rules.h"
#include "element_window/registry_links.h"
#include "element_window/script_runner.h"
#include "element_window/track_sections.h"
#include "testing/recording_desktop.h"
#include "testing/scripted_dialogs.h"

namespace kv {
namespace {

using testing::TFakeMediaPlayer;

// Drives an element window whose viewers hold recording fake players, then compares the players'
// modes, positions and call counts with the component data. The window tests build an element, act
// through W() or RunElementCommand, and where a result must survive they call SaveComponents and
// read it back with Stored. Answers to dialogs are queued in Scratch.Box before the command that
// asks for them, so their order has to match the order of the questions. The other tests need no
// window: they call the panel rules directly or run the track-section editor over a fake player of
// its own.
class ElWindMediaTest : public testing::TElWindFixture {
 protected:
  // An element of the parts, shown; no sound plays by itself.
  int32_t Show(const std::vector<testing::TPart>& parts, bool autoplay = false) {
    const int32_t e = MakeElement(parts, etItem, {}, [&](TComponentData& data) {
      // The play-at value is a bit mask indexed by component state. Zero leaves no state in which
      // showing the sound starts it, so the play counts in the tests come only from what each test
      // does.
      for (int k = 1; k <= data.ComponentNo; ++k)
        if (data.GetComponentType(k) == ctSound) data.SetPlayAt(k, 0);
      data.SetAutoPlay(autoplay ? 1 : 0);
    });
    W().GoToElement(e);
    return e;
  }
  // Dereferences Media unchecked, so it is only for components whose viewer has a player. Code
  // that also walks scripts or texts has to test Media first.
  TFakeMediaPlayer& Player(int k) { return *Viewer(k)->Media; }
};

TEST_F(ElWindMediaTest, OnlyOnePlayerPlaysAtATime) {
  Show({{ctSound, "one"}, {ctVideo}, {ctText, "t"}});
  W().PlayMedia(1, false);
  EXPECT_EQ(Player(1).Mode(), TPlayerMode::Playing);
  EXPECT_EQ(Viewer(1)->ButtonsMode, TPlayerMode::Playing);
  // Nothing here stops component 1. The window has to do it while starting component 2, and the
  // panel's ButtonsMode has to follow the player.
  W().PlayMedia(2, false);
  EXPECT_EQ(Player(2).Mode(), TPlayerMode::Playing);
  EXPECT_EQ(Player(1).Mode(), TPlayerMode::Stopped);
  EXPECT_EQ(Viewer(1)->ButtonsMode, TPlayerMode::Stopped);
  W().PauseMedia(2);
  EXPECT_EQ(Player(2).Mode(), TPlayerMode::Paused);
  // PauseMedia is a toggle: the first call pauses and this second one resumes.
  W().PauseMedia(2);
  EXPECT_EQ(Player(2).Mode(), TPlayerMode::Playing);
  W().StopMedia(2);
  EXPECT_EQ(Player(2).Mode(), TPlayerMode::Stopped);
}

TEST_F(ElWindMediaTest, BlockedPlayersNeitherOpenNorPlayNorAutoplay) {
  // Set before the element is shown, so the block already holds while the components are created
  // and displayed.
  Scratch.Db.Settings.BlockPlayers = true;
  Show({{ctSound, "s"}}, true);
  W().PlayMedia(1, false);
  // Autoplay is tried both ways, by the direct forced call and by the message that carries the
  // element number.
  W().Autoplay(true);
  W().HandleMessage(UM_StartAutoplay, 0, W().ElementNo);
  // An empty call record is stricter than a stopped mode: the blocked player was not even asked to
  // open.
  EXPECT_TRUE(Player(1).Calls.empty());
  EXPECT_FALSE(Player(1).IsOpen());
}

TEST_F(ElWindMediaTest, SectionsOfTheTrack) {
  const int32_t e = Show({{ctSound, "s"}});
  // PlayerStart and PlayerEnd are what the player receives, StoredEnd is what the component data
  // holds afterwards. They can differ: 0-10000 reaches the player as 0, 0, the whole track, while
  // the stored end stays 10000.
  struct Case {
    int32_t Start, End;
    int32_t PlayerStart, PlayerEnd, StoredEnd;
  } cases[] = {
      {0, 0, 0, 0, 0},              // the whole track
      {0, 10000, 0, 0, 10000},      // to the end is the whole track too
      {2000, 5000, 2000, 5000, 5000},
      {2000, 0, 2000, 0, 0},        // from a point to the end
      {3000, 25000, 3000, 10000, 10000},  // past the length: cut and stored
  };
  for (const Case& c : cases) {
    W().ComponentData->SetPlayRange(1, c.Start, c.End);
    // Playing is what checks the range against the track's length, so the stored end is read only
    // after this call. For 3000-25000 the end comes back as 10000.
    W().PlayMedia(1, true);
    EXPECT_EQ(Player(1).StartPosition(), c.PlayerStart) << c.Start << "-" << c.End;
    EXPECT_EQ(Player(1).EndPosition(), c.PlayerEnd) << c.Start << "-" << c.End;
    EXPECT_EQ(Player(1).Position(), c.PlayerStart) << "rewound to the section's start";
    int32_t start = 0, end = 0;
    W().ComponentData->GetPlayRange(1, start, end);
    EXPECT_EQ(end, c.StoredEnd) << c.Start << "-" << c.End;
  }
  // The component still holds the last case, 3000-25000 cut to 3000-10000, so the check below
  // depends on that case staying last in the table.
  W().SaveComponents();
  int32_t start = 0, end = 0;
  Stored(e)->GetPlayRange(1, start, end);
  EXPECT_EQ(end, 10000) << "the cut end is saved with the element";
}

TEST_F(ElWindMediaTest, TheSlidersStopLeavesThePlayerAtTheSectionStart) {
  Show({{ctSound, "s"}});
  W().ComponentData->SetPlayRange(1, 1500, 4000);
  W().PlayMedia(1, false);
  // Moves the position off the section's start, so that the 1500 expected at the end can only come
  // from a rewind.
  Player(1).Seek(3000);
  W().PlayMedia(1, true);
  W().StopMedia(1);
  EXPECT_EQ(Player(1).Mode(), TPlayerMode::Stopped);
  EXPECT_EQ(Player(1).Position(), 1500);
}

TEST_F(ElWindMediaTest, AContinuousComponentLoopsUntilStopped) {
  Show({{ctSound, "loop"}, {ctSound, "once"}});
  // The command works on the current component, so component 2 keeps its setting and serves as the
  // one that does not loop.
  W().CurrentComponent = 1;
  RunElementCommand(W(), TElementCommand::ContinuousPlay);
  EXPECT_EQ(W().ComponentData->GetContinuous(1), 1);
  W().PlayMedia(1, false);
  // Finish plays the part of the track reaching its end. Plays becomes 2: the start above and the
  // restart by the loop.
  Player(1).Finish();
  EXPECT_EQ(Player(1).Plays, 2) << "played again after the end";
  W().StopMedia(1);
  // An end reported after the stop must not start the loop again, so the count stays at 2.
  Player(1).Finish();
  EXPECT_EQ(Player(1).Plays, 2) << "stopping ends the loop";

  W().PlayMedia(2, false);
  Player(2).Finish();
  EXPECT_EQ(Player(2).Plays, 1);
  EXPECT_EQ(Viewer(2)->ButtonsMode, TPlayerMode::Stopped) << "the panel follows the end";
}

TEST_F(ElWindMediaTest, AutoplayStartsTheFirstSoundOrVideoShownAndNeverAScript) {
  // In the "first shown" case component 1 is a script, 2 is a video kept from view by its last
  // field, and 3 and 4 are both shown. Only 3 may play: the search takes the first that fits and
  // goes no further.
  struct Case {
    const char* Name;
    std::vector<testing::TPart> Parts;
    bool AutoPlay, Force;
    int Plays;  // the component that plays, 0 none
  } cases[] = {
      {"autoplay off", {{ctSound, "a"}}, false, false, 0},
      {"forced", {{ctSound, "a"}}, false, true, 1},
      {"first shown", {{ctScript}, {ctVideo, "", {10, 10, 50, 50}, 0}, {ctSound, "b"}, {ctVideo}}, true, false, 3},
      {"script only", {{ctScript}, {ctProgram}}, true, true, 0},
  };
  for (const Case& c : cases) {
    Show(c.Parts, c.AutoPlay);
    W().HandleMessage(UM_StartAutoplay, 0, W().ElementNo);
    // Forcing overrides an element whose autoplay is off, but it does not make scripts or programs
    // eligible, as the last case checks.
    if (c.Force) W().Autoplay(true);
    for (int k = 1; k <= W().GetComponentNo(); ++k) {
      testing::TFakeViewer* v = Viewer(k);
      // A component without a player counts its plays on the viewer itself. Reading that count is
      // what would reveal a script started by mistake.
      const int plays = v->Media ? v->Media->Plays : v->Plays;
      EXPECT_EQ(plays, k == c.Plays ? 1 : 0) << c.Name << " component " << k;
    }
  }
}

TEST_F(ElWindMediaTest, ASoundSetToPlayInItsStateLeavesAutoplayAlone) {
  const int32_t e = MakeElement({{ctSound, "a"}, {ctVideo}}, etItem, {}, [](TComponentData& data) {
    // 0xFF sets the bits of states 0 to 7, so the sound starts by itself whichever of these states
    // it is shown in.
    data.SetPlayAt(1, 0xFF);
    data.SetAutoPlay(1);
  });
  W().GoToElement(e);
  // Showing the element may already have played the sound, so the count is taken here and
  // compared, not expected to be zero.
  const int before = Viewer(1)->Plays;
  W().Autoplay(false);
  // The video must stay silent too: a sound that plays by its state takes the place of autoplay
  // for the whole element and does not pass the turn to the next component.
  EXPECT_EQ(Player(2).Plays, 0);
  EXPECT_EQ(Player(1).Plays, 0);
  EXPECT_EQ(Viewer(1)->Plays, before) << "it plays as it is shown, not again";
}

TEST_F(ElWindMediaTest, PanelCommandsStoreTheKindAndCheckIt) {
  const int32_t e = Show({{ctSound, "s"}, {ctVideo}});
  using C = TElementCommand;
  const struct {
    C Command;
    uint8_t Kind;
  } cases[] = {{C::PanelNone, pkNone}, {C::PanelButtons, pkButtons}, {C::PanelRecorder, pkRecorder}, {C::PanelSlider, pkSlider}};
  W().CurrentComponent = 1;
  // The four commands act as a radio group. After each one the data and the viewer agree on the
  // kind, and the inner loop checks that only the matching command is ticked.
  for (const auto& c : cases) {
    RunElementCommand(W(), c.Command);
    EXPECT_EQ(W().ComponentData->GetPanel(1), c.Kind);
    EXPECT_EQ(Viewer(1)->PanelKind, c.Kind);
    const TCommandContext context = GatherCommandContext(W());
    for (const auto& other : cases)
      EXPECT_EQ(CommandAvailability(other.Command, context).Checked, other.Kind == c.Kind);
  }
  // Availability depends on the current component, so a new context is gathered after moving to
  // the video.
  W().CurrentComponent = 2;
  EXPECT_FALSE(CommandAvailability(C::PanelRecorder, GatherCommandContext(W())).Visible) << "no recorder on a video";
  W().SaveComponents();
  // The slider is the last kind in the table, so it is the one found in the saved element.
  EXPECT_EQ(Stored(e)->GetPanel(1), pkSlider);
}

TEST_F(ElWindMediaTest, FramesAreAskedUntilAWholeNumberFromOneToFifty) {
  Show({{ctVideo}});
  W().CurrentComponent = 1;
  // The player is made ready first, because the frame number is read back from the player and not
  // from the component data.
  ASSERT_TRUE(W().PreparePlayer(1, false));
  // Each wrong answer uses up one prompt: 0 and 51 lie just outside the range, "x" is no number
  // and "3.5" is not whole.
  for (const char* wrong : {"0", "51", "x", "3.5"}) Scratch.Box.Input(wrong);
  Scratch.Box.Input("12");
  RunElementCommand(W(), TElementCommand::VideoFrames);
  EXPECT_EQ(Player(1).Frames(), 12);
  // No answer left over proves that the question was repeated after each of the four wrong values
  // and ended with 12.
  EXPECT_EQ(Scratch.Box.PendingAnswers(), 0u);
}

TEST_F(ElWindMediaTest, ExtractSectionStoresTheDialogsSectionUnlessCancelled) {
  const int32_t e = Show({{ctSound, "s"}});
  W().CurrentComponent = 1;
  ASSERT_TRUE(W().PreparePlayer(1, false));
  // An empty answer stands for a cancelled dialog.
  View.SectionAnswer.reset();
  RunElementCommand(W(), TElementCommand::ExtractSection);
  // Starting from -1 makes sure that the zeros checked below were written by GetPlayRange.
  int32_t start = -1, end = -1;
  W().ComponentData->GetPlayRange(1, start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 0);
  EXPECT_TRUE(Player(1).IsOpen()) << "reopened after the dialog";

  View.SectionAnswer = TTrackSection{1200, 3400};
  RunElementCommand(W(), TElementCommand::ExtractSection);
  W().ComponentData->GetPlayRange(1, start, end);
  EXPECT_EQ(start, 1200);
  EXPECT_EQ(end, 3400);
  EXPECT_EQ(Player(1).StartPosition(), 1200) << "applied to the player";

  // Resetting asks first. No has to leave 1200-3400 in place, and only the Yes further down
  // returns the range to 0, 0, which means the whole track.
  Scratch.Box.Answer(mrNo);
  RunElementCommand(W(), TElementCommand::ResetExtract);
  W().ComponentData->GetPlayRange(1, start, end);
  EXPECT_EQ(start, 1200) << "No keeps the section";
  Scratch.Box.Answer(mrYes, "Reset extract?");
  RunElementCommand(W(), TElementCommand::ResetExtract);
  W().SaveComponents();
  Stored(e)->GetPlayRange(1, start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 0);
}

TEST_F(ElWindMediaTest, TheLearnersRecordingIsRecordedPlayedAndDeleted) {
  Show({{ctSound, "s"}});
  W().PlayMedia(1, false);
  // The result tells whether recording is going on: true after the start here, false after the
  // stop below.
  ASSERT_TRUE(W().RecordUserSound(true));
  EXPECT_EQ(Player(1).Mode(), TPlayerMode::Stopped) << "recording stops the sound";
  // The name is built from the element number, so an element has one recording file and the path
  // can be asked for before the file is finished.
  const std::string file = W().UserSoundFileName();
  EXPECT_EQ(std::filesystem::path(file).filename(), std::to_string(W().ElementNo) + ".wav");
  EXPECT_FALSE(W().RecordUserSound(false));
  ASSERT_TRUE(std::filesystem::exists(file));
  W().PlayUserSound();
  ASSERT_NE(View.UserSound, nullptr);
  EXPECT_EQ(View.UserSound->File(), file);
  EXPECT_EQ(View.UserSound->Mode(), TPlayerMode::Playing);
  // Going back to the original closes the recording's player and not merely pauses it, so the
  // player no longer has the file open when it is deleted below.
  W().PlayOriginalSound(1);
  EXPECT_FALSE(View.UserSound->IsOpen()) << "the original closes the recording's player";
  EXPECT_EQ(Player(1).Mode(), TPlayerMode::Playing);
  W().DeleteUserSound();
  EXPECT_FALSE(std::filesystem::exists(file));
  // Earlier messages are dropped, so the empty list below speaks for the second deletion alone.
  Scratch.Box.Clear();
  W().DeleteUserSound();
  EXPECT_TRUE(Scratch.Box.Shown().empty()) << "deleting a recording that does not exist says nothing";
}

TEST_F(ElWindMediaTest, RecordingNeedsAWritableCollectionAndReportsTheDevice) {
  Show({{ctSound, "s"}});
  View.RecorderFails = true;
  EXPECT_FALSE(W().RecordUserSound(true));
  // One failure gives one message, which has to carry both the window's own heading and the cause
  // reported by the device.
  ASSERT_EQ(Scratch.Box.Errors().size(), 1u);
  EXPECT_NE(Scratch.Box.Errors()[0].find("Error recording user sound"), std::string::npos);
  EXPECT_NE(Scratch.Box.Errors()[0].find("No sound input device"), std::string::npos);
}

TEST_F(ElWindMediaTest, ALinkedSoundNamesItsTextAfterAskingWhenTheyDiffer) {
  IRegistry& sounds = *Db().Registries.SoundRegistry;
  const int32_t first = sounds.AddMember("Bonjour");
  const int32_t second = sounds.AddMember("Au revoir");
  // Component 1 has the same text as the member it is linked to below, while component 2 has words
  // that match no member. The two cases of the question rest on this difference.
  Show({{ctSound, "Bonjour"}, {ctSound, "my own words"}});
  // The text follows its sound's name: replaced without a question.
  W().ComponentData->SetSoundMember(1, first);
  // The member the link replaces is left without users: kept on No.
  Scratch.Box.Answer(mrNo, "Remove unused member from sound registry?");
  // The text "Bonjour" equals the name of the old member, so it counts as the sound's name and
  // becomes "Au revoir" without a question about the text.
  EstablishRegistryLink(W(), 1, rkSound, second);
  EXPECT_EQ(W().GetComponentText(1), "Au revoir");
  EXPECT_EQ(Scratch.Box.PendingAnswers(), 0u);
  // Checks the texts that were shown, as an unexpected question would not be noticed from the
  // component's text alone.
  for (const std::string& text : Scratch.Box.Texts()) EXPECT_EQ(text.find("Replace sound's text?"), std::string::npos);
  Scratch.Box.Clear();
  // A text of its own is replaced only on Yes.
  Scratch.Box.Answer(mrNo, "Replace sound's text?\r\nReplace: my own words\r\nWith: Bonjour");
  EstablishRegistryLink(W(), 2, rkSound, first);
  EXPECT_EQ(W().GetComponentText(2), "my own words");
  Scratch.Box.Answer(mrYes, "Replace sound's text?");
  Scratch.Box.Answer(mrNo, "Remove unused member from sound registry?");
  // Two questions are expected in this order: first the text, answered Yes, then the member that
  // this link replaces.
  EstablishRegistryLink(W(), 2, rkSound, second);
  EXPECT_EQ(W().GetComponentText(2), "Au revoir");
}

TEST_F(ElWindMediaTest, WaitFrameWaitsForThePanelsPlayerPosition) {
  Show({{ctSound, "s"}, {ctText, "t"}});
  ASSERT_TRUE(Viewer(2)->Visible);
  // A closed player: the script says so and goes on.
  Scratch.Box.Answer(mrYes, "Device is closed");
  // The player has not been opened yet, so the line has no position to wait for. The message is
  // answered at once and one timer tick is enough to end the script.
  W().Scripts().Run("WAITFRAME 1 3000", 0);
  EXPECT_EQ(Scratch.Box.PendingAnswers(), 0u);
  W().ScriptTimerTimer();
  EXPECT_FALSE(W().Scripts().Running());

  W().PlayMedia(1, false);
  Player(1).Seek(1000);
  // HIDE 2 is a marker: component 2 disappears only once WAITFRAME has let the script go on.
  W().Scripts().Run("WAITFRAME 1 3000\r\nHIDE 2", 0);
  // At position 1000 the frame 3000 is not reached, so any number of ticks must leave the script
  // on its first line.
  for (int i = 0; i < 5; ++i) W().ScriptTimerTimer();
  EXPECT_TRUE(W().Scripts().Running()) << "the line polls while the position is below the frame";
  EXPECT_TRUE(Viewer(2)->Visible);
  Player(1).Seek(3000);
  // Several ticks are allowed for the wait to see the new position, for HIDE to run and for the
  // script to end. The test does not fix how many are needed.
  for (int i = 0; i < 3; ++i) W().ScriptTimerTimer();
  EXPECT_FALSE(Viewer(2)->Visible);
  EXPECT_FALSE(W().Scripts().Running());
  EXPECT_TRUE(Scratch.Box.Errors().empty());
}

TEST_F(ElWindMediaTest, APastedPictureFillsAnEmptyImageOrGoesWhereTheUserChooses) {
  Show({{ctText, "caption"}, {ctImage}});
  // The size matters later: the component added for the second paste has to measure 40 by 30.
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  QGuiApplication::clipboard()->setImage(picture);
  Scratch.Box.Input("Green field");  // the new member's name
  RunElementCommand(W(), TElementCommand::Paste);
  const int32_t first = W().ComponentData->GetImageMember(2);
  ASSERT_GT(first, 0) << "the image without a picture takes it";
  EXPECT_EQ(W().GetComponentNo(), 2);
  // With exactly one obvious place for the picture the user is not asked where it should go.
  EXPECT_TRUE(Scratch.Box.Choices().empty());
  const std::string firstName = W().ComponentData->GetRegisteredName(2, false);
  EXPECT_EQ(firstName, "Green field");
  // The file is examined by its content through QImageReader: the clipboard bitmap has to be
  // stored as a JPEG.
  const std::string stored = W().GetComponentFile(2);
  EXPECT_EQ(QImageReader(QString::fromStdString(stored)).format(), "jpeg");

  // Every image has its picture: the user chooses.
  Scratch.Box.Choose("N", "How do you want to paste the image?");
  Scratch.Box.Input("", false);  // the proposed name kept
  RunElementCommand(W(), TElementCommand::Paste);
  ASSERT_EQ(W().GetComponentNo(), 3);
  EXPECT_EQ(W().GetType(3), ctImage);
  EXPECT_GT(W().ComponentData->GetImageMember(3), first);
  // The proposed name is already taken by the first picture, so the kept proposal ends in " (1)"
  // and two members never share the name here.
  EXPECT_EQ(W().ComponentData->GetRegisteredName(3, false), firstName + " (1)");
  int width = 0, height = 0;
  View.GetComponentAreaSize(width, height);
  const TRect placed = W().GetComponentBounds(3);
  EXPECT_EQ(placed.Left, width / 2) << "the new picture takes the right half";
  EXPECT_EQ(placed.Top, 10);
  EXPECT_EQ(placed.Width, 40);
  EXPECT_EQ(placed.Height, 30);

  // Overwriting leaves the old member of component 2 without users, which brings the question
  // about removing it. The number of components stays 3.
  Scratch.Box.Choose("O");
  Scratch.Box.Answer(mrNo, "Remove unused member from image registry?");
  Scratch.Box.Input("", false);
  RunElementCommand(W(), TElementCommand::Paste);
  EXPECT_EQ(W().GetComponentNo(), 3);
  EXPECT_NE(W().ComponentData->GetImageMember(2), first) << "the first image is overwritten";

  Scratch.Box.Choose("");  // closed: nothing is pasted, nothing is left behind
  RunElementCommand(W(), TElementCommand::Paste);
  EXPECT_EQ(W().GetComponentNo(), 3);
  std::string temp;
  ASSERT_TRUE(Db().GetTempFolder(temp));
  // Searching backwards from position 0 can only match at the very start, so this tests for the
  // prefix "pasted-" and finds temporary files left by any of the four pastes.
  for (const auto& entry : std::filesystem::directory_iterator(temp))
    EXPECT_EQ(entry.path().filename().string().rfind("pasted-", 0), std::string::npos) << entry.path();
  EXPECT_TRUE(Scratch.Box.Errors().empty());
}

TEST(PlayerPanelRules, RecordingsOfElementsAHundredThousandApartDoNotCollide) {
  // A name made of the last five digits alone would give 7 and 100007 the same file, and one
  // element's recording would replace the other's.
  EXPECT_NE(UserSoundFile("/t", 7), UserSoundFile("/t", 100007));
  EXPECT_EQ(UserSoundFile("/t", 123456).filename(), "123456.wav");
}

TEST(PlayerPanelRules, EnabledButtonsByMode) {
  using M = TPlayerMode;
  // Recording and playing are offered only while idle. Seeking counts as playing, and Paused
  // counts as idle, so Play resumes from there.
  const uint16_t playing = pbPause | pbStop | pbNext | pbPrev | pbStep | pbBack;
  const uint16_t idle = pbPlay | pbNext | pbPrev | pbStep | pbBack | pbRecord;
  const struct {
    M Mode;
    bool Open;
    uint16_t Buttons;
    bool SliderPlay;
  } cases[] = {{M::NotReady, true, 0, true},   {M::Stopped, true, idle, true}, {M::Playing, true, playing, false},
               {M::Seeking, true, playing, false}, {M::Paused, true, idle, true}, {M::Open, true, idle, true},
               {M::Playing, false, 0, false}};
  // A closed player enables no buttons whatever its mode. SliderPlayEnabled looks at the mode
  // alone, so NotReady has no buttons and yet lets the slider's Play be pressed.
  for (const auto& c : cases) {
    EXPECT_EQ(EnabledPlayerButtons(c.Mode, c.Open), c.Buttons) << static_cast<int>(c.Mode);
    EXPECT_EQ(SliderPlayEnabled(c.Mode), c.SliderPlay) << static_cast<int>(c.Mode);
  }
}

TEST(PlayerPanelRules, RecorderStripFitsTheButtonsToTheWidth) {
  // The widths lie around the steps: 2 buttons at 78, 3 at 80 and 104, 4 at 105. The strip is
  // divided evenly and the rest is halved for the left margin: 110 / 4 = 27, 4 * 27 = 108, and
  // (110 - 108) / 2 = 1. At 52 the strip is only 40 wide, so two buttons of 20 start at (52 - 40)
  // / 2 = 6.
  const struct {
    int Width, Height, Strip;
    int Count, ButtonWidth, Left, ButtonHeight;
    bool Original, Cancel;
  } cases[] = {
      {80, 100, 80, 3, 26, 1, 26, false, true},
      {110, 100, 110, 4, 27, 1, 26, true, true},
      {104, 100, 104, 3, 34, 1, 26, false, true},
      {105, 100, 105, 4, 26, 0, 26, true, true},
      {78, 100, 78, 2, 39, 0, 26, false, false},
      {53, 100, 53, 2, 26, 0, 26, false, false},
      {52, 100, 40, 2, 20, 6, 26, false, false},  // narrow: half the strip's own width
      {200, 20, 200, 4, 50, 0, 18, true, true},   // a low panel: lower buttons
  };
  for (const auto& c : cases) {
    const TRecorderLayout r = LayoutRecorder(c.Width, c.Height, c.Strip);
    EXPECT_EQ(r.Count, c.Count) << c.Width;
    EXPECT_EQ(r.ButtonWidth, c.ButtonWidth) << c.Width;
    EXPECT_EQ(r.Left, c.Left) << c.Width;
    EXPECT_EQ(r.ButtonHeight, c.ButtonHeight) << c.Width;
    // The strip is one higher than its buttons: 27 for the usual 26, and 19 for the 18 of the low
    // panel.
    EXPECT_EQ(r.StripHeight, c.ButtonHeight + 1) << c.Width;
    EXPECT_EQ(r.Original, c.Original) << c.Width;
    EXPECT_EQ(r.Cancel, c.Cancel) << c.Width;
  }
}

TEST(PlayerPanelRules, TrackBarRangeIsTheSection) {
  // An end of 0 stands for the length of the track, here 9000.
  const TTrackBarRange whole = TrackBarRange(0, 0, 9000);
  EXPECT_EQ(whole.Min, 0);
  EXPECT_EQ(whole.Max, 9000);
  EXPECT_EQ(whole.Tick, 1000);
  const TTrackBarRange section = TrackBarRange(1000, 1900, 9000);
  EXPECT_EQ(section.Min, 1000);
  EXPECT_EQ(section.Max, 1900);
  // The tick shrinks with the range: 9000 is divided by ticks of 1000, but a section 900 long
  // would get none of those and uses 100.
  EXPECT_EQ(section.Tick, 100);
}

// ---------------------------------------------------------------- the track-section editor

class TrackSectionEditorTest : public ::testing::Test {
 protected:
  // The file is set before any editor is built, since the editor opens the player it is given.
  TrackSectionEditorTest() { Player.SetFile("track.wav"); }
  TFakeMediaPlayer Player;
  // The editor is not handed this box, yet its messages are read from here, so the box has to
  // exist for as long as an editor is in use.
  testing::TScriptedMessageBox Box;
};

TEST_F(TrackSectionEditorTest, MarksPlaysAndResets) {
  // Set before Open, because both the scroll limit and the end text written by Reset depend on the
  // length.
  Player.TrackLength = 50000;
  TTrackSectionEditor editor(Player, {0, 0});
  ASSERT_TRUE(editor.Open());
  EXPECT_EQ(editor.ScrollMax(), TrackScrollLimit) << "a long track scrolls over its first units only";
  // The end is marked before the start to show that the two buttons work independently and in
  // either order.
  Player.Seek(41000);
  editor.MarkEnd();
  Player.Seek(2500);
  editor.MarkStart();
  EXPECT_EQ(editor.StartText, "2500");
  EXPECT_EQ(editor.EndText, "41000") << "the buttons take positions past the scroll bar's reach";
  ASSERT_TRUE(editor.Test());
  EXPECT_EQ(Player.StartPosition(), 2500);
  EXPECT_EQ(Player.EndPosition(), 41000);
  EXPECT_EQ(Player.Mode(), TPlayerMode::Playing);
  editor.Reset();
  EXPECT_EQ(editor.StartText, "0");
  EXPECT_EQ(editor.EndText, "50000");
  ASSERT_TRUE(editor.Accept());
  // The texts 0 and 50000 cover the entire track, so they are stored as 0, 0 and not as literal
  // positions.
  EXPECT_EQ(editor.Section, (TTrackSection{0, 0})) << "Reset then OK plays the whole track";
}

TEST_F(TrackSectionEditorTest, WrongNumbersAreReportedAndKeepTheDialogOpen) {
  TTrackSectionEditor editor(Player, {100, 200});
  ASSERT_TRUE(editor.Open());
  // One editor serves all the cases, so each starts from what the one before left. "x" changes
  // nothing. In the second case the start 150 is stored before the end is refused, which gives
  // 150-200. The third shows that spaces around a number are accepted.
  const struct {
    const char *Start, *End;
    bool Accepted;
    const char* Message;
    TTrackSection Section;
  } cases[] = {
      {"x", "300", false, "Wrong starting position", {100, 200}},
      {"150", "3.5", false, "Wrong ending position", {150, 200}},
      {" 150 ", "900", true, nullptr, {150, 900}},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that the count of one error belongs to this Accept.
    Box.Clear();
    editor.StartText = c.Start;
    editor.EndText = c.End;
    EXPECT_EQ(editor.Accept(), c.Accepted) << c.Start << " " << c.End;
    EXPECT_EQ(editor.Section, c.Section) << c.Start << " " << c.End;
    if (c.Message) {
      ASSERT_EQ(Box.Errors().size(), 1u);
      EXPECT_EQ(Box.Errors()[0], c.Message);
    } else {
      EXPECT_TRUE(Box.Errors().empty());
    }
  }
}

TEST(TrackSections, TimeReadout) {
  // Positions are in thousandths of a second. Trailing zeros are dropped, so 1500 reads 1.5 and
  // 20000 reads 20, and seconds are not turned into minutes: 61234 reads 61.234.
  const std::pair<int32_t, const char*> cases[] = {
      {0, "Time: 0 sec."}, {1500, "Time: 1.5 sec."}, {61234, "Time: 61.234 sec."}, {20000, "Time: 20 sec."}};
  for (const auto& [position, text] : cases) EXPECT_EQ(TrackTimeText(position), text);
}


namespace fs = std::filesystem;

// A picture found only in the secondary filespace is copied back into the
// collection's own slot before it is edited: a slot planted as a link to a
// file of the user's that is not there yet is not created through.
TEST_F(ElWindMediaTest, APictureIsNotCopiedBackThroughASlotLinkedOutside) {
  // Records the files handed over for editing. It has to exist before EditFile runs, as the empty
  // list is part of the result.
  testing::TRecordingDesktop desktop;
  Show({{ctText, "caption"}, {ctImage}});
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  QGuiApplication::clipboard()->setImage(picture);
  Scratch.Box.Input("Green field");
  RunElementCommand(W(), TElementCommand::Paste);
  const fs::path own = W().GetComponentFile(2);
  ASSERT_TRUE(fs::exists(own));
  const fs::path secondary = Scratch.Folder.Path() / "store";
  // Set only after the paste, so the picture is first written to the collection's own slot and can
  // then be moved.
  Db().Settings.SecondaryStoragePath = secondary.string();
  const int32_t slot = Db().GetRegistry(rkImage)->GetMemberSlot(W().ComponentData->GetImageMember(2));
  // The path is asked for without the dot of the extension, hence substr(1).
  const fs::path kept = Db().GetFilespacePath(slot, own.extension().string().substr(1), fmSecondary);
  // Guards the rename below: if the path did not lie in the secondary folder, the rest of the test
  // would prove nothing.
  ASSERT_EQ(kept.string().rfind(secondary.string(), 0), 0u) << kept;
  fs::create_directories(kept.parent_path());
  // Moving the file leaves the secondary copy as the only one, which is the condition for copying
  // it back.
  fs::rename(own, kept);
  const fs::path outside = Scratch.Folder.Path() / "outside" / "profile";
  // Only the parent folder is made. A copy written through the link would therefore succeed and
  // create the file, which is what the check after the command looks for.
  fs::create_directories(outside.parent_path());
  fs::create_symlink(outside, own);
  W().SetCurrentComponent(2);
  RunElementCommand(W(), TElementCommand::EditFile);
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_TRUE(desktop.Edited.empty());
  const std::vector<std::string> errors = Scratch.Box.Errors();
  ASSERT_EQ(errors.size(), 1u);
  // The message names the slot's own path, not the target of the link.
  EXPECT_NE(errors[0].find(own.string() + " is a symbolic link that leads to nothing"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace kv
