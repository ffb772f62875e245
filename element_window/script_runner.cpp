/*
 * Drives one script at a time as a loop of steps and waits. Run or an accepted event takes a step
 * in the engine, and Follow turns the step's wait into a timer request or into idling. waiting_
 * names the event that may resume the script, so a late or unrelated event is ignored.
 */
#include "element_window/script_runner.h"

namespace kv {

TScriptRunResult TScriptRunner::Click(int component, const std::string& text) {
  if (Running() && engine_.Component() == component) {
    StopAll();
    return TScriptRunResult::Stopped;
  }
  return Run(text, component);
}

TScriptRunResult TScriptRunner::Run(const std::string& text, int component) {
  // Asked before anything is stopped, so a blocked run leaves the current script going.
  if (host_.BlockPlayers()) return TScriptRunResult::Blocked;
  StopAll();
  host_.StopMedia();
  engine_.Load(SplitScriptText(text), component);
  if (component != 0) host_.SetScriptButtonState(component, true);
  Follow(engine_.Start());
  return TScriptRunResult::Started;
}

void TScriptRunner::StopAll() {
  timer_.Cancel();
  engine_.Stop();
  waiting_ = TScriptWait::Stopped;
}

void TScriptRunner::TimerFired() {
  if (!Running() || (waiting_ != TScriptWait::NextStep && waiting_ != TScriptWait::Timer)) return;
  timer_.Cancel();
  Follow(engine_.Step());
}

void TScriptRunner::PlaybackEnded() {
  if (!Running() || waiting_ != TScriptWait::Playback) return;
  engine_.ClearPlayPending();
  Follow(engine_.Step());
}

void TScriptRunner::GradeGiven() {
  if (!Running() || waiting_ != TScriptWait::Grade) return;
  Follow(engine_.Step());
}

void TScriptRunner::Follow(TScriptStep step) {
  // A step can end the script; the engine's state then overrides the wait it returned.
  waiting_ = engine_.Running() ? step.Wait : TScriptWait::Stopped;
  switch (waiting_) {
    case TScriptWait::NextStep: timer_.Schedule(1); break;
    case TScriptWait::Timer: timer_.Schedule(step.Milliseconds); break;
    case TScriptWait::Playback:
    case TScriptWait::Grade:
    case TScriptWait::Forever: break;
    case TScriptWait::Stopped: timer_.Cancel(); break;
  }
}

}  // namespace kv
