/*
 * Commands on shape, line, script and program components, addressed by a component number counted
 * from 1. An edit checks the number and the type, asks through ComponentChangeKind how the change
 * counts, writes the record, then calls Changed to mark it and reload the viewer. That order
 * matters: a cancelled question must leave the record untouched, and the viewer must load the new
 * value.
 */
#include "element_window/object_components.h"

#include <optional>

#include "collection/component_data.h"
#include "collection/database.h"
#include "element_window/el_wind.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"

namespace kv {

namespace {

bool IsShapeComponent(uint8_t t) { return t == ctEllipse || t == ctRect || t == ctRRect; }
bool IsLineComponent(uint8_t t) { return t == ctDownLine || t == ctUpLine; }

// The record of component k is about to change: asks how when it came with
// a template or a source; nothing when cancelled.
std::optional<uint8_t> ComponentChangeKind(TElWind& w, int k) {
  // An empty result means the user cancelled, and the callers then skip both the write and
  // Changed.
  return w.GetChangeKind(w.ComponentData->IsSourceExtra(k), w.ComponentData->IsTemplateExtra(k));
}

// Call this after the record is written, since Load is what brings the new value to the display. A
// component may have no viewer, hence the test.
void Changed(TElWind& w, int k, uint8_t kind) {
  w.SetModifyStatus(kind);
  if (w.Viewers[k]) w.Viewers[k]->Load();
}

constexpr size_t MaxButtonText = 20;

}  // namespace

void SetBrushStyle(TElWind& w, int k, uint8_t style) {
  // Both a number out of range and a component that is no shape are reported here, while the line
  // commands below return silently.
  if ((k < 1 || k > w.GetComponentNo()) || !IsShapeComponent(w.GetType(k))) {
    ShowError("Wrong element type");
    return;
  }
  if (const std::optional<uint8_t> kind = ComponentChangeKind(w, k)) {
    w.ComponentData->SetShapeStyle(k, style);
    Changed(w, k, *kind);
  }
}

void SetLineWidth(TElWind& w, int k, uint8_t width) {
  if ((k < 1 || k > w.GetComponentNo()) || !IsLineComponent(w.GetType(k))) return;
  try {
    if (const std::optional<uint8_t> kind = ComponentChangeKind(w, k)) {
      w.ComponentData->SetLineWidth(k, width);
      Changed(w, k, *kind);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error updating line object", e);
  }
}

void SetLineStyle(TElWind& w, int k, uint8_t style) {
  if ((k < 1 || k > w.GetComponentNo()) || !IsLineComponent(w.GetType(k))) return;
  try {
    if (const std::optional<uint8_t> kind = ComponentChangeKind(w, k)) {
      w.ComponentData->SetLineStyle(k, style);
      Changed(w, k, *kind);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error updating line object", e);
  }
}

std::string ScriptButtonCaption(TElWind& w, int k, bool running) {
  if ((k < 1 || k > w.GetComponentNo())) return {};
  // Only a running script gets the stop text; a program shows its play text even when running is
  // true.
  if (!running || w.GetType(k) != ctScript) return w.ComponentData->GetPlayButtonText(k);
  const std::string caption = w.ComponentData->GetStopButtonText(k);
  // Without a stop text the button still shows that it stops the script.
  return caption.empty() ? "Stop" : caption;
}

void PlayButtonClick(TElWind& w, int k) {
  if ((k < 1 || k > w.GetComponentNo())) return;
  switch (w.GetType(k)) {
    case ctScript: w.ScriptButtonClick(k); return;
    case ctProgram: w.RunProgram(k); return;
    default: return;  // no other kind has this button
  }
}

void EditButtonText(TElWind& w, int k, bool stopText) {
  if ((k < 1 || k > w.GetComponentNo())) return;
  const uint8_t type = w.GetType(k);
  // A script has both texts, a program only the play text, so asking for a program's stop text
  // does nothing.
  if (type != ctScript && (type != ctProgram || stopText)) return;
  std::string text = stopText ? w.ComponentData->GetStopButtonText(k) : w.ComponentData->GetPlayButtonText(k);
  if (!MessageBoxSeam->InputQuery("Programmed component", stopText ? "Stop button text" : "Play button text", text))
    return;
  // Longer input is cut, not refused: of 25 characters the first 20 are stored. Empty input is
  // stored too.
  if (text.size() > MaxButtonText) text.resize(MaxButtonText);
  if (const std::optional<uint8_t> kind = ComponentChangeKind(w, k)) {
    if (stopText) w.ComponentData->SetStopButtonText(k, text);
    else w.ComponentData->SetPlayButtonText(k, text);
    Changed(w, k, *kind);
  }
}

}  // namespace kv
