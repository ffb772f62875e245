// Component scripts in the element window: the host they act on, the
// script timer, the button that runs them and the editor of their text.
#include <fstream>
#include <sstream>

#include "collection/database.h"
#include "element_window/component_tests.h"
#include "element_window/el_wind.h"
#include "element_window/element_window_host.h"
#include "element_window/learning_controller.h"
#include "element_window/media_player.h"
#include "element_window/object_components.h"
#include "element_window/registry_links.h"
#include "element_window/web.h"
#include "foundation/collection_access.h"
#include "foundation/errors.h"
#include "foundation/mail.h"
#include "foundation/shell_open.h"
#include "foundation/shell_services.h"
#include "platform/codepage.h"
#include "registries/font_registry.h"
#include "registries/translation_registry.h"

namespace kv {

namespace {

// What the scripts of the shown element do to it.
class TElWindScriptHost final : public TScriptHost {
 public:
  explicit TElWindScriptHost(TElWind& w) : w_(w) {}

  // With no element shown the count is 0, which also makes the loop in StopMedia do nothing.
  int ComponentCount() override { return w_.ElementNo != 0 ? w_.GetComponentNo() : 0; }
  uint8_t ComponentType(int k) override { return w_.GetType(k); }
  std::string ComponentMemberName(int k) override { return w_.ComponentData->GetRegisteredName(k, true); }
  int32_t ElementCount() override { return w_.Db().GetElementCount(); }
  bool BlockPlayers() override { return w_.Db().Settings.BlockPlayers; }
  int CurrentComponent() override { return w_.CurrentComponent; }

  void SetScriptButtonState(int k, bool running) override {
    // Valid comes first because GetType and Viewers need an existing component number. The new
    // caption goes to the viewer alone; the component's data is not changed.
    if (!Valid(k) || w_.GetType(k) != ctScript) return;
    w_.Viewers[k]->ShowText(StoredToUtf8(ScriptButtonCaption(w_, k, running)));
  }

  // Posted: a script component played from a script starts after this line
  // has finished.
  void PlayComponent(int k) override { PostUserMessage(TWindowId::ElementWindow, UM_PlayComponent, k); }
  void StopMedia() override {
    for (int k = 1; k <= ComponentCount(); ++k)
      if (w_.Viewers[k] && (w_.GetType(k) == ctSound || w_.GetType(k) == ctVideo)) w_.Viewers[k]->Stop();
  }
  // The position the component's player panel reports (milliseconds).
  bool PlayerPosition(int k, int64_t& position) override {
    IMediaPlayer* player = w_.PlayerOf(k);
    // On false the caller's position is left as it was, so the result has to be checked before the
    // number is used.
    if (!player || !player->IsOpen()) return false;
    position = player->Position();
    return true;
  }

  // True means that the name is registered, not that a picture appeared: a missing file or an
  // invalid component also gives true and shows nothing.
  bool DisplayImage(int k, const std::string& member) override {
    std::string file;
    int32_t position = 0;
    if (!FindImage(member, position, file)) return false;
    if (Valid(k) && !file.empty()) w_.Viewers[k]->ShowPictureFile(file);
    return true;
  }
  bool AssignFont(int k, const std::string& member) override {
    // The cast gives null both for an absent registry and for one of another type, so one test
    // covers both cases.
    auto* fonts = dynamic_cast<TFontRegistry*>(w_.Db().GetRegistry(rkFont));
    int32_t position = 0;
    if (!fonts || !fonts->FindMember(member, position)) return false;
    TFont font;
    fonts->AssignToFont(position, font);
    if (Valid(k)) w_.Viewers[k]->SetTextFont(font);
    return true;
  }
  // The checks run from the name to the format, the file and the target, and the first one that
  // fails decides the result. An unknown name therefore gives NotInRegistry even when k is invalid
  // too.
  TScriptFrameResult DrawFrame(int k, const std::string& member, std::string& path) override {
    int32_t position = 0;
    if (!FindImage(member, position, path)) return TScriptFrameResult::NotInRegistry;
    if (w_.Db().GetRegistry(rkImage)->GetMemberFormat(position) != 0) return TScriptFrameResult::NotBMP;
    // FindImage clears the path when the file is not present. FindMemberFile gets the path to fill
    // in again, and the caller receives it together with FileMissing.
    if (path.empty()) {
      TMemberFileStatus status = mfsNone;
      w_.Db().GetRegistry(rkImage)->FindMemberFile(position, 0, path, false, status);
      return TScriptFrameResult::FileMissing;
    }
    // Component 0 stands for the window background. It must be handled before Valid, which rejects
    // 0.
    if (k == 0) return w_.View().DrawBackgroundFrame(path) ? TScriptFrameResult::Drawn : TScriptFrameResult::FileMissing;
    if (!Valid(k)) return TScriptFrameResult::NotDisplayType;
    return w_.Viewers[k]->DrawFrameFile(path) ? TScriptFrameResult::Drawn : TScriptFrameResult::NotDisplayType;
  }
  void HideComponent(int k) override { w_.HideComponent(k); }
  void ShowComponent(int k) override {
    if (!Valid(k)) return;
    w_.Viewers[k]->SetVisible(true);
    // Raised as well as made visible, since a component lying under another one would still not be
    // seen.
    w_.Viewers[k]->BringToFront();
  }
  void ToggleComponent(int k) override {
    if (Valid(k)) w_.Viewers[k]->SetVisible(!w_.Viewers[k]->IsVisible());
  }
  void MoveComponent(int k, int x, int y) override {
    // The component is put into presentation before its bounds are read. Only the place changes: a
    // 100 by 20 component at (5, 5) moved to (30, 40) gets {30, 40, 100, 20}.
    w_.SetComponentState(k, emPresentation);
    if (!Valid(k)) return;
    const TRect bounds = w_.GetComponentBounds(k);
    w_.Viewers[k]->SetBounds({x, y, bounds.Width, bounds.Height});
  }
  void TextOut(int k, const std::string& text) override {
    // Text is written only in presentation, so a script does not overwrite a component that is
    // being edited. The output changes the viewer and leaves ComponentData alone.
    if (!Valid(k) || w_.GetComponentState(k) != emPresentation) return;
    const uint8_t type = w_.GetType(k);
    if (type == ctHTML) {
      // The HTML view shows documents; it runs nothing in them.
      if (TWeb* web = w_.WebOf(k)) web->SetHTML(text);
    } else if (type == ctRTF) {
      // Rich text receives the string as plain text, so markup in it is not interpreted. This
      // branch and the next convert to UTF-8, while the HTML view gets the string as it is.
      if (TTextDocument* document = w_.Viewers[k]->TextDocument()) document->SetPlainText(StoredToUtf8(text));
    } else {
      w_.Viewers[k]->ShowText(StoredToUtf8(text));
    }
  }
  void Translate(int k) override {
    try {
      if (!w_.Db().Registries.TranslationRegistry || !Valid(k)) return;
      const int32_t member = w_.ComponentData->GetTextMember(k);
      // A number of 0 or less means that no registered text is linked, so there is nothing to look
      // up.
      if (member <= 0) return;
      w_.Viewers[k]->ShowText(StoredToUtf8(GetTranslation(member)));
    } catch (const std::exception& e) {
      // Caught here so that a failed translation shows an error box and the exception does not
      // travel on into the script runner.
      ShowExceptionError("Error translating a text component within script", e);
    }
  }

  // DRAGTEXT comes before the DRAGMATCH it applies to.
  void SetDragTextTransparent(bool on) override { dragTextTransparent_ = on; }
  void SetDragMatch(const TScriptDragMatch& test) override {
    const std::vector<QPoint> corners = Points(test.Points);
    // The flag is the last one given to SetDragTextTransparent. It is not reset here, so it also
    // holds for later matches until a script changes it.
    w_.Tests().SetDragMatch(static_cast<TDragMatchKind>(test.Kind), test.Labels, test.Targets, corners,
                            dragTextTransparent_);
  }
  void SetHitTest(int k, const std::vector<int>& points) override { w_.Tests().SetHitTest(k, Points(points)); }
  // Only notes the component to wait for; ScriptGradeGiven and ClearScriptTests set it back to 0.
  void WaitForGrade(int k) override { w_.WaitGradeComponent = k; }

  // Dismiss, Learn and GoToElement are posted for the same reason as PlayComponent: the running
  // line finishes before the window leaves the element.
  void Dismiss() override { PostUserMessage(TWindowId::ElementWindow, UM_DismissElement); }
  void Learn() override { PostUserMessage(TWindowId::ElementWindow, UM_Learn); }
  void GoToElement(int32_t element) override { PostUserMessage(TWindowId::ElementWindow, UM_GoToElement, 0, element); }
  void ShowMessage(const std::string& text) override {
    bool changed = false;
    // The lock keeps the element active while the message box is open. The changed flag records
    // whether this call set the lock, so the unlock does not release one that an outer caller
    // holds.
    w_.LockDeactivation(true, changed);
    ShowInformation(text);
    w_.UnlockDeactivation(changed);
  }
  void ShowNavigation(bool show) override {
    if (show) w_.ShowNavigation();
    else w_.HideNavigation();
  }
  void ShowStatusBar(bool show) override {
    ElementWindowHostSeam->ShowStatusBar(show);
    w_.View().RestoreFromMinimized();
    w_.View().BringToFront();
  }
  void SetUserLevel(uint8_t level) override { ShellSeam->SetUserLevel(static_cast<TUserLevel>(level)); }
  void SetAccess(TAccessMode mode) override {
    // The mode is stored first because neither of the following calls receives it as an argument.
    // When the host answers false, the window applies access and level itself.
    CollectionAccess = mode;
    if (!ElementWindowHostSeam->ApplyAccessMode()) w_.Learning().ApplyAccessAndLevel();
  }
  void ShowTips() override { PostUserMessage(TWindowId::MainWindow, UM_ShowQuestionOfTheDay); }

  void SendMail(const std::string& address, const std::string& subject, const std::string& text,
                const std::string& name) override {
    // The one way to the mail program, which checks the script's address.
    std::string error;
    // The kv:: prefix is needed: inside this method the plain name finds the member function,
    // which hides the free one. Results other than Failed are passed over without a message.
    if (kv::SendMail({name, address, subject, text, {}}, error) == TMailResult::Failed)
      ShowError("Cannot start the mail program\r\n" + error);
  }
  void OpenURL(const std::string& address) override { w_.View().OpenAddress(address); }

  bool ScriptErrorBox(const std::string& text) override {
    bool changed = false;
    w_.LockDeactivation(true, changed);
    // Yes goes on with the next line; Cancel stops the script.
    const TModalResult answer = MessageBoxSeam->Confirm(text, cbYes | cbCancel);
    // Unlocked before the answer is returned, so the lock is gone whichever way the user decides.
    w_.UnlockDeactivation(changed);
    return answer == mrYes;
  }

 private:
  TElWind& w_;
  bool dragTextTransparent_ = false;

  static std::vector<QPoint> Points(const std::vector<int>& xy) {
    std::vector<QPoint> points;
    // Reads x, y pairs and drops an odd number at the end: {10, 20, 30} gives the single point
    // (10, 20). An empty list gives no points.
    for (size_t i = 0; i + 1 < xy.size(); i += 2) points.emplace_back(xy[i], xy[i + 1]);
    return points;
  }
  // Components are numbered from 1. The range is tested before Viewers is indexed, and the last
  // test rejects a component that has no viewer.
  bool Valid(int k) const { return k >= 1 && k <= w_.GetComponentNo() && w_.Viewers[k]; }
  // The image member of the name and its present file ("" when missing).
  bool FindImage(const std::string& name, int32_t& position, std::string& file) {
    IRegistry* images = w_.Db().GetRegistry(rkImage);
    if (!images || name.empty() || !images->FindMember(name, position)) return false;
    TMemberFileStatus status = mfsNone;
    // A copy is handed over, so position keeps the number that FindMember returned.
    int32_t p = position;
    images->GetMemberFile(p, 0, file, false, status);
    // A file name may come back for a file that is not there. Clearing it leaves callers one sign
    // to test, the empty string.
    if (status != mfsPresent) file.clear();
    return true;
  }
};

// Passes the runner's delays to the view, which does the timing. When a delay is over,
// ScriptTimerTimer brings the event back to the runner.
class TElWindScriptTimer final : public IScriptTimer {
 public:
  explicit TElWindScriptTimer(IElementView& view) : view_(view) {}
  void Schedule(int milliseconds) override { view_.ScheduleScriptStep(milliseconds); }
  void Cancel() override { view_.CancelScriptStep(); }

 private:
  IElementView& view_;
};

// The text of a script member's file; false when it has none.
bool ReadScriptMember(TDatabase& db, int32_t member, std::string& text) {
  IRegistry* scripts = db.GetRegistry(rkScript);
  if (!scripts || member <= 0) return false;
  std::string file;
  TMemberFileStatus status = mfsNone;
  scripts->GetMemberFile(member, 0, file, false, status);
  // Returns without touching text, so a caller must not use it after false.
  if (status != mfsPresent) return false;
  // Binary mode keeps the line ends and bytes exactly as they are stored.
  std::ifstream in(file, std::ios::binary);
  // A present file that cannot be opened is an error, unlike an absent one, and becomes an error
  // box in LaunchScript.
  if (!in) throw std::runtime_error("Cannot open " + file);
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return true;
}

}  // namespace

// Builds the runner on first use. The host and the timer come first because the runner is
// constructed on both, so they must live as long as it does. Methods that merely react to events
// test scripts_ instead of calling this, and so create nothing.
TScriptRunner& TElWind::Scripts() {
  if (!scripts_) {
    scriptHost_ = std::make_unique<TElWindScriptHost>(*this);
    scriptTimer_ = std::make_unique<TElWindScriptTimer>(view_);
    scripts_ = std::make_unique<TScriptRunner>(*scriptHost_, *scriptTimer_);
  }
  return *scripts_;
}

// The button works as a switch: a click on the component whose script is running stops all
// scripts, any other click starts that component's script.
void TElWind::ScriptButtonClick(int component) {
  if (scripts_ && scripts_->RunningComponent() == component) {
    scripts_->StopAll();
    return;
  }
  LaunchScript(component);
}

// A wrong component, blocked players or a script member without a file end the call silently; only
// an exception is shown to the user. The text is read completely before the runner gets it.
void TElWind::LaunchScript(int component) {
  try {
    if (!Shown() || !ValidComponent(component) || GetType(component) != ctScript) return;
    if (db_.Settings.BlockPlayers) return;
    std::string text;
    if (!ReadScriptMember(db_, ComponentData->GetScriptMember(component), text)) return;
    Scripts().Run(text, component);
  } catch (const std::exception& e) {
    ShowExceptionError("Error launching the script", e);
  }
}

void TElWind::TerminateScripts() {
  try {
    if (scripts_) scripts_->StopAll();
  } catch (const std::exception& e) {
    ShowExceptionError("Error terminating scripts", e);
  }
}

void TElWind::ScriptTimerTimer() {
  if (scripts_) scripts_->TimerFired();
}

void TElWind::ScriptPlaybackEnded() {
  if (scripts_) scripts_->PlaybackEnded();
}

void TElWind::ScriptGradeGiven() {
  // A grade counts only for a script that is waiting for one; in other states it must not push the
  // script forward.
  if (!scripts_ || !scripts_->Running() || scripts_->Waiting() != TScriptWait::Grade) return;
  // Cleared before GradeGiven, because the script may run on from there and ask for another grade.
  // Clearing it afterwards would wipe out the new request.
  WaitGradeComponent = 0;
  scripts_->GradeGiven();
}

void TElWind::ClearScriptTests() {
  tests_->Reset();
  WaitGradeComponent = 0;
}

bool TElWind::ScriptRunning(int component) const {
  // Component 0 is no component, so it is never reported as running, whatever number the runner
  // holds.
  return scripts_ && component != 0 && scripts_->RunningComponent() == component;
}

void TElWind::EditScript(int component) {
  try {
    if (!Shown() || !ValidComponent(component) || GetType(component) != ctScript) return;
    CheckWriteAccess(TWriteKind::Content);
    int32_t member = ComponentData->GetScriptMember(component);
    if (member <= 0) {
      // Negative numbers are brought to 0 before AddNewSlot receives the variable and fills in the
      // new member. If no slot is made, the component stays unlinked and the editor does not open.
      member = 0;
      if (!AddNewSlot(rkScript, member)) return;
      // Linked before the editor opens, so the link to the new member remains even if the editor
      // returns 0.
      EstablishRegistryLink(*this, component, rkScript, member);
    }
    const int32_t edited = view_.ShowScriptEditor(member, component);
    // The editor may return another member than it was given. With member 7, a result of 12 links
    // the component to 12, while 7 or 0 leaves the link alone.
    if (edited > 0 && edited != member) EstablishRegistryLink(*this, component, rkScript, edited);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot edit the script", e);
  }
}

}  // namespace kv
