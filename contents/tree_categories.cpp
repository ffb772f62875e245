// The knowledge tree's category commands: a branch made a category, the
// current category's root and hook set to the selected element, and
// elements moved into a category's branch.
#include "contents/tree_categories.h"

#include <stdexcept>

#include "collection/database.h"
#include "collection/element_links.h"
#include "collection/element_state.h"
#include "contents/contents.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/message_bus.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {

// A null registry and one of another type both fail the cast, so callers get a usable reference or
// an exception.
ICategoryRegistry& CategoriesOf(TDatabase& db) {
  auto* categories = dynamic_cast<ICategoryRegistry*>(db.Registries.CategoryRegistry.get());
  if (!categories) throw std::runtime_error("The collection has no category registry");
  return *categories;
}

// An ordinary refusal, told as information.
struct TNoCategory : std::runtime_error {
  // A type of its own lets the root and hook commands tell this case from real failures. Their
  // handler for it must stand before the one for std::exception, its base, which would otherwise
  // catch it.
  TNoCategory() : std::runtime_error("There is no current category\r\nCreate one with Category : Create") {}
};

// Throws TNoCategory for a number of 0 or less, an absent registry or a deleted member, and a
// plain runtime_error when the registry finds no record.
TCategoryRecord ReadCategory(TDatabase& db, int32_t category) {
  if (category <= 0 || !db.Registries.CategoryRegistry || db.Registries.CategoryRegistry->IsMemberDeleted(category))
    throw TNoCategory();
  TCategoryRecord record{};
  // GetCategory may change the position it is given and reports a failure by setting it to 0, so
  // it works on a copy and the message can still name the number asked for.
  int32_t position = category;
  CategoriesOf(db).GetCategory(position, record);
  if (position == 0) throw std::runtime_error("No category #" + std::to_string(category));
  return record;
}

std::string QuotedName(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

// The registry gives the position, so the category is added first; only then can the record carry
// it, the category become current and the root element be assigned to it. The caller's record is
// updated in place.
int32_t AddBranchCategory(TDatabase& db, TCategoryRecord& record, const std::string& name) {
  ICategoryRegistry& categories = CategoriesOf(db);
  std::string report;
  // A missing template gives way to a predefined one.
  int32_t item = record.ItemTemplate, topic = record.TopicTemplate, task = record.TaskTemplate;
  // VerifyTemplate may replace the number it is given, so the three templates pass through locals
  // and are copied back into the record.
  db.VerifyTemplate(item, 13, report, "item");
  db.VerifyTemplate(topic, 11, report, "topic");
  db.VerifyTemplate(task, 11, report, "task");
  record.ItemTemplate = item;
  record.TopicTemplate = topic;
  record.TaskTemplate = task;
  const int32_t category = categories.AddCategory(record, name, false);
  // Nothing was added, so the current category and the root element are left as they were.
  if (category == 0) return 0;
  record.Position = category;
  CurrentCategory = category;
  db.RefreshCurrentCategory(false);
  db.SetCategory(record.Root, category);
  // Stored a second time because the record lacked its Position when AddCategory took it.
  db.StoreCategory(category, record);
  ShellSeam->FillCategoryCombo();
  return category;
}

// CheckWriteAccess refuses by throwing; this turns the refusal into a message that names the
// command, and a false result. Commands ask it before changing anything, and after their test for
// an empty selection, so a command with nothing to act on stays silent.
bool TContents::ContentWritable(const std::string& command) {
  try {
    db_.CheckWriteAccess(TWriteKind::Content);
    return true;
  } catch (const std::exception& e) {
    ShowInformation(command + ": " + e.what());
    return false;
  }
}

void TContents::ConvertToCategory(int32_t element) {
  if (element == 0 || !ContentWritable("Convert branch")) return;
  try {
    std::string name = db_.GetTitleText(element);
    // Only the suggestion is shortened; a longer name typed by the user is not cut here.
    ShortenAnsiString(name, 50);
    if (!MessageBoxSeam->InputQuery("New Category", "Input name", name)) return;
    if (db_.GetTitle(element) <= 0) ShellSeam->SetElementTitle(element, name);
    // Starts as a copy of the current category's record, so whatever is not set below, such as the
    // topic and task templates, carries over to the new category.
    TCategoryRecord record = CurrentCategoryRecord;
    record.Root = record.Hook = element;
    record.ItemTemplate = 13;
    record.AutoMerge = 1;
    record.ForgettingIndex = 10;
    record.Ordinal = 100.0;
    if (AddBranchCategory(db_, record, name) == 0) return;
    // The root of a category's branch serves as a folder, not as material.
    if (!db_.IsDismissed(element)) {
      db_.DismissElement(element);
      // The element window is refreshed only when it is showing this very element.
      if (ElementWindowSeam->ElementNo() == element) ElementWindowSeam->RefreshElement();
      RefreshNodeIcon(element, true);
    }
    MakeVisible(record.Hook, true);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot convert the branch into a category", e);
  }
}

// Works on the current category, read anew from the registry rather than from the record in
// memory. Nothing is written until the user has said yes.
void TContents::SetCategoryRoot() {
  const int32_t selected = GetSelectedElement();
  if (selected == 0 || !ContentWritable("Set category root")) return;
  try {
    TCategoryRecord record = ReadCategory(db_, CurrentCategory);
    if (record.Root == selected) {
      ShowInformation("OK");
      return;
    }
    const std::string question = "Change the root of the default Contents category?\r\nBranch: " +
                                 QuotedName(db_.GetCategoryName(CurrentCategory)) + "\r\nFrom: " +
                                 QuotedName(db_.GetTitleText(record.Root)) + "\r\nTo: " + QuotedName(db_.GetTitleText(selected));
    if (AskYesNo(question) != mrYes) return;
    record.Root = selected;
    // The hook stays within the category's branch.
    if (!db_.IsDescendant(record.Hook, record.Root)) record.Hook = record.Root;
    CategoriesOf(db_).WriteCategory(CurrentCategory, record);
    db_.RefreshCurrentCategory(true);
  } catch (const TNoCategory& e) {
    ShowInformation(e.what());
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set the category root", e);
  }
}

void TContents::SetCategoryHook() {
  const int32_t selected = GetSelectedElement();
  if (selected == 0 || !ContentWritable("Set category hook")) return;
  try {
    TCategoryRecord record = ReadCategory(db_, CurrentCategory);
    if (record.Hook == selected) {
      ShowInformation("No change");
      return;
    }
    // A hook chosen outside the category's branch becomes its root as well, so the hook cannot end
    // up outside the branch. The question shows the resulting root before anything is written.
    const int32_t root = db_.IsDescendant(selected, record.Root) ? record.Root : selected;
    const std::string question = "Change hook?\r\nBranch: " + QuotedName(db_.GetCategoryName(CurrentCategory)) +
                                 "\r\nOld Hook: " + QuotedName(db_.GetTitleText(record.Hook)) +
                                 "\r\nNew Hook: " + QuotedName(db_.GetTitleText(selected)) +
                                 "\r\nRoot: " + db_.GetTitleText(root);
    if (AskYesNo(question) != mrYes) return;
    record.Root = root;
    record.Hook = selected;
    CategoriesOf(db_).WriteCategory(CurrentCategory, record);
    db_.RefreshCurrentCategory(true);
  } catch (const TNoCategory& e) {
    ShowInformation(e.what());
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set the category hook", e);
  }
}

// Only opens the choice: the selected element travels along as the context and the current
// category is offered first. No element is moved here.
void TContents::ChooseCategoryTarget() {
  const int32_t selected = GetSelectedElement();
  if (selected == 0 || view_ == nullptr || !ContentWritable("To a category")) return;
  TLinkRequest request;
  request.Request = 6;
  request.Context = selected;
  request.Preset = CurrentCategory;
  view_->RequestMember(rkCategory, request);
}

// Moves the node below the category's hook through MoveNode, which adjusts the loaded trees in
// place. Unlike MoveElementToCategory, it applies no template and leaves the element window's
// history alone.
void TContents::MoveToCategoryBranch(int32_t element, int32_t category) {
  if (element == 0 || !ContentWritable("To a category")) return;
  try {
    const TCategoryRecord record = ReadCategory(db_, category);
    MoveNode(element, record.Hook, category, mmLastChild);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot move element to category", e);
  }
}

// Moves the element below the category's hook, applies the template and assigns the category,
// keeping the element window in step. With ask false, an element already in place is passed over
// silently.
void TContents::MoveElementToCategory(int32_t element, int32_t category, bool ask, int32_t templ) {
  if (element == 0 || !ContentWritable("Move to category")) return;
  try {
    TCategoryRecord record = ReadCategory(db_, category);
    // Missing hooks and templates are mended first.
    db_.StoreCategory(category, record);
    const int32_t parent = db_.GetParent(element);
    // Only a direct child of the hook counts as already there; an element deeper in the branch is
    // still moved up to the hook.
    if (parent == record.Hook) {
      if (ask) ShowInformation("Element already belongs to the selected category");
      return;
    }
    IElementWindowServices& window = *ElementWindowSeam;
    window.CommitRepetition(false);
    window.AddToHistory(parent);
    // The neighbours must be looked up before the move, when the siblings are still the old ones.
    // Moving B out of A, B, C gives next = C, moving C gives B, and an only child gives the
    // parent.
    const bool lastChild = parent != 0 && db_.GetChildrenCount(parent) == 1;
    int32_t next = parent;
    if (!lastChild) {
      next = db_.GetNextSibling(element);
      if (next == 0) next = db_.GetPrevSibling(element);
      if (next != 0) window.AddToHistory(next);
    }
    MoveElementTo(element, record.Hook, mmLastChild);
    db_.ApplyCategoryTemplate(element, templ, record);
    // The window is touched only if it shows the moved element. After an only child it goes to the
    // old parent; otherwise it stays and is refreshed, as the template may have changed what it
    // shows.
    if (next != 0 && window.ElementNo() == element) {
      if (lastChild) {
        window.GoToElement(next);
        MakeVisible(next, false);
        PostUserMessage(TWindowId::ElementWindow, UM_LastChildRemoved, 0, parent);
      } else {
        window.RefreshElement();
      }
    }
    // Comes last because MoveElementTo runs its own category update with 0, which must not have
    // the final word.
    db_.SetCategory(element, category);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot move element to category", e);
  }
}

}  // namespace kv
