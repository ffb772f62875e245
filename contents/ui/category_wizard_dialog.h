#pragma once
// The "Category and Tasklist Wizard" dialog: the knowledge tree's own tree
// control on the "Location" page (it goes back when the wizard closes), the
// name and "Create tasklist" on "Name", the two templates on "Templates",
// and the buttons built from the wizard's command table.
#include <QDialog>
#include <utility>
#include <vector>

#include "contents/category_wizard.h"
#include "registries/registry_window.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace kv {

class TContentsForm;

class TCatWizDlg final : public QDialog, public IMemberRequester {
  Q_OBJECT

 public:
  TCatWizDlg(TContentsForm& tree, bool createTasklist, QWidget* owner);
  ~TCatWizDlg() override;

  TCategoryWizard& Engine() { return engine_; }
  QPushButton* Button(TCategoryWizardCommand id) const;
  // The category made by Finish; 0 before.
  int32_t Created() const { return created_; }

  QStackedWidget* Pages = nullptr;
  QLineEdit* NameEdit = nullptr;
  QCheckBox* CreateTasklistBox = nullptr;
  QLabel *ItemTemplateLabel = nullptr, *TopicTemplateLabel = nullptr;

  // IMemberRequester: the template registry's answer.
  void MemberAccepted(const TLinkRequest& request, int32_t member) override;

 private:
  void Run(TCategoryWizardCommand command);
  void ShowPage();
  void ShowTemplates();
  // Gives the tree control back to the knowledge-tree window.
  void ReturnTree();

  TContentsForm& tree_;
  TCategoryWizard engine_;
  QVBoxLayout* locationLayout_ = nullptr;
  bool treeTaken_ = false;
  bool treeWasShown_ = false;
  int32_t created_ = 0;
  std::vector<std::pair<TCategoryWizardCommand, QPushButton*>> buttons_;
};

// Runs the wizard modally over the knowledge tree's main window; the new
// category, 0 when none was made.
int32_t RunCategoryWizard(TContentsForm& tree, bool createTasklist, QWidget* owner);

}  // namespace kv
