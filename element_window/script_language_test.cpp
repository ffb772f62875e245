// The component script language run against a recording host: each
// command's checks and corrected values, GOTO, the error box, stepping and
// long scripts.
#include <gtest/gtest.h>

#include "element_window/script_language.h"
#include "element_window/script_runner.h"
#include "element_window/script_test_host.h"
#include "foundation/clock.h"
#include "testing/scripted_dialogs.h"

namespace kv {
namespace {

using testing::TFakeScriptHost;
using testing::TFakeScriptTimer;

// One script line and what it must cause: the error boxes in their order, the host calls in their
// order, and what the script waits for afterwards.
struct TLineCase {
  const char* Line;
  std::vector<std::string> Errors;  // the "Error: " parts of the boxes
  std::vector<std::string> Calls;
  TScriptWait Wait = TScriptWait::NextStep;
};

TEST(ScriptLanguage, EachCommandChecksItsParametersAndGoesOnWithCorrectedValues) {
  using W = TScriptWait;
  // The cases rely on the fake host's element: 1 is the sound Bell, 2 the image Map, 3 the text
  // Intro, 4 a video, 5 takes TEXTOUT and 6 is the script's own component. It has fewer than 5
  // elements, hence the error for "ELEMENT 5". Changing the fake's components changes these
  // expectations.
  const std::vector<TLineCase> cases = {
      {"PLAY 0", {"Wrong component in PLAY: 0"}, {"play 1"}, W::Playback},
      {"play Bell", {}, {"play 1"}, W::Playback},
      {"PLAY Nowhere", {"Wrong PLAY parameter: \"Nowhere\""}, {"play 1"}, W::Playback},
      {"PLAY 9", {"Component index out of range in PLAY: 9"}, {"play 6"}},  // a script does not end
      {"PLAY 3", {"Component cannot be played: 3"}, {}},
      {"START 4", {}, {"play 4"}},
      {"UPLAY 1", {}, {}, W::Forever},
      {"STOP", {}, {"stop media"}},
      {"STOP 1", {"Too many parameters in STOP"}, {"stop media"}},
      {"WAIT abc", {"Wrong WAIT parameter: \"abc\""}, {}, W::Timer},
      {"WAIT 70000", {"WAIT parameter out of range: \"70000\""}, {}, W::Timer},
      {"WAIT 0", {"WAIT parameter out of range: \"0\""}, {}, W::Timer},
      {"WAIT 250 ;a pause", {}, {}, W::Timer},
      {"WAITGRADE", {}, {"waitgrade 6"}, W::Grade},
      {"DISMISS whatever follows", {}, {"dismiss"}},
      {"LEARN", {}, {"learn"}},
      {"ELEMENT 5", {"Too high ELEMENT parameter: \"5\""}, {}},
      {"TOPIC x", {"Wrong ELEMENT parameter: \"x\""}, {}},
      {"DISPLAY 3 Sky", {"Non-image component in DISPLAY"}, {}},
      {"DISPLAY Map Missing", {"Displayed image not in registry: Missing"}, {}},
      {"DISPLAY 2 Sky", {}, {"display 2 Sky"}},
      {"FONT 2 Serif", {"Non-text component in FONT"}, {}},
      {"FONT 3 Plain", {"Font not in registry in FONT"}, {}},
      {"FONT Intro Serif", {}, {"font 3 Serif"}},
      {"FRAME background Sky", {}, {"frame 0 Sky"}},
      {"FRAME 3 Sky", {"Component not of display type in FRAME"}, {}},
      {"FRAME 4 Clouds", {"Image not in registry in FRAME"}, {}},
      {"FRAME 2 Photo", {"Only BMP format can be used"}, {}},
      {"FRAME 2 Lost", {"File does not exist\r\n/pictures/lost.bmp"}, {}},
      {"HIDE 2", {}, {"hide 2"}},
      {"SHOW Map", {}, {"show 2"}},
      {"TOGGLE 2 3", {"Too many parameters in TOGGLE"}, {"toggle 2"}},
      {"MOVE 2 1600 x", {"Coordinate out of range in MOVE: 1600", "Wrong MOVE parameter: \"x\""}, {"move 2 10,1"}},
      {"MOVE 2 0 1500", {}, {"move 2 0,1500"}},
      {"TEXTOUT 3 'It`s done'", {}, {"textout 3 It's done"}},
      {"TEXTOUT 5 '<b>Bold</b>'", {}, {"textout 5 <b>Bold</b>"}},
      {"TEXTOUT 2 'x'", {"Cannot use TEXTOUT on a non-text component"}, {}},
      {"TRANSLATE 2", {"Component does not contain text to translate"}, {}},
      {"TRANSLATE 3", {}, {"translate 3"}},
      {"DRAGTEXTMODE transparent", {}, {"dragtext 1"}},
      {"DRAGTEXTMODE foggy", {"Wrong argument: foggy"}, {}},
      {"DRAGMATCH 2 [3,4] (0,0,10,10)", {"Label-vs-Rectangle number mismatch: 1<>2"}, {"dragmatch 0   "}},
      {"DRAGMATCH 2 [3,5] [(0,0,10,10)(20,20,30,30)]", {}, {"dragmatch 1 3,5 2 0,0,10,10,20,20,30,30"}},
      {"DRAGMATCH [3,5] [2,4] x", {"Too many parameters in DRAGMATCH"}, {"dragmatch 2 3,5 2,4 "}},
      {"DRAGMATCH 3 [1] [(0,0,1,1)]", {"Component 3 cannot be subject to drag-and-match test"}, {"dragmatch 0   "}},
      {"HITTEST 2 [(0,0)(10,0)(10,10)]", {}, {"hittest 2 0,0,10,0,10,10"}},
      {"HITTEST 3 [(0,0)]", {"Component 3 cannot be subject to hit test"}, {}},
      {"MESSAGE   Well done, twice ", {}, {"message Well done, twice"}},
      {"MAILTO ann@example.org 'Hi there' Body Ann", {}, {"mail ann@example.org|Hi there|Body|Ann"}},
      {"MAILTO ann@example.org", {}, {"mail ann@example.org|||"}},
      {"MAILTO -oProxyCommand=x a b c", {"Wrong MAILTO address: -oProxyCommand=x"}, {}},
      {"URL file:///etc/passwd", {"Only web and mail addresses can be opened: file:///etc/passwd"}, {}},
      {"NAVIGATION on", {}, {"navigation 1"}},
      {"NAVIGATION OFF", {}, {"navigation 0"}},
      {"STATUS on", {}, {"status 0"}},
      {"STATUS ON", {}, {"status 1"}},
      {"LEVEL middle", {}, {"level 2"}},
      {"LEVEL guru", {"Wrong LEVEL parameter: guru"}, {}},
      {"MODE read", {}, {"access 0"}},
      {"MODE anything", {"Wrong MODE parameter: anything"}, {}},
      {"TIPS", {}, {"tips"}},
      {"; a comment", {}, {}},
      {"LABEL top", {}, {}},
      {"HIDEPROGRAM", {}, {}},
      {"JUMP 3", {"Unknown command JUMP"}, {}},
  };
  testing::TScriptedMessageBox box;
  // Full access, so that "MODE read" lowers the mode and is not refused, whatever mode was set
  // before.
  TAccessModeGuard full(amFullAccess);
  for (const TLineCase& c : cases) {
    SCOPED_TRACE(c.Line);
    // A new host and engine for each case, so that calls and boxes of one line cannot show up in
    // the next.
    TFakeScriptHost host;
    TScriptEngine engine(host);
    engine.Load({c.Line}, 6);
    const TScriptStep step = engine.Start();
    EXPECT_EQ(host.ErrorParts(), c.Errors);
    EXPECT_EQ(host.Calls, c.Calls);
    EXPECT_EQ(step.Wait, c.Wait);
    // Holds for the error cases too, since their boxes are answered with OK, and although the
    // script has one line: its end would be noticed by the next step. A valid ELEMENT would fail
    // here because it stops the script.
    EXPECT_TRUE(engine.Running());
  }
  // Script errors go through the host's own box, so the program's message box stays unused; the
  // file address must be refused before the question whether to open it.
  EXPECT_TRUE(box.Shown().empty());
}

TEST(ScriptLanguage, WaitsTheCorrectedTimeAndFramesArePolled) {
  TFakeScriptHost host;
  TScriptEngine engine(host);
  // The corrected times differ by kind of mistake: 500 for a word, 1000 for a number out of range,
  // and a valid 250 unchanged.
  for (auto [line, ms] : {std::pair{"WAIT abc", 500}, {"WAIT 70000", 1000}, {"WAIT 250", 250}}) {
    engine.Load({line}, 0);
    EXPECT_EQ(engine.Start().Milliseconds, ms) << line;
  }
  engine.Load({"WAITFRAME 4 100", "STOP"}, 0);
  // Below frame 100, so the first step must leave the line at 1; position 100 itself is enough to
  // go on.
  host.Position = 40;
  engine.Start();
  EXPECT_EQ(engine.LineNo(), 1) << "below the frame the line runs again";
  host.Position = 100;
  engine.Step();
  EXPECT_EQ(engine.LineNo(), 2);
  host.PlayerOpen = false;
  engine.Load({"WAITFRAME 4 x"}, 0);
  engine.Start();
  // One step gives two boxes: the unreadable frame is reported first and replaced, then the closed
  // player. The last entry is therefore the device and the one before it the parameter.
  EXPECT_EQ(host.ErrorParts().back(), "Device is closed");
  EXPECT_EQ(host.ErrorParts()[host.Boxes.size() - 2], "Wrong WAITFRAME parameter: \"x\"");
}

TEST(ScriptLanguage, TheErrorBoxNamesLineComponentAndNumberAndCancelStopsAtOnce) {
  TFakeScriptHost host;
  TScriptEngine engine(host);
  engine.Load({"; first", "PLAY 0", "SHOW 2"}, 6);
  engine.Start();
  // The box for the second line is answered with Cancel. With OK, component 0 would be corrected
  // to 1 and played; the check of Calls shows that the command ended before that.
  host.BoxAnswers = {false};
  EXPECT_EQ(engine.Step().Wait, TScriptWait::Stopped);
  ASSERT_EQ(host.Boxes.size(), 1u);
  EXPECT_EQ(host.Boxes[0],
            "Script error!\r\nCommand: PLAY 0\r\nError: Wrong component in PLAY: 0\r\n"
            "Script component: #6\r\nScript line: #2");
  EXPECT_FALSE(engine.Running());
  EXPECT_EQ(host.Calls, std::vector<std::string>{"button 6 idle"}) << "nothing more of the line ran";
  EXPECT_EQ(engine.LineNo(), 1);
}

TEST(ScriptLanguage, ScriptAccessOnlyLowersAndAddressesNeedConsent) {
  testing::TScriptedMessageBox box;
  TFakeScriptHost host;
  TScriptEngine engine(host);
  {
    // With learning as the current mode FULL is refused, while "learn" is let through because it
    // equals the current mode and READ because it is lower.
    TAccessModeGuard learnOnly(amLearnOnly);
    engine.Load({"MODE FULL", "MODE learn", "MODE READ"}, 0);
    engine.Start();
    engine.Step();
    engine.Step();
    EXPECT_EQ(host.ErrorParts(), std::vector<std::string>{"A script cannot raise the access mode: FULL"});
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"access 1", "access 0"}));
  }
  host.Calls.clear();
  engine.Load({"URL https://example.org/a", "URL http://example.org/b", "URL mailto:ann@example.org"}, 0);
  // One answer for each address, in the order the script asks. The No for the second keeps it out
  // of the calls, and no answer left over at the end shows that each address was asked about.
  box.Answer(mrYes, "https://example.org/a");
  box.Answer(mrNo, "http://example.org/b");
  box.Answer(mrYes, "mailto:ann@example.org");
  engine.Start();
  engine.Step();
  engine.Step();
  EXPECT_EQ(host.Calls, (std::vector<std::string>{"url https://example.org/a", "url mailto:ann@example.org"}));
  EXPECT_EQ(box.PendingAnswers(), 0u);
}

TEST(ScriptLanguage, GotoFindsLabelLinesOnlyAndClampsLineNumbers) {
  struct TCase {
    std::vector<std::string> Script;
    int NextLine;
    std::string Error;
  };
  std::vector<std::string> longScript(400, "; filler");
  longScript[0] = "GOTO far";
  longScript[350] = "LABEL far";
  const std::vector<TCase> cases = {
      {{"GOTO 0", "SHOW 2"}, 1, "Wrong GOTO line: 0"},
      {{"GOTO 99", "SHOW 2", "HIDE 2"}, 3, "Wrong GOTO line: 99"},
      {{"GOTO 3", "SHOW 2", "HIDE 2"}, 3, ""},
      {{"GOTO end", "SHOW 2", "label end", "HIDE 2"}, 3, ""},  // the label line, a no-op, then on
      // "ABCDE end" has "end" where a label stands after "LABEL ": no target.
      {{"GOTO end", "ABCDE end", "SHOW 2"}, 2, "Wrong GOTO label: end"},
      {{"GOTO End", "LABEL end"}, 2, "Wrong GOTO label: End"},
      {longScript, 351, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Script[0] + " of " + std::to_string(c.Script.size()));
    TFakeScriptHost host;
    TScriptEngine engine(host);
    engine.Load(c.Script, 0);
    engine.Start();
    EXPECT_EQ(engine.LineNo(), c.NextLine);
    EXPECT_EQ(host.ErrorParts(), c.Error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Error});
  }
}

struct ScriptRunnerTest : ::testing::Test {
  testing::TScriptedMessageBox Box;
  TFixedClock Clock;
  // The order of the members matters, as they are built from top to bottom: the guard takes the
  // clock's address, and the runner refers to the host and the timer.
  TSeamGuard<IClock> ClockGuard{ClockSeam, &Clock};
  TFakeScriptHost Host;
  TFakeScriptTimer Timer;
  TScriptRunner Runner{Host, Timer};

  // Fires the timer until nothing is scheduled; the number of firings.
  int Pump(int limit = 100000) {
    int fired = 0;
    // A negative Pending means that nothing is scheduled, which is also the case while the script
    // waits for playback or a grade. The limit ends the loop for a script that would go on for
    // ever.
    while (Timer.Pending >= 0 && fired < limit) {
      // The clock jumps by the scheduled delay instead of waiting, so its reading is the sum of
      // the delays.
      Clock.AdvanceMs(Timer.Pending);
      Runner.TimerFired();
      ++fired;
    }
    return fired;
  }
};

TEST_F(ScriptRunnerTest, AThousandLineScriptRunsToItsEnd) {
  std::string text = "LABEL top\r\n";
  for (int i = 2; i <= 1000; ++i) text += (i % 2 ? "SHOW 2\r\n" : "HIDE 2\r\n");
  EXPECT_EQ(Runner.Click(6, text), TScriptRunResult::Started);
  EXPECT_EQ(Pump(), 1000);
  EXPECT_FALSE(Runner.Running());
  EXPECT_EQ(Host.Calls.size(), 1u + 1u + 999u + 1u) << "media stopped, button, lines, button back";
  EXPECT_EQ(Host.Calls.back(), "button 6 idle");
  // 1000 firings at 1 ms each.
  EXPECT_EQ(Clock.MonotonicMs(), 1000);
}

TEST_F(ScriptRunnerTest, PlayWaitAndGradeHoldTheScriptUntilTheirEvent) {
  Runner.Click(6, "PLAY 1\nWAIT 300\nWAITGRADE\nSHOW 2\nUPLAY 1\nHIDE 2");
  EXPECT_EQ(Runner.Waiting(), TScriptWait::Playback);
  // Nothing is scheduled while the sound plays, so pumping does not move the script on.
  EXPECT_EQ(Pump(), 0);
  Runner.GradeGiven();  // not what it waits for
  EXPECT_EQ(Runner.Engine().LineNo(), 2);
  Runner.PlaybackEnded();
  EXPECT_EQ(Timer.Pending, 300);
  Pump();
  EXPECT_EQ(Runner.Waiting(), TScriptWait::Grade);
  Runner.GradeGiven();
  Pump();
  EXPECT_EQ(Runner.Waiting(), TScriptWait::Forever);
  EXPECT_TRUE(Runner.Running());
  // UPLAY adds no call here and "hide 2" is missing, since nothing moves the script past UPLAY.
  EXPECT_EQ(Host.Calls, (std::vector<std::string>{"stop media", "button 6 running", "play 1", "waitgrade 6", "show 2"}));
  EXPECT_EQ(Runner.Click(6, "ignored"), TScriptRunResult::Stopped) << "the button pressed again stops it";
  EXPECT_EQ(Host.Calls.back(), "button 6 idle");
  EXPECT_FALSE(Runner.Running());
}

TEST_F(ScriptRunnerTest, AFailingLineStopsTheScriptAndResetsItsButton) {
  // The fake throws for the picture Boom. That is a failure of the host, not a script error, so it
  // appears in the program's error box without a choice of OK or Cancel, and the third line must
  // not run.
  Runner.Click(6, "SHOW 2\nDISPLAY 2 Boom\nHIDE 2");
  Pump();
  EXPECT_FALSE(Runner.Running());
  ASSERT_EQ(Box.Errors().size(), 1u);
  EXPECT_EQ(Box.Errors()[0], "Cannot execute: DISPLAY 2 Boom\r\nthe picture is damaged");
  EXPECT_EQ(Host.Calls.back(), "button 6 idle");
  EXPECT_EQ(std::count(Host.Calls.begin(), Host.Calls.end(), "hide 2"), 0);
}

TEST_F(ScriptRunnerTest, BlockedPlayersStopAScriptAndAnotherScriptReplacesTheRunningOne) {
  Runner.Click(6, "WAIT 100\nSHOW 2");
  // Blocked while the 100 ms are still pending: the next firing checks this before it executes
  // SHOW and stops instead. A click while blocked does not start a script at all.
  Host.Blocked = true;
  Pump();
  EXPECT_FALSE(Runner.Running());
  EXPECT_EQ(std::count(Host.Calls.begin(), Host.Calls.end(), "show 2"), 0) << "no line ran";
  EXPECT_EQ(Runner.Click(6, "SHOW 2"), TScriptRunResult::Blocked);
  Host.Blocked = false;
  Host.Calls.clear();
  Runner.Click(6, "UPLAY 1");
  Runner.Run("ELEMENT 2\nSHOW 2", 0);
  // The order shows the replacement: the waiting script's button goes back to idle before the new
  // script begins. The new one has component 0 and so causes no button calls, and its SHOW is
  // missing because ELEMENT stopped it.
  EXPECT_EQ(Host.Calls, (std::vector<std::string>{"stop media", "button 6 running", "button 6 idle", "stop media", "goto 2"}));
  EXPECT_FALSE(Runner.Running()) << "ELEMENT ends the script";
  EXPECT_EQ(Timer.Pending, -1);
}

TEST_F(ScriptRunnerTest, ALongPointListKeepsTwentyPoints) {
  std::string points = "[";
  // Points 0 to 20 are 21, one more than the command's array holds.
  for (int i = 0; i < 21; ++i) points += "(" + std::to_string(i) + ",1)";
  Runner.Run("HITTEST 2 " + points + "]", 0);
  ASSERT_EQ(Box.Errors().size(), 1u);
  EXPECT_NE(Box.Errors()[0].find("Cannot convert point list to an array"), std::string::npos);
  std::string expected = "hittest 2 ";
  // Points 0 to 19 remain. The command is still carried out after the error box, with the
  // shortened list.
  for (int i = 0; i < 20; ++i) expected += (i ? "," : "") + std::to_string(i) + ",1";
  EXPECT_EQ(Host.Calls.back(), expected);
}

}  // namespace
}  // namespace kv
