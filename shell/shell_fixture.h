#pragma once
// For tests of the main window's engine: a program folder of its own (the
// settings in bin/, the default collection in systems/), a fixed clock,
// scripted message boxes, file dialogs and password prompts, recorded window messages, a view
// that records what the engine asks of the windows, and the collection's
// registries on disk. Start() runs the program's start; Restart() ends it in
// order and starts again, as a user closing and reopening the program.
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "collection/database.h"
#include "collection/scheduling_services.h"
#include "foundation/clock.h"
#include "foundation/element_window_services.h"
#include "platform/paths.h"
#include "registries/registry_factory.h"
#include "scheduling/scheduling_install.h"
#include "shell/collection_password.h"
#include "shell/main_shell.h"
#include "shell/main_window_view.h"
#include "shell/password_prompt.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv::testing {

// Answers each password prompt with the texts queued for it, in turn, until
// one is accepted (none left: cancelled).
class TScriptedPasswordPrompt final : public IPasswordPrompt {
 public:
  TScriptedPasswordPrompt() : previous_(PasswordPromptSeam.Install(this)) {}
  ~TScriptedPasswordPrompt() override { PasswordPromptSeam.Install(previous_); }

  std::deque<std::vector<std::string>> Passwords;
  std::vector<std::string> Requests;  // every prompt's request
  int Prompts = 0;

  bool PasswordPrompt(const std::string& request,
                      const std::function<bool(const std::string&)>& accept) override {
    ++Prompts;
    Requests.push_back(request);
    if (Passwords.empty()) return false;
    const std::vector<std::string> texts = Passwords.front();
    Passwords.pop_front();
    for (const std::string& t : texts)
      if (accept(t)) return true;
    return false;
  }

 private:
  IPasswordPrompt* previous_;
};

class TRecordingView final : public IMainWindowView {
 public:
  std::vector<std::string> Calls;
  std::vector<std::string> Addresses;
  std::vector<long long> AlarmTimers;
  std::vector<std::string> Played;
  bool StopwatchRunning = false;
  std::string ClipBoxHint;
  int Halts = 0;

  void SaveLayout(const std::string& name) override { Calls.push_back("layout " + name); }
  void CloseChildWindows() override { Calls.push_back("close children"); }
  void ApplyAccess() override { Calls.push_back("access"); }
  void HideForLowLevels() override { Calls.push_back("hide for low levels"); }
  void HideFloatingToolbars() override { Calls.push_back("hide toolbars"); }
  void ShowStopwatch(bool running, const std::string&) override { StopwatchRunning = running; }
  void ShowClipBox(bool, const std::string& hint) override { ClipBoxHint = hint; }
  void SetAlarmTimer(long long ms) override { AlarmTimers.push_back(ms); }
  void PlayAlarm(const std::string& file) override { Played.push_back(file); }
  void Beep() override { Calls.push_back("beep"); }
  void OpenAddress(const std::string& address) override { Addresses.push_back(address); }
  void Halt() override { ++Halts; }
};

// An element window that records what the main window hands it.
class TRecordingElementWindow final : public TNoElementWindow {
 public:
  TRecordingElementWindow() : previous_(ElementWindowSeam.Install(this)) {}
  ~TRecordingElementWindow() override { ElementWindowSeam.Install(previous_); }
  int32_t Shown = 0;
  TComponentData* Data = nullptr;  // the shown element's components
  std::vector<std::string> Calls;
  int32_t ElementNo() override { return Shown; }
  TComponentData* ComponentData() override { return Data; }
  void GoToElement(int32_t element) override { Shown = element; }
  void EmptyWindow() override { Shown = 0; }
  void StartLearning(TLearningStage stage) override { Calls.push_back("learn " + std::to_string(stage)); }
  void RunCommand(TElementCommand command) override {
    Calls.push_back("command " + std::to_string(static_cast<int>(command)));
  }
  void SetMode(uint8_t mode) override { Calls.push_back("mode " + std::to_string(mode)); }
  void SetCaption(const std::string& title) override { Calls.push_back("caption " + title); }
  void ShowNavigation() override { Calls.push_back("navigation"); }
  void AddToHistory(int32_t element) override { Calls.push_back("history " + std::to_string(element)); }

 private:
  IElementWindowServices* previous_;
};

// Whether some text contains part.
inline bool Contains(const std::vector<std::string>& texts, const std::string& part) {
  for (const auto& t : texts)
    if (t.find(part) != std::string::npos) return true;
  return false;
}

// Password hashes made with the library's smallest costs for the scope.
class TCheapPasswordHash {
 public:
  TCheapPasswordHash() { UseCheapPasswordHashInTests(true); }
  ~TCheapPasswordHash() { UseCheapPasswordHashInTests(false); }
  TCheapPasswordHash(const TCheapPasswordHash&) = delete;
  TCheapPasswordHash& operator=(const TCheapPasswordHash&) = delete;
};

class TShellFixture {
 public:
  TShellFixture()
      : Clock(EncodeDate(2024, 3, 1) + 0.5),
        previousClock_(ClockSeam.Install(&Clock)),
        previousFactory_(RegistryFactorySeam.Install(&Registries)) {
    SetProgramFolder(Folder.Path() / "program");
    InstallSchedulingServices();
    CollectionAccess = amFullAccess;
    UserLevel = ulBeginner;
  }
  ~TShellFixture() {
    Shell.reset();
    RegistryFactorySeam.Install(previousFactory_);
    ClockSeam.Install(previousClock_);
    SetProgramFolder({});
    CollectionAccess = amFullAccess;
    UserLevel = ulBeginner;
  }

  // The program's start with these arguments; false when it halted.
  bool Start(const std::vector<std::string>& args = {}) {
    Shell = std::make_unique<TMainShell>(View, SettingsFolder().string(), DefaultProgramSettings(1000, 800, TFont{}));
    Shell->RegisterDesktopEntry = false;
    try {
      Shell->StartUp(args);
    } catch (const THaltRequest&) {
      return false;
    }
    return true;
  }
  // Closes the program in order and starts it again.
  bool Restart(const std::vector<std::string>& args = {}) {
    EXPECT_TRUE(Shell->CloseQuery());
    Shell.reset();
    return Start(args);
  }
  // What the end of the process does after a halt: the collection object
  // goes without closing anything, and the algorithm's memory with it.
  void EndAfterHalt() {
    SchedulingServicesSeam->FreeOptimizationRecord();
    Shell.reset();
  }
  TDatabase& Db() { return Shell->Db(); }
  std::filesystem::path SettingsFolder() const { return Folder.Path() / "program" / "bin"; }
  std::string DefaultKno() const { return (Folder.Path() / "program" / "systems" / "noname.Kno").string(); }
  // A collection file path in the test's own folder.
  std::string Kno(const std::string& name) const { return (Folder.Path() / (name + ".Kno")).string(); }
  std::string Base(const std::string& name) const { return (Folder.Path() / name).string(); }
  // Opens path through the main window's command (creating it at start-up
  // rules: Db().StartUpOpen).
  bool Open(const std::string& path, bool create = true) {
    Db().StartUpOpen = create;
    std::string p = path;
    Shell->Collections().OpenCollection(p, !create);
    return Db().CollectionOpen;
  }
  // A new item at the end of the pending queue, and one memorized with the
  // interval.
  int32_t AddPendingItem() { return AddPendingElement(Db()); }
  int32_t AddMemorizedItem(int32_t interval) {
    const int32_t e = AddPendingItem();
    EXPECT_TRUE(Db().CommitElement(e, interval, false));
    return e;
  }
  std::vector<std::string> Recent() {
    std::vector<std::string> v;
    for (const auto& e : ReadPickList(Shell->Program().Ini()))
      if (!e.empty()) v.push_back(e);
    return v;
  }

  TTempFolder Folder;
  TFixedClock Clock;
  TScriptedMessageBox Box;
  TRecordingMessageBus Bus;
  TScriptedPasswordPrompt Passwords;
  TScriptedFileDialogs Files;
  TRecordingView View;
  TRegistryFactory Registries;
  std::unique_ptr<TMainShell> Shell;

 private:
  IClock* previousClock_;
  IRegistryFactory* previousFactory_;
};

}  // namespace kv::testing
