/*
 * Gives the rest of the program three interfaces onto one element window. Most calls pass straight
 * to the engine or to its view, learning controller or actions; the longer ones are implemented in
 * the source file. Several methods first test ElementNo, where 0 means that no element is shown,
 * and then answer with an empty value or do nothing. The object stores little itself: the
 * reference to the window, the services it replaced and the state of the synch button.
 */
#pragma once
// The element window as the foundation and the collection reach it
// (ElementWindowSeam), and as the registry windows hand it an accepted
// member (TRegistryWindow::LinkTarget): installed while it lives, over its
// engine.
#include "element_window/el_wind.h"
#include "element_window/element_actions.h"
#include "element_window/learning_controller.h"
#include "foundation/element_window_services.h"
#include "element_window/reading_services.h"
#include "registries/registry_window.h"

namespace kv {

// Holds the window by reference, so the window must outlive this object. The object must also
// exist for as long as others may call through the seams.
class TElWindServices final : public IElementWindowServices, public IRegistryLinkTarget, public IReadingServices {
 public:
  // Installs itself in ElementWindowSeam; the previous one comes back when
  // it goes.
  explicit TElWindServices(TElWind& window);
  ~TElWindServices() override;
  // Copying is forbidden because a copy's destructor would put the previous services back while
  // the original is still in use.
  TElWindServices(const TElWindServices&) = delete;
  TElWindServices& operator=(const TElWindServices&) = delete;

  void ShowElementWindow() override { w_.ShowElementWindow(); }
  void SetDefaultFocus() override { w_.SetDefaultFocus(); }
  void SetMinimized(bool minimized) override;
  void GetComponentAreaSize(int& width, int& height) override { w_.View().GetComponentAreaSize(width, height); }
  void LockDeactivation(bool lock, bool& setByMe) override { w_.LockDeactivation(lock, setByMe); }
  void UnlockDeactivation(bool setByMe) override { w_.UnlockDeactivation(setByMe); }
  int32_t ElementNo() override { return w_.ElementNo; }
  // Without an element the answer is 0, whatever component data the window may still hold.
  uint8_t GetComponentNo() override { return w_.ElementNo != 0 ? w_.GetComponentNo() : 0; }
  std::string SelectedText() override { return w_.ElementNo != 0 ? w_.GetCurrentText() : std::string(); }
  // The pointer is borrowed: the window keeps ownership, and callers must expect null when no
  // element is shown. It should not be kept across a change of element.
  TComponentData* ComponentData() override { return w_.ElementNo != 0 ? w_.ComponentData.get() : nullptr; }
  // Sets the number alone. Nothing is loaded or merged here; LoadTemplate does that.
  void SetTemplateMember(int32_t member) override { w_.TemplateUsed = member; }
  void GoToElement(int32_t element) override { w_.GoToElement(element); }
  // The unnamed flag is ignored. The element shown at the time of the call goes along as the third
  // argument.
  void NewElement(int32_t element, uint8_t elementMode, bool) override {
    w_.NewElement(element, elementMode, w_.ElementNo);
  }
  void SetMode(uint8_t elementMode) override { w_.SetMode(elementMode); }
  void RefreshElement() override { w_.RefreshElement(); }
  void MarkForReload(bool flag) override { w_.MarkForReload(flag); }
  // Marks the data and leaves ModifyStatus as it is. Saving looks at both: a status without
  // modified data is reported to the user.
  void MarkElementModified() override {
    if (w_.ElementNo != 0 && w_.ComponentData) w_.ComponentData->Modified = true;
  }
  // Sets a flag and reloads nothing; RefreshElement is the call that acts at once.
  void SetReloadPending() override { w_.ReloadPending = true; }
  void DeactivateElement() override { w_.DeactivateElement(); }
  void ActivateElement(bool flag) override { w_.ActivateElement(flag); }
  void DeleteAllComponents() override { w_.DeleteAllComponents(); }
  void DestroyComponents() override { w_.DestroyComponents(); }
  // The merge mode has the same numbers that LinkMember receives as requests 0 to 3.
  void LoadTemplate(int32_t member, uint8_t mergeMode) override;
  void MIResetRepHistClick() override { w_.Actions().ResetRepetitionHistory(); }
  bool CreateClassicImportTemplate(bool sounds, bool images) override {
    return w_.CreateClassicImportTemplate(sounds, images);
  }
  void SetComponentFont(int component, int32_t font) override {
    // Components count from 1, so 0 and numbers above the count are ignored without an error.
    if (w_.ElementNo != 0 && component >= 1 && component <= w_.GetComponentNo())
      w_.SetComponentFontMember(component, font);
  }
  void SaveComponents() override { w_.SaveComponents(); }
  void ForgetChanges() override {
    // Zero is also the status after a completed save, so the window no longer counts the edits as
    // pending.
    if (w_.ElementNo != 0) w_.SetModifyStatus(0);
  }
  // Derived from the current page, so there is no separate flag to keep in step.
  bool ShowsRepetitionResults() override { return w_.Page == bpNextRepetition; }
  bool CommitRepetition(bool flag) override { return w_.CommitRepetition(flag); }
  void StopLearning(bool flag) override { w_.StopLearning(flag); }
  void ReportNothingToLearn() override;
  void UpdateGradingPreview() override {}
  uint8_t LearningMode() override { return w_.LearningMode; }
  TLearningStage LearningStage() override { return static_cast<TLearningStage>(w_.LearningPhase); }
  // Writes the stage and starts nothing; StartLearning is the call that begins a session at a
  // given stage.
  void SetLearningStage(TLearningStage stage) override { w_.LearningPhase = stage; }
  void RunCommand(TElementCommand command) override;
  // IReadingServices
  uint8_t CurrentComponentType() override;
  uint8_t CurrentComponentState() override;
  // Returns the new element's number, or 0 when none was made. A topic is also rescheduled by one
  // day, a task is not.
  int32_t AddClipboardArticle(uint8_t kind, TPastedText text) override;
  bool ImportHTMLArticle(uint8_t kind) override;
  void HighlightSelection() override { w_.HighlightSelection(); }
  int32_t AddQuestionItem(const std::string& question, const std::string& answer) override;
  int32_t AddHTMLElement(const std::string& html, uint8_t kind, const std::string& title, bool readOnly) override;
  std::vector<TElementCommandState> CommandStates(std::span<const TElementCommand> commands) override;
  void StartLearning(TLearningStage stage) override { w_.Learning().StartLearning(stage); }
  void StartSetLearning(uint8_t mode) override;
  int32_t AddElement(uint8_t elementType) override {
    // The number is cast without a check, so callers must pass a value of TNewElementKind.
    return w_.AddElement(static_cast<TNewElementKind>(elementType), false);
  }
  TNewTask NewTask() override { return w_.NewTask(); }
  void RescheduleInDays(int32_t days) override { w_.RescheduleInDays(days); }
  bool AddComponent(uint8_t componentType, uint8_t elementMode, double sizeFraction) override {
    return w_.AddComponent(componentType, elementMode, sizeFraction);
  }
  void EditFirst(char key) override { w_.EditFirst(key); }
  void SetNumberTags(bool on) override { w_.SetTagView(on); }
  void SetSourceView(bool on) override { w_.SetSourceView(on); }
  void AddToHistory(int32_t element) override { w_.AddToHistory(element); }
  void EmptyWindow() override { w_.EmptyWindow(); }
  void ApplyAccess() override { w_.Learning().ApplyAccessAndLevel(); }
  void ShowNavigation() override { w_.ShowNavigation(); }
  void HideNavigation() override { w_.HideNavigation(); }
  // top and height are references: the caller's own values are handed on to be adjusted in place.
  void AdjustWindowCoordinates(int sign, int& top, int& height) override {
    w_.AdjustWindowCoordinates(sign, top, height);
  }
  void SetCaption(const std::string& title) override;
  void ShowContents(bool select) override { w_.ShowContents(select); }
  TNavigationMode NavigationMode() override { return static_cast<TNavigationMode>(w_.NextMode); }
  // Reading takes the field directly, but setting goes through SetNextMode so that the window can
  // react to the change.
  void SetNavigationMode(TNavigationMode mode) override { w_.SetNextMode(mode); }
  // The button's state lives in this object and not in the window. Setting it only stores the
  // value, and it is lost when the object goes.
  bool SynchButtonDown() override { return synch_; }
  void SetSynchButtonDown(bool down) override { synch_ = down; }

 private:
  TElWind& w_;
  // This pointer and the two below are not owned. The objects behind them must still exist when
  // the destructor installs them again.
  IElementWindowServices* previous_;
  IRegistryLinkTarget* previousLinkTarget_;
  IReadingServices* previousReading_;

 public:
  // IRegistryLinkTarget
  std::string ElementCaption(int32_t element) override;
  int32_t ShownElement() override { return w_.ElementNo; }
  // Throws std::logic_error for a request it does not know, and for a background that is not a
  // picture, so callers need to be ready for exceptions.
  bool LinkMember(const TLinkRequest& request, TRegistryKind kind, int32_t member) override;
  int32_t AppendTopic(bool commit) override { return w_.AppendElement(nkTopic, 0, false, commit); }
  void FitImageComponent(int component) override {
    // The component number is passed on without a range check, so the caller must give a component
    // of the shown element.
    w_.AdjustImageComponent(component, true);
    w_.RefreshElement();  // stored, and shown at its new place
  }
  bool synch_ = true;  // the window starts with the tree following it
};

}  // namespace kv
