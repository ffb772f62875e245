/*
 * Stands in for the window and the timer when a script is run without either. Actions become lines
 * in Calls, mostly through Log, which fixes their format, while queries answer from public fields
 * that can be set beforehand. Certain member names select the outcome of the picture, font and
 * frame calls, so a script's own text can provoke a failure. The timer runs nothing by itself: it
 * only holds the pending interval and the history of requests.
 */
#pragma once
// A script host for tests: an element of six components (1 sound "Bell",
// 2 image "Map", 3 text "Intro", 4 video, 5 HTML, 6 script) in a collection
// of three elements. It records every call as a line of text, answers the
// error box from a queue (OK when empty) and keeps the box texts.
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "collection/component_data.h"
#include "element_window/script_host.h"
#include "element_window/script_runner.h"

namespace kv::testing {

class TFakeScriptHost final : public TScriptHost {
 public:
  // Types and Names are parallel: component k sits at index k - 1 in both, so a change to the
  // length of one needs the same change in the other.
  std::vector<uint8_t> Types{ctSound, ctImage, ctText, ctVideo, ctHTML, ctScript};
  std::vector<std::string> Names{"Bell", "Map", "Intro", "", "", ""};
  std::vector<std::string> Calls;
  std::vector<std::string> Boxes;
  // Used up from the front: a queue holding one false refuses the first box, and later boxes get
  // true again.
  std::deque<bool> BoxAnswers;
  bool Blocked = false;
  bool PlayerOpen = true;
  int64_t Position = 0;

  // The "Error: " part of each box, in order.
  std::vector<std::string> ErrorParts() const {
    std::vector<std::string> parts;
    for (const std::string& box : Boxes) {
      // The marker is 9 characters long, counting CR and LF, so b is where the message begins. In
      // "X\r\nError: bad\r\nScript component:" the marker is at 1, b is 10 and the next marker is
      // at 13, which gives the 3 characters "bad". Both markers are expected in the box text.
      const size_t b = box.find("\r\nError: ") + 9;
      parts.push_back(box.substr(b, box.find("\r\nScript component:") - b));
    }
    return parts;
  }

  int ComponentCount() override { return static_cast<int>(Types.size()); }
  // Components count from 1; at() throws std::out_of_range for 0 or a number past the last.
  uint8_t ComponentType(int k) override { return Types.at(k - 1); }
  std::string ComponentMemberName(int k) override { return Names.at(k - 1); }
  int32_t ElementCount() override { return 3; }
  bool BlockPlayers() override { return Blocked; }
  int CurrentComponent() override { return 3; }
  void SetScriptButtonState(int k, bool running) override { Log("button", k, running ? "running" : "idle"); }
  void PlayComponent(int k) override { Log("play", k); }
  void StopMedia() override { Calls.push_back("stop media"); }
  // The position is written even when the player is closed, so only the result tells whether it
  // counts.
  bool PlayerPosition(int, int64_t& position) override {
    position = Position;
    return PlayerOpen;
  }
  // "Boom" throws, "Sky" succeeds and is logged, and other names return false without leaving a
  // line in Calls.
  bool DisplayImage(int k, const std::string& member) override {
    if (member == "Boom") throw std::runtime_error("the picture is damaged");
    if (member != "Sky") return false;
    Log("display", k, member);
    return true;
  }
  bool AssignFont(int k, const std::string& member) override {
    if (member != "Serif") return false;
    Log("font", k, member);
    return true;
  }
  // The path is filled in only for FileMissing; the other results leave the caller's string as it
  // was.
  TScriptFrameResult DrawFrame(int k, const std::string& member, std::string& path) override {
    if (member == "Photo") return TScriptFrameResult::NotBMP;
    if (member == "Lost") {
      path = "/pictures/lost.bmp";
      return TScriptFrameResult::FileMissing;
    }
    if (member != "Sky") return TScriptFrameResult::NotInRegistry;
    Log("frame", k, member);
    return TScriptFrameResult::Drawn;
  }
  void HideComponent(int k) override { Log("hide", k); }
  void ShowComponent(int k) override { Log("show", k); }
  void ToggleComponent(int k) override { Log("toggle", k); }
  void MoveComponent(int k, int x, int y) override { Log("move", k, std::to_string(x) + "," + std::to_string(y)); }
  void TextOut(int k, const std::string& text) override { Log("textout", k, text); }
  void Translate(int k) override { Log("translate", k); }
  void SetDragTextTransparent(bool on) override { Log("dragtext", on); }
  // The kind takes the place of the component number. Kind 1 with labels 1 and 2, target 3 and no
  // points gives "dragmatch 1 1,2 3 ", where the last space stays because the separators are
  // written even around an empty list.
  void SetDragMatch(const TScriptDragMatch& t) override {
    Log("dragmatch", t.Kind, Join(t.Labels) + " " + Join(t.Targets) + " " + Join(t.Points));
  }
  void SetHitTest(int k, const std::vector<int>& points) override { Log("hittest", k, Join(points)); }
  void WaitForGrade(int k) override { Log("waitgrade", k); }
  void Dismiss() override { Calls.push_back("dismiss"); }
  void Learn() override { Calls.push_back("learn"); }
  void GoToElement(int32_t e) override { Log("goto", e); }
  void ShowMessage(const std::string& text) override { Calls.push_back("message " + text); }
  void ShowNavigation(bool on) override { Log("navigation", on); }
  void ShowStatusBar(bool on) override { Log("status", on); }
  void SetUserLevel(uint8_t level) override { Log("level", level); }
  void SetAccess(TAccessMode mode) override { Log("access", mode); }
  void ShowTips() override { Calls.push_back("tips"); }
  void SendMail(const std::string& a, const std::string& s, const std::string& t, const std::string& n) override {
    Calls.push_back("mail " + a + "|" + s + "|" + t + "|" + n);
  }
  void OpenURL(const std::string& address) override { Calls.push_back("url " + address); }
  bool ScriptErrorBox(const std::string& text) override {
    Boxes.push_back(text);
    if (BoxAnswers.empty()) return true;
    const bool ok = BoxAnswers.front();
    BoxAnswers.pop_front();
    return ok;
  }

 private:
  // Flags arrive here as int, so true is logged as 1: "navigation 1". An empty extra adds no
  // trailing space, so a TextOut of empty text to component 3 reads "textout 3".
  void Log(const char* what, int k, const std::string& extra = {}) {
    Calls.push_back(std::string(what) + " " + std::to_string(k) + (extra.empty() ? "" : " " + extra));
  }
  static std::string Join(const std::vector<int>& v) {
    std::string s;
    for (int x : v) s += (s.empty() ? "" : ",") + std::to_string(x);
    return s;
  }
};

// The script timer on the injected clock: Pump fires it until nothing is
// scheduled, moving the clock by each interval.
class TFakeScriptTimer final : public IScriptTimer {
 public:
  int Pending = -1;  // -1: nothing scheduled
  // Keeps each requested interval in order; Cancel clears Pending but not this history.
  std::vector<int> Intervals;
  void Schedule(int ms) override {
    Pending = ms;
    Intervals.push_back(ms);
  }
  void Cancel() override { Pending = -1; }
};

}  // namespace kv::testing
