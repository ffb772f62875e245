#pragma once
// Learning in the element window: the run of learning in its mode and
// phase, the choice of the next element, the stages of one repetition
// (question, answer, grade, next repetition) and storing it, the preview of
// a graded repetition with the grade feedback and the day's counters, and
// grading by multiple-choice tests. The state it works on is the window's
// (LearningMode, LearningPhase, Grade, RepetitionData, ElementMode, Page);
// the controls of the bottom pages are reached through ILearningView, so
// that tests drive the whole loop without widgets.
#include <bitset>
#include <cstdint>
#include <string>

#include "collection/item_info.h"
#include "element_window/window_commands.h"
#include "foundation/message_bus.h"
#include "scheduling/leech_manager.h"

namespace kv {

class TDatabase;
class TElWind;

// The learning controls of the window that the engine sets.
class ILearningView {
 public:
  virtual ~ILearningView() = default;
  // "Next Repetition" page: the cancel button, the grade list (shown with
  // the grade's index, or hidden) and the date of the next repetition.
  virtual void SetRepetitionCancel(const std::string& caption, const std::string& hint) = 0;
  virtual void ShowGradeCombo(bool visible, int index) = 0;
  virtual void SetDatePanel(const std::string& text) = 0;
  // The Display page's buttons for the shown element, and what the access
  // mode and the user level make of the window.
  virtual void ApplyButtons(const TDisplayButtons& buttons) = 0;
  virtual void ApplyAccessLayout(const TAccessLayout& layout) = 0;
  // Grade feedback: the window caption flashed a number of times, a pause
  // apart, and the system's beep (error or default). The flashes run from a
  // timer: the call returns at once and processes no input, so a key typed
  // meanwhile acts after the grade, on what the grade left shown.
  virtual void FlashWindow(int times, int pauseMs) = 0;
  virtual void Beep(bool error) = 0;
};

// The branch commands of the window.
enum class TBranchCommand : uint8_t { Learn, Postpone };

class TLearningController final : public ILeechHost {
 public:
  TLearningController(TElWind& window, TDatabase& db);
  TLearningController(const TLearningController&) = delete;
  TLearningController& operator=(const TLearningController&) = delete;

  // The window's learning controls; nullptr leaves them unset.
  void SetView(ILearningView* view);

  // ---- the run of learning -------------------------------------------------------------
  // The Learn button and UM_Learn (phase 1): resumes a suspended review or
  // starts outstanding learning, or reports that nothing is left.
  void StartLearning(uint8_t phase);
  // Commits the graded repetition, takes the next element by the learning
  // mode and shows it, or ends learning.
  void GoToNextInLearning();
  void StartSubsetLearning() { StartReview(3); }
  void StartMaterialReview() { StartReview(4); }
  void StartTopicReview() { StartReview(5); }
  // Random learning (6) or a random test (7) of the current browser set, or
  // of the whole collection without one.
  void StartRandomTest(bool learning);
  // "Random review": a random element (of the current browser set, which
  // loses it, or of the whole collection) other than the shown one, in
  // browsing mode; nothing changes when none is found.
  void RandomReview();
  // "Test repetition cycle": all stages of a repetition of the shown
  // element, nothing stored.
  void TestRepetitionCycle();
  // "Learn branch" and "Postpone branch", asking from the shown element's
  // branch up towards the root.
  void BranchOperation(TBranchCommand command);
  void ActivateForLearning();
  void ReportLearningDone();
  // UM_ContinueRepetitions: asks whether to go on after an interruption.
  void ContinueRepetitions();
  // A review mode survives the element actions; plain outstanding learning
  // does not restart by itself.
  void RestoreLearningMode();

  // ---- one repetition -------------------------------------------------------------------
  // Stores a graded repetition not stored yet (page "Next Repetition" with
  // a grade) and sets browsing mode; true when there was one.
  bool CommitRepetition(bool storeTopicReview);
  // Stores the shown element's repetition with Grade; with
  // storeTopicReview false a topic's or task's review is not stored.
  void ExecuteRepetition(bool storeTopicReview);
  // Shown and graded only: outside learning, in the final drill, in a
  // random test or the test cycle, and in random learning of an element that
  // is not pending.
  bool IsUnrecordedRepetition();

  // The buttons of the bottom pages.
  void ShowAnswerClick();
  void GradeClick(uint8_t grade);
  // GradeCombo: the grade of the chosen line (Bright first), computed again.
  void GradeComboChange(int index);
  void ShowAnswerCancelClick();
  void CancelAtGradeClick();
  // RepetitionCancel: a topic ends learning; an item goes back to grading.
  void CancelGrade();
  void NextRepetitionClick();
  void StopClick();

  // From SetMode: the grade controls and the preview of a learning stage
  // (modes 3 to 7) ...
  void ShowRepetitionState(uint8_t mode);
  // The repetition's cancel button: an item's grade is cancelled, a topic's
  // or task's repetition; in the interface language while one is in use.
  void ShowRepetitionCancel();
  // ... and after the mode is set: the leech handling of a question and the
  // buttons of the Display page.
  void ModeSet(uint8_t mode);
  // The Display page's buttons for the shown element's status.
  void UpdateButtons();
  // Run by the main window when the access mode or the user level changes.
  void ApplyAccessAndLevel();

  // ---- preview, feedback and counters -----------------------------------------------------
  bool RepetitionPreview = false;
  void ComputeItemRepetitionPreview(bool unrecorded);
  void ComputeTopicRepetitionPreview(bool unrecorded, const TItemInfo& info);
  void ClearRepetitionPreview(bool refreshStatistics);
  void GiveRepetitionFeedback();
  // UM_RepetitionFeedback: the sound and the second series of flashes.
  void RepetitionFeedbackArrived();
  void ShowGradeFeedback(int count);
  void PlayGradeSound();
  void FlashWindowTimes(int count, bool passed);
  void CountRepetition(uint8_t grade);
  void UpdateRepetitionCounters();

  // ---- grading by tests --------------------------------------------------------------------
  // A click on a component with a test role; true when it takes part.
  bool EvaluateMultipleChoice(int component);
  void MarkTestComponent(int component);
  // The one entry through which a test grades the shown element.
  void GradeByTest(uint8_t grade);
  bool TestAnswered() const { return testAnswered_; }
  // The component menu's "&MCT": the test role 0 none, 1 wrong, 2 correct.
  void SetTestElement(int component, uint8_t role);

  // ---- window messages of learning; false for other messages -------------------------------
  bool HandleMessage(TUserMessage message, int64_t wParam, int64_t lParam);

  // ---- ILeechHost: the leech alert reaches the window through these --------------------------
  void ShowAnswer() override { ShowAnswerClick(); }
  void Grade(uint8_t grade) override { GradeClick(grade); }
  bool CommitRepetition() override { return CommitRepetition(true); }
  void Reschedule() override;
  void OpenParameters() override;
  void SaveLayout() override;

 private:
  void StartReview(uint8_t mode);
  void CheckLeech(uint8_t mode);
  int32_t NextRandomElement();
  void CommitItemRepetition();
  void CommitTopicReview();
  // Marks belong to the element and the question they were made on.
  void ForgetMarksOfOtherElement();
  void ClearTestMarks();
  std::string NextRepetitionDate(int32_t interval);

  TElWind& w_;
  TDatabase& db_;
  ILearningView* view_;
  int32_t topicInterval_ = 0;  // the previewed interval of a topic's review
  bool testAnswered_ = false;
  int32_t markedElement_ = 0;
  std::bitset<101> marked_;
};

}  // namespace kv
