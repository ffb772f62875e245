// The file of an object member: where its filespace slot, its format and
// a link file put it.
#include "registries/registry.h"

#include <stdexcept>

#include "collection/collection_view.h"
#include "collection/filespace_slots.h"
#include "collection/registry_upgrade.h"
#include "foundation/collection_access.h"
#include "foundation/document_text.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/text_utils.h"
#include "platform/paths.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// Extension of an image or sound member's file by its format.
std::string MediaExtension(TRegistryKind kind, uint8_t format) {
  // Format numbers are read per kind: 1 is gif for an image and mid for a sound. Format 3 is in
  // neither switch, because FindMemberFile sends it to OldLayoutMediaPath; other unlisted numbers
  // fall to bmp or wav.
  if (kind == rkImage) {
    switch (format) {
      case 1: return "gif";
      case 2: return "jpg";
      case 4: return "wmf";
      case 5: return "png";
      default: return "bmp";
    }
  }
  switch (format) {
    case 1: return "mid";
    case 2: return "rmi";
    case 4: return "mp3";
    case 5: return "ra";
    case 6: return "m3u";
    default: return "wav";
  }
}

// An unknown format gives an empty extension rather than a default one; FindMemberFile then
// answers mfsNone with no file name.
std::string VideoExtension(uint8_t format) {
  switch (format) {
    case 0: return "avi";
    case 1: case 2: return "mpg";
    case 3: return "mov";
    case 4: return "wmv";
    default: return {};
  }
}

bool FileExists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && fs::is_regular_file(ResolveCaseInsensitive(name), ec);
}

bool PathContainsLnk(const std::string& name) { return UpperCaseAscii(name).find(".LNK") != std::string::npos; }

}  // namespace

// Slots count from 1 and are split into a folder per 1000, a subfolder per 25 and a file number
// from 1 to 25. Slot 1000 gives 1/40/25, and slot 1026 gives 2/2/1.
std::string OldLayoutMediaPath(const std::string& folder, int32_t slot, bool image) {
  const int32_t a = (slot - 1) / 1000 + 1, c = ((slot - 1) % 1000) / 25 + 1, d = (slot - 1) % 25 + 1;
  fs::path p = NativePath(folder);
  p /= std::to_string(a);
  p /= std::to_string(c);
  p /= std::to_string(d) + (image ? ".BMP" : ".WAV");
  return p.string();
}

// The status is set ahead of each step that may leave, so an early return or an exception leaves
// the answer for the stage reached: no object, no slot, deleted, then missing or present.
void TRegistry::FindMemberFile(int32_t& position, int mode, std::string& fileName, bool clearDeleted,
                               TMemberFileStatus& status) {
  status = mfsNone;
  fileName.clear();
  if (position == 0) return;
  // Kept for the messages, since position may be set to 0 below.
  const int32_t asked = position;
  try {
    TRegistryMemberRecord r;
    if (!GetMemberRecord(position, r)) return;
    // A text has a file of its own only in format 2. The range test relies on the kinds from
    // rkImage to rkProgram staying together in the enumeration.
    const bool hasObject = (kind_ == rkText && r.Format == 2) || (kind_ >= rkImage && kind_ <= rkProgram) ||
                           kind_ == rkOLE;
    if (!hasObject) return;
    status = mfsNoSlot;
    const bool deleted = r.TextOffset == 0;
    // A deleted member keeps its slot in the record: that names its marker.
    const int32_t slot = r.Slot;
    // Set before the slot is tested, so a deleted member without a slot still reports as deleted,
    // with an empty file name.
    if (deleted) status = mfsDeleted;
    if (slot == 0) return;
    ICollectionView& storage = *CollectionViewSeam;
    // A slot outside the filespace names no file: its path would only be
    // refused. The member's record is damaged, which the repair sets right.
    const bool olderLayout = (kind_ == rkImage || kind_ == rkSound) && r.Format == 3;
    // An older-layout slot numbers a file under the old media folder, so the filespace capacity
    // does not bound it.
    if (!olderLayout && (slot < 1 || slot > FilespaceCapacity)) {
      // A deleted member with such a slot is not reported as damage: it stays mfsDeleted and just
      // has no marker name.
      if (!deleted) {
        status = mfsNoSlot;
        storage.ReportDamageMet(DescribeMember(asked) + " names the filespace slot #" + std::to_string(slot) +
                                ", which lies outside the filespace\r\n" + RunRepairLine);
      }
      return;
    }
    if (deleted) {
      fileName = storage.GetFilespacePath(slot, "", 0) + ".del";
      if (clearDeleted) {
        // This clears the caller's own reference, and the element is marked modified because of
        // it. The status stays mfsDeleted and fileName still names the marker.
        position = 0;
        ElementWindowSeam->MarkElementModified();
      }
      return;
    }
    switch (kind_) {
      case rkText: fileName = storage.GetFilespacePath(slot, "HTM", mode); break;
      case rkImage:
      case rkSound:
        if (r.Format == 3) fileName = OldLayoutMediaPath(storage.OldMediaFolder(), slot, kind_ == rkImage);
        else fileName = storage.GetFilespacePath(slot, MediaExtension(kind_, r.Format), mode);
        break;
      case rkVideo: {
        const std::string ext = VideoExtension(r.Format);
        if (ext.empty()) {
          status = mfsNone;
          return;
        }
        fileName = storage.GetFilespacePath(slot, ext, mode);
        RestoreMpegFileName(fileName, slot, ext);
        break;
      }
      case rkScript: fileName = storage.GetFilespacePath(slot, "scr", mode); break;
      case rkProgram: fileName = storage.GetSlotFileName(slot, mode); break;
      case rkOLE: fileName = storage.GetFilespacePath(slot, "OLE", mode); break;
      default: return;
    }
    if (FileExists(fileName)) {
      // The caller gets the name as it is spelled on the disk, which matters where the file system
      // tells upper case from lower.
      fileName = ResolveCaseInsensitive(fileName).string();
      status = mfsPresent;
      return;
    }
    status = mfsMissing;
    // The link bears the object's name with the extension replaced, so a text's .HTM becomes .LNK.
    // It is looked for only after the object's own file, which therefore wins when both exist.
    const std::string link = fs::path(fileName).replace_extension(".LNK").string();
    if (!fileName.empty() && FileExists(link)) {
      fileName = ResolveCaseInsensitive(link).string();
      status = mfsPresent;
    } else if (mode == 1 && FullAccess()) {
      // Below full access the write that follows is refused: a lookup
      // makes nothing.
      storage.MakeSlotFolder(slot);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot determine the file corresponding to registry member #" + std::to_string(asked), e);
  }
}

// Redirection is resolved before the lookup, and the caller's position changes with it. A zero or
// invalid position ends as mfsMissing, whereas FindMemberFile starts from mfsNone and sets the
// status anew.
void TRegistry::GetMemberFile(int32_t& position, int mode, std::string& fileName, bool clearDeleted,
                              TMemberFileStatus& status) {
  status = mfsMissing;
  fileName.clear();
  if (position == 0 || IsInvalidPosition(position)) return;
  ResolveRedirection(position, 0);
  if (position == 0) return;
  FindMemberFile(position, mode, fileName, clearDeleted, status);
  if (!PathContainsLnk(fileName)) return;
  try {
    // A link file names an outside file that stands for the object.
    const std::string target = ReadLinkFileLine(ResolveCaseInsensitive(fileName).string());
    fileName = FindExistingPath(target).string();
    // Until here mfsPresent spoke of the link file, so the outside file it names is tested on its
    // own.
    if (!FileExists(fileName)) status = mfsMissing;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot access link file " + fileName, e);
  }
}

}  // namespace kv
