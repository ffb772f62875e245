// Files becoming registry members: the checks of a file to import, the offer
// to compress a bitmap, copies into filespace slots, links to outside files
// and OLE object files.
#include <filesystem>
#include <stdexcept>

#include "collection/collection_view.h"
#include "foundation/collection_access.h"
#include "foundation/cursor.h"
#include "foundation/errors.h"
#include "foundation/file_copy.h"
#include "foundation/message_box.h"
#include "foundation/file_kinds.h"
#include "foundation/file_ops.h"
#include "foundation/file_selection.h"
#include "foundation/image_formats.h"
#include "foundation/path_texts.h"
#include "foundation/text_utils.h"
#include "platform/inside_folder.h"
#include "platform/paths.h"
#include "registries/registry.h"
#include "platform/atomic_replace.h"
#include "registries/registry_file.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// The range test leans on the order of TRegistryKind: every kind from rkImage to rkProgram takes
// files, with rkText and rkOLE named beside it. A kind inserted between those two bounds becomes
// importable through ImportFile without further change.
bool TakesFiles(TRegistryKind kind) {
  return kind == rkText || (kind >= rkImage && kind <= rkProgram) || kind == rkOLE;
}

bool NameContainsLnk(const std::string& name) { return UpperCaseAscii(name).find(".LNK") != std::string::npos; }

}  // namespace

// Creates the folder at each call, so a caller can write into it at once. An existing folder is
// left as it is; a failure to make it throws. With no collection folder, the program's own folder
// holds it.
fs::path TRegistry::TempFolder() const {
  const fs::path folder = fs::path(collectionFolder_.empty() ? programFolder_ : collectionFolder_) / "temp";
  fs::create_directories(folder);
  return folder;
}

// Throws instead of showing a message, so the caller must catch. The slot has to be positive: 0 or
// a negative number never reaches the path building in WritableSlotFile.
std::string TRegistry::WritableMemberFile(int32_t position, const std::string& extension) {
  if (!FullAccess()) throw std::runtime_error(NoFullAccessReason());
  const int32_t slot = GetMemberSlot(position);
  if (slot <= 0) throw std::runtime_error("the member has no filespace slot");
  return WritableSlotFile(slot, extension);
}

// The slot's folder is made before the path is resolved, and the containment check comes last
// because it must judge the resolved path, the one handed back for writing.
std::string TRegistry::WritableSlotFile(int32_t slot, const std::string& extension) {
  if (!FullAccess()) throw std::runtime_error(NoFullAccessReason());
  ICollectionView& storage = *CollectionViewSeam;
  storage.MakeSlotFolder(slot);
  const fs::path file = ResolveCaseInsensitive(NativePath(storage.GetFilespacePath(slot, extension, 1)));
  CheckInsideCollection(file);
  return file.string();
}

void TRegistry::CheckInsideCollection(const fs::path& file) const {
  if (collectionFolder_.empty()) return;  // the program's own registries
  // An empty refusal means the file may be written; otherwise the text is the reason and goes into
  // the exception.
  if (std::string why = TInsideFolder(collectionFolder_).Refusal(file); !why.empty())
    throw TOutsideFolder("Cannot write " + file.string() + ": " + why);
}

// Once a slot holds a real file, the link beside it must go: after 20.jpg is written, 20.lnk is
// deleted. When the written file is itself the link, the early return keeps it from being removed.
void TRegistry::DropLinkBeside(const std::string& writtenFile) {
  if (UpperCaseAscii(ExtractExtNoDot(writtenFile)) == "LNK") return;
  const std::string link = RemoveFileExt(writtenFile) + ".lnk";
  if (FileExistsPlain(link)) DeleteFileQuiet(link);
}

// ---------------------------------------------------------------- checks

bool TRegistry::ImportFile(const std::string& fileName) {
  // A nonzero current_ is only reported here; the checks below still run and decide the result.
  if (current_ != 0) ShowError("SubsetNo<>0 at ImportFile");
  try {
    if (!TakesFiles(kind_)) {
      ReportBug("Importing file to " + stem_ + " registry");
      return false;
    }
    if (!FileExistsPlain(fileName)) {
      ShowError("Import file does not exist " + fileName);
      return false;
    }
    if (StoredFileSize(fileName) == 0) {
      ShowInformation("File is empty: " + fileName);
      return false;
    }
    // Reached only when all checks have passed, so a refused file does not change the remembered
    // folder.
    RememberImportFolder(fileName);
    return true;
  } catch (const std::exception&) {
    ShowError("Error processing file: " + fileName);
    return false;
  }
}

void TRegistry::RememberImportFolder(const std::string& fileName) { SetLastFolder(kind_, ExtractParentFolder(fileName)); }

std::string TRegistry::GetImportFolder() { return GetDefaultFolder(kind_); }

// Extensions longer than four characters are not looked up and give format 0: "jpeg" is looked up,
// "backup" is not.
uint8_t TRegistry::FileFormatOf(const std::string& fileName) {
  const std::string ext = ExtractExtNoDot(fileName);
  return ext.size() > 4 ? 0 : static_cast<uint8_t>(ExtensionToFileFormat(ext));
}

void TRegistry::SetFormatFromFile(int32_t position, const std::string& fileName) {
  SetMemberFormat(position, FileFormatOf(fileName));
}

// ---------------------------------------------------------------- adding files

bool TRegistry::OfferJpegConversion(std::string& fileName, bool ask) {
  // False covers a file that is no bitmap, a declined offer and a failed conversion alike; in each
  // case fileName stays unchanged and the import goes on with the original file.
  if (UpperCaseAscii(ExtractExtNoDot(fileName)) != "BMP") return false;
  // With ask false the question is skipped, not the conversion: a bitmap is then compressed
  // without asking.
  if (ask && AskYesNo("Do you want to compress this file:\r\n" + fileName) != mrYes) return false;
  // The JPEG is made in the collection's temp folder: a file of the user's
  // beside the bitmap is never overwritten nor deleted.
  const std::string jpeg = (TempFolder() / (ExtractBareFileName(fileName) + ".jpg")).string();
  try {
    BmpToJpeg(fileName, jpeg);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot compress " + fileName, e);
    return false;
  }
  // Changed only after the conversion succeeded. The caller now names the temporary file and has
  // to delete it.
  fileName = jpeg;
  return true;
}

int32_t TRegistry::AddObjectFile(const std::string& fileName, const std::string& name, bool askCompress, bool copyIn,
                                 int32_t user) {
  if (!ImportFile(fileName)) return 0;
  std::string file = fileName, memberName = name;
  bool converted = false;
  if (kind_ == rkImage) {
    converted = OfferJpegConversion(file, askCompress);
    // The member is named after the file the user chose, not the
    // temporary copy.
    if (converted && memberName.empty()) memberName = ExtractBareFileName(fileName);
  }
  // Passes the converted file, not the chosen one, so that AddObject derives the format from the
  // .jpg that is really stored.
  const int32_t position = AddObject(file, memberName, copyIn, user);
  // The temporary JPEG goes whether or not the member was added; the user's bitmap is not touched.
  if (converted) DeleteFileQuiet(file);
  return position;
}

int32_t TRegistry::AddObjectFileNoUser(const std::string& fileName, const std::string& name) {
  return AddObjectFile(fileName, name, false, true, 0);
}

int32_t TRegistry::AddObject(const std::string& fileName, const std::string& name, bool copyIn, int32_t user) {
  TWaitCursor wait;
  try {
    // For OLE, name and copyIn play no part: the document is always converted and copied in. Zero
    // means the import was declined or has already reported its error, so no second message
    // follows.
    int32_t position = kind_ == rkOLE ? ImportOLEFile(fileName) : ImportObject(fileName, name, copyIn);
    if (position == 0) return 0;
    if (user != 0) AddMemberUser(position, user);
    // A program member's format is its safety mark.
    if (kind_ != rkProgram) SetFormatFromFile(position, fileName);
    return position;
  } catch (const std::exception&) {
    ShowError("Error adding object: " + fileName);
    return 0;
  }
}

int32_t TRegistry::ImportObject(const std::string& fileName, const std::string& name, bool copyIn) {
  try {
    // Offered under the file's own name, not its whole path.
    std::string unique = name.empty() ? ExtractBareFileName(fileName) : name;
    if (unique.empty()) unique = fileName;
    // Asked before a slot is taken, so declining the name uses up no slot and returns 0 without an
    // error.
    if (!AskUniqueName(unique, true)) return 0;
    ICollectionView& storage = *CollectionViewSeam;
    // Without copyIn a slot is only reserved and no file is put in it; AddLinkedFile relies on
    // this and writes a link there.
    const int32_t slot = copyIn ? storage.CopyToFilespace(fileName, 0) : storage.AllocateSlot();
    if (slot == 0) throw std::runtime_error("no filespace slot");
    const int32_t position = AddObjectMember(unique, slot);
    if (position == 0) throw std::runtime_error("the member was not added");
    return position;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot import file \r\n" + fileName, e);
    return 0;
  }
}

int32_t TRegistry::ImportOLEFile(const std::string& fileName) {
  try {
    const std::string temp = (TempFolder() / "temp.ole").string();
    if (!ConvertToOleFile(fileName, temp)) throw std::runtime_error("the document is no OLE object");
    const int32_t slot = CollectionViewSeam->CopyToFilespace(temp, 0);
    // Deleted before the slot is checked, so a failed copy leaves no temp.ole behind. The name is
    // the same for every import.
    DeleteFileQuiet(temp);
    if (slot == 0) throw std::runtime_error("no filespace slot");
    // A member of the same name keeps its own object.
    std::string unique = fileName;
    MakeNameUnique(unique);
    const int32_t position = AddObjectMember(unique, slot);
    if (position == 0) throw std::runtime_error("the member was not added");
    return position;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot import OLE object:\r\n" + fileName, e);
    return 0;
  }
}

// ---------------------------------------------------------------- links

int32_t TRegistry::AddLinkedFile(const std::string& fileName) {
  if (!ImportFile(fileName)) return 0;
  TWaitCursor wait;
  const int32_t position = ImportObject(fileName, "", false);
  if (position == 0) return 0;
  // Must precede CreateLinkFile, which asks FindMemberFile for the slot's file, and that name
  // depends on the format.
  if (kind_ != rkProgram) SetFormatFromFile(position, fileName);
  CreateLinkFile(position, fileName);
  return position;
}

void TRegistry::CreateLinkFile(int32_t position, const std::string& target) {
  if (position == 0) {
    ReportBug("Posit=0 at CreateLinkFile");
    return;
  }
  try {
    if (!FullAccess()) throw std::runtime_error(NoFullAccessReason());
    std::string file;
    TMemberFileStatus status;
    // FindMemberFile can set the position it is given to 0, so it gets a copy and position stays
    // valid for the slot check.
    int32_t p = position;
    // Mode 1 also makes the slot's folder, which the link needs before it can be written.
    FindMemberFile(p, 1, file, false, status);
    if (file.empty() || !IsSlotFile(GetMemberSlot(position), file)) throw std::runtime_error("no slot file");
    // The link shares the object's stem: for 20.jpg it is 20.lnk. Its first line is the target
    // path, which GetMemberFile follows.
    const std::string link = RemoveFileExt(file) + ".lnk";
    const std::string line = target + "\r\n";
    CheckInsideCollection(NativePath(link));
    ReplaceFile(NativePath(link), line.data(), line.size());
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot create external link to " + target, e);
  }
}

// Works because FindMemberFile names the link file itself, where GetMemberFile would follow it.
// The member therefore counts as linked even when the outside file is gone.
bool TRegistry::IsLinkedMember(int32_t position) {
  try {
    std::string file;
    TMemberFileStatus status;
    int32_t p = position;
    FindMemberFile(p, 2, file, false, status);
    return status == mfsPresent && NameContainsLnk(file);
  } catch (const std::exception&) {
    ShowError("Cannot determine link status at #" + std::to_string(position));
    return false;
  }
}

bool TRegistry::IsExternalMember(int32_t position) {
  if (kind_ < rkImage || kind_ > rkProgram) {
    ShowError("External status requested from a non-object registry");
    return false;
  }
  try {
    int32_t p = position;
    // Images and sounds of format 3 lie in the older layout outside the filespace, such as
    // kv7/1/40/25.BMP, and are external without any link.
    if ((kind_ == rkImage || kind_ == rkSound) && GetMemberFormat(p) == 3) return true;
    return IsLinkedMember(position);
  } catch (const std::exception&) {
    ShowError("Error determining external status at " + DescribeMember(position));
    // A failed format lookup counts as external, while IsLinkedMember answers false to its own
    // failures.
    return true;
  }
}

int32_t TRegistry::ImportFileFromBrowser(bool asLink) {
  const std::string file = BrowseForRegistryFile(GetImportFolder(), kind_, true);
  if (file.empty()) return 0;
  // Returns before the offer to delete the original, which the new link still needs.
  if (asLink) return AddLinkedFile(file);
  const int32_t position = AddObjectFile(file, "", true, true, 0);
  if (position == 0) return 0;
  // The user's own file, deleted only when the user says so twice.
  if (AskYesNoCancel("Leave the original file?") == mrNo &&
      AskYesNo("Do you want to delete this file:\r\n" + file) == mrYes) {
    DeleteFileQuiet(file);
    // Matches .htm and .html alike; the page's companion folder is deleted along with it.
    if (UpperCaseAscii(file).find(".HTM") != std::string::npos && FilesFolderExists(file))
      DeleteDirectoryTree(GetFilesFolderName(file), false);
  }
  return position;
}

}  // namespace kv
