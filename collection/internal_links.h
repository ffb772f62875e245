#pragma once
// Internal hyperlinks that element texts may carry, acted on when the user
// clicks them: "KelvandorElementNo=(n)" and "KelvandorElementTitle=(title)"
// go to an element, "KelvandorRegistryMember=(n,kind)" opens a registry
// member and "KelvandorSlotFile=(slot)" a filespace slot's file. Files are
// opened as documents only: a file that would run as a program or script is
// refused. Nothing here runs when a text is loaded.
#include <cstdint>
#include <string>

namespace kv {

class TDatabase;

// True when the link text carries one of the keys; posts the message of
// each key found to the element window (UM_GoToElement, UM_OpenRegistryLink,
// UM_OpenSlotFile). A value that is not a number ends the handling.
bool HandleInternalHyperlink(const std::string& link);

// The HTML file links to slot files or elements (in any case).
bool FileHasInternalLinks(const std::string& file);

// A file integrated during an import: when its bare name is a number n and
// the member has a slot s, old slot n maps to s; a text member's HTML file
// with internal links is queued for the renumbering of its links.
void MapImportedSlot(uint8_t registryKind, int32_t member, const std::string& file);

// How a linked file would be opened.
enum class TLinkedFile : uint8_t {
  Document,  // opened by the desktop's handler
  Program,   // would run: an executable file, or one the system runs
  Script,    // the program's own component script (".scr")
};
TLinkedFile ClassifyLinkedFile(const std::string& file);

// What opening a linked file came to.
enum class TLinkOpening : uint8_t {
  Opened,     // handed to the desktop
  Refused,    // it would run as a program or script (reported)
  ShowMember, // a member without a file: the element window shows it
  Failed,     // missing or not opened (reported)
};

// Opens the file of a link clicked by the user. A ".lnk" link file is
// followed to the file it names, for reading only.
TLinkOpening OpenLinkedFile(const std::string& file);
// The file of a slot (UM_OpenSlotFile).
TLinkOpening OpenSlotFile(TDatabase& db, int32_t slot);
// The object file of a registry member (UM_OpenRegistryLink).
TLinkOpening OpenRegistryLink(TDatabase& db, uint8_t registryKind, int32_t member);

}  // namespace kv
