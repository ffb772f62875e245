// The run of learning and the stages of one repetition. The preview, the
// feedback, the counters and the tests are in repetition_preview.cpp.
#include "element_window/learning_controller.h"

#include "collection/contents_services.h"
#include "collection/database.h"
#include "collection/element_sets.h"
#include "collection/repetition_commit.h"
#include "element_window/el_wind.h"
#include "element_window/element_actions.h"
#include "element_window/element_window_host.h"
#include "element_window/learning_rules.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/interface_texts.h"
#include "foundation/message_box.h"
#include "foundation/shell_services.h"

namespace kv {

namespace {

// Stands in while no view is attached, so that the controller can call view_ without testing it
// for null.
class TNoLearningView final : public ILearningView {
 public:
  void SetRepetitionCancel(const std::string&, const std::string&) override {}
  void ShowGradeCombo(bool, int) override {}
  void SetDatePanel(const std::string&) override {}
  void ApplyButtons(const TDisplayButtons&) override {}
  void ApplyAccessLayout(const TAccessLayout&) override {}
  void FlashWindow(int, int) override {}
  void Beep(bool) override {}
};
TNoLearningView noView;

// The wait cursor for the length of a step, whatever way it leaves.
class TWaitCursor {
 public:
  // Waits nest: NextRepetitionClick holds one while ExecuteRepetition and GoToNextInLearning open
  // their own, so SetBusyCursor receives its calls in nested pairs.
  explicit TWaitCursor(IElementView& view) : view_(view) { view_.SetBusyCursor(true); }
  ~TWaitCursor() { view_.SetBusyCursor(false); }
  // A copy would switch the cursor off a second time.
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

 private:
  IElementView& view_;
};

const char* ReviewName(uint8_t mode) {
  switch (mode) {
    case lnMaterialReview: return "material review";
    case lnTopicReview: return "topic review";
    default: return "subset learning";
  }
}

// A suspended review resumes in its branch or from its subset file; one that
// names neither, or whose file is gone, has nothing left to resume.
bool SuspendedReviewResumable(TDatabase& db) {
  if (db.IsSubsetLearning()) return true;
  // A branch root other than 0 decides alone, and the subset file is then not looked at. A root
  // above the element count no longer names an element.
  if (SubsetLearning.BranchRoot != 0) return SubsetLearning.BranchRoot <= db.GetElementCount();
  return !SubsetLearning.SubsetFileName.empty() && FileExistsPlain(SubsetLearning.SubsetFileName);
}

}  // namespace

TLearningController::TLearningController(TElWind& window, TDatabase& db) : w_(window), db_(db), view_(&noView) {}

// Null brings back the do-nothing view, so view_ always points to an object. The view is not owned
// and must outlive its use here.
void TLearningController::SetView(ILearningView* view) { view_ = view ? view : &noView; }

// ---------------------------------------------------------------- the run of learning

void TLearningController::StartLearning(uint8_t phase) {
  // Settles a suspended review before ordinary learning starts. Yes resumes it, No drops it and
  // goes on below, and any other answer leaves everything as it was. A review that can no longer
  // be resumed is dropped without a question.
  if (!db_.CollectionOpen) return;
  const uint8_t suspended = SubsetLearning.LearningMode;
  if (suspended != lnNone && SuspendedReviewResumable(db_)) {
    // The window is already in the suspended mode, so the review goes on without asking.
    if (suspended == w_.LearningMode) {
      StartReview(suspended);
      return;
    }
    const int answer = AskYesNoCancel(std::string("Resume ") + ReviewName(suspended) + "?" + "\r\n" +
                                      "Subset: " + SubsetLearning.Title + "\r\n" + "Date: " + SubsetLearning.Date);
    if (answer == mrYes) {
      StartReview(suspended);
      return;
    }
    // Cancel keeps the suspended review for later.
    if (answer != mrNo) return;
  }
  // Reached only when there is no review to resume or the user declined it; the subset is ended
  // before the database is asked for outstanding work.
  db_.EndSubsetLearning();
  if (!db_.HasLearningToDo()) {
    ShowInformation(ShellSeam->TranslatedText(41));
    return;
  }
  // The mode must be set before GoToNextInLearning, which chooses the source of the next element
  // by it.
  w_.LearningMode = lnOutstanding;
  w_.LearningPhase = phase;
  ActivateForLearning();
  GoToNextInLearning();
}

void TLearningController::StartReview(uint8_t mode) {
  w_.LearningMode = static_cast<TLearningMode>(mode);
  w_.LearningPhase = 1;
  ActivateForLearning();
  GoToNextInLearning();
}

void TLearningController::StartRandomTest(bool learning) {
  if (!db_.CollectionOpen) return;
  // A learning set that exists but is empty means the test is finished. Without any set,
  // NextRandomElement asks the database instead.
  if (db_.LearningSet && db_.LearningSet->Count() == 0) {
    ReportLearningDone();
    return;
  }
  ActivateForLearning();
  w_.LearningMode = learning ? lnRandomLearning : lnRandomTest;
  w_.LearningPhase = 2;
  GoToNextInLearning();
}

// Runs a single cycle on the shown element: lnTestCycle has no successor, so the next call of
// GoToNextInLearning returns to presentation and stops learning.
void TLearningController::TestRepetitionCycle() {
  if (CollectionAccess == amReadOnly || w_.ElementNo == 0) return;
  w_.LearningMode = lnTestCycle;
  w_.ReviewElement(w_.ElementNo);
}

void TLearningController::ActivateForLearning() {
  ElementWindowSeam->SetSynchButtonDown(false);
  w_.ShowElementWindow();
}

void TLearningController::ReportLearningDone() {
  ShowInformation("OK");
  w_.StopLearning(true);
  db_.EndSubsetLearning();
  w_.SetMode(emPresentation);
}

// Finishes the repetition on screen, then takes the next element from the source that belongs to
// the learning mode. A source answers 0 when it has nothing left, and each mode then ends learning
// in its own way.
void TLearningController::GoToNextInLearning() {
  if (!db_.CollectionOpen) return;
  TWaitCursor wait(w_.View());
  // Stores a grade that is still open before the next element is chosen. The false means that a
  // topic's review is not stored on this path, unlike in NextRepetitionClick and StopClick.
  CommitRepetition(false);
  int32_t next = 0;
  switch (w_.LearningMode) {
    case lnNone: w_.SetMode(emPresentation); return;
    case lnOutstanding:
      next = db_.GetNextToLearn();
      if (next == 0) {
        w_.StopLearning(true);
        w_.SetMode(emPresentation);
        ContentsSeam->ParamsShowElementData(w_.ElementNo);
        ShowInformation(ShellSeam->TranslatedText(41));
        return;
      }
      break;
    // These modes cover one element only, so there is nothing to look up.
    case lnOneRepetition:
    case lnTestCycle:
      w_.SetMode(emPresentation);
      w_.StopLearning(false);
      return;
    case lnSubset:
    case lnMaterialReview:
    case lnTopicReview:
      next = db_.GetNextSubsetRepetition();
      if (next == 0) {
        w_.SetMode(emPresentation);
        w_.StopLearning(true);
        return;
      }
      break;
    case lnRandomLearning:
    case lnRandomTest:
      next = NextRandomElement();
      if (next == 0) {
        ReportLearningDone();
        return;
      }
      break;
  }
  // Only the cases that found an element get here; the others have returned.
  w_.ReviewElement(next);
}

void TLearningController::RandomReview() {
  if (!db_.CollectionOpen) return;
  const int32_t element = NextRandomElement();
  if (element != 0) w_.GoToElement(element);
}

// Draws from the learning set when there is one, else from the database, passing the shown element
// to either. The callers take 0 as nothing to show.
int32_t TLearningController::NextRandomElement() {
  if (!db_.LearningSet) return db_.GetRandomElement(w_.ElementNo);
  const int32_t element = db_.LearningSet->RandomElement(w_.ElementNo, true);
  ElementWindowHostSeam->UpdateStatistics();
  return element;
}

void TLearningController::RestoreLearningMode() {
  // A mode in progress is kept, and outstanding learning is not brought back.
  if (w_.LearningMode == lnNone && w_.PreviousLearningMode != lnOutstanding)
    w_.LearningMode = w_.PreviousLearningMode;
}

void TLearningController::ContinueRepetitions() {
  const TLearningMode mode = w_.LearningMode;
  // No run to continue: either learning is off or the mode covers one element only.
  if (mode == lnNone || mode == lnOneRepetition || mode == lnTestCycle) return;
  const std::string question =
      ShellSeam->TranslationInUse() ? ShellSeam->TranslatedText(27) + "?" : "Continue repetitions?";
  // Cancel counts as No here and stops the run, unlike the question in StartLearning.
  if (AskYesNoCancel(question) == mrYes) {
    GoToNextInLearning();
    return;
  }
  w_.SetMode(emPresentation);
  w_.StopLearning(false);
}

// Offers the branch around the shown element and, at each No, the branch one level higher. It ends
// at the first Yes, at Cancel, or at a No for element 1.
void TLearningController::BranchOperation(TBranchCommand operation) {
  if (!db_.CollectionOpen || w_.ElementNo == 0) return;
  try {
    const std::string word = operation == TBranchCommand::Learn ? "learn" : "postpone";
    int32_t root = w_.ElementNo;
    // An element without children is no branch of its own, so the offer starts at its parent.
    if (root != 1 && !db_.HasChildren(root)) root = db_.GetParent(root);
    while (root != 0) {
      const int answer = AskYesNoCancel("Do you want to " + word + " this branch:" + "\r\n" +
                                        "Branch=" + db_.GetTitleText(root) + "?");
      if (answer == mrYes) {
        ContentsSeam->MakeVisible(root, true);
        if (operation == TBranchCommand::Learn) {
          SubsetLearning.LearningMode = lnSubset;
          // Learning starts only if the database could set up the branch; the mode is put into
          // SubsetLearning before that call.
          if (db_.BeginBranchLearning(root)) StartSubsetLearning();
        } else {
          ElementWindowHostSeam->PostponeBranch(root);
        }
        w_.ShowElementWindow();
        return;
      }
      if (answer != mrNo || root == 1) return;
      root = db_.GetParent(root);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error executing branch operation", e);
  }
}

// ---------------------------------------------------------------- one repetition

bool TLearningController::IsUnrecordedRepetition() {
  const bool pending = w_.ElementNo != 0 && db_.IsPending(w_.ElementNo);
  // The kv:: is needed: inside the class the plain name finds this member, not the free function
  // that holds the rule.
  return kv::IsUnrecordedRepetition(w_.LearningMode, w_.LearningPhase, pending);
}

// True tells that a repetition was handed to ExecuteRepetition, not that it was stored, since
// errors are reported there and not passed on.
bool TLearningController::CommitRepetition(bool storeTopicReview) {
  if (w_.ElementNo == 0 || w_.Page != bpNextRepetition || w_.Grade >= NoGrade) return false;
  ExecuteRepetition(storeTopicReview);
  w_.SetMode(emPresentation);
  return true;
}

void TLearningController::ExecuteRepetition(bool storeTopicReview) {
  if (w_.ElementNo == 0 || !db_.CollectionOpen) return;
  TWaitCursor wait(w_.View());
  try {
    // Taken while the grading preview still stands; ClearRepetitionPreview comes further down.
    MaxOutstanding += db_.GradingPreview.NewElements;
    const bool item = w_.GetElementType() == etItem;
    // An item's repetition is stored as its preview computed it; without one
    // (no grade, or the computation failed and was reported) nothing is.
    if (item && RepetitionPreview && w_.Grade < NoGrade) CommitItemRepetition();
    else if (!item && storeTopicReview) CommitTopicReview();
    // The preview may be cleared only now, because both commit methods above depend on it.
    ClearRepetitionPreview(false);
    if (item) UpdateRepetitionCounters();
    ShellSeam->PostElementChanged(w_.ElementNo);
    ElementWindowHostSeam->RefreshAnalysisAndWorkload();
    ElementWindowHostSeam->RecordActivityTime();
    // Leaving bpNextRepetition closes the repetition: CommitRepetition does nothing on another
    // page, so the same grade is not stored twice.
    w_.Page = bpDisplay;
    w_.View().SetBottomPage(bpDisplay);
  } catch (const std::exception& e) {
    ShowExceptionError("Error executing repetition", e);
  }
}

// An unrecorded repetition changes neither the item's data nor the counters, but the final drill
// is updated in either case.
void TLearningController::CommitItemRepetition() {
  const int32_t e = w_.ElementNo;
  if (!IsUnrecordedRepetition()) {
    db_.CommitItemOptimizationData(e, w_.RepetitionData, false);
    CountRepetition(w_.Grade);
  }
  TQueue* drill = db_.FinalDrillQueue.get();
  if (!drill) return;
  // Removing first keeps the element from standing in the drill twice. It returns only with a
  // grade below DrillLeavingGrade, and not at all while SkipDrill is set.
  if (drill->Contains(e)) drill->Remove(e);
  if (w_.Grade < DrillLeavingGrade && !SkipDrill) drill->Add(e, false);
}

void TLearningController::CommitTopicReview() {
  const int32_t e = w_.ElementNo;
  if (!IsUnrecordedRepetition()) {
    const TItemInfo info = db_.ReadItemInfo(e);
    // The review is stored with the interval its preview showed.
    db_.CommitTopicRepetition(e, RepetitionPreview && topicInterval_ > 0 ? topicInterval_ : -1, false, info);
  }
  // A reviewed topic only leaves the drill; unlike an item it is not put back.
  if (db_.FinalDrillQueue && db_.FinalDrillQueue->Contains(e)) db_.FinalDrillQueue->Remove(e);
}

void TLearningController::ShowAnswerClick() {
  w_.SetMode(w_.ElementMode == emFirstQuestion ? emFirstAnswer : emAnswer);
  ElementWindowHostSeam->UpdateStatistics();
}

void TLearningController::GradeClick(uint8_t grade) {
  if (grade > 5 || w_.ElementNo == 0) return;
  // The grade has to be in place before the mode changes, because ShowRepetitionState computes the
  // preview from it in emAfterGrading.
  w_.Grade = grade;
  w_.SetMode(emAfterGrading);
}

void TLearningController::GradeComboChange(int index) {
  if (index < 0 || index > 5) return;
  // The list runs from the best grade down: index 0 is grade 5 and index 5 is grade 0.
  w_.Grade = static_cast<uint8_t>(5 - index);
  CancelGrade();
  w_.SetMode(emAfterGrading);
}

void TLearningController::ShowAnswerCancelClick() { w_.SetMode(emPresentation); }

void TLearningController::CancelAtGradeClick() { w_.ExecuteEsc(); }

void TLearningController::CancelGrade() {
  // Only an item has a grade to take back. Cancelling any other element ends the run of learning.
  if (w_.GetElementType() != etItem) {
    w_.StopLearning(false);
    w_.SetMode(emPresentation);
    return;
  }
  w_.Page = bpGrade;
  w_.View().SetBottomPage(bpGrade);
  w_.SetMode(emAnswer);
  ClearRepetitionPreview(true);
}

void TLearningController::NextRepetitionClick() {
  // One hourglass for the commit and the next element.
  TWaitCursor wait(w_.View());
  // On success this leaves the page at bpDisplay, so the CommitRepetition inside
  // GoToNextInLearning finds nothing more to store.
  ExecuteRepetition(true);
  GoToNextInLearning();
}

void TLearningController::StopClick() {
  // The repetition is stored before learning ends, topic reviews included, and the parameters
  // shown next are read after it.
  ExecuteRepetition(true);
  ContentsSeam->ParamsShowElementData(w_.ElementNo);
  w_.EndQuestion();
}

// Acts on two moments only: a new question clears the old test marks, and the state after grading
// gets its preview. Other modes pass through without effect.
void TLearningController::ShowRepetitionState(uint8_t mode) {
  if (mode == emFirstQuestion || mode == emQuestion) ClearTestMarks();
  if (mode != emAfterGrading || w_.ElementNo == 0) return;
  try {
    ShowRepetitionCancel();
    if (w_.GetElementType() == etItem) {
      view_->ShowGradeCombo(true, GradeComboIndex(w_.Grade));
      ComputeItemRepetitionPreview(IsUnrecordedRepetition());
      GiveRepetitionFeedback();
    } else {
      // A topic is not graded by the user. It takes DrillLeavingGrade, the lowest grade that
      // CommitItemRepetition would not send to the drill.
      w_.Grade = DrillLeavingGrade;
      view_->ShowGradeCombo(false, GradeComboIndex(w_.Grade));
      ComputeTopicRepetitionPreview(IsUnrecordedRepetition(), db_.ReadItemInfo(w_.ElementNo));
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set learning state", e);
  }
}

void TLearningController::ShowRepetitionCancel() {
  if (w_.ElementNo == 0 || w_.GetElementType() == etItem)
    view_->SetRepetitionCancel(InterfaceText(43), "Cancel the just provided grade (Alt+G)");
  else
    view_->SetRepetitionCancel(InterfaceText(26), "Cancel current topic or task repetition");
}

void TLearningController::ModeSet(uint8_t mode) {
  CheckLeech(mode);
  UpdateButtons();
}

void TLearningController::UpdateButtons() {
  if (w_.ElementNo == 0 || !db_.CollectionOpen) return;
  try {
    // The record is read anew each time, so a changed status or type shows in the buttons at once.
    const TItemInfo r = db_.ReadItemInfo(w_.ElementNo);
    view_->ApplyButtons(DisplayButtons(CollectionAccess, w_.ElementNo, r.Status, r.ElementType,
                                       w_.ComponentData->Parameters.Hyperlink != 0));
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting button status", e);
  }
}

void TLearningController::ApplyAccessAndLevel() {
  view_->ApplyAccessLayout(AccessLayout(CollectionAccess, UserLevel));
  UpdateButtons();
}

void TLearningController::CheckLeech(uint8_t mode) {
  // Leeches are looked for only as a question appears in phase 1; random tests run in phase 2 and
  // are left out.
  if ((mode != emFirstQuestion && mode != emQuestion) || w_.LearningPhase != 1 || w_.ElementNo == 0) return;
  // Without the element filter no leech filter is defined, and no item is a
  // leech.
  if (ContentsSeam->LeechFilter() == nullptr) return;
  const uint8_t leechMode = db_.Settings.LeechMode;
  // This wider test follows the HuntSemiLeeches setting and is enough for the dialog. The
  // automatic actions below must also pass the filter with false.
  if (leechMode == lmNone || !db_.PassesFilter(w_.ElementNo, db_.Settings.HuntSemiLeeches)) return;
  if (leechMode == lmShowDialog) {
    PostUserMessage(TWindowId::ElementWindow, UM_ShowLeechAlert, 0, w_.ElementNo);
    return;
  }
  if (!db_.PassesFilter(w_.ElementNo, false)) return;
  // The 1 comes back as wParam in HandleMessage, where it makes the leech handlers receive true.
  // The element number travels along as lParam.
  PostUserMessage(TWindowId::ElementWindow, leechMode == lmAutoForget ? UM_ForgetLeech : UM_PostponeLeech, 1,
                  w_.ElementNo);
}

// ---------------------------------------------------------------- window messages

bool TLearningController::HandleMessage(TUserMessage message, int64_t wParam, int64_t lParam) {
  TElementActions& actions = w_.Actions();
  // The element may have changed between posting and arrival. Messages that depend on it carry its
  // number in lParam and act only if it is still the shown one.
  const bool stillShown = w_.ElementNo != 0 && lParam == w_.ElementNo;
  switch (message) {
    case UM_Learn: StartLearning(1); return true;
    case UM_ContinueRepetitions: ContinueRepetitions(); return true;
    case UM_RepetitionFeedback:
      if (stillShown) {
        RepetitionFeedbackArrived();
        w_.ScriptGradeGiven();
      }
      return true;
    case UM_DismissElement: actions.DismissShown(); return true;
    case UM_DeleteElement: actions.DeleteElement(); return true;
    case UM_ExecuteRepetition:
      if (stillShown) actions.ExecuteRepetitionCommand();
      else ShowError("Element changed while executing mid-interval repetition");
      return true;
    case UM_Done:
      if (stillShown) actions.DoneOptions();
      return true;
    case UM_ForgetLeech: actions.HandleLeechForget(wParam == 1); return true;
    case UM_PostponeLeech: actions.HandleLeechPostpone(wParam == 1); return true;
    default: return false;
  }
}

void TLearningController::Reschedule() { w_.Actions().Reschedule(); }

void TLearningController::OpenParameters() { ElementWindowHostSeam->EditElementParameters(w_.ElementNo); }

void TLearningController::SaveLayout() { ElementWindowHostSeam->SaveCurrentLayout(); }

}  // namespace kv
