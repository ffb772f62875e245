/*
 * Leads from a place chosen in the knowledge tree to a new category there, page by page. The
 * wizard works on its own copy of the current category's record, so choosing templates changes
 * nothing outside it until Finish. Finish makes the root element first, writes its number into the
 * record and only then adds the category and, when asked, the tasklist. It reads the place from
 * the tree's selection at that moment, so the selection must still stand on the chosen place when
 * Finish is called.
 */
#include "contents/category_wizard.h"

#include <stdexcept>

#include "collection/database.h"
#include "collection/element_links.h"
#include "collection/element_state.h"
#include "contents/contents.h"
#include "contents/tree_categories.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/help_seam.h"
#include "foundation/shell_services.h"

namespace kv {

namespace {

using WC = TCategoryWizardCommand;

constexpr TCategoryWizardCommandRow WizardRows[] = {
    {WC::Back, "<< Back", "The previous page"},
    {WC::Next, "Next >>", "The next page"},
    {WC::Cancel, "Cancel", "Close the wizard without creating a category"},
    {WC::Finish, "&Finish", "Create the category"},
    {WC::Help, "Help", "Help on categories"},
    {WC::ChangeItemTemplate, "Change", "Select the template for new items"},
    {WC::ChangeTopicTemplate, "Change", "Select the template for new topics"},
};

// Answers "Classic" for template 0, for a deleted member and when there is no database or template
// registry, so a record that points to a removed template still gives a name to show.
std::string TemplateName(int32_t templ) {
  IRegistry* templates = Database ? Database->Registries.TemplateRegistry.get() : nullptr;
  if (templ == 0 || !templates || templates->IsMemberDeleted(templ)) return "Classic";
  std::string name;
  templates->GetMemberName(templ, name);
  return name;
}

}  // namespace

std::span<const TCategoryWizardCommandRow> CategoryWizardCommands() { return WizardRows; }

TCategoryWizard::TCategoryWizard(TContents& tree, bool createTasklist) : CreateTasklist(createTasklist), tree_(tree) {
  record_ = CurrentCategoryRecord;
}

bool TCategoryWizard::Enabled(WC command) const {
  switch (command) {
    case WC::Back: return page_ != TWizardPage::Location;
    case WC::Next: return page_ != TWizardPage::Templates;
    case WC::Finish: return page_ == TWizardPage::Templates;
    case WC::Cancel: return true;
    case WC::Help: return HelpAvailable();
    case WC::ChangeItemTemplate:
    case WC::ChangeTopicTemplate: return page_ == TWizardPage::Templates;
  }
  return false;
}

void TCategoryWizard::Next() {
  switch (page_) {
    case TWizardPage::Location:
      page_ = TWizardPage::Name;
      // The name starts as the title of the place chosen.
      if (Name.empty()) {
        // Reached only while the name is empty, so a typed name survives going back and forth. A
        // title proposed earlier is kept in the same way, even when another place is chosen
        // afterwards.
        const int32_t selected = tree_.GetSelectedElement();
        if (selected != 0) Name = Database->GetTitleText(selected);
      }
      return;
    case TWizardPage::Name: page_ = TWizardPage::Templates; return;
    case TWizardPage::Templates: return;
  }
}

void TCategoryWizard::Back() {
  switch (page_) {
    case TWizardPage::Location: return;
    case TWizardPage::Name: page_ = TWizardPage::Location; return;
    case TWizardPage::Templates: page_ = TWizardPage::Name; return;
  }
}

std::string TCategoryWizard::ItemTemplateName() const { return TemplateName(record_.ItemTemplate); }
std::string TCategoryWizard::TopicTemplateName() const { return TemplateName(record_.TopicTemplate); }

void TCategoryWizard::SetTemplate(int32_t templ, uint8_t code) {
  switch (code) {
    case 19: record_.ItemTemplate = templ; return;
    case 20:
      record_.TopicTemplate = templ;
      // The tasks of the new tasklist are made with the topic template.
      if (CreateTasklist) record_.TaskTemplate = templ;
      return;
    // Any other code is a mistake of the caller and is thrown instead of ignored: 21, for example,
    // changes no template.
    default: throw std::logic_error("Not a template request of the category wizard: " + std::to_string(code));
  }
}

// Every failure gives 0, but in two ways: a step that answers 0 ends the work without a message,
// while an exception is shown first.
int32_t TCategoryWizard::Finish() {
  TDatabase& db = *Database;
  try {
    // Must stay ahead of the first change, so that a refusal leaves the collection without a stray
    // topic.
    CollectionViewSeam->CheckWriteAccess(TWriteKind::Content);
    if (!dynamic_cast<ICategoryRegistry*>(db.Registries.CategoryRegistry.get()))
      throw std::runtime_error("The collection has no category registry");
    // Nothing can stand beside the root, so a selection of 0 or 1 puts the topic under element 1.
    // With element 7 selected, the new topic becomes the sibling just before 7.
    const int32_t selected = tree_.GetSelectedElement();
    const int32_t root = selected == 0 || selected == 1 ? tree_.AddChildElement(0, 1, etTopic)
                                                        : tree_.InsertElementBefore(selected, etTopic);
    if (root == 0) return 0;
    const std::string name = Name.empty() ? "New category" : Name;
    db.SetTitleText(root, name);
    tree_.UpdateContentsTitles(root, name);
    // Root and hook start as one element, so what is added to the category later goes directly
    // under its root.
    record_.Root = record_.Hook = root;
    record_.Ordinal = 100;
    const int32_t category = AddBranchCategory(db, record_, name);
    if (category == 0) return 0;
    tree_.MakeVisible(record_.Hook, true);
    // The new root is a folder, not material to learn.
    db.DismissElement(root);
    ElementWindowSeam->GoToElement(root);
    // Comes after the dismissal, because the icon is worked out from the element's stored status.
    tree_.RefreshNodeIcon(root, true);
    if (CreateTasklist) db.CreateTasklist(name);
    return category;
  } catch (const std::exception& e) {
    ShowExceptionError("Error creating a category", e);
    return 0;
  }
}

}  // namespace kv
