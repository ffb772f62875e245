// Display controls and frames of components: their places, the shadow, new
// slot members, the display-at and play-at sets, the play-on-click item, and
// refilling controls after a member changed.
#include "collection/contents_services.h"
#include "collection/database.h"
#include "element_window/el_wind.h"
#include "element_window/text_document.h"
#include "foundation/choice_dialogs.h"
#include "foundation/errors.h"
#include "foundation/text_filters.h"
#include "foundation/text_utils.h"
#include "registries/registry.h"

namespace kv {

namespace {

// Keeps the controls of a component in step with its data. Bounds are stored without the scroll
// position, which is taken off when a viewer or shadow is placed. New display and play sets are
// stored and the current state is then applied again, which brings the controls up to date. After
// a member changed, ReloadEditor refills the frame and ReloadViewer the display control, both
// passing over components that use another member unless forced. AddNewSlot names and registers a
// new member for the current component.
std::string KindName(uint8_t kind) {
  switch (kind) {
    case rkText: return "HTML";
    case rkScript: return "Script";
    case rkOLE: return "OLE Object";
    default: return "Unknown";
  }
}

// The first count characters of a UTF-8 text.
std::string FirstCharacters(const std::string& utf8, size_t count) {
  size_t at = 0;
  // Each round takes one lead byte and the continuation bytes 10xxxxxx behind it, so no character
  // is cut in half: with count 1 the bytes C3 A9 41 give 2.
  for (size_t n = 0; at < utf8.size() && n < count; ++n) {
    ++at;
    while (at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80) ++at;
  }
  return utf8.substr(0, at);
}

}  // namespace

bool TElWind::PlaceViewer(int k) {
  if (!ValidComponent(k) || !Viewers[k]) return false;
  int sx = 0, sy = 0;
  view_.GetScrollPosition(sx, sy);
  TRect r = GetComponentBounds(k);
  r.Left -= sx;
  r.Top -= sy;
  // Compared before placed_ is overwritten, so the result tells whether the viewer moved since the
  // last call, by scrolling as well as by new bounds.
  const bool changed = !(placed_[k] == r);
  placed_[k] = r;
  Viewers[k]->SetBounds(r);
  return changed;
}

TRect TElWind::ShadowBounds(int k) {
  int sx = 0, sy = 0;
  view_.GetScrollPosition(sx, sy);
  const TRect r = GetComponentBounds(k);
  return {r.Left - sx + 7, r.Top - sy + 7, r.Width, r.Height};
}

bool TElWind::SetComponentBounds(int k, int left, int top, int width, int height) {
  if (!ValidComponent(k)) return false;
  const bool changed = ComponentData->SetComponentBounds(k, left, top, width, height);
  if (Editors[k]) PlaceEditor(k);
  return changed;
}

bool TElWind::AddNewSlot(uint8_t kind, int32_t& member) {
  // member is both input and result: it must come in as 0, so a number already held is not
  // replaced by a new one.
  if (member != 0) {
    ShowError("AddNewSlot called with Posit<>0");
    return false;
  }
  try {
    // The element's own title, not the number it shows without one.
    std::string name = db_.GetItemInfo(ElementNo).Title > 0 ? db_.GetTitleText(ElementNo) : std::string();
    MakeTitleLine(name);
    // Text components are tried in order until one gives a name that is not empty after
    // MakeTitleLine; the kind's name is the last resort.
    for (int k = 1; k <= GetComponentNo() && name.empty(); ++k)
      if (IsTextKind(k)) {
        name = ComponentData->GetComponentText(k);
        MakeTitleLine(name);
      }
    if (name.empty()) name = KindName(kind);
    // An element 12 titled "Rivers" with component 2 current gives "Rivers: 12.2". Longer titles
    // are cut to 25 characters before the numbers are added, so the numbers stay whole.
    name = FirstCharacters(name, 25) + ": " + std::to_string(ElementNo) + "." + std::to_string(CurrentComponent);
    auto* registry = dynamic_cast<TRegistry*>(db_.GetRegistry(kind));
    if (!registry) throw std::runtime_error("No registry of the kind");
    member = registry->AddMemberWithNewSlot(name);
    return member != 0;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot add new slot: " + KindName(kind), e);
    return false;
  }
}

void TElWind::SetDisplayAt(int k, TDisplayAt set) {
  StoreAndReapply(k, "Cannot set Display At status for ", [&] { ComponentData->SetDisplayAt(k, set); });
}

void TElWind::SetPlayAt(int k, TDisplayAt set) {
  StoreAndReapply(k, "Cannot set Play At status for ", [&] { ComponentData->SetPlayAt(k, set); });
}

void TElWind::StoreAndReapply(int k, const char* failure, const std::function<void()>& store) {
  if (!ValidComponent(k)) return;
  try {
    store();
    // The component's state applied again shows or plays it by the new set.
    SetComponentState(k, GetComponentState(k));
  } catch (const std::exception& e) {
    ShowExceptionError(failure + DescribeComponent(k), e);
  }
}

bool TElWind::ClickPlayMenuVisible(int k) {
  // An invalid number becomes ctNone before GetType is asked, and so falls to the default.
  switch (ValidComponent(k) ? GetType(k) : static_cast<uint8_t>(ctNone)) {
    case ctText: case ctImage: case ctEllipse: case ctRect: case ctRRect: case ctRTF: case ctOLE: return true;
    default: return false;
  }
}

std::string TElWind::ClickPlayCaption(int k) {
  try {
    const uint8_t play = ValidComponent(k) ? ComponentData->GetClickPlay(k) : 0;
    return play == 0 ? "P&lay None On Click" : "P&lay " + std::to_string(play) + " On Click";
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set ClickPlay menu", e);
    return {};
  }
}

void TElWind::SynchButtonClick(bool down) {
  if (down && Shown()) ContentsSeam->MakeVisible(ElementNo, true);
}

bool TElWind::SelectHTMLFilters() {
  // The defaults are set before the question, so a cancel drops the letters of an earlier choice
  // too.
  HtmlFilterOptions = DialogHtmlFilterOptions;
  const std::string answer =
      SelectChecks("Select HTML codes to be filtered:", DialogHtmlFilterOptions,
                   {"Scripts", "Buttons", "Style", "IFrames", "Spacing", "Comments", "Flat Tables", "Bulleted Tables",
                    "Fonts"});
  if (answer.empty()) return false;
  HtmlFilterOptions = answer;
  return true;
}

void TElWind::ReloadEditor(int k, int32_t member, bool force, uint8_t kind) {
  if (!ValidComponent(k) || !Editors[k]) return;
  try {
    // Without force the frame is refilled only if the component uses the changed member; kind
    // picks which of its members is compared.
    if (!force && ComponentData->GetComponentMember(k, kind) != member) return;
    const uint8_t type = GetType(k);
    if (kind == rkText) {
      // These types take plain text in a memo, and the font is applied again after it; RTF and
      // HTML load their content through LoadViewer.
      if (type == ctText || type == ctSpell || type == ctSound) {
        if (TTextDocument* memo = Editors[k]->MemoDocument()) memo->SetPlainText(ComponentData->GetComponentText(k));
        ReloadEditorFont(k);
      } else if (type == ctRTF || type == ctHTML) {
        LoadViewer(k);
      }
    } else if (kind == rkFont) {
      ReloadEditorFont(k);
    } else if (kind == rkImage || kind == rkVideo || kind == rkOLE) {
      LoadViewer(k);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot reload editor", e);
  }
}

void TElWind::ReloadViewer(int k, int32_t member, bool force, uint8_t kind) {
  if (!ValidComponent(k) || !Viewers[k]) return;
  if (!force && ComponentData->GetComponentMember(k, kind) != member) return;
  if (kind == rkFont) ReloadViewerFont(k);
  else LoadViewer(k);
}

}  // namespace kv
