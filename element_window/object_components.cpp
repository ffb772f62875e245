#include "element_window/object_components.h"

#include <optional>

#include "collection/component_data.h"
#include "collection/database.h"
#include "element_window/el_wind.h"
#include "element_window/registry_links.h"
#include "element_window/script_runner.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"

namespace kv {

namespace {

bool IsShape(uint8_t t) { return t == ctEllipse || t == ctRect || t == ctRRect; }
bool IsLine(uint8_t t) { return t == ctDownLine || t == ctUpLine; }

// The record of component k is about to change: asks how when it came with
// a template or a source; nothing when cancelled.
std::optional<uint8_t> ChangeKind(TElWind& w, int k) {
  return w.GetChangeKind(w.ComponentData->IsSourceExtra(k), w.ComponentData->IsTemplateExtra(k));
}

void Changed(TElWind& w, int k, uint8_t kind) {
  w.SetModifyStatus(kind);
  if (w.Viewers[k]) w.Viewers[k]->Load();
}

constexpr size_t MaxButtonText = 20;

}  // namespace

// The fallback runner: this build has no script language.
bool IScriptRunner::StartScript(TElWind&, int, int32_t) {
  ShowError("Cannot run the script: scripts are not available in this version");
  return false;
}
bool IScriptRunner::ScriptRunning(TElWind&, int) { return false; }
void IScriptRunner::StopScript(TElWind&, int) {}
bool IScriptRunner::EditScript(TElWind&, int, int32_t&) {
  ShowError("Cannot edit the script: the script editor is not available in this version");
  return false;
}

namespace {
IScriptRunner NoScripts;
}  // namespace
TSeam<IScriptRunner> ScriptRunnerSeam(&NoScripts);

void SetBrushStyle(TElWind& w, int k, uint8_t style) {
  if ((k < 1 || k > w.GetComponentNo()) || !IsShape(w.GetType(k))) {
    ShowError("Wrong element type");
    return;
  }
  if (const std::optional<uint8_t> kind = ChangeKind(w, k)) {
    w.ComponentData->SetShapeStyle(k, style);
    Changed(w, k, *kind);
  }
}

void SetLineWidth(TElWind& w, int k, uint8_t width) {
  if ((k < 1 || k > w.GetComponentNo()) || !IsLine(w.GetType(k))) return;
  try {
    if (const std::optional<uint8_t> kind = ChangeKind(w, k)) {
      w.ComponentData->SetLineWidth(k, width);
      Changed(w, k, *kind);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error updating line object", e);
  }
}

void SetLineStyle(TElWind& w, int k, uint8_t style) {
  if ((k < 1 || k > w.GetComponentNo()) || !IsLine(w.GetType(k))) return;
  try {
    if (const std::optional<uint8_t> kind = ChangeKind(w, k)) {
      w.ComponentData->SetLineStyle(k, style);
      Changed(w, k, *kind);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error updating line object", e);
  }
}

std::string ScriptButtonCaption(TElWind& w, int k) {
  if ((k < 1 || k > w.GetComponentNo())) return {};
  if (w.GetType(k) == ctScript && ScriptRunnerSeam->ScriptRunning(w, k)) return w.ComponentData->GetStopButtonText(k);
  return w.ComponentData->GetPlayButtonText(k);
}

void SetScriptButtonState(TElWind& w, int k, bool) {
  // The caption follows the runner's state; the control reads it again.
  if ((k >= 1 && k <= w.GetComponentNo()) && w.Viewers[k]) w.Viewers[k]->Load();
}

void TerminateScripts(TElWind& w) {
  try {
    for (int k = 1; k <= w.GetComponentNo(); ++k) {
      if (w.GetType(k) != ctScript || !ScriptRunnerSeam->ScriptRunning(w, k)) continue;
      ScriptRunnerSeam->StopScript(w, k);
      SetScriptButtonState(w, k, false);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error terminating scripts", e);
  }
}

bool LaunchScript(TElWind& w, int k) {
  try {
    if (w.Db().Settings.BlockPlayers || (k < 1 || k > w.GetComponentNo()) || w.GetType(k) != ctScript) return false;
    const int32_t member = w.ComponentData->GetScriptMember(k);
    if (member <= 0) return false;
    TerminateScripts(w);
    for (int i = 1; i <= w.GetComponentNo(); ++i)
      if (const uint8_t t = w.GetType(i); (t == ctSound || t == ctVideo) && w.Viewers[i]) w.Viewers[i]->Stop();
    const bool started = ScriptRunnerSeam->StartScript(w, k, member);
    SetScriptButtonState(w, k, started);
    return started;
  } catch (const std::exception& e) {
    ShowExceptionError("Error launching the script", e);
    return false;
  }
}

void PlayButtonClick(TElWind& w, int k) {
  if ((k < 1 || k > w.GetComponentNo())) return;
  switch (w.GetType(k)) {
    case ctScript:
      if (ScriptRunnerSeam->ScriptRunning(w, k)) {
        ScriptRunnerSeam->StopScript(w, k);
        SetScriptButtonState(w, k, false);
      } else {
        LaunchScript(w, k);
      }
      return;
    case ctProgram: w.RunProgram(k); return;
    default: return;  // no other kind has this button
  }
}

void EditButtonText(TElWind& w, int k, bool stopText) {
  if ((k < 1 || k > w.GetComponentNo())) return;
  const uint8_t type = w.GetType(k);
  if (type != ctScript && (type != ctProgram || stopText)) return;
  std::string text = stopText ? w.ComponentData->GetStopButtonText(k) : w.ComponentData->GetPlayButtonText(k);
  if (!MessageBoxSeam->InputQuery("Programmed component", stopText ? "Stop button text" : "Play button text", text))
    return;
  if (text.size() > MaxButtonText) text.resize(MaxButtonText);
  if (const std::optional<uint8_t> kind = ChangeKind(w, k)) {
    if (stopText) w.ComponentData->SetStopButtonText(k, text);
    else w.ComponentData->SetPlayButtonText(k, text);
    Changed(w, k, *kind);
  }
}

void EditScript(TElWind& w, int k) {
  if ((k < 1 || k > w.GetComponentNo()) || w.GetType(k) != ctScript) return;
  int32_t member = w.ComponentData->GetScriptMember(k);
  if (member <= 0) {
    member = 0;
    if (!w.AddNewSlot(rkScript, member)) return;  // reported; no editor opens
    EstablishRegistryLink(w, k, rkScript, member);
  }
  const int32_t before = member;
  if (ScriptRunnerSeam->EditScript(w, k, member) && member != before && member > 0)
    EstablishRegistryLink(w, k, rkScript, member);
}

}  // namespace kv
