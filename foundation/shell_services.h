#pragma once
// What the foundation and the collection need of the main window and the
// application shell: program settings, interface texts, collection commands
// and the shell's globals. The main window installs itself in ShellSeam.
//
// Without it (tests, tools, a headless run) TNoShell stands in: the program
// settings file is opened under ProgramFolder, interface texts are English,
// collection commands do nothing and report false, and HaltProgram throws
// THaltRequest instead of ending the process, so that the caller's stack
// unwinds and a test can see the halt.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/codecs.h"
#include "foundation/font_record.h"
#include "foundation/seam.h"

namespace kv {

class TIniFile;
class TStopWatch;

enum TUserLevel : uint8_t { ulBeginner = 0, ulBasic = 1, ulMiddle = 2, ulProfessional = 3 };

// --- Globals kept by the shell (set by the main window and the options) ---
extern bool AppActive;              // the application is active (true at start)
extern int AvgCharWidth;            // from the main window's font
extern int LineHeight;
extern int ChoiceX, ChoiceY;        // where the Select and Choices dialogs reopen
// (ExcludedFolders, filled by the main window around a collection backup,
// copy or move, lives with the folder operations in file_ops.h.)
extern bool RemoveFormatting;       // "Remove hidden formatting", default true
extern std::string RtfFilterOptions;  // default "TWBASHrd"
// The collection (its path without extension) that the program is about to
// open again itself, after a copy, move, backup, import or repair: only its
// next opening skips the password prompt. Set and cleared around the one
// reopening (TSkipPasswordOnce).
extern std::string SkipPasswordFor;
extern TUserLevel UserLevel;

// A component held in the main window's component clipbox: what a drop on
// the element window copies into the shown element.
struct THeldComponent {
  uint8_t Type = 0;             // TComponentType
  std::vector<uint8_t> Record;  // a copy of the component's record
  int Width = 0, Height = 0;    // a drop places the copy with this size
};

// Thrown by the headless HaltProgram. Deliberately not a std::exception, so
// that the ordinary "catch, report, go on" handlers do not swallow a halt.
struct THaltRequest {
  int ExitCode = 0;
};

class IShellServices {
 public:
  virtual ~IShellServices() = default;

  // --- Program ---
  // The program's settings file (kelvandor.ini in the user's settings folder).
  virtual TIniFile* ProgramSettings() = 0;
  // The settings file was found read-only when the program started.
  virtual bool SettingsReadOnly() = 0;
  virtual std::string GetProgramVersion() = 0;
  // The program setting "Trim shortcuts": the Ctrl+Alt and Alt keys of the
  // shortcut table are taken away in every window that has them.
  virtual bool TrimShortcuts() = 0;
  // The user level, as the File : Level entries and scripts set it. Climbing
  // to Professional asks for full access (and for the password, when the
  // collection has one).
  virtual void SetUserLevel(TUserLevel level) = 0;
  // Ends the program at once (exit code 0). The real one does not return.
  virtual void HaltProgram() = 0;
  // Repaints the splash screen while it is shown; nothing otherwise.
  virtual void UpdateAboutBox() = 0;
  // The status bar's hint panel (StatBar.HintBar) and the application hint.
  virtual void SetHintBar(const std::string& text) = 0;
  // The main window's caption and the application title.
  virtual void SetMainCaption(const std::string& title) = 0;
  // The main window turns lime while a plug-in algorithm is in use.
  virtual void SetPluginInUse(bool inUse) = 0;
  virtual TStopWatch* UserStopWatch() = 0;  // nullptr without the main window

  // Background window colour and the ancestors window's font name.
  virtual void SetBackgroundColor(uint32_t color) = 0;
  virtual void SetPathListFontName(const std::string& name) = 0;

  // --- Interface texts ---
  // Interface text 0-49, translated when a translation is loaded.
  virtual std::string TranslatedText(int number) = 0;
  virtual bool TranslationInUse() = 0;
  // The font of the buttons that show translated texts.
  virtual TFont TranslationFont() = 0;
  virtual void LoadInterfaceTranslation(const std::string& language, bool create) = 0;
  virtual void ApplyInterfaceTexts() = 0;

  // --- Collection commands ---
  virtual void OpenCollection(std::string& path, int flag) = 0;
  virtual void CloseCollection() = 0;
  // Deletes a collection (its .kno file and folder) once the user has
  // confirmed both; true when it is gone.
  virtual bool DeleteCollection(const std::string& knoPath) = 0;
  virtual bool CopyCollection(const std::string& sourceBase, const std::string& destinationBase,
                              bool move, uint32_t options) = 0;
  virtual void GetLastCollectionName(std::string& path) = 0;
  virtual void RemoveFirstFromPickList() = 0;
  virtual void RunRepair(int mode) = 0;
  virtual void SetDefaultLayout(const std::string& layoutName) = 0;
  // Moments kept while the .Kno record is read.
  virtual void SetKnoFileDate(TDateTime date) = 0;
  virtual void SetOpenedAt(TDateTime moment) = 0;
  virtual void CheckKnoFileDate() = 0;
  // The program's today lies before the first day of a collection being
  // opened: the shell moves its learning date to that day, telling the
  // user. False when it keeps no learning date of its own (the collection
  // is then refused).
  virtual bool RaiseLearningDate(TDateTime firstDay) = 0;
  virtual void PostElementChanged(int32_t element) = 0;
  // Gives the element a new title (one line; empty: the default title) and
  // shows it wherever the element is shown. The title's text member.
  virtual int32_t SetElementTitle(int32_t element, const std::string& title) = 0;
  // Holds a component of the element window's shown element for a drop on
  // another element; false when the clipbox is full or the copy failed.
  virtual bool PutComponentInClipBox(int componentNo, int32_t element) = 0;
  // The component the clipbox holds; false when it holds none.
  virtual bool HeldComponent(THeldComponent& held) = 0;
  // A new template file name in the collection's files folder; "" when
  // cancelled.
  virtual std::string AskTemplateFileName() = 0;
  // Refill the main window's tasklist box (the live tasklists, the current
  // one shown) and its category box.
  virtual void FillTasklistCombo() {}
  virtual void FillCategoryCombo() {}
  virtual void RefreshBrowsers() = 0;
  virtual void CloseBrowsers() = 0;

  // --- Files and combos ---
  // A text file picked in the folder (created when missing); "" = cancelled.
  virtual std::string PickTextFileIn(const std::string& folder) = 0;
  // A text file name to write; "" = cancelled.
  virtual void AskTextFileName(const std::string& folder, const std::string& defaultName,
                               std::string& fileName) = 0;
};

extern TSeam<IShellServices> ShellSeam;

// Sets SkipPasswordFor for one reopening of a collection the program itself
// just copied, moved, backed up, imported into or repaired.
class TSkipPasswordOnce {
 public:
  explicit TSkipPasswordOnce(const std::string& collectionPath) { SkipPasswordFor = collectionPath; }
  ~TSkipPasswordOnce() { SkipPasswordFor.clear(); }
  TSkipPasswordOnce(const TSkipPasswordOnce&) = delete;
  TSkipPasswordOnce& operator=(const TSkipPasswordOnce&) = delete;
};

// Headless stand-in; also a base for fakes.
class TNoShell : public IShellServices {
 public:
  TNoShell();
  ~TNoShell() override;

  // Opened (again) on the current ProgramFolder when first asked for.
  TIniFile* ProgramSettings() override;
  // True when the settings file exists and cannot be written.
  bool SettingsReadOnly() override;
  std::string GetProgramVersion() override;
  bool TrimShortcuts() override { return false; }
  void SetUserLevel(TUserLevel level) override { UserLevel = level; }
  // Counts the request and throws THaltRequest.
  void HaltProgram() override;
  int HaltRequests() const { return halts_; }

  void UpdateAboutBox() override {}
  void SetHintBar(const std::string&) override {}
  void SetMainCaption(const std::string&) override {}
  void SetPluginInUse(bool) override {}
  TStopWatch* UserStopWatch() override { return nullptr; }
  void SetBackgroundColor(uint32_t) override {}
  void SetPathListFontName(const std::string&) override {}
  std::string TranslatedText(int number) override;  // English
  bool TranslationInUse() override { return false; }
  TFont TranslationFont() override { return {}; }
  void LoadInterfaceTranslation(const std::string&, bool) override {}
  void ApplyInterfaceTexts() override {}
  void OpenCollection(std::string&, int) override {}
  void CloseCollection() override {}
  bool DeleteCollection(const std::string&) override { return false; }
  bool CopyCollection(const std::string&, const std::string&, bool, uint32_t) override { return false; }
  void GetLastCollectionName(std::string& path) override { path.clear(); }
  void RemoveFirstFromPickList() override {}
  void RunRepair(int) override {}
  void SetDefaultLayout(const std::string&) override {}
  void SetKnoFileDate(TDateTime) override {}
  void SetOpenedAt(TDateTime) override {}
  void CheckKnoFileDate() override {}
  bool RaiseLearningDate(TDateTime) override { return false; }
  void PostElementChanged(int32_t) override {}
  int32_t SetElementTitle(int32_t, const std::string&) override { return 0; }
  bool PutComponentInClipBox(int, int32_t) override { return false; }
  bool HeldComponent(THeldComponent&) override { return false; }
  std::string AskTemplateFileName() override { return {}; }
  void RefreshBrowsers() override {}
  void CloseBrowsers() override {}
  std::string PickTextFileIn(const std::string&) override { return {}; }
  void AskTextFileName(const std::string&, const std::string&, std::string& fileName) override {
    fileName.clear();
  }

 protected:
  // The settings file object on path, opened again when the path changes.
  TIniFile* SettingsAt(const std::string& path);

 private:
  std::unique_ptr<TIniFile> settings_;
  int halts_ = 0;
};

// The program settings file: kelvandor.ini in the user's settings folder.
std::string ProgramIniPath();

}  // namespace kv
