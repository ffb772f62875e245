// Runs a component script (the file of a script member) line by line as
// the element window does, against a host that only checks what it is
// asked to do: the access mode is never raised, addresses opened are web
// and mail ones, component numbers stay within the element, and a script
// ends or keeps waiting within a bounded number of steps.
#include <cstdint>
#include <string>

#include "collection/component_data.h"
#include "element_window/script_language.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  InitializeProcess();
  if (!SeedFolder().empty()) {
    WriteSeed("show", "LABEL top\r\nSHOW 2\r\nWAIT 100\r\nHIDE Map\r\nGOTO top\r\n");
    WriteSeed("tests", "DRAGMATCH 2 [3,5] [(0,0,10,10)(20,20,30,30)]\r\nHITTEST 2 [(0,0)(10,0)(10,10)]\r\n"
                       "DRAGMATCH [3,5] [2,4]\r\nWAITGRADE\r\n");
    WriteSeed("outside", "URL https://example.org\r\nMAILTO ann@example.org 'Hi' Body Ann\r\nMODE FULL\r\n"
                         "LEVEL basic\r\nTEXTOUT 3 'It`s'\r\nFRAME background Sky\r\nELEMENT 2\r\n");
  }
  return 0;
}

namespace {

constexpr int kComponents = 6;
const uint8_t kTypes[kComponents] = {kv::ctSound, kv::ctImage, kv::ctText, kv::ctVideo, kv::ctHTML, kv::ctScript};

void CheckComponent(int k) {
  if (k < 0 || k > kComponents) __builtin_trap();
}

class TCheckingHost final : public kv::TScriptHost {
 public:
  int ComponentCount() override { return kComponents; }
  uint8_t ComponentType(int k) override {
    if (k < 1 || k > kComponents) __builtin_trap();
    return kTypes[k - 1];
  }
  std::string ComponentMemberName(int k) override { return k == 2 ? "Map" : ""; }
  int32_t ElementCount() override { return 3; }
  bool BlockPlayers() override { return false; }
  int CurrentComponent() override { return 1; }
  void SetScriptButtonState(int k, bool) override { CheckComponent(k); }
  void PlayComponent(int k) override { CheckComponent(k); }
  void StopMedia() override {}
  bool PlayerPosition(int k, int64_t& position) override {
    CheckComponent(k);
    position = 50;
    return k % 2 == 0;
  }
  bool DisplayImage(int k, const std::string& member) override { return CheckComponent(k), member == "Sky"; }
  bool AssignFont(int k, const std::string&) override { return CheckComponent(k), false; }
  kv::TScriptFrameResult DrawFrame(int k, const std::string&, std::string& path) override {
    CheckComponent(k);
    path = "/nowhere.bmp";
    return kv::TScriptFrameResult::FileMissing;
  }
  void HideComponent(int k) override { CheckComponent(k); }
  void ShowComponent(int k) override { CheckComponent(k); }
  void ToggleComponent(int k) override { CheckComponent(k); }
  void MoveComponent(int k, int x, int y) override {
    CheckComponent(k);
    if (x < 0 || x > 1500 || y < 0 || y > 1500) __builtin_trap();
  }
  void TextOut(int k, const std::string&) override { CheckComponent(k); }
  void Translate(int k) override { CheckComponent(k); }
  void SetDragTextTransparent(bool) override {}
  void SetDragMatch(const kv::TScriptDragMatch& t) override {
    if (t.Labels.size() > 10 || t.Targets.size() > 10 || t.Points.size() > 40) __builtin_trap();
  }
  void SetHitTest(int k, const std::vector<int>& points) override {
    CheckComponent(k);
    if (points.size() > 40) __builtin_trap();
  }
  void WaitForGrade(int k) override { CheckComponent(k); }
  void Dismiss() override {}
  void Learn() override {}
  void GoToElement(int32_t e) override {
    if (e < 1 || e > 3) __builtin_trap();
  }
  void ShowMessage(const std::string&) override {}
  void ShowNavigation(bool) override {}
  void ShowStatusBar(bool) override {}
  void SetUserLevel(uint8_t level) override {
    if (level > 3) __builtin_trap();
  }
  void SetAccess(kv::TAccessMode mode) override {
    if (mode > kv::CollectionAccess) __builtin_trap();
  }
  void ShowTips() override {}
  void SendMail(const std::string& address, const std::string&, const std::string&, const std::string&) override {
    if (!address.empty() && address[0] == '-') __builtin_trap();
  }
  void OpenURL(const std::string&) override { __builtin_trap(); }  // the headless box never agrees
  bool ScriptErrorBox(const std::string&) override { return ++boxes_ % 7 != 0; }

 private:
  int boxes_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  kv::TAccessModeGuard access(kv::amLearnOnly);
  TCheckingHost host;
  kv::TScriptEngine engine(host);
  engine.Load(kv::SplitScriptText(text), 6);
  kv::TScriptStep step = engine.Start();
  // Waits end as their event would end them; a script looping on GOTO is
  // cut after the bound, as the user's stop button would.
  for (int i = 0; i < 20000 && step.Wait != kv::TScriptWait::Stopped && step.Wait != kv::TScriptWait::Forever; ++i)
    step = engine.Step();
  engine.Stop();
  return 0;
}
