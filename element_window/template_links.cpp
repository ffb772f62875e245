#include "element_window/template_links.h"

#include <stdexcept>

#include "collection/database.h"
#include "foundation/errors.h"
#include "registries/template_registry.h"

namespace kv {

int32_t GetElementTemplate(TDatabase& db, int32_t element) {
  try {
    const TItemInfo info = db.GetItemInfo(element);
    return info.Status == esDeleted ? 0 : info.Template;
  } catch (const std::exception& e) {
    ShowExceptionError("Error reading template for " + db.ElementCaption(element), e);
    return 0;
  }
}

void SetElementTemplate(TDatabase& db, int32_t element, int32_t member) {
  try {
    TItemInfo info = db.ReadItemInfo(element);
    if (info.Template == member) return;
    if (IRegistry* templates = db.GetRegistry(rkTemplate)) {
      int32_t old = info.Template, user = element;
      if (old > 0) templates->RemoveMemberUser(old, user);
      int32_t m = member;
      if (m > 0) templates->AddMemberUser(m, element);
    }
    info.Template = member;
    db.WriteItemInfo(element, info);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set element template " + std::to_string(element), e);
  }
}

bool LoadTemplateData(TDatabase& db, int32_t member, TComponentData& data) {
  IRegistry* templates = db.GetRegistry(rkTemplate);
  if (member <= 0 || !templates || templates->IsMemberDeleted(member)) return false;
  int32_t slot = templates->GetMemberSlot(member);
  if (slot < 0) return false;
  data.LoadComponentData(0, "", slot);
  return true;
}

int32_t OverwriteTemplate(TDatabase& db, int32_t member, TComponentData& data, bool allOptions,
                          TComponentData& source) {
  IRegistry* templates = db.GetRegistry(rkTemplate);
  if (!templates) {
    ShowError("Cannot overwrite template data\r\nNo template registry");
    return -1;
  }
  return OverwriteTemplateData(*templates, member, data, allOptions, source);
}

}  // namespace kv
