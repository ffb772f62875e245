/*
 * Finds the template registry in the database and passes its members on to be loaded or
 * overwritten. Both functions check for a missing registry first: loading returns false quietly,
 * overwriting reports it and returns -1.
 */
#include "element_window/template_links.h"

#include <stdexcept>

#include "collection/database.h"
#include "foundation/errors.h"
#include "registries/template_registry.h"

namespace kv {

bool LoadTemplateData(TDatabase& db, int32_t member, TComponentData& data) {
  IRegistry* templates = db.GetRegistry(rkTemplate);
  if (member <= 0 || !templates || templates->IsMemberDeleted(member)) return false;
  int32_t slot = templates->GetMemberSlot(member);
  // Slot 0 is valid; only a negative slot means there is nothing to load. The early returns leave
  // data untouched.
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
