#include "element_window/template_el_wind.h"

#include "collection/database.h"
#include "element_window/template_links.h"
#include "foundation/errors.h"

namespace kv {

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

void TTemplateElWind::SaveComponents() {
  if (TemplateMember <= 0 || CollectionAccess != amFullAccess) return;
  SaveEditors();
  if (!ComponentData->Modified) return;
  ComponentData->ParentElement = 0;
  ComponentData->SaveAsTemplate(TemplateMember);
  ComponentData->Modified = false;
  ModifyStatus = 0;
}

}  // namespace kv
