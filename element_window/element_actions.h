#pragma once
// The learning status of the shown element changed from the element window:
// remember, forget, dismiss (a task into its tasklist's archive), delete,
// execute a repetition ahead of schedule, reschedule, priority, the final
// drill, the repetition history, "Done", the element type and the answers
// to the leech alerts. Each first stores a graded repetition that is not
// stored yet and refreshes the windows that show the element.
#include <cstdint>

namespace kv {

class TDatabase;
class TElWind;

class TElementActions {
 public:
  TElementActions(TElWind& window, TDatabase& db);
  TElementActions(const TElementActions&) = delete;
  TElementActions& operator=(const TElementActions&) = delete;

  // ---- the operations --------------------------------------------------------------
  // Pending to memorized; a memorized element is forgotten first. With
  // askInterval the first interval is asked (preset by the algorithm).
  void Memorize(bool askInterval);
  // Interval <= 0 is preset: an item's interval after a grade of 4, else 1;
  // then asked within 1..730. False when the user cancelled.
  bool AskFirstInterval(int32_t& interval, uint8_t elementType);
  // Back into the pending queue: at a chosen position (position 100 is
  // offered during learning, the end otherwise) or at the end.
  void ForgetElement(bool askPosition, bool askConfirm);
  void DismissShown();
  bool DismissElement(int32_t element, bool ask);
  void DismissTask();
  // A repetition today: an item through the question, a topic or task
  // forced with a chosen interval; an element already repeated today is
  // rescheduled instead.
  void ExecuteShownRepetition();
  void Reschedule();
  void ChangePriority(int direction);
  void AddToDrill();
  void DoneOptions();
  // Deletes the shown element with its descendants (full access only).
  void DeleteShownElement(bool ask);
  // "Delete element", the Del key and UM_DeleteElement.
  void DeleteElement();
  void ResetRepetitionHistory();
  // Browsing mode, then the element becomes an item, topic or task.
  void SetElementType(uint8_t type);
  void HandleLeechForget(bool automatic);
  void HandleLeechPostpone(bool automatic);

  // ---- the commands of the menu, keys and buttons ------------------------------------
  // The five that change the learning status do nothing in a read-only
  // collection and leave a review mode running afterwards.
  void MemorizeCommand(bool askInterval);
  void ForgetCommand(bool askPosition, bool askConfirm);
  void DismissCommand();
  void ExecuteRepetitionCommand();
  void RescheduleCommand();

 private:
  // Stores a graded repetition; when one was stored the element data
  // window shows the element.
  void CommitGraded();
  template <class F>
  void StatusCommand(F run);

  TElWind& w_;
  TDatabase& db_;
};

}  // namespace kv
