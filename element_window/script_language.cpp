// The interpreter's commands, their checks and the values they fall back to.
#include "element_window/script_language.h"

#include <QPoint>
#include <array>
#include <charconv>

#include "collection/component_data.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {

// Cancel in the error box: the line ends at once, nothing more of it runs.
struct TScriptCancelled {};

// Succeeds only when the whole token is a number. std::from_chars takes a minus but no plus, so a
// leading '+' is skipped first; "", "12x" and a value beyond int give false. By then "12x" has
// already put 12 into value, so a caller must set its own fallback after false.
bool ReadNumber(const std::string& token, int& value) {
  if (token.empty()) return false;
  const char* first = token.data();
  const char* last = first + token.size();
  if (*first == '+') ++first;
  auto [end, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && end == last && first != last;
}

std::string QuotedScript(const std::string& s) { return "\"" + s + "\""; }

// Shortens rest by the token it returns, so repeated calls walk through the line; when nothing is
// left the token is empty, which the callers treat as a missing parameter.
std::string NextToken(std::string& rest) {
  std::string token;
  CutFirstToken(rest, ' ', token);
  return token;
}

bool OneOf(uint8_t type, std::initializer_list<uint8_t> types) {
  for (uint8_t t : types)
    if (type == t) return true;
  return false;
}

bool StartsWithPrefixNoCase(const std::string& s, const char* prefix) {
  const std::string_view p(prefix);
  return s.size() >= p.size() && SameTextAscii(std::string_view(s).substr(0, p.size()), p);
}

}  // namespace

// Blank lines are kept so that the numbers GOTO uses agree with the text: "a\n\nb" gives "a", ""
// and "b". A line end at the very end adds no extra line, and a last line without one is still
// returned.
std::vector<std::string> SplitScriptText(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      // CR LF is one line end; without skipping the LF an empty line would follow each such line
      // and shift the numbers after it.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Leaves running_ and the button alone. Whoever loads over a running script and wants its button
// idle must call Stop first, while component_ still names the old button.
void TScriptEngine::Load(std::vector<std::string> lines, int component) {
  lines_ = std::move(lines);
  lineNo_ = 1;
  component_ = component;
  playPending_ = false;
}

// running_ must be set before Step, which does nothing for a script that is not running. The line
// is not reset here: Load and Stop both leave it at 1.
TScriptStep TScriptEngine::Start() {
  running_ = true;
  return Step();
}

void TScriptEngine::Stop() {
  // Remembered before the flag is cleared, so that a second Stop, or one before Start, sends the
  // host no button call.
  const bool wasRunning = running_;
  running_ = false;
  playPending_ = false;
  lineNo_ = 1;
  if (wasRunning && component_ != 0) host_.SetScriptButtonState(component_, false);
}

// The end is noticed by the step after the last line: a script of 3 lines needs a fourth step,
// which finds lineNo_ 4 beyond the size and stops. Blocked players are checked before each line,
// so a block set during a wait takes effect before anything more runs.
TScriptStep TScriptEngine::Step() {
  if (!running_) return {};
  if (host_.BlockPlayers() || lineNo_ < 1 || lineNo_ > static_cast<int>(lines_.size())) {
    Stop();
    return {};
  }
  // A copy, because a reference would dangle if a host call made by the command loaded another
  // script; the error text below still needs the line.
  const std::string line = lines_[lineNo_ - 1];
  TScriptStep step;
  try {
    step.Wait = Execute(line, step.Milliseconds);
  } catch (const TScriptCancelled&) {
    // Error has already stopped the script, so the default step, Stopped, is all that is left to
    // return.
    return {};
  } catch (const std::exception& e) {
    // A line that failed leaves nothing to continue from: the script ends
    // and its button shows that.
    ShowExceptionError("Cannot execute: " + line, e);
    Stop();
    return {};
  }
  // The command may have ended the script itself, as ELEMENT does. Stop has put lineNo_ back to 1,
  // and incrementing it would make the next Start skip the first line.
  if (!running_) return {};
  // Runs after each command that leaves the script running, so a command that jumps or repeats
  // sets lineNo_ one lower than the line it wants next.
  ++lineNo_;
  return step;
}

// OK returns true; Cancel stops the script and throws TScriptCancelled, which Step catches. Code
// after a call therefore runs only when the user chose to go on, and that is where the callers set
// their corrected values. Call it only from code that Step executes.
bool TScriptEngine::Error(const std::string& message) {
  std::string line = "(unknown)";
  if (lineNo_ >= 1 && lineNo_ <= static_cast<int>(lines_.size())) line = lines_[lineNo_ - 1];
  const std::string text = "Script error!\r\nCommand: " + line + "\r\nError: " + message +
                           "\r\nScript component: #" + std::to_string(running_ ? component_ : 0) +
                           "\r\nScript line: #" + std::to_string(lineNo_);
  if (host_.ScriptErrorBox(text)) return true;
  // Comes after the text is built and shown, since Stop resets the line number and the running
  // flag that the text reports.
  Stop();
  throw TScriptCancelled{};
}

// Turns a number or a member's title into a component index. A number is tried first, so a title
// like "3" cannot be reached by name; titles match with exact case and the first match wins. With
// 6 components "0" becomes 1 and "9" becomes 6, each after an error box. The result is 0 only when
// the element has no components, and callers must check for that before using it.
int TScriptEngine::Component(const std::string& command, const std::string& token) {
  int n = 0;
  if (!ReadNumber(token, n)) {
    n = 0;
    for (int k = 1; k <= host_.ComponentCount() && n == 0; ++k)
      if (!token.empty() && host_.ComponentMemberName(k) == token) n = k;
    if (n == 0) {
      Error("Wrong " + command + " parameter: " + QuotedScript(token));
      return host_.ComponentCount() >= 1 ? 1 : 0;
    }
  }
  const int count = host_.ComponentCount();
  if (n <= 0) {
    Error("Wrong component in " + command + ": " + std::to_string(n));
    n = 1;
  }
  if (n > count) {
    Error("Component index out of range in " + command + ": " + std::to_string(n));
    n = count;
  }
  return n;
}

// A token starting with ';' begins a trailing comment and passes, as in "WAIT 250 ;a pause".
// Otherwise the surplus is reported, and after OK the command goes on without it.
void TScriptEngine::NoMore(std::string& rest, const std::string& command) {
  const std::string token = NextToken(rest);
  if (!token.empty() && token[0] != ';') Error("Too many parameters in " + command);
}

TScriptWait TScriptEngine::Execute(const std::string& line, int& milliseconds) {
  std::string rest = line;
  // Only the command word is upper-cased; the rest keeps its case, because member titles and
  // labels are compared exactly.
  const std::string command = UpperCaseAscii(NextToken(rest));
  if (command.empty() || command[0] == ';' || command == "LABEL" || command == "HIDEPROGRAM" ||
      command == "SHOWPROGRAM")
    return TScriptWait::NextStep;

  if (command == "PLAY" || command == "START") {
    const int k = Component(command, NextToken(rest));
    if (k == 0) return TScriptWait::NextStep;
    if (!OneOf(host_.ComponentType(k), {ctSound, ctVideo, ctScript, ctProgram})) {
      Error("Component cannot be played: " + std::to_string(k));
      return TScriptWait::NextStep;
    }
    // Only sounds and videos end and continue the script; a script played
    // replaces this one, and a program starts only from its own button.
    playPending_ = command == "PLAY" && OneOf(host_.ComponentType(k), {ctSound, ctVideo});
    // playPending_ is set before this call, so a host that asks PlayPending() while it starts the
    // player already gets the right answer.
    host_.PlayComponent(k);
    // The flag is read again after the host call: if it was cleared meanwhile, by ClearPlayPending
    // or Stop, the script does not wait for an end of playback.
    return playPending_ ? TScriptWait::Playback : TScriptWait::NextStep;
  }
  if (command == "UPLAY") {
    Component(command, NextToken(rest));
    NoMore(rest, command);
    return TScriptWait::Forever;
  }
  if (command == "STOP") {
    // Checked before the host acts, so that Cancel on a surplus parameter leaves the media
    // playing.
    NoMore(rest, command);
    host_.StopMedia();
    return TScriptWait::NextStep;
  }
  if (command == "WAIT") {
    const std::string token = NextToken(rest);
    int ms = 0;
    // The two failures have different fallbacks: "abc" waits 500 ms, while 0 or 70000 waits 1000
    // ms. A number too big for int, such as 99999999999, counts as unreadable and gets 500. The
    // accepted range is 1 to 60000.
    if (!ReadNumber(token, ms)) {
      Error("Wrong WAIT parameter: " + QuotedScript(token));
      ms = 500;
    } else if (ms <= 0 || ms > 60000) {
      Error("WAIT parameter out of range: " + QuotedScript(token));
      ms = 1000;
    }
    NoMore(rest, command);
    milliseconds = ms;
    return TScriptWait::Timer;
  }
  if (command == "WAITFRAME") {
    const int k = Component(command, NextToken(rest));
    const std::string token = NextToken(rest);
    int frame = 0;
    if (!ReadNumber(token, frame)) {
      Error("Wrong WAITFRAME parameter: " + QuotedScript(token));
      frame = 1;
    }
    NoMore(rest, command);
    if (k == 0) return TScriptWait::NextStep;
    int64_t position = 0;
    // Waiting is done by polling. With frame 100 and position 40 the line number goes down by one
    // here and up by one in Step, so the same line runs again; at position 100 the script moves
    // on. A closed player is reported and not waited for, as its position could not advance.
    if (!host_.PlayerPosition(k, position)) {
      Error("Device is closed");
    } else if (position < frame) {
      --lineNo_;  // this line again at the next step
    }
    return TScriptWait::NextStep;
  }
  if (command == "WAITGRADE") {
    NoMore(rest, command);
    host_.WaitForGrade(component_ != 0 ? component_ : host_.CurrentComponent());
    return TScriptWait::Grade;
  }
  if (command == "DISMISS") {
    host_.Dismiss();
    return TScriptWait::NextStep;
  }
  if (command == "LEARN") {
    NoMore(rest, command);
    host_.Learn();
    return TScriptWait::NextStep;
  }
  if (command == "ELEMENT" || command == "TOPIC") {
    const std::string token = NextToken(rest);
    int element = 0;
    if (!ReadNumber(token, element)) {
      Error("Wrong ELEMENT parameter: " + QuotedScript(token));
      element = 0;
    } else if (element > host_.ElementCount()) {
      Error("Too high ELEMENT parameter: " + QuotedScript(token));
      element = 0;
    }
    NoMore(rest, command);
    // Zero and negative numbers pass both checks above and end up here like the corrected values:
    // no jump, and the script goes on with its next line.
    if (element > 0) {
      // Stopped before the jump, so the button is put back to idle while its element is still the
      // shown one; Step then sees that the script has ended.
      Stop();
      host_.GoToElement(element);
    }
    return TScriptWait::NextStep;
  }
  if (command == "DISPLAY") {
    const int k = Component(command, NextToken(rest));
    // The test for 0 comes first so that the host is not asked for the type of a component that
    // does not exist.
    if (k == 0 || host_.ComponentType(k) != ctImage) {
      Error("Non-image component in DISPLAY");
      return TScriptWait::NextStep;
    }
    const std::string name = NextToken(rest);
    NoMore(rest, command);
    if (!host_.DisplayImage(k, name)) Error("Displayed image not in registry: " + name);
    return TScriptWait::NextStep;
  }
  if (command == "FONT") {
    const int k = Component(command, NextToken(rest));
    if (k == 0 || !OneOf(host_.ComponentType(k), {ctText, ctSpell, ctSound})) {
      Error("Non-text component in FONT");
      return TScriptWait::NextStep;
    }
    const std::string name = NextToken(rest);
    NoMore(rest, command);
    if (!host_.AssignFont(k, name)) Error("Font not in registry in FONT");
    return TScriptWait::NextStep;
  }
  if (command == "FRAME") {
    const std::string target = NextToken(rest);
    // The word is tested before Component sees it, which would report it as a wrong name; 0 tells
    // the host to draw on the window's background.
    const int k = SameTextAscii(target, "BACKGROUND") ? 0 : Component(command, target);
    if (k != 0 && !OneOf(host_.ComponentType(k), {ctImage, ctVideo})) {
      Error("Component not of display type in FRAME");
      return TScriptWait::NextStep;
    }
    const std::string name = NextToken(rest);
    NoMore(rest, command);
    std::string path;
    switch (host_.DrawFrame(k, name, path)) {
      case TScriptFrameResult::Drawn: break;
      case TScriptFrameResult::NotDisplayType: Error("Component not of display type in FRAME"); break;
      case TScriptFrameResult::NotInRegistry: Error("Image not in registry in FRAME"); break;
      case TScriptFrameResult::NotBMP: Error("Only BMP format can be used"); break;
      case TScriptFrameResult::FileMissing: Error("File does not exist\r\n" + path); break;
    }
    return TScriptWait::NextStep;
  }
  if (command == "HIDE" || command == "SHOW" || command == "TOGGLE" || command == "TRANSLATE") {
    const int k = Component(command, NextToken(rest));
    NoMore(rest, command);
    if (k == 0) return TScriptWait::NextStep;
    if (command == "HIDE") host_.HideComponent(k);
    if (command == "SHOW") host_.ShowComponent(k);
    if (command == "TOGGLE") host_.ToggleComponent(k);
    if (command == "TRANSLATE") {
      if (!OneOf(host_.ComponentType(k), {ctText, ctSpell, ctSound}))
        Error("Component does not contain text to translate");
      else
        host_.Translate(k);
    }
    return TScriptWait::NextStep;
  }
  if (command == "MOVE") {
    const int k = Component(command, NextToken(rest));
    int xy[2] = {0, 0};
    // Each coordinate is checked and corrected on its own: "MOVE 2 1600 x" shows two boxes and
    // moves to 10,1. Both 0 and 1500 are accepted.
    for (int& v : xy) {
      const std::string token = NextToken(rest);
      if (!ReadNumber(token, v)) {
        Error("Wrong MOVE parameter: " + QuotedScript(token));
        v = 1;
      } else if (v < 0 || v > 1500) {
        Error("Coordinate out of range in MOVE: " + std::to_string(v));
        v = 10;
      }
    }
    NoMore(rest, command);
    if (k != 0) host_.MoveComponent(k, xy[0], xy[1]);
    return TScriptWait::NextStep;
  }
  if (command == "TEXTOUT") {
    const int k = Component(command, NextToken(rest));
    std::string text = NextToken(rest);
    NoMore(rest, command);
    if (k == 0) return TScriptWait::NextStep;
    // A backquote stands for an apostrophe, which the text cannot hold directly because
    // apostrophes enclose it: 'It`s done' is shown as It's done.
    for (char& c : text)
      if (c == '`') c = '\'';
    if (OneOf(host_.ComponentType(k), {ctText, ctSound, ctRTF, ctHTML}))
      host_.TextOut(k, text);
    else
      Error("Cannot use TEXTOUT on a non-text component");
    return TScriptWait::NextStep;
  }
  if (command == "DRAGTEXTMODE") {
    const std::string word = NextToken(rest);
    NoMore(rest, command);
    if (SameTextAscii(word, "OPAQUE"))
      host_.SetDragTextTransparent(false);
    else if (SameTextAscii(word, "TRANSPARENT"))
      host_.SetDragTextTransparent(true);
    else
      Error("Wrong argument: " + word);
    return TScriptWait::NextStep;
  }
  if (command == "DRAGMATCH") {
    DragMatch(rest);
    return TScriptWait::NextStep;
  }
  if (command == "HITTEST") {
    const int k = Component(command, NextToken(rest));
    if (k == 0) return TScriptWait::NextStep;
    if (host_.ComponentType(k) != ctImage) {
      Error("Component " + std::to_string(k) + " cannot be subject to hit test");
      return TScriptWait::NextStep;
    }
    std::array<QPoint, 20> points;
    // At most 20 points fit; count says how many entries of the array were filled, and the host
    // gets these as a flat list of x, y pairs.
    const size_t count = TextToPointArray(NextToken(rest), points);
    std::vector<int> xy;
    for (size_t i = 0; i < count; ++i) {
      xy.push_back(points[i].x());
      xy.push_back(points[i].y());
    }
    host_.SetHitTest(k, xy);
    NoMore(rest, command);
    return TScriptWait::NextStep;
  }
  if (command == "GOTO") {
    GoTo(NextToken(rest).substr(0, 20));
    return TScriptWait::NextStep;
  }
  if (command == "MESSAGE") {
    // The message is the whole rest of the line, not a token, so it needs no quotes and a ';' in
    // it is text, not a comment.
    TrimCharSet(rest, MakeCharSet(" \t\r\n"), true, true);
    host_.ShowMessage(rest);
    return TScriptWait::NextStep;
  }
  if (command == "MAILTO") {
    std::string fields[4];
    // Stops at the first missing field, and the fields after it stay empty: an address alone is
    // passed on with empty subject, text and name. Surplus parameters are looked for only when all
    // four fields were given.
    for (std::string& field : fields) {
      field = NextToken(rest);
      if (field.empty()) break;
    }
    if (!fields[3].empty()) NoMore(rest, command);
    // The address goes to the mail program as an argument: one that looks
    // like an option is refused.
    if (!fields[0].empty() && fields[0][0] == '-') {
      Error("Wrong MAILTO address: " + fields[0]);
      return TScriptWait::NextStep;
    }
    host_.SendMail(fields[0], fields[1], fields[2], fields[3]);
    return TScriptWait::NextStep;
  }
  if (command == "URL") {
    const std::string address = NextToken(rest);
    NoMore(rest, command);
    OpenAddress(address);
    return TScriptWait::NextStep;
  }
  if (command == "NAVIGATION") {
    const std::string word = NextToken(rest);
    NoMore(rest, command);
    // Any word other than ON, also a missing one, hides the navigation without an error box.
    host_.ShowNavigation(SameTextAscii(word, "ON"));
    return TScriptWait::NextStep;
  }
  if (command == "STATUS") {
    const std::string word = NextToken(rest);
    NoMore(rest, command);
    host_.ShowStatusBar(word == "ON");
    return TScriptWait::NextStep;
  }
  if (command == "LEVEL") {
    const std::string word = NextToken(rest);
    NoMore(rest, command);
    static const char* const kLevels[] = {"BEGINNER", "BASIC", "MIDDLE", "PROFESSIONAL"};
    // The position in the table is the level passed on, MIDDLE being 2, so the order of the names
    // must not change.
    for (uint8_t level = 0; level < 4; ++level)
      if (SameTextAscii(word, kLevels[level])) {
        host_.SetUserLevel(level);
        return TScriptWait::NextStep;
      }
    Error("Wrong LEVEL parameter: " + word);
    return TScriptWait::NextStep;
  }
  if (command == "MODE") {
    const std::string word = NextToken(rest);
    NoMore(rest, command);
    SetMode(word);
    return TScriptWait::NextStep;
  }
  if (command == "TIPS") {
    NoMore(rest, command);
    host_.ShowTips();
    return TScriptWait::NextStep;
  }
  Error("Unknown command " + command);
  return TScriptWait::NextStep;
}

// A number is taken as a line, anything else as a label. LABEL itself may be in any case but its
// name must match exactly, and the first match wins. An unknown label leaves lineNo_ alone, so the
// script goes on below the GOTO; a number out of range is clamped, 99 in a script of 3 lines
// giving 3.
void TScriptEngine::GoTo(const std::string& token) {
  int target = 0;
  if (!ReadNumber(token, target)) {
    target = 0;
    // Only a LABEL line is a target, however long the script.
    for (size_t i = 0; i < lines_.size() && target == 0; ++i) {
      std::string rest = lines_[i];
      if (UpperCaseAscii(NextToken(rest)) == "LABEL" && NextToken(rest) == token) target = static_cast<int>(i) + 1;
    }
    if (target == 0) {
      Error("Wrong GOTO label: " + token);
      return;
    }
  }
  const int count = static_cast<int>(lines_.size());
  if (target <= 0) {
    Error("Wrong GOTO line: " + token);
    target = 1;
  } else if (target > count) {
    Error("Wrong GOTO line: " + token);
    target = count;
  }
  // One below the target because Step adds one after the command.
  lineNo_ = target - 1;
}

// The first character picks the form: '[' starts a list of labels for the multiple test, anything
// else names the image of the single one. In the single form a wrong component type or a count
// mismatch sets an empty test, so an earlier one does not stay active.
void TScriptEngine::DragMatch(std::string& rest) {
  TScriptDragMatch test;
  std::string first = NextToken(rest);
  std::array<int, 10> numbers;
  if (!first.empty() && first[0] == '[') {
    test.Kind = 2;
    // The buffer holds ten numbers and serves both lists in turn, so each is copied out before the
    // next conversion overwrites it.
    test.Labels.assign(numbers.begin(), numbers.begin() + TextToIntArray(first, numbers));
    test.Targets.assign(numbers.begin(), numbers.begin() + TextToIntArray(NextToken(rest), numbers));
    NoMore(rest, "DRAGMATCH");
    host_.SetDragMatch(test);
    return;
  }
  const int k = Component("DRAGMATCH", first);
  if (k == 0) return;
  if (host_.ComponentType(k) != ctImage) {
    Error("Component " + std::to_string(k) + " cannot be subject to drag-and-match test");
    host_.SetDragMatch({});
    return;
  }
  test.Kind = 1;
  test.Targets = {k};
  std::string labels;
  // Cut at the bracket instead of a space, so that a space between two labels does not end the
  // list.
  CutFirstToken(rest, ']', labels);
  test.Labels.assign(numbers.begin(), numbers.begin() + TextToIntArray(labels, numbers));
  std::array<QPoint, 20> corners;
  const size_t pointCount = TextToRectArray(NextToken(rest), corners);
  for (size_t i = 0; i < pointCount; ++i) {
    test.Points.push_back(corners[i].x());
    test.Points.push_back(corners[i].y());
  }
  // Two corners make a rectangle, so the 20 corners allow ten, as many as there can be labels. One
  // rectangle for labels 3 and 4 is a mismatch, 1<>2.
  const size_t rectangles = pointCount / 2;
  if (rectangles != test.Labels.size()) {
    Error("Label-vs-Rectangle number mismatch: " + std::to_string(rectangles) + "<>" +
          std::to_string(test.Labels.size()));
    host_.SetDragMatch({});
    return;
  }
  NoMore(rest, "DRAGMATCH");
  host_.SetDragMatch(test);
}

void TScriptEngine::OpenAddress(const std::string& address) {
  // The scheme is checked before the user is asked, so a file address is refused without a
  // question.
  if (!StartsWithPrefixNoCase(address, "http://") && !StartsWithPrefixNoCase(address, "https://") &&
      !StartsWithPrefixNoCase(address, "mailto:")) {
    Error("Only web and mail addresses can be opened: " + address);
    return;
  }
  if (AskYesNo("The script wants to open the address\r\n" + address + "\r\nOpen it?") == mrYes) host_.OpenURL(address);
}

void TScriptEngine::SetMode(const std::string& word) {
  static const char* const kModes[] = {"READ", "LEARN", "FULL"};
  // The index is compared with the current access mode and then cast to it, so the names must
  // stand in the order of TAccessMode's values, lowest first.
  for (uint8_t mode = 0; mode < 3; ++mode)
    if (SameTextAscii(word, kModes[mode])) {
      // A script may narrow what the user can do, never widen it.
      if (mode > CollectionAccess)
        Error("A script cannot raise the access mode: " + word);
      else
        host_.SetAccess(static_cast<TAccessMode>(mode));
      return;
    }
  Error("Wrong MODE parameter: " + word);
}

}  // namespace kv
