// Image components: their size mode and the conversion of a member's bitmap
// file into a compressed picture.
#include <filesystem>

#include "collection/database.h"
#include "element_window/el_wind.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/image_formats.h"

namespace fs = std::filesystem;

namespace kv {

void TElWind::ConvertImage(const std::string& format) {
  const int k = CurrentComponent;
  if (Access() != amFullAccess || !ValidComponent(k) || GetType(k) != ctImage) return;
  int32_t member = ComponentData->GetImageMember(k);
  IRegistry* images = db_.GetRegistry(rkImage);
  if (member <= 0 || !images) return;
  std::string newFile;
  try {
    if (images->GetMemberFormat(member) != 0) {
      ShowInformation("This file is already compressed");
      return;
    }
    // The member's own file, or the outside file its link names, copied to
    // the member's own place first.
    std::string own;
    TMemberFileStatus status = mfsMissing;
    images->FindMemberFile(member, 1, own, false, status);
    if (status != mfsPresent || own.empty()) {
      ShowInformation("No file has been linked or imported");
      return;
    }
    if (fs::path(own).extension().string().size() == 4 &&
        (fs::path(own).extension() == ".LNK" || fs::path(own).extension() == ".lnk")) {
      std::string linked;
      images->GetMemberFile(member, 0, linked, false, status);
      if (status != mfsPresent || linked.empty()) {
        ShowInformation("No file has been linked or imported");
        return;
      }
      own = fs::path(own).replace_extension(".bmp").string();
      if (!MakeDirectoryPath(fs::path(own).parent_path().string())) {
        ShowError("Cannot create directories for:\r\n" + own);
        return;
      }
      fs::copy_file(linked, own, fs::copy_options::overwrite_existing);
    }
    ExternalEditPending = true;
    const std::string extension = format == "JPG" ? "jpg" : format == "GIF" ? "gif" : "png";
    newFile = fs::path(own).replace_extension("." + extension).string();
    if (format == "JPG") BmpToJpeg(own, newFile);
    else if (format == "GIF") BmpToGif(own, newFile);
    else BmpToPng(own, newFile);
    const std::string question = "Replace BMP file with " + format + " file?\r\n" + images->DescribeMember(member) +
                                 "\r\nOld size: " + FormatByteSize(FileSizeOf(own)) +
                                 "\r\nNew size: " + FormatByteSize(FileSizeOf(newFile));
    if (AskYesNoCancel(question) == mrYes) {
      images->SetMemberFormat(member, format == "GIF" ? 1 : format == "PNG" ? 5 : 2);
      DeleteFileQuiet(own);
      if (Viewers[k]) Viewers[k]->ReloadMembers();
    } else {
      DeleteFileQuiet(newFile);
    }
  } catch (const std::exception& e) {
    if (!newFile.empty()) DeleteFileQuiet(newFile);
    ShowExceptionError("Error converting BMP to " + format + "\r\n" + newFile, e);
  }
}

}  // namespace kv
