// The registry window's commands that add: files imported as members, new
// components (and elements) made from members, the predefined templates;
// and the member's file path put on the clipboard.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "collection/component_data.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/file_selection.h"
#include "foundation/flag_scope.h"
#include "foundation/progress_box.h"
#include "registries/member_controls.h"
#include "registries/registry.h"
#include "registries/registry_window.h"

namespace kv {

// Guards the changing commands with one access check, made before they open a dialog or write. The
// action completes the message, so "import files" is shown as "Cannot import files: " followed by
// the registry's reason.
bool TRegistryWindow::MayChange(const std::string& action) {
  if (registry_->FullAccess()) return true;
  ShowInformation("Cannot " + action + ": " + registry_->NoFullAccessReason());
  return false;
}

void TRegistryWindow::ImportFiles() {
  if (!HasObjectFiles(kind_) && kind_ != rkOLE && kind_ != rkLexicon) return;
  // Nothing is picked, let alone written, below full access.
  if (!MayChange("import files")) return;
  // A lexicon member has no file to pick: the trimmed text of the find box becomes the new word,
  // and a blank one is refused.
  if (kind_ == rkLexicon) {
    const std::string word = TrimMemberName(view_.FindBoxText());
    if (word.empty()) {
      ShowInformation("Cannot add empty items");
      return;
    }
    AddNamedMember(word);
    return;
  }
  if (kind_ == rkSound || kind_ == rkVideo) view_.Player().Close();
  std::vector<std::string> files;
  if (!GetMultiFiles(GetDefaultFolder(kind_), kind_, &files)) return;
  std::string last;
  InSubsetZero([&] {
    // Both flags hold for the whole batch and go back to their old values when the lambda is left,
    // by an exception too.
    TFlagScope busy(busy_, true);
    TFlagScope unattended(UnattendedRegistryAdd, true);
    std::unique_ptr<TProgressBox> box;
    if (files.size() > 1) {
      box = std::make_unique<TProgressBox>();
      box->Start("Importing files", static_cast<int64_t>(files.size()));
    }
    for (size_t i = 0; i < files.size(); ++i) {
      if (box) {
        box->ShowDone(static_cast<int64_t>(i));
        if (box->Break()) break;
      }
      // The file is copied into a filespace slot named by the slot's
      // number: whatever the picked name holds, the member's file stays in
      // the collection's filespace.
      try {
        // A result of 0 leaves last as it was, so the list ends up on the last file that did
        // become a member. The handler sits inside the loop: a file that fails is reported and the
        // next one is still tried.
        int32_t position = registry_->AddObjectFileNoUser(files[i], "");
        if (position != 0) registry_->GetMemberName(position, last);
      } catch (const std::exception& e) {
        ShowExceptionError("Error importing " + files[i], e);
      }
    }
  });
  if (!last.empty()) ShowAddedMember(last);
}

void TRegistryWindow::Insert() {
  if (!CheckSelection()) return;
  if (!MakesComponents(kind_)) {
    ShowInformation(RegistryKindName(kind_) + " registry members cannot be used to generate new elements");
    return;
  }
  if (!MayChange("insert the member into an element")) return;
  const int32_t position = CurrentPosition();
  const TModalResult answer = AskYesNoCancel("Create new element?");
  if (answer != mrYes && answer != mrNo) return;
  try {
    // Yes puts the member into a new element, No into the one being shown. A false result with No
    // gets a message; with Yes the command just ends. LinkTarget can be used further down because
    // this call throws when it is null.
    if (!LinkToNewComponent(position, answer == mrYes, false)) {
      if (answer == mrNo)
        ShowInformation("No element is shown to take the member\nAnswer Yes to create a new element for it");
      return;
    }
    shown_ = -1;  // the labels show the new use count
    ShowCurrent(place_.Current, false, false);
    if (kind_ == rkImage) LinkTarget->FitImageComponent(ElementWindowSeam->GetComponentNo());
    ElementWindowSeam->ShowElementWindow();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot insert " + registry_->DescribeMember(position), e);
  }
}

// Walks positions from 1 to the highest, not the rows of the current subset, so the choice of
// subset has no influence on which members get an element. Positions of deleted members are
// skipped. The refresh at the end also runs after a break or a reported error.
void TRegistryWindow::GenerateElements() {
  if (!MakesComponents(kind_) || !MayChange("generate elements")) return;
  try {
    TFlagScope busy(busy_, true);
    const int32_t highest = registry_->HighestPosition();
    TProgressBox box;
    box.Start("Generating collection from " + registry_->Name() + " registry", highest);
    for (int32_t position = 1; position <= highest; ++position) {
      box.ShowDone(position);
      if (box.Break()) break;
      if (registry_->IsMemberDeleted(position)) continue;
      // Without a new element there is no point in trying the next member.
      if (!LinkToNewComponent(position, true, true)) break;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot generate elements from the " + registry_->Name() + " registry", e);
  }
  shown_ = -1;
  ShowCurrent(place_.Current, false, false);
}

// The order matters: the element is appended first, the component is added next, and then
// ShownElement and GetComponentNo are read to address the link to that component. False means that
// no element or no component could be added; a closed element window throws instead.
bool TRegistryWindow::LinkToNewComponent(int32_t member, bool newElement, bool commit) {
  if (!LinkTarget) throw std::runtime_error("the element window is not open");
  if (newElement && LinkTarget->AppendTopic(commit) == 0) return false;
  IElementWindowServices& window = *ElementWindowSeam;
  if (!window.AddComponent(RegistryKindToComponentType(kind_), emPresentation, 0.97)) return false;
  TLinkRequest request;
  request.Status = TLinkStatus::Active;
  // The same request code is tested in AcceptForElementWindow. The request goes straight to
  // LinkTarget here, as its context is the shown element by construction.
  request.Request = 5;
  request.Context = LinkTarget->ShownElement();
  request.Argument = window.GetComponentNo();
  LinkTarget->LinkMember(request, kind_, member);
  return true;
}

void TRegistryWindow::AddPredefinedTemplates() {
  auto* templates = dynamic_cast<ITemplateRegistry*>(registry_);
  if (!templates || !MayChange("add the predefined templates")) return;
  // New templates can shift the rows, so the current title is kept and looked up again afterwards.
  // ShowAddedMember also makes room in marks_ for the added positions.
  const std::string current = TitleAt(place_.Current);
  InSubsetZero([&] { templates->AddPredefinedTemplates(); });
  ShowAddedMember(current);
}

void TRegistryWindow::CopyPath() {
  if (!CheckSelection()) return;
  try {
    // The primary filespace's file, else the secondary one's.
    std::string file;
    switch (CurrentMemberFile(2, file)) {
      case mfsPresent: view_.CopyToClipboard(file); return;
      case mfsDeleted:
      case mfsMissing: ShowInformation("File not found:\n" + file); return;
      case mfsNone:
      case mfsNoSlot: ShowInformation("No file associated with the selected entry"); return;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot determine member object path", e);
  }
}

}  // namespace kv
