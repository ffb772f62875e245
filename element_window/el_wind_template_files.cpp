// The element window's template menu beyond merging: the type check before
// a template is merged, saving the look as a template member (also as the
// category's default), template files in the collection's "files" folder,
// the template pasted from the clipboard, and the template flags.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "collection/database.h"
#include "collection/element_names.h"
#include "collection/element_state.h"
#include "collection/element_text.h"
#include "element_window/el_wind.h"
#include "foundation/choice_dialogs.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/file_selection.h"
#include "foundation/flag_scope.h"
#include "foundation/message_box.h"
#include "platform/atomic_replace.h"
#include "platform/codepage.h"
#include "registries/category_registry.h"
#include "registries/registry.h"
#include "registries/template_registry.h"

namespace fs = std::filesystem;

namespace kv {

namespace {

// The collection's folder of template files, made when missing (never in a
// read-only collection).
std::string TemplateFolder(TDatabase& db) {
  const std::string folder = db.CollectionFile("files");
  std::error_code ec;
  // The error_code overload reports failure without throwing, and the code is not looked at. The
  // path is returned either way, so a caller cannot take it as proof that the folder exists.
  if (CollectionAccess != amReadOnly) fs::create_directories(folder, ec);
  return folder;
}

}  // namespace

// Returns true when the merge may go on. Equal types and a neutral template pass without a
// question. Otherwise "E" goes on with the element's type kept, "T" goes on after changing it, and
// any other answer returns false with nothing changed.
bool TElWind::ConfirmTemplateType(int32_t member) {
  IRegistry* templates = db_.GetRegistry(rkTemplate);
  if (!templates) return false;
  const uint8_t templateType = templates->GetMemberFormat(member);
  const uint8_t elementType = GetElementType();
  if (templateType == elementType || templateType == etNeutral) return true;
  const std::string answer =
      SelectChoice("Template type differs from the element type\r\n" + ElementCaption(), {"E", "T", "C"},
                   {"Retain the &element type (" + ElementTypeName(elementType) + ")",
                    "Use &template type (" + ElementTypeName(templateType) + ")", "&Cancel this operation"});
  if (answer == "T") {
    // The repetition is committed before the type changes, so the commit still works on the
    // element as it was learned.
    CommitRepetition(false);
    db_.ChangeElementType(ElementNo, templateType, true, true);
  }
  return answer == "E" || answer == "T";
}

// Returns the member number of the saved template, or 0 when nothing was saved. The loop ends with
// an unused name or with a Yes to replacing. A No asks again with the name just typed as the
// starting text, and Cancel at either question leaves without saving.
int32_t TElWind::SaveAsTemplate(bool withObjects) {
  if (Access() != amFullAccess || !Shown()) return 0;
  IRegistry* templates = db_.GetRegistry(rkTemplate);
  if (!templates) return 0;
  std::string name = db_.GetTitleText(ElementNo);
  for (;;) {
    if (!MessageBoxSeam->InputQuery("Template Registry", "Input template name", name)) return 0;
    int32_t existing = 0;
    if (!templates->FindMember(name, existing)) break;
    const TModalResult answer =
        AskYesNoCancel("Template " + name + " already exists" + "\r\n" + "Do you want to replace?");
    if (answer == mrCancel) return 0;
    if (answer == mrYes) break;
  }
  return SaveNamedTemplate(name, withObjects);
}

int32_t TElWind::SaveNamedTemplate(const std::string& name, bool withObjects) {
  try {
    auto* templates = dynamic_cast<TTemplateRegistry*>(db_.GetRegistry(rkTemplate));
    if (!templates) throw std::runtime_error("No template registry");
    // AddTemplate gets both the element number and the data in memory. Saving first makes the
    // stored element and that data agree.
    SaveComponents();
    const int32_t member = templates->AddTemplate(name, ElementNo, withObjects, *ComponentData);
    if (member == 0) return 0;
    // Reached only with a real member number, so a failed save never changes the template the
    // element uses.
    SetTemplate(member);
    return member;
  } catch (const std::exception& e) {
    ShowExceptionError("Error saving named template", e);
    return 0;
  }
}

// The template is saved before the category is looked at. When there is no usable category the new
// template still stays in the registry, and only the default is left as it was.
void TElWind::SaveAsDefaultTemplate() {
  if (Access() != amFullAccess) return;
  const int32_t member = SaveAsTemplate(false);
  auto* categories = dynamic_cast<ICategoryRegistry*>(db_.GetRegistry(rkCategory));
  if (member == 0 || !categories || CurrentCategory <= 0) return;
  // GetCategory takes a local copy because it can change the number. CurrentCategory was above 0
  // here, so a 0 afterwards comes from that call and means there is no record to write.
  int32_t position = CurrentCategory;
  TCategoryRecord record{};
  categories->GetCategory(position, record);
  if (position == 0) return;
  // The whole record was read first and is written back with this one field changed, so the
  // category's other settings survive.
  record.ItemTemplate = member;
  categories->WriteCategory(position, record);
}

void TElWind::SaveTemplateFile() {
  if (!Shown()) return;
  // Declared outside the try so that the error message can name the file. It is still empty when
  // saving the components or the file dialog itself fails.
  std::string path;
  try {
    SaveComponents();
    path = BrowseForNewFile(TemplateFolder(db_), "Noname.tpl", ksAnyFile);
    if (path.empty() || !ConfirmOverwrite(path)) return;
    std::ostringstream text;
    // The text is built whole in memory and only then replaces the file. An exception while it is
    // being built leaves an existing file as it was.
    ComponentDataToTextFile(db_, *ComponentData, text);
    const std::string bytes = text.str();
    ReplaceFile(path, bytes.data(), bytes.size());
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write components text to: " + path, e);
  }
}

void TElWind::ChooseTemplateFile() {
  if (Access() != amFullAccess || !Shown()) return;
  try {
    const std::string path = BrowseForFile(TemplateFolder(db_), ksAnyFile);
    if (!path.empty() && FileExistsPlain(path)) LoadTemplateFile(path);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot load template from file", e);
  }
}

void TElWind::LoadTemplateFile(const std::string& path) {
  if (Access() != amFullAccess || !Shown()) return;
  try {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("The file cannot be read");
    // The file is read and checked whole before the element loses anything.
    std::vector<std::string> lines = ReadTemplateLines(file);
    CheckTemplateLines(lines);
    if (GetComponentNo() > 0 && AskYesNo("Overwrite components?") != mrYes) return;
    // Files beside the template file may be used without asking.
    TElementTextSource source;
    // The folder is the template file's own: for "/a/b/x.tpl" it is "/a/b".
    source.Folder = fs::path(path).parent_path().string();
    // Runs before the replacement, so an exception here reaches the catch while the element still
    // has its components.
    CheckNamedFiles(db_, lines, source);
    ReplaceComponentsWith([&](TComponentData& data) { LoadFromList(db_, data, lines, true, false, source); });
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot load template from: " + path, e);
  }
}

void TElWind::PasteTemplate() {
  if (Access() != amFullAccess || !Shown()) return;
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  if (!clip || !clip->hasText()) return;
  try {
    // The clipboard text is read whole before the element loses anything.
    std::vector<std::string> lines;
    std::istringstream in(QStringToAnsi(clip->text()));
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // Once the marker is seen, inside stays true. Lines before the first "Begin Element #" are
      // dropped, and from that line on every line is kept, blank ones too. Where to stop is left
      // to the parser.
      inside = inside || line.find("Begin Element #") != std::string::npos;
      if (inside) lines.push_back(line);
    }
    if (lines.empty()) throw std::runtime_error("The clipboard holds no element text");
    TElementTextSource source;
    TElementTextBlock block = ParseElementText(db_, lines, source);
    if (!block.Complete) throw std::runtime_error("The element text is incomplete");
    if (GetComponentNo() > 0 && AskYesNo("Overwrite components?") != mrYes) return;
    CheckNamedFiles(db_, block.Components, source);
    {
      // The pasted members come in without a name query each.
      TFlagScope unattended(UnattendedRegistryAdd, true);
      ReplaceComponentsWith(
          [&](TComponentData& data) { LoadFromList(db_, data, block.Components, true, false, source); });
    }
    // Comes last, so an exception while the components are replaced skips it and the element keeps
    // its old title.
    SetElementTitle(block.Title);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot paste template from clipboard", e);
  }
}

// Swaps the shown element's components for those that read puts into ComponentData, then saves and
// rebuilds the controls. It checks neither access nor consent and has no way back once it starts,
// so callers settle access, the user's answer and the checks on the input beforehand.
void TElWind::ReplaceComponentsWith(const std::function<void(TComponentData&)>& read) {
  DeleteAllComponents();
  // What the parameters name (background, category, task) goes once the new
  // data is saved: a crash before leaves a use too many, never the stored
  // slot naming a member deleted for want of users.
  TComponentData replaced(host_);
  // Keeps a copy of the old parameters, since read may overwrite them and their members are still
  // needed for the unregistering after the save.
  replaced.ParentElement = ElementNo;
  replaced.Parameters = ComponentData->Parameters;
  ComponentData->DisposeComponents();
  ComponentData->ParentElement = ElementNo;
  read(*ComponentData);
  // Set again because read had the whole object by reference and may have left another number in
  // it.
  ComponentData->ParentElement = ElementNo;
  ComponentData->Modified = true;
  ComponentData->Save(ElementNo);
  replaced.UnregisterMembers();
  // The data has just been saved, so nothing is pending any more.
  SetModifyStatus(0);
  SetTemplate(0);
  LoadedElement = ElementNo;
  // The parameters are applied before the controls are created, so the new controls appear in an
  // element already set up.
  ApplyElementParameters(false);
  CreateComponents();
}

// Flips one of the flags numbered 0 to 3, and a higher number is ignored. With bit 2 the mask is
// 4, so flags of 1 become 5, and a second call brings back 1.
void TElWind::ToggleTemplateFlag(uint8_t bit) {
  if (Access() != amFullAccess || !Shown() || bit > 3) return;
  ComponentData->Parameters.TemplateFlags ^= static_cast<uint8_t>(1u << bit);
  SetModifyStatus(mbTemplate | mbElement);
  RefreshElement();
}

}  // namespace kv
