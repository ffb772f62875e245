/*
 * Shows a template's components in an element window and writes edits back to the template
 * registry. TemplateMember is the target of each save, so the old components are stored and
 * destroyed before it changes. Storing components or the type needs full access.
 */
#include "element_window/template_el_wind.h"

#include "collection/database.h"
#include "element_window/template_links.h"
#include "foundation/collection_access.h"
#include "foundation/errors.h"

namespace kv {

TTemplateElWind::~TTemplateElWind() {
  if (TemplateMember <= 0) return;
  // An exception that left a destructor would end the program, so a failed save is reported here.
  try {
    SaveComponents();
    DestroyComponents();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot store template #" + std::to_string(TemplateMember), e);
  }
}

void TTemplateElWind::ShowTemplate(int32_t member) {
  try {
    DeactivateElement();
    ElementNo = 0;
    ResetElementState();
    ElementMode = emPresentation;
    SaveComponents();
    DestroyComponents();
    TemplateMember = member;
    LoadTemplateData(Db(), member, *ComponentData);
    // Loading is not an edit; without this the next SaveComponents could write back an unchanged
    // template.
    ComponentData->Modified = false;
    ApplyElementParameters(false);
    CreateComponents();
    SetMode(emPresentation);
  } catch (const std::exception& e) {
    ShowExceptionError("Error loading template #" + std::to_string(member), e);
  }
}

uint8_t TTemplateElWind::GetElementType() {
  IRegistry* templates = Db().GetRegistry(rkTemplate);
  int32_t member = TemplateMember;
  if (!templates || member <= 0) return etNeutral;
  return templates->GetMemberFormat(member);
}

void TTemplateElWind::SetElementType(uint8_t type, bool) {
  IRegistry* templates = Db().GetRegistry(rkTemplate);
  if (!templates || TemplateMember <= 0 || CollectionAccess != amFullAccess || type > etTask) return;
  try {
    templates->SetMemberFormat(TemplateMember, type);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set the type of template #" + std::to_string(TemplateMember), e);
  }
  View().RefreshCommands();
}

void TTemplateElWind::SaveComponents() {
  if (TemplateMember <= 0 || CollectionAccess != amFullAccess) return;
  // Editors are saved before Modified is read, so that changes they hand over count in this save.
  SaveEditors();
  if (!ComponentData->Modified) return;
  ComponentData->ParentElement = 0;
  ComponentData->SaveAsTemplate(TemplateMember);
  ComponentData->Modified = false;
  ModifyStatus = 0;
}

}  // namespace kv
