/*
 * Carries out the commands that change how the shown element is learned, from memorizing to
 * deleting and the handling of leeches. The status commands pass through StatusCommand, which
 * checks access, runs the operation and then restores the learning mode. An operation typically
 * takes the element number from the window, asks its questions, changes the collection through the
 * database and brings the window up to date. The operations build on one another: memorizing may
 * forget first, a second repetition on the same day becomes a rescheduling, postponing a leech
 * forgets and then reschedules it, and "Done" can end in deletion or dismissal. Where a graded
 * repetition may be waiting, it has to be stored before the item record is read.
 */
#include "element_window/element_actions.h"

#include <algorithm>
#include <cstdio>

#include "collection/component_data.h"
#include "collection/contents_services.h"
#include "collection/database.h"
#include "collection/element_state.h"
#include "element_window/el_wind.h"
#include "element_window/element_window_host.h"
#include "element_window/learning_controller.h"
#include "element_window/processed_styles.h"
#include "foundation/choice_dialogs.h"
#include "foundation/errors.h"
#include "foundation/message_bus.h"
#include "foundation/message_box.h"
#include "foundation/rounding.h"
#include "foundation/shell_services.h"
#include "scheduling/algorithm.h"
#include "scheduling/algorithm_services.h"
#include "scheduling/leech_manager.h"
#include "scheduling/pending_placement.h"

namespace kv {

namespace {

// Upper ends, in days, of the ranges the user may choose from; the lower end is 1 in both cases.
constexpr int32_t MaxFirstInterval = 730;
constexpr int32_t MaxRescheduleInterval = 10000;
constexpr int32_t ForgetPositionInLearning = 100;
// A dispersed leech delay below this is dropped in favour of the undispersed one.
constexpr int32_t MinDispersedLeechDays = 10;
constexpr int DrillFlashes = 6;
// What "Done" leaves where it deleted the selected text.
constexpr const char* RemovedTextMark = "#removed#";

// Held back while a batch runs, so no change message goes out from here during one.
void PostChanged(int32_t element) {
  if (!BatchRunning) ShellSeam->PostElementChanged(element);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

TElementActions::TElementActions(TElWind& window, TDatabase& db) : w_(window), db_(db) {}

// Has to run before an item record is read. A copy read earlier would lack the repetition stored
// here, and writing it back would undo that repetition's changes.
void TElementActions::CommitGraded() {
  if (w_.CommitRepetition(false)) ContentsSeam->ParamsShowElementData(w_.ElementNo);
}

// The operations return nothing to this frame, so the learning mode is restored even if the user
// cancelled a question inside run().
template <class F>
void TElementActions::StatusCommand(F run) {
  if (CollectionAccess == amReadOnly || w_.ElementNo == 0) return;
  run();
  w_.Learning().RestoreLearningMode();
}

void TElementActions::MemorizeCommand(bool askInterval) { StatusCommand([&] { Memorize(askInterval); }); }
void TElementActions::ForgetCommand(bool askPosition, bool askConfirm) {
  StatusCommand([&] { ForgetElement(askPosition, askConfirm); });
}
void TElementActions::DismissCommand() { StatusCommand([&] { DismissShown(); }); }
void TElementActions::ExecuteRepetitionCommand() { StatusCommand([&] { ExecuteShownRepetition(); }); }
void TElementActions::RescheduleCommand() { StatusCommand([&] { Reschedule(); }); }

// ---------------------------------------------------------------- remember and forget

void TElementActions::Memorize(bool askInterval) {
  const int32_t e = w_.ElementNo;
  if (e == 0 || !db_.CollectionOpen) return;
  try {
    CommitGraded();
    // The interval is asked before a memorized element is forgotten, so that
    // Cancel leaves the element as it was.
    int32_t interval = -1;
    // The initial -1 makes AskFirstInterval work out a preset; when nothing is asked it goes on to
    // CommitElement as it is.
    if (askInterval) {
      // Covers the question only: the lock ends with this block, before the element is changed,
      // and also when the user cancels.
      TUpdateLock lock(w_);
      if (!AskFirstInterval(interval, w_.GetElementType())) return;
    }
    if (db_.IsMemorized(e)) {
      ForgetElement(false, false);
      // ForgetElement reports its errors itself and returns nothing, so the status is looked up
      // again to learn whether it worked.
      if (db_.IsMemorized(e)) return;
    }
    if (db_.CommitElement(e, interval, false)) ContentsSeam->ParamsClearData();
    w_.View().HideSpellResult();
    w_.Learning().UpdateButtons();
  } catch (const std::exception& ex) {
    ShowExceptionError("Error memorizing " + db_.ElementCaption(e), ex);
  }
}

// A positive interval from the caller is kept as the proposal: a topic with an interval of 12 is
// offered 12. Only zero or less is replaced by a preset.
bool TElementActions::AskFirstInterval(int32_t& interval, uint8_t elementType) {
  try {
    if (interval <= 0) {
      if (elementType == etItem) {
        // The interval of the item's first repetition: memorizing starts it
        // anew, though it is forgotten only once the interval is chosen.
        db_.ComputeRepetitionResults(w_.ElementNo, 4, w_.RepetitionData, false, TRepetitionBasis::StartedAnew);
        // The computation leaves its results in the window's own RepetitionData, and the preset is
        // taken from there.
        interval = w_.RepetitionData.NewInterval;
      } else {
        interval = 1;
      }
    }
    return ContentsSeam->AskForInterval(interval, 1, MaxFirstInterval);
  } catch (const std::exception& e) {
    ShowExceptionError("Error determining first interval", e);
    return true;
  }
}

// A memorized element is reset by the database. A pending or dismissed one is put in the queue
// here by hand, which also lets this command bring a dismissed element back into learning.
void TElementActions::ForgetElement(bool askPosition, bool askConfirm) {
  const int32_t e = w_.ElementNo;
  if (e == 0 || !db_.CollectionOpen) return;
  try {
    CommitGraded();
    TItemInfo r = db_.ReadItemInfo(e);
    // Only a memorized element is worth a question, since it alone has a schedule to lose. An
    // answer other than Yes leaves it as it is, but a waiting grade has been stored by then.
    if (askConfirm && !ShellSeam->TranslationInUse() && r.Status == esMemorized &&
        AskYesNoCancel("Forget this element?\r\n\r\n" + db_.ElementCaption(e)) != mrYes)
      return;
    // Also used without a question: during learning, a memorized element is reset with position
    // 100 and not 0.
    int32_t position = w_.LearningMode != lnNone ? ForgetPositionInLearning : 0;
    if (askPosition && !AskPendingQueuePosition(db_, e, position)) return;
    switch (r.Status) {
      case esMemorized: db_.ResetElement(e, position); break;
      case esPending:
      case esDismissed: {
        TQueue* queue = db_.PendingQueue.get();
        // Taken out before it is added again, or the queue could hold the element twice.
        if (r.Status == esPending && queue) queue->Remove(e);
        db_.RequeueInSubset(e, r.ElementType);
        // Read again because the record may have changed in RequeueInSubset; writing back the
        // first copy would undo that.
        r = db_.ReadItemInfo(e);
        r.Status = esPending;
        // The position counts here only if the user was asked for it; otherwise Add queues the
        // element without one.
        if (queue) {
          if (askPosition) queue->MoveTo(e, position);
          else queue->Add(e, false);
        }
        db_.WriteItemInfo(e, r);
        PostChanged(e);
        break;
      }
      default: ReportBug("Forgetting deleted item"); return;
    }
    w_.SetMode(emPresentation);
    ElementWindowHostSeam->UpdateStatistics();
    ContentsSeam->ParamsShowElementData(e);
    w_.View().HideSpellResult();
    w_.Learning().UpdateButtons();
  } catch (const std::exception& ex) {
    ShowExceptionError("Error resetting element", ex);
  }
}

// ---------------------------------------------------------------- dismissing

void TElementActions::DismissShown() {
  const int32_t e = w_.ElementNo;
  if (e == 0 || !db_.CollectionOpen) return;
  try {
    w_.ComponentData->ClearReadPoint();
    w_.SetMode(emPresentation);
    const TItemInfo r = db_.ReadItemInfo(e);
    // A task takes its own way even if it is already dismissed, since it also has to leave its
    // tasklist. Other elements are skipped when nothing would change.
    if (r.ElementType == etTask) {
      DismissTask();
    } else if (r.Status != esDismissed) {
      w_.Learning().ClearRepetitionPreview(false);
      DismissElement(e, true);
    }
    w_.Learning().UpdateButtons();
  } catch (const std::exception& ex) {
    ShowExceptionError("Error dismissing " + db_.ElementCaption(e), ex);
  }
}

// Works for elements other than the shown one too, so the element data are cleared only if the
// numbers agree. False covers a refusal by the user, a refusal by the database and an error.
// Without ask the closing warning is left out as well.
bool TElementActions::DismissElement(int32_t element, bool ask) {
  try {
    if (ask && !ShellSeam->TranslationInUse() &&
        AskYesNo("Ignore this element in learning?\r\n\r\n" + db_.ElementCaption(element)) != mrYes)
      return false;
    if (!db_.DismissElement(element)) return false;
    if (element == w_.ElementNo) ContentsSeam->ParamsClearData();
    ShellSeam->PostElementChanged(element);
    // Comes after the fact and undoes nothing.
    if (ask && !db_.HasChildren(element)) ShowInformation("Warning! Dismissing childless element");
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error dismissing element " + db_.ElementCaption(element), e);
    return false;
  }
}

void TElementActions::DismissTask() {
  const int32_t e = w_.ElementNo;
  try {
    const int32_t tasklist = w_.ComponentData->Parameters.Tasklist;
    TTasklistRecord record{};
    // The lookup works on a copy; the tasklist number itself is still needed for the name in the
    // question and for DeleteTask.
    int32_t position = tasklist;
    auto* tasklists = dynamic_cast<ITasklistRegistry*>(db_.GetRegistry(rkTasklist));
    if (tasklists && tasklist > 0) tasklists->GetTasklist(position, record);
    // The record starts out zeroed, so without a registry or tasklist there is no archive and the
    // simpler question is asked. An archive equal to the tasklist's own category does not count,
    // because moving there would change nothing.
    const bool hasArchive = position > 0 && record.ArchiveCategory > 0 && record.ArchiveCategory != record.Category;
    bool toArchive = false;
    if (hasArchive) {
      const std::string answer = SelectChoice(
          "What do you want to do with:\r\nTask: " + Quoted(w_.Caption) + "\r\n" + "Tasklist " +
              Quoted(db_.GetTasklistName(tasklist)) + "\r\n" + "Archive: " +
              Quoted(db_.GetCategoryName(record.ArchiveCategory)),
          {"A", "D", "C"}, {"Dismiss and move to the &archive", "&Dismiss the task", "Cancel this operation"});
      // Cancelling, or closing the dialog without an answer, returns before anything has been
      // saved or changed.
      if (answer != "A" && answer != "D") return;
      toArchive = answer == "A";
    } else if (AskYesNoCancel("Do you want to remove the task from the list?") != mrYes) {
      return;
    }
    // Out of the tasklist, dismissed, a topic from now on; the window's
    // edits are stored first, as the collection changes the stored data.
    w_.SaveComponents();
    db_.DeleteTask(e, tasklist, w_.ComponentData->Parameters.Task);
    // The archive category comes from the record read at the start, so it is still known after the
    // task has left its tasklist.
    if (toArchive) ContentsSeam->MoveElementToCategory(e, record.ArchiveCategory, false, 0);
    PostChanged(e);
  } catch (const std::exception& ex) {
    ShowExceptionError("Error dismissing task: " + w_.Caption, ex);
  }
}

// ---------------------------------------------------------------- repetitions and scheduling

void TElementActions::ExecuteShownRepetition() {
  const int32_t e = w_.ElementNo;
  if (e == 0 || !db_.CollectionOpen) return;
  // Requests still queued (a key pressed twice) would repeat this one, even
  // from inside its own questions.
  WithdrawUserMessages(TWindowId::ElementWindow, UM_ExecuteRepetition);
  try {
    CommitGraded();
    TItemInfo r = db_.ReadItemInfo(e);
    // A second repetition on one day is not recorded; the user is asked for a new interval
    // instead.
    if (r.Status == esMemorized && r.LastRepetition == db_.GetToday()) {
      Reschedule();
      return;
    }
    if (r.ElementType == etItem) {
      w_.RepeatShownElement();
    } else {
      // A topic is offered its present interval, and 1 if that is zero. Tasks come this way too:
      // they pass etTopic, as AskFirstInterval treats everything but an item alike.
      int32_t interval = r.Interval;
      if (!AskFirstInterval(interval, etTopic)) return;
      w_.View().SetBusyCursor(true);
      db_.ForceRepetition(e, interval, r, false);
      w_.View().SetBusyCursor(false);
    }
    w_.Learning().ClearRepetitionPreview(false);
    ShellSeam->PostElementChanged(e);
    ElementWindowHostSeam->RefreshAnalysisAndWorkload();
  } catch (const std::exception& ex) {
    ShowExceptionError("Error executing repetition of " + db_.ElementCaption(e), ex);
  }
}

void TElementActions::Reschedule() {
  const int32_t e = w_.ElementNo;
  if (e == 0 || !db_.CollectionOpen) return;
  try {
    CommitGraded();
    // Kept unchanged through the rescheduling, because the topic's A-Factor is adjusted from the
    // old interval to the new one.
    const TItemInfo before = db_.ReadItemInfo(e);
    const int32_t today = db_.GetToday();
    // The proposal is the number of days left. Repeated on day 100 with an interval of 30, an
    // element has 20 days left on day 110; on day 140 it is overdue by 10, and the proposal
    // becomes 1. An element that is not memorized gets an interval from the algorithm.
    int32_t interval = before.Status == esMemorized
                           ? std::max(int32_t{before.LastRepetition} + before.Interval - today, 1)
                           : Algorithm.FirstOptimumInterval(0.7);
    if (!ContentsSeam->AskForInterval(interval, 1, MaxRescheduleInterval)) return;
    w_.RescheduleInDays(interval);
    if (before.ElementType == etTopic) {
      // The record holds the A-Factor in thousandths, 1200 for 1.2, while the adjustment and
      // SetAFactor work with the plain factor.
      double afactor = before.AFactor / 1000.0;
      // The new interval is read back from the collection, so the adjustment follows what was
      // really stored and not what was typed.
      AdjustTopicAFactorForIntervalChange(afactor, before.Interval, db_.ReadItemInfo(e).Interval, false);
      db_.SetAFactor(e, afactor);
    }
    w_.SetMode(emPresentation);
  } catch (const std::exception& ex) {
    ShowExceptionError("Error rescheduling " + db_.ElementCaption(e), ex);
  }
}

void TElementActions::ChangePriority(int direction) {
  if (w_.ElementNo == 0) return;
  CommitGraded();
  const int32_t e = w_.ElementNo;
  db_.ChangePriority(e, direction);
  // The new value is said: nothing else on the screen shows it.
  const TItemInfo info = db_.ReadItemInfo(e);
  // An element whose own index is 0 goes by the collection's default, so that default is what is
  // shown.
  const int index = info.ForgettingIndex != 0 ? info.ForgettingIndex : db_.DataRecord.DefaultForgettingIndex;
  char afactor[16];
  std::snprintf(afactor, sizeof afactor, "%.3f", info.AFactor / 1000.0);
  w_.View().SetStatusText(info.ElementType == etTopic
                              ? "Priority: A-Factor " + std::string(afactor) + ", forgetting index " + std::to_string(index) + "%"
                              : "Priority: forgetting index " + std::to_string(index) + "%",
                          false);
}

void TElementActions::AddToDrill() {
  if (CollectionAccess == amReadOnly) return;
  const int32_t e = w_.ElementNo;
  if (e == 0) {
    ShowError("ElementNo=0 at MIDrillClick");
    return;
  }
  if (TQueue* drill = db_.FinalDrillQueue.get()) {
    // Removing first keeps the element from standing in the drill twice; an element already there
    // is queued anew.
    drill->Remove(e);
    drill->Add(e, false);
  }
  w_.Learning().FlashWindowTimes(DrillFlashes, true);
  w_.View().SetStatusText("Added to the final drill", false);
  ElementWindowHostSeam->UpdateStatistics();
  ContentsSeam->ParamsShowElementData(e);
}

void TElementActions::ResetRepetitionHistory() {
  const int32_t e = w_.ElementNo;
  if (e == 0 || CollectionAccess == amReadOnly) return;
  if (AskYesNo("Delete repetition history for " + db_.ElementCaption(e)) == mrYes) db_.DeleteRepetitionHistory(e);
}

// ---------------------------------------------------------------- done and deleting

void TElementActions::DoneOptions() {
  const int32_t e = w_.ElementNo;
  if (e == 0 || !db_.CollectionOpen) return;
  try {
    // Decides what the first option does: an element with children is only dismissed, so that its
    // descendants are not deleted with it.
    const bool childless = !db_.HasChildren(e);
    const std::string answer =
        SelectChecks("Select termination options:", "DCPTr",
                     {childless ? "Delete the element" : "Dismiss the element", "Delete components",
                      "Convert to plain text", "Delete selected text", "Delete repetition history"});
    if (answer.empty()) return;
    ElementWindowHostSeam->RecordActivityTime();
    // The answer holds one character per option in the order of the mask, and only the capital
    // counts as chosen. "DCPTr", the mask itself, would mean the first four options without
    // deleting the history.
    const bool d = answer[0] == 'D', c = answer[1] == 'C', p = answer[2] == 'P', t = answer[3] == 'T';
    const bool r = answer[4] == 'R';
    // Deleting ends the command, as there are then no components or history left to work on.
    if (d && childless) {
      DeleteElement();
      return;
    }
    // With the components gone there is no text left to edit, so this choice overrides the two
    // text options.
    if (c) {
      w_.DeleteAllComponents();
    } else if (w_.HasCurrentComponent()) {
      const int k = w_.CurrentComponent;
      int start = 0, length = 0;
      // The length stays 0 unless deleting the selection was chosen, so no mark is inserted
      // without it. The mark goes in before the conversion to plain text, while the selection
      // still stands.
      if (t) w_.GetSelection(k, start, length);
      if (length > 0) w_.InsertStyledText(k, RemovedTextMark, ptsIgnored);
      if (p) w_.ConvertToPlainText(k, false);
    }
    if (r) {
      db_.DeleteRepetitionHistory(e);
    } else {
      // If the history is kept, "Done" itself leaves an entry in it: a record without a grade that
      // carries the element's present values.
      TItemInfo info = db_.ReadItemInfo(e);
      TRepetitionRecord record{};
      record.Element = e;
      // Capped because the field holds one byte: after 255 repetitions the next number, 256, would
      // wrap to 0.
      record.Repetition = static_cast<uint8_t>(std::min(info.Repetitions + 1, 255));
      record.Lapses = info.Lapses;
      record.Interval = info.Interval;
      record.Date = static_cast<int16_t>(db_.GetToday());
      record.Grade = GradeNone;
      record.AFactor = info.AFactor;
      record.ForgettingIndex = 10;
      record.UFactor = info.UFactor;
      int32_t head = info.HistoryHead;
      db_.RecordRepetition(record, true, head);
      // The item record has to take over the head of the history, or the entry just recorded could
      // not be reached from the element.
      info.HistoryHead = head;
      db_.WriteItemInfo(e, info);
    }
    // Reached only for an element with children, as a childless one was deleted above. It comes
    // last so that the texts and history are settled first, and DismissShown still asks for
    // confirmation.
    if (d) DismissShown();
  } catch (const std::exception& ex) {
    ShowExceptionError("Error executing Done", ex);
  }
}

void TElementActions::DeleteShownElement(bool ask) {
  const int32_t e = w_.ElementNo;
  if (CollectionAccess != amFullAccess || e == 0 || !db_.CollectionOpen) return;
  if (e == 1) {
    // A refusal, not a fault: the root holds the whole collection.
    ShowInformation("Cannot delete the root element\r\nTo empty the collection, delete the elements below it");
    return;
  }
  if (db_.IsDeleted(e)) return;
  ContentsSeam->MakeVisible(e, true);
  // The window lets go of the element before it is deleted and becomes active again below,
  // whichever way the deletion went.
  w_.DeactivateElement();
  // If the tree did not do the deletion, the window deletes the element by its number.
  if (!ElementWindowHostSeam->DeleteTreeElement(e, ask)) w_.DeleteElementByNumber(e, ask);
  w_.ActivateElement(false);
}

void TElementActions::DeleteElement() {
  DeleteShownElement(true);
  w_.Learning().RestoreLearningMode();
}

void TElementActions::SetElementType(uint8_t type) {
  const int32_t e = w_.ElementNo;
  if (e == 0 || CollectionAccess != amFullAccess) return;
  // etTask is the highest type accepted; a larger number is ignored without a message.
  if (type > etTask) return;
  w_.SetMode(emPresentation);
  // The window's edits are stored before the database changes the element, so that the change
  // starts from the current components.
  w_.SaveComponents();
  db_.ChangeElementType(e, type, true, true);
  // A new task still needs its task parameters, so they are opened for editing at once.
  if (type == etTask) w_.EditElementParameters();
  w_.Learning().UpdateButtons();
}

// ---------------------------------------------------------------- leeches

void TElementActions::HandleLeechForget(bool automatic) {
  if (w_.ElementNo == 0) return;
  w_.SetMode(emAnswer);
  // Without automatic there is no dialog: the user has already chosen to forget, and only the
  // position in the queue is asked further on.
  const std::string answer =
      automatic ? SelectChoice("How do you want to handle this leech?", {"F", "D", "R", "C"},
                               {"&Forget for now (i.e. place in the pending queue)",
                                "&Dismiss (i.e. forget for good)", "Make a &repetition", "Cancel auto-forget mode"})
                : "F";
  // A reference, so that a change made below goes straight into the collection's settings.
  uint8_t& leechMode = db_.Settings.LeechMode;
  // Closing the dialog without an answer counts as going on with the repetition.
  if (answer == "R" || answer.empty()) {
    // The repetition runs normally: no leech handling for this question.
    const uint8_t kept = leechMode;
    leechMode = lmNone;
    w_.SetMode(emQuestion);
    leechMode = kept;
    return;
  }
  if (answer == "C") {
    if (leechMode == lmAutoForget && AskYesNo("Cancel auto-forget mode?") == mrYes) {
      leechMode = lmShowDialog;
      w_.SetMode(emQuestion);
    }
    return;
  }
  const int32_t e = w_.ElementNo;
  // Dismissing asks for its own confirmation. Forgetting skips the confirmation, as the answer
  // just given stands for it, but asks for the position.
  if (answer == "D") DismissShown();
  else ForgetElement(true, false);
  ShellSeam->PostElementChanged(e);
  // Outside learning the window stays on this element.
  if (w_.LearningMode != lnNone) w_.GoToNextInLearning();
}

void TElementActions::HandleLeechPostpone(bool automatic) {
  const int32_t e = w_.ElementNo;
  if (e == 0) return;
  const int32_t interval = LeechPostponeInterval;
  // The delay is spread around the leech interval with half of it as the width: 14 is spread with
  // a width of 7. If 8.5 came out, it would round to the even 8, fall below 10 and be replaced by
  // the full 14.
  int32_t days = static_cast<int32_t>(RoundHalfEven(DisperseInterval(interval, interval / 2.0)));
  if (days < MinDispersedLeechDays) days = interval;
  // Fixed before the loop, so the date in the dialog stays the same after the answer has been
  // shown and is the one used for postponing.
  const int32_t day = db_.GetToday() + days;
  std::string answer = "P";
  // "Show answer first" reveals the answer and asks again; other replies end the loop. Without
  // automatic the loop is skipped and the element is postponed at once.
  while (automatic) {
    answer = SelectChoice("How do you want to handle this leech?", {"P", "S", "R", "C"},
                          {"&Postpone until " + db_.DayToString(day), "&Show answer first",
                           "&Continue with repetitions", "Cancel auto-postpone mode"});
    if (answer != "S") break;
    w_.SetMode(emAnswer);
  }
  // An empty reply matches none of the branches and changes nothing.
  if (answer == "R") {
    w_.SetMode(emAnswer);
  } else if (answer == "P") {
    w_.SetMode(emPresentation);
    // Forgetting comes first, without questions, so that the old schedule is gone before the new
    // date is set; in the opposite order the reset would discard that date.
    ForgetElement(false, false);
    db_.Reschedule(e, day);
    ShellSeam->PostElementChanged(e);
    w_.Learning().RestoreLearningMode();
  } else if (answer == "C") {
    uint8_t& leechMode = db_.Settings.LeechMode;
    if (leechMode == lmAutoPostpone && AskYesNo("Cancel auto-postpone mode?") == mrYes) {
      leechMode = lmShowDialog;
      w_.SetMode(emQuestion);
    }
  }
}

}  // namespace kv
