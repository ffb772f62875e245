#pragma once
// The "Category and Tasklist Wizard": three pages (the location in the
// knowledge tree, the name, the templates), then a new root element for the
// new category at the location, and a tasklist of the same name when asked.
// The dialog (contents/ui/category_wizard_dialog.h) shows the pages; the
// rules and the making of the category are here.
#include <cstdint>
#include <span>
#include <string>

#include "collection/registry_services.h"

namespace kv {

class TContents;

enum class TWizardPage : uint8_t { Location = 1, Name = 2, Templates = 3 };

enum class TCategoryWizardCommand : uint8_t { Back, Next, Cancel, Finish, Help, ChangeItemTemplate, ChangeTopicTemplate };

struct TCategoryWizardCommandRow {
  TCategoryWizardCommand Id;
  const char* Caption;
  const char* Hint;
};
std::span<const TCategoryWizardCommandRow> CategoryWizardCommands();

class TCategoryWizard {
 public:
  // Starts from the record of the current category, on the first page.
  TCategoryWizard(TContents& tree, bool createTasklist);

  TWizardPage Page() const { return page_; }
  bool Enabled(TCategoryWizardCommand command) const;
  void Next();
  void Back();

  std::string Name;
  bool CreateTasklist;
  const TCategoryRecord& Record() const { return record_; }
  std::string ItemTemplateName() const;
  std::string TopicTemplateName() const;
  // The template registry's answer: 19 the item template, 20 the topic
  // template (and the task template too when a tasklist is made).
  void SetTemplate(int32_t templ, uint8_t code);

  // Makes the category: a new topic at the tree's selected element (the
  // root's last child when the root is selected, else just before it)
  // becomes its root and hook, named after it. The new category, 0 when
  // none was made.
  int32_t Finish();

 private:
  TContents& tree_;
  TWizardPage page_ = TWizardPage::Location;
  TCategoryRecord record_{};
};

}  // namespace kv
