// Image components: their size mode and the conversion of a member's bitmap
// file into a compressed picture.
#include <QImage>
#include <QImageReader>
#include <filesystem>

#include "collection/database.h"
#include "element_window/el_wind.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/image_formats.h"
#include "foundation/message_box.h"
#include "element_window/registry_links.h"
#include "registries/registry.h"

namespace fs = std::filesystem;

namespace kv {

// Puts pictures into image components and compresses stored bitmaps. For a paste, PasteImage
// writes a temporary JPEG, ChooseImageTarget picks or makes the component, and PasteImageFile
// registers the file, links it and lets AdjustImageComponent size a new component. ConvertImage
// works on the current component's member, whose format number and file must change together.
// ChooseImageTarget answers 0 when nothing is to be pasted, and the temporary file is then removed
// by PasteImage.
void TElWind::ConvertImage(const std::string& format) {
  const int k = CurrentComponent;
  if (Access() != amFullAccess || !ValidComponent(k) || GetType(k) != ctImage) return;
  int32_t member = ComponentData->GetImageMember(k);
  IRegistry* images = db_.GetRegistry(rkImage);
  if (member <= 0 || !images) return;
  std::string newFile;
  try {
    // Format 0 is the only one converted; a member with another format number is reported as
    // compressed already.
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
      // FindMemberFile has returned the link file itself, while this call gives the file the link
      // points to. The status is reused, so it must be tested again.
      images->GetMemberFile(member, 0, linked, false, status);
      if (status != mfsPresent || linked.empty()) {
        ShowInformation("No file has been linked or imported");
        return;
      }
      // From here on the copy counts as the member's own file: a path ending in 7.lnk becomes
      // 7.bmp in the same folder, and the conversion reads that one.
      own = fs::path(own).replace_extension(".bmp").string();
      if (!MakeDirectoryPath(fs::path(own).parent_path().string())) {
        ShowError("Cannot create directories for:\r\n" + own);
        return;
      }
      // This form throws on failure. newFile is still empty then, so the handler has nothing to
      // delete.
      fs::copy_file(linked, own, fs::copy_options::overwrite_existing);
    }
    ExternalEditPending = true;
    const std::string extension = format == "JPG" ? "jpg" : format == "GIF" ? "gif" : "png";
    newFile = fs::path(own).replace_extension("." + extension).string();
    if (format == "JPG") BmpToJpeg(own, newFile);
    else if (format == "GIF") BmpToGif(own, newFile);
    else BmpToPng(own, newFile);
    // Both files exist while the question is open, which allows the two sizes to be compared and
    // either answer to be carried out by deleting one of them.
    const std::string question = "Replace BMP file with " + format + " file?\r\n" + images->DescribeMember(member) +
                                 "\r\nOld size: " + FormatByteSize(StoredFileSize(own)) +
                                 "\r\nNew size: " + FormatByteSize(StoredFileSize(newFile));
    if (AskYesNoCancel(question) == mrYes) {
      // The number must match the file just written: 1 for GIF, 5 for PNG, 2 for JPG. It is set
      // while the BMP still exists, so if this call throws, the handler drops the new file and the
      // bitmap remains.
      images->SetMemberFormat(member, format == "GIF" ? 1 : format == "PNG" ? 5 : 2);
      DeleteFileQuiet(own);
      if (Viewers[k]) Viewers[k]->ReloadMembers();
    } else {
      // No and Cancel end alike: the new file goes, and the member keeps its bitmap and format 0.
      DeleteFileQuiet(newFile);
    }
  } catch (const std::exception& e) {
    if (!newFile.empty()) DeleteFileQuiet(newFile);
    ShowExceptionError("Error converting BMP to " + format + "\r\n" + newFile, e);
  }
}

void TElWind::PasteImage(const QImage& picture) {
  if (Access() != amFullAccess || !Shown() || picture.isNull()) return;
  std::string file;
  try {
    std::string folder;
    if (!db_.GetTempFolder(folder)) throw std::runtime_error("Cannot create the temporary folder");
    // Element 12 with 3 components gives pasted-12-4.jpg. Without a chosen name, the stem
    // pasted-12-4 also becomes the member's name.
    file = (fs::path(folder) /
            ("pasted-" + std::to_string(ElementNo) + "-" + std::to_string(GetComponentNo() + 1) + ".jpg"))
               .string();
    if (!picture.save(QString::fromStdString(file), "JPG", 80)) throw std::runtime_error("Cannot write " + file);
    bool isNew = false;
    std::string name;
    const int k = ChooseImageTarget(isNew, name);
    if (k != 0) {
      // PasteImageFile takes over the file and removes it once it is registered, hence the return.
      // The removal at the end serves a cancelled choice and a failure before this point.
      PasteImageFile(k, file, isNew, name);
      return;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error pasting image", e);
  }
  if (!file.empty()) {
    std::error_code ignored;
    fs::remove(file, ignored);
  }
}

// Empty image components come first, the current one before the lowest-numbered. Only when all
// image components are filled is the user asked, and an element without any gets a new one
// unasked. Returns 0 when the user cancels or no component can be added.
int TElWind::ChooseImageTarget(bool& isNew, std::string& name) {
  isNew = false;
  const auto memberless = [this](int k) { return GetType(k) == ctImage && ComponentData->GetImageMember(k) <= 0; };
  if (HasCurrentComponent() && memberless(CurrentComponent)) return CurrentComponent;
  int first = 0;
  for (int k = 1; k <= GetComponentNo(); ++k) {
    if (memberless(k)) return k;
    if (first == 0 && GetType(k) == ctImage) first = k;
  }
  if (first != 0) {
    const std::string member = ComponentData->GetRegisteredName(first, false);
    // Set before the question, so it applies to overwriting as well as to a new component: a
    // member called "Cat" leads to "Cat (1)".
    name = member + " (1)";
    TChoiceRequest request;
    request.Message = "How do you want to paste the image?";
    request.Keys = {"N", "O", "C"};
    request.Captions = {"Paste into a &new image component", "&Overwrite image " + member, "&Cancel without pasting"};
    const std::string answer = MessageBoxSeam->SelectChoices(request);
    if (answer == "O") return first;
    if (answer != "N") return 0;
  }
  if (!AddComponent(ctImage, emDragging, 0.3)) return 0;
  isNew = true;
  return GetComponentNo();
}

void TElWind::PasteImageFile(int k, const std::string& file, bool isNew, const std::string& name) {
  try {
    auto* images = dynamic_cast<TRegistry*>(db_.GetRegistry(rkImage));
    if (!images) throw std::runtime_error("The collection has no image registry");
    SetMode(emPresentation);
    if (isNew) ComponentData->DownScaleComponents();
    // The flag must cover the registry call alone. It is therefore cleared on both ways out, and
    // the exception is passed on to the outer handler for the message.
    UnattendedRegistryAdd = true;
    int32_t member = 0;
    try {
      member = images->AddObjectFileNoUser(file, name.empty() ? fs::path(file).stem().string() : name);
    } catch (...) {
      UnattendedRegistryAdd = false;
      throw;
    }
    UnattendedRegistryAdd = false;
    std::error_code ignored;
    fs::remove(file, ignored);
    if (member <= 0) return;
    // The registry may answer with the member the component already has, and then there is no link
    // to change.
    if (member != ComponentData->GetImageMember(k)) EstablishRegistryLink(*this, k, rkImage, member);
    images->AskRenameMember(member);
    // Only a new component takes the picture's size; an existing one keeps the bounds it had in
    // the element.
    if (isNew) {
      AdjustImageComponent(k, false);
      SetCurrentComponent(k);
    }
    RefreshElement();
  } catch (const std::exception& e) {
    ShowExceptionError("Error pasting image to element", e);
  }
}

void TElWind::AdjustImageComponent(int k, bool centre) {
  try {
    if (!ValidComponent(k) || GetType(k) != ctImage) return;
    int areaWidth = 0, areaHeight = 0;
    view_.GetComponentAreaSize(areaWidth, areaHeight);
    std::string file;
    // The status stays at this value without a registry or member. The size is then invalid and
    // the component keeps its bounds.
    TMemberFileStatus status = mfsNone;
    int32_t member = ComponentData->GetImageMember(k);
    if (IRegistry* images = db_.GetRegistry(rkImage); images && member > 0)
      images->GetMemberFile(member, 0, file, false, status);
    const QSize size = status == mfsPresent ? QImageReader(QString::fromStdString(file)).size() : QSize();
    if (!size.isValid()) return;
    // For an area of 1000 by 700 and a picture of 400 by 300, centring gives 300, 200; otherwise
    // the picture starts at 500, 10, in the right half.
    const int left = centre ? (areaWidth - size.width()) / 2 : areaWidth / 2;
    const int top = centre ? (areaHeight - size.height()) / 2 : 10;
    SetComponentBounds(k, left, top, size.width(), size.height());
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot adjust image component", e);
  }
}

}  // namespace kv
