// The preview of a graded repetition before it is stored, the feedback a
// grade gives, the counters a stored repetition moves, and grading by
// multiple-choice tests.
#include "collection/contents_services.h"
#include "collection/database.h"
#include "collection/repetition_commit.h"
#include "element_window/el_wind.h"
#include "element_window/element_window_host.h"
#include "element_window/learning_controller.h"
#include "element_window/learning_rules.h"
#include "foundation/errors.h"
#include "foundation/shell_services.h"

namespace kv {

namespace {
constexpr int PassedFlashPauseMs = 50;
constexpr int FailedFlashPauseMs = 90;

// Repetitions in the other learning modes leave the day's counters and the collection record
// alone.
bool CountsRepetitions(TLearningMode mode) { return mode == lnOutstanding || mode == lnSubset; }
}  // namespace

std::string TLearningController::NextRepetitionDate(int32_t interval) {
  return db_.DayToString(db_.GetToday() + interval);
}

// Fills GradingPreview, PreviewFIChange and RepetitionData with what the current grade would
// change. All three are reset first, so choosing another grade replaces the preview instead of
// adding to it. With unrecorded set, the statistics corrections stay zero and the drill correction
// remains.
void TLearningController::ComputeItemRepetitionPreview(bool unrecorded) {
  const int32_t e = w_.ElementNo;
  if (e == 0 || w_.Grade >= NoGrade) return;
  try {
    TGradingPreview& p = db_.GradingPreview;
    p = TGradingPreview{};
    db_.PreviewFIChange = 0;
    // Taken before the computation: the corrections below are differences between this state and
    // the results in d.
    const TItemInfo before = db_.ReadItemInfo(e);
    const int32_t today = db_.GetToday();
    TRepetitionData& d = w_.RepetitionData;
    d = TRepetitionData{};
    // A repetition that is not stored, of an item already repeated today
    // (the final drill), has nothing for the algorithm to compute: only the
    // drill follows its grade.
    const bool repeatedToday = before.Status == esMemorized && before.LastRepetition >= today;
    const bool computed = !(unrecorded && repeatedToday);
    if (computed) db_.ComputeRepetitionResults(e, w_.Grade, d, false);
    // Set after the computation has succeeded. ClearRepetitionPreview reads it to decide whether
    // the windows have anything to clear.
    RepetitionPreview = true;
    const bool inDrill = db_.FinalDrillQueue && db_.FinalDrillQueue->Contains(e);
    p.DrillCorrection = DrillChange(w_.Grade, inDrill, SkipDrill);
    const bool failed = w_.Grade < PassingGrade;
    if (!unrecorded) {
      // A first repetition moves the item from pending to memorized, so one count rises as the
      // other falls. It has no earlier interval or lapses to compare with.
      if (before.Repetitions == 0) {
        p.MemorizedItemsCorrection = 1;
        p.PendingCorrection = -1;
        p.NewElements = 1;
      } else {
        // Only an item that was due leaves the outstanding count. Last repeated on day 100 with
        // interval 10, it is due from day 110 on; repeated on day 109 it corrects nothing.
        if (today >= int32_t{before.LastRepetition} + before.Interval) p.PreviewItemCorrection = -1;
        const TDataRecord& r = db_.DataRecord;
        db_.PreviewFIChange =
            ForgettingIndexChange(Real48ToDouble(r.MeasuredForgettingIndex), r.MeasuredForgettingIndexCount, failed);
        p.ItemBurdenChange = TDatabase::GetBurdenChange(before.Interval, d.NewInterval);
        p.LapseFlag = failed ? 1 : 0;
        p.RepetitionFlag = 1;
        // The average moves by the item's own change spread over all memorized elements: lapses
        // going from 2 to 3 among 50 elements add 0.02. The test keeps an empty collection from
        // dividing by zero.
        if (r.MemorizedElements > 0)
          p.AverageLapsesChange = (static_cast<double>(d.NewLapses) - before.Lapses) / r.MemorizedElements;
      }
    }
    // Without a computation d holds no interval, and adding it to today would show a misleading
    // date, so the panel is emptied.
    view_->SetDatePanel(computed ? NextRepetitionDate(d.NewInterval) : std::string());
    ElementWindowHostSeam->UpdateStatistics();
  } catch (const std::exception& ex) {
    ShowExceptionError("Error computing item repetition data", ex);
  }
}

// The topic's counterpart of the item preview. A topic has no grade, so no lapses or forgetting
// index take part, and the caller hands in the record r. The interval stays in topicInterval_
// until ClearRepetitionPreview sets it to 0.
void TLearningController::ComputeTopicRepetitionPreview(bool unrecorded, const TItemInfo& r) {
  const int32_t e = w_.ElementNo;
  if (e == 0) return;
  try {
    TGradingPreview& p = db_.GradingPreview;
    p = TGradingPreview{};
    db_.PreviewFIChange = 0;
    RepetitionPreview = true;
    // A repeated topic leaves the final drill whatever happens, as there is no grade that could
    // keep it there.
    if (db_.FinalDrillQueue && db_.FinalDrillQueue->Contains(e)) p.DrillCorrection = -1;
    topicInterval_ = db_.ComputeTopicInterval(r, w_.LearningMode);
    if (!unrecorded) {
      if (r.Repetitions == 0) {
        p.PendingCorrection = -1;
        p.NewElements = 1;
      } else {
        if (db_.GetToday() >= int32_t{r.LastRepetition} + r.Interval) p.PreviewTopicCorrection = -1;
        p.TopicBurdenChange = TDatabase::GetBurdenChange(r.Interval, topicInterval_);
      }
    }
    view_->SetDatePanel(NextRepetitionDate(topicInterval_));
    ElementWindowHostSeam->UpdateStatistics();
    ContentsSeam->ParamsShowElementData(e);
  } catch (const std::exception& ex) {
    ShowExceptionError("Error computing topic repetition data", ex);
  }
}

// The figures are reset in every case; the windows are touched only if a preview was shown. The
// flag is dropped before they are, so a second call stops early.
void TLearningController::ClearRepetitionPreview(bool refreshStatistics) {
  try {
    db_.GradingPreview = TGradingPreview{};
    db_.PreviewFIChange = 0;
    topicInterval_ = 0;
    if (!RepetitionPreview) return;
    RepetitionPreview = false;
    ContentsSeam->ParamsClearData();
    if (refreshStatistics) ElementWindowHostSeam->UpdateStatistics();
  } catch (const std::exception& e) {
    ShowExceptionError("Error resetting repetition data", e);
  }
}

// ---------------------------------------------------------------- feedback

void TLearningController::GiveRepetitionFeedback() {
  // Feedback comes in two steps: one flash at once, then the sound and seven flashes when the
  // posted message reaches RepetitionFeedbackArrived. In between, the rest of the grading can
  // finish.
  try {
    ShowGradeFeedback(1);
    PostUserMessage(TWindowId::ElementWindow, UM_RepetitionFeedback, 0, w_.ElementNo);
  } catch (const std::exception& e) {
    ShowExceptionError("Error generating repetition feedback", e);
  }
}

void TLearningController::RepetitionFeedbackArrived() {
  // The grade went (another element, a cancelled grade) before the message
  // came: nothing to give feedback on.
  if (w_.ElementNo == 0 || w_.Grade >= NoGrade) return;
  PlayGradeSound();
  ShowGradeFeedback(7);
}

void TLearningController::ShowGradeFeedback(int count) {
  // Setting 0 mutes the flash and the status text while learning. Outside learning they are still
  // given, whereas PlayGradeSound follows the setting alone.
  if (w_.LearningMode != lnNone && db_.Settings.SoundFeedbackMode == 0) return;
  const bool passed = w_.Grade >= PassingGrade;
  FlashWindowTimes(count, passed);
  w_.View().SetStatusText(ShellSeam->TranslatedText(passed ? 28 : 31) + "!", false);
}

void TLearningController::FlashWindowTimes(int count, bool passed) {
  view_->FlashWindow(count, passed ? PassedFlashPauseMs : FailedFlashPauseMs);
}

void TLearningController::PlayGradeSound() {
  const bool failed = w_.Grade < PassingGrade;
  switch (db_.Settings.SoundFeedbackMode) {
    case 1: view_->Beep(failed); break;
    case 2:
      // Components still playing are stopped first, so that the feedback sound does not mix with
      // theirs.
      for (int i = 1; i <= w_.GetComponentNo(); ++i)
        if (w_.Viewers[i]) w_.Viewers[i]->Stop();
      ElementWindowHostSeam->PlaySoundMember(failed ? db_.Settings.FailureSound : db_.Settings.SuccessSound);
      break;
    default: break;
  }
}

// ---------------------------------------------------------------- counters

void TLearningController::CountRepetition(uint8_t grade) {
  if (!CountsRepetitions(w_.LearningMode)) return;
  TCollectionSettings& s = db_.Settings;
  // The counters stay at 65535 instead of wrapping round to 0.
  if (s.DayRepetitions < UINT16_MAX) ++s.DayRepetitions;
  if (grade < PassingGrade && s.DayLapses < UINT16_MAX) ++s.DayLapses;
}

void TLearningController::UpdateRepetitionCounters() {
  if (!CountsRepetitions(w_.LearningMode)) return;
  try {
    CountRepetitionOnRecord(db_.DataRecord, ElementWindowHostSeam->LastResponseTime());
    ElementWindowHostSeam->UpdateStatistics();
  } catch (const std::exception& e) {
    ShowExceptionError("Error updating repetition counters", e);
  }
}

// ---------------------------------------------------------------- tests

void TLearningController::ForgetMarksOfOtherElement() {
  // Marks are kept by component number, which means nothing in another element. Every routine that
  // reads or sets marks calls this first; otherwise component 2 of the last element would count as
  // marked in this one.
  if (markedElement_ == w_.ElementNo) return;
  markedElement_ = w_.ElementNo;
  marked_.reset();
  testAnswered_ = false;
}

void TLearningController::ClearTestMarks() {
  ForgetMarksOfOtherElement();
  // Ends as soon as no mark is left, so an element without marks redraws nothing.
  for (int k = 1; k <= w_.GetComponentNo() && marked_.any(); ++k)
    if (marked_.test(static_cast<size_t>(k))) {
      marked_.reset(static_cast<size_t>(k));
      w_.ShowObject(k);  // its own colour again
    }
  testAnswered_ = false;
}

void TLearningController::MarkTestComponent(int k) {
  ForgetMarksOfOtherElement();
  // Set before the checks: the test counts as answered even if this component turns out to have no
  // part in it.
  testAnswered_ = true;
  if (k < 1 || k > w_.GetComponentNo()) return;
  const uint8_t role = w_.ComponentData->GetTestElement(k);
  const uint8_t type = w_.GetType(k);
  if (role == 0 || (type != ctText && type != ctRTF && type != ctImage)) return;
  // Role 2 is a correct answer and role 1 a wrong one. The mark is noted below even when the
  // component has no viewer.
  if (w_.Viewers[k]) w_.Viewers[k]->MarkTest(role == 2);
  marked_.set(static_cast<size_t>(k));
}

// Returns true when the component belongs to the test, whether or not a grade was given yet. A
// wrong answer grades 2 at once. A correct text is marked, and grade 4 follows when no correct
// component is left unmarked: of three correct texts the first two choices just return, the third
// one grades. A correct component of another type grades 4 at once.
bool TLearningController::EvaluateMultipleChoice(int k) {
  ForgetMarksOfOtherElement();
  bool correct = false;
  try {
    const uint8_t role = w_.ComponentData->GetTestElement(k);
    if (role == 0) return false;
    if (role == 1) {
      GradeByTest(2);
      return true;
    }
    correct = true;
    const uint8_t type = w_.GetType(k);
    if (type == ctText || type == ctRTF) {
      MarkTestComponent(k);
      for (int i = 1; i <= w_.GetComponentNo(); ++i) {
        const uint8_t t = w_.GetType(i);
        const bool markable = t == ctText || t == ctRTF || t == ctImage;
        if (markable && w_.ComponentData->GetTestElement(i) == 2 && !marked_.test(static_cast<size_t>(i))) return true;
      }
    }
    GradeByTest(4);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error evaluating multiple choice test", e);
    return correct;
  }
}

void TLearningController::SetTestElement(int k, uint8_t role) {
  if (w_.ElementNo == 0 || k < 1 || k > w_.GetComponentNo() || role > 2) return;
  // Setting the role it already has neither asks the user nor marks the element as modified.
  if (w_.ComponentData->GetTestElement(k) == role) return;
  const std::optional<uint8_t> kind =
      w_.GetChangeKind(w_.ComponentData->IsSourceExtra(k), w_.ComponentData->IsTemplateExtra(k));
  if (!kind) return;  // cancelled: the role stays
  w_.ComponentData->SetTestElement(k, role);
  w_.SetModifyStatus(*kind);
}

void TLearningController::GradeByTest(uint8_t grade) {
  // The grade has to be in place first, because the feedback reads it from the window.
  w_.Grade = grade;
  if (w_.Page != bpDisplay) w_.SetMode(emAfterGrading);
  else GiveRepetitionFeedback();
  // Called for all components to reveal the whole solution; MarkTestComponent itself passes over
  // those without a role.
  for (int i = 1; i <= w_.GetComponentNo(); ++i) MarkTestComponent(i);
  if (w_.Page == bpNextRepetition) w_.View().FocusDefaultButton();
}

}  // namespace kv
