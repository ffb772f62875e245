// The program's own links followed from a page: a registry member's file
// or a filespace slot's file, opened as a document, never run.
#include "collection/database.h"
#include "collection/internal_links.h"
#include "element_window/el_wind.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/text_utils.h"

namespace kv {

void TElWind::OpenRegistryLinkMessage(uint8_t kind, int32_t member) {
  try {
    if (OpenRegistryLink(db_, kind, member) != TLinkOpening::ShowMember) return;
    // A member without a file is shown by its text.
    IRegistry* registry = db_.GetRegistry(kind);
    if (!registry) return;
    std::string name;
    int32_t position = member;
    registry->GetMemberName(position, name);
    MakeTitleLine(name);
    ShowInformation("Registry reference:\r\n\"" + name + "\"");
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot process Kelvandor registry hyperlink", e);
  }
}

void TElWind::OpenSlotFileMessage(int32_t slot) { OpenSlotFile(db_, slot); }

}  // namespace kv
