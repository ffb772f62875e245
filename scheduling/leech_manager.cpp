/*
 * Turns an element's lapses and interval into the figures and colours of the leech dialog, and its
 * buttons into calls on the host or messages to the element window. The constructor takes one
 * snapshot of the element and of the leech settings. Ticking boxes then changes Choices alone,
 * until Close writes them to the settings it is given. The postponement interval is a global, so
 * it outlasts each dialog.
 */
#include "scheduling/leech_manager.h"

#include <algorithm>
#include <cmath>

#include "collection/collection_ini.h"
#include "collection/database.h"
#include "collection/contents_services.h"
#include "foundation/errors.h"
#include "foundation/message_bus.h"

namespace kv {

int32_t LeechPostponeInterval = 50;

double LapsesBarFill(int lapses, int threshold) {
  // Holding b below MaxLeechLapses keeps the divisor at 1 or more: threshold 40 becomes 29, and 30
  // lapses then give 1/1.
  const int b = std::min(threshold, MaxLeechLapses - 1);
  const int l = std::clamp(lapses, b, MaxLeechLapses);
  return static_cast<double>(l - b) / (MaxLeechLapses - b);
}

double IntervalBarRest(int interval) {
  if (interval <= 1) return 0;
  return std::min(1.0, std::log(interval) / std::log(FullLeechInterval));
}

TLeechColors LeechColors(bool fullLeech) {
  constexpr uint32_t Yellow = 0xFFFF00, Orange = 0xFFA500, Black = 0x000000;
  constexpr uint32_t Red = 0xFF0000, Blue = 0x0000FF, White = 0xFFFFFF;
  return fullLeech ? TLeechColors{Yellow, Orange, Black} : TLeechColors{Red, Blue, White};
}

void TLeechChoices::Tick(TBox box, bool checked) {
  // TBox values index this array, so its order must match the enumerators.
  bool* boxes[] = {&AutoPostpone, &AutoForget, &SemiLeeches};
  *boxes[box] = checked;
  if (!checked) return;
  for (int i = 0; i < 3; ++i)
    if (i != box) *boxes[i] = false;
}

TLeechManager::TLeechManager(TDatabase& db, int32_t element, ILeechHost& host)
    : db_(db), element_(element), host_(host) {
  try {
    const TItemInfo r = db.GetItemInfo(element);
    // The text shows the capped count too: 40 stored lapses read "Lapses: 30".
    lapses_ = std::min<int>(r.Lapses, MaxLeechLapses);
    interval_ = r.Interval;
    fullLeech_ = db.PassesFilter(element, false);
  } catch (const std::exception& e) {
    // After a failed read the dialog still gets a manager; members not yet read keep their
    // defaults, fullLeech_ = true among them.
    ShowExceptionError("Cannot read the leech " + db.ElementCaption(element), e);
  }
  threshold_ = ContentsSeam->LeechThreshold();
  Choices.SemiLeeches = db.Settings.HuntSemiLeeches;
  Choices.AutoPostpone = db.Settings.LeechMode == lmAutoPostpone;
  Choices.AutoForget = db.Settings.LeechMode == lmAutoForget;
}

void TLeechManager::ShowAnswer() {
  host_.ShowAnswer();
  answerShown_ = true;
}

void TLeechManager::Grade(uint8_t grade) {
  host_.Grade(grade);
  graded_ = true;
}

void TLeechManager::Continue() {
  if (host_.CommitRepetition()) PostUserMessage(TWindowId::ElementWindow, UM_Learn);
}

void TLeechManager::Edit() { PostUserMessage(TWindowId::ElementWindow, UM_EditingMode); }
void TLeechManager::Forget() { PostUserMessage(TWindowId::ElementWindow, UM_ForgetLeech); }
void TLeechManager::Dismiss() {
  // UM_DismissElement carries no element number, so the window must be sent to this element first.
  PostUserMessage(TWindowId::ElementWindow, UM_GoToElement, 0, element_);
  PostUserMessage(TWindowId::ElementWindow, UM_DismissElement);
}
void TLeechManager::Delete() { PostUserMessage(TWindowId::ElementWindow, UM_DeleteElement); }
void TLeechManager::Postpone() { PostUserMessage(TWindowId::ElementWindow, UM_PostponeLeech); }
void TLeechManager::Reschedule() {
  host_.Reschedule();
  PostUserMessage(TWindowId::ElementWindow, UM_Learn);
}
void TLeechManager::Parameters() { host_.OpenParameters(); }

void TLeechManager::AskPostponeInterval() {
  int32_t days = LeechPostponeInterval;
  // The box edits a copy, so the global changes only when GetIntValue reports success.
  if (GetIntValue("Postpone interval", days, MinLeechPostponeInterval, MaxLeechPostponeInterval))
    LeechPostponeInterval = days;
}

void TLeechManager::SaveLayout() { host_.SaveLayout(); }

void TLeechManager::Close(TCollectionSettings& settings) const {
  // With neither box ticked the stored mode stands; with both, auto-postpone wins.
  if (Choices.AutoPostpone) {
    settings.LeechMode = lmAutoPostpone;
  } else if (Choices.AutoForget) {
    settings.LeechMode = lmAutoForget;
  }
  settings.HuntSemiLeeches = Choices.SemiLeeches;
}

}  // namespace kv
