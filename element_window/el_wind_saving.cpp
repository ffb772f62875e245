// The change bits of the shown element and saving them to the element, its
// template, or the element alone after it leaves the template.
#include "collection/database.h"
#include "collection/session_recovery.h"
#include "element_window/template_links.h"
#include "element_window/el_wind.h"
#include "foundation/choice_dialogs.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/stepwise_change.h"

namespace kv {

namespace {
// Said with a save refused before its first write: the window keeps what it
// would have written, and the next save tries it again.
constexpr const char* ChangesWaitInTheWindow =
    "The changes wait in the element window for its next save; showing another element or closing the collection "
    "before a save succeeds loses them";
}  // namespace

void TElWind::SetModifyStatus(uint8_t bits) {
  try {
    if (bits == 0) {
      ComponentData->Modified = false;
      ModifyStatus = 0;
      SaveRefusalTold.clear();  // nothing waits
      return;
    }
    uint8_t extras = ComponentData->Parameters.TemplateFlags;
    const uint8_t next = AddModifyBits(ModifyStatus, bits, TemplateUsed != 0, extras);
    if (next == ModifyStatus) return;
    ComponentData->Modified = true;
    ModifyStatus = next;
    ComponentData->Parameters.TemplateFlags = extras;
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting modified status of the element", e);
  }
}

TElWind::TChangeScope TElWind::AskTemplateChangeScope() {
  if (TemplateUsed <= 0) return TChangeScope::ThisElement;
  const std::string answer = SelectChoice("What do you want to change?", {"L", "G"},
                                          {"Modify only this &element", "Modify &all elements using this template"});
  if (answer == "L") return TChangeScope::ThisElement;
  return answer == "G" ? TChangeScope::AllElements : TChangeScope::Cancelled;
}

std::optional<uint8_t> TElWind::GetChangeKind(bool sourceExtra, bool templateExtra) {
  const bool templateUsed = TemplateUsed != 0;
  bool onlyThis = false;
  if (templateUsed && !sourceExtra) {
    const TChangeScope scope = AskTemplateChangeScope();
    if (scope == TChangeScope::Cancelled) return std::nullopt;
    onlyThis = scope == TChangeScope::ThisElement;
  }
  return ChangeKind(templateUsed, sourceExtra, templateExtra, onlyThis);
}

void TElWind::SaveComponents() {
  if (Access() != amFullAccess || !Shown() || !CollectionOpen()) return;
  // The element's texts, its slot and record, and its template are one
  // change: the first refused write stops it, said once.
  const bool alone = !InStepwiseChange();
  TStepwiseChange change;
  // Uses counted for what waits here (texts counted as typed) are named by
  // no stored slot until a save succeeds: a refused one leaves them to the
  // next opening, which recounts what the session's journal noted.
  const auto leaveCountedUses = [this] {
    if (ComponentData->UsesCountedAhead()) LeaveSessionToRecovery(db_);
  };
  try {
    SaveEditors();
    if (!ComponentData->Modified && ModifyStatus != 0)
      ShowInformation("ModifyStatus indicates change while ComponentData is unchanged!");
    if (ComponentData->Modified && ModifyStatus == 0) ModifyStatus = mbElement;
    if (!ComponentData->Modified || ModifyStatus == 0) return;
    if (ModifyStatus & (mbOnlyThisElement | mbLeaveTemplate)) SetTemplate(0);
    const TItemInfo info = db_.GetItemInfo(ElementNo);
    if (info.Status == esDeleted) {
      ShowError("Saving data for a deleted element\r\n" + ElementCaption());
      return;
    }
    bool hasTemplate = info.Template > 0;
    uint8_t status = ModifyStatus;
    if (SourceView) {
      hasTemplate = false;
      status &= static_cast<uint8_t>(~mbTemplate);
    }
    if (TemplateUsed != info.Template)
      ShowError("Wrong template data\r\nTemplateUsed=" + std::to_string(TemplateUsed) +
                "\r\nItemInfo.Template=" + std::to_string(info.Template));
    TComponentData own(host_), templateData(host_), merged(host_);
    db_.MergeComponentData(ElementNo, own, merged, templateData);
    bool saved = true;
    if (status & mbElement) {
      if (hasTemplate) {
        own.ImportTemplateContent(*ComponentData, 2);
        // The element's own background stands above its template's, so a
        // background set under a template survives the next loading.
        if (status & mbParameters) {
          own.Parameters.BackgroundImage = ComponentData->Parameters.BackgroundImage;
          own.Parameters.BackgroundStyle = ComponentData->Parameters.BackgroundStyle;
        }
      } else {
        own.MergeComponentData(*ComponentData, true);
      }
      own.ParentElement = ElementNo;
      own.Modified = true;
      saved = own.Save(ElementNo);
    }
    if (saved && (status & mbTemplate) && hasTemplate) {
      // The template keeps its own links; the window gives the look.
      merged.Parameters = templateData.Parameters;
      merged.MergeComponentData(*ComponentData, false);
      OverwriteTemplate(db_, info.Template, merged, status & mbTemplateForAll, templateData);
    }
    own.DisposeComponents();
    templateData.DisposeComponents();
    merged.DisposeComponents();
    // A save refused (and reported) leaves the change in the window, and
    // what it let go still named by the stored slot.
    if (!saved) {
      leaveCountedUses();
      return;
    }
    ComponentData->Modified = false;
    // The saved slot (or template) no longer names what the window let go.
    ComponentData->ReleaseHeld();
    SetModifyStatus(0);
  } catch (const std::exception& e) {
    leaveCountedUses();
    const std::string what = "Cannot save components at " + ElementCaption();
    // Within a larger change the save is told here, as that change goes on.
    if (!alone) {
      ShowExceptionError(what, e);
      return;
    }
    // Refused again as it was told, the changes still waiting here.
    const std::string told = what + "\n" + e.what();
    if (told == SaveRefusalTold) return;
    change.Failed(what, e, ChangesWaitInTheWindow);
    if (!WritesStopped()) SaveRefusalTold = told;
  }
}

void TElWind::ImposeTemplateData() {
  if (Access() != amFullAccess || !Shown() || TemplateUsed == 0) return;
  try {
    TComponentData stored(host_);
    stored.LoadElement(ElementNo);
    ComponentData->RegisterMembers();
    ComponentData->ClearExtraMarks(false);
    ComponentData->ParentElement = ElementNo;
    ComponentData->Modified = true;
    ComponentData->Save(ElementNo);
    // The stored slot's members go once the new slot names what it keeps:
    // a crash before leaves a use too many, never a deleted text named.
    stored.UnregisterMembers();
    stored.DisposeComponents();
    SetTemplate(0);
    ModifyStatus = 0;
  } catch (const std::exception& e) {
    ShowExceptionError("Error imposing template data", e);
  }
}

void TElWind::ImposeTemplate(bool ask, bool askDetach) {
  if (Access() != amFullAccess || !Shown()) return;
  try {
    const int32_t member = db_.GetTemplate(ElementNo);
    if (ask) {
      std::string name;
      if (IRegistry* templates = db_.GetRegistry(rkTemplate); templates && member > 0) {
        int32_t m = member;
        templates->GetMemberName(m, name);
      }
      if (AskYesNoCancel("Overwrite source data with the current template?\r\nTemplate=" + name) != mrYes) return;
    }
    SaveComponents();
    ImposeTemplateData();
    if (askDetach && AskYesNo("Detach the template?") != mrYes) SetTemplate(member);
  } catch (const std::exception& e) {
    ShowExceptionError("Error imposing template", e);
  }
}

}  // namespace kv
