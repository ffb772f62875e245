/*
 * Holds a copy of one category record with its position and turns field edits into writes of the
 * whole record. ShowCategoryMember loads the copy. An edit changes a second copy and passes it to
 * StoreAndShow, which checks the access before it writes, so a refusal leaves the held record as
 * it was. Branches and templates are picked in other windows: Run sends the request out, and the
 * answer comes back later through ElementChosen or SetTemplate, to be applied to the category that
 * is shown by then.
 */
#include "registries/category_editor.h"

#include <charconv>
#include <cstring>
#include <stdexcept>

#include "collection/database.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/number_format.h"

namespace kv {

namespace {

ICategoryRegistry& Categories() {
  auto* registry = Database ? dynamic_cast<ICategoryRegistry*>(Database->Registries.CategoryRegistry.get()) : nullptr;
  if (!registry) throw std::runtime_error("The collection has no category registry");
  return *registry;
}

IRegistry* Templates() { return Database ? Database->Registries.TemplateRegistry.get() : nullptr; }

std::string TemplateName(int32_t templ) {
  // A record stores 0 for no template; LeaveTemplate turns the word back into 0.
  if (templ == 0) return "Classic";
  IRegistry* templates = Templates();
  if (!templates) return {};
  std::string name;
  templates->GetMemberName(templ, name);
  return name;
}

std::string ElementTitleText(int32_t element) {
  if (element == 0 || !Database) return {};
  return Database->GetTitleText(element);
}

}  // namespace

uint8_t CategoryForgettingIndex(std::string_view text) {
  const std::string trimmed = TrimmedField(text);
  int value = 0;
  // The number must take up the whole trimmed text: "12" gives 12, while "12%" stops at the sign
  // and gives 0. A number too large for int is an error too and gives 0.
  const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  // Not a whole number, or a negative one the byte cannot hold: the default.
  if (error != std::errc() || end != trimmed.data() + trimmed.size() || value < 1) return 0;
  if (value < 3) return 3;
  if (value > 20) return 20;
  return static_cast<uint8_t>(value);
}

std::string ForgettingIndexText(uint8_t index) { return index == 0 ? "Default" : std::to_string(index); }

std::optional<double> CategoryOrdinal(std::string_view text) {
  double value = 0;
  int code = 0;
  ValDecimal(TrimmedField(text), value, code);
  // Only NaN differs from itself; it would pass both limits below, since its comparisons are
  // false.
  if (code != 0 || value != value) return std::nullopt;
  if (value < 0) return 0.0;
  if (value > 1000000) return 1000000.0;
  return value;
}

// A pending choice keeps a pointer to this editor as its Caller (see ChooseBranch), so it has to
// end before the editor is gone.
TCategoryEditor::~TCategoryEditor() { ContentsSeam->EndElementChoiceOf(this); }

void TCategoryEditor::ShowCategoryMember(int32_t position) {
  try {
    // Cleared before the load: if that throws, no category counts as shown, and a later edit
    // cannot be written to the one shown before.
    position_ = 0;
    std::memset(&record_, 0, sizeof record_);
    if (position != 0) {
      ICategoryRegistry& categories = Categories();
      TCategoryRecord record{};
      categories.GetCategory(position, record);
      // Tested again because GetCategory sets the position to 0 for a deleted category.
      if (position != 0) {
        const TCategoryRecord before = record;
        // Quietly: what the check mends is written back without a word.
        Database->VerifyCategory(record, false);
        // An unchanged record is not written. In a collection that may not be written the mended
        // record is still shown, but stays in memory.
        if (std::memcmp(&before, &record, sizeof record) != 0 && !CollectionViewSeam->IsReadOnly() &&
            MayWrite(TWriteKind::Content))
          categories.WriteCategory(position, record);
        position_ = position;
        record_ = record;
      }
    }
    view_.ShowCategoryFields();
  } catch (const std::exception& e) {
    ShowExceptionError("Error updating category fields", e);
  }
}

std::string TCategoryEditor::RootText() const { return position_ ? ElementTitleText(record_.Root) : std::string(); }
std::string TCategoryEditor::HookText() const { return position_ ? ElementTitleText(record_.Hook) : std::string(); }
std::string TCategoryEditor::TemplateText() const {
  return position_ ? TemplateName(record_.ItemTemplate) : std::string();
}
std::string TCategoryEditor::OrdinalText() const { return FormatFloat("0.#", record_.Ordinal); }

TAutoApply TCategoryEditor::AutoApply() const {
  switch (record_.AutoMerge) {
    case 0: return TAutoApply::Unchecked;
    case 1: return TAutoApply::Grayed;
    // A stored value above 2 shows as checked too.
    default: return TAutoApply::Checked;
  }
}

void TCategoryEditor::StoreAndShow(const TCategoryRecord& changed) {
  // SetTemplate and SetBranch rely on this test for an answer that arrives when no category is
  // shown. SetTemplate lets the exception through to its caller; SetBranch shows it as an error.
  if (position_ == 0) throw std::runtime_error("No category is shown");
  CollectionViewSeam->CheckWriteAccess(TWriteKind::Content);
  Categories().WriteCategory(position_, changed);
  record_ = changed;
  view_.ShowCategoryFields();
}

void TCategoryEditor::Run(TCategoryEditorCommand command) {
  switch (command) {
    case TCategoryEditorCommand::Root: ChooseBranch(TElementChoiceKind::CategoryRoot, record_.Root); return;
    case TCategoryEditorCommand::Hook: ChooseBranch(TElementChoiceKind::CategoryHook, record_.Hook); return;
    case TCategoryEditorCommand::Template: view_.RequestTemplate(ItemTemplateRequest, record_.ItemTemplate); return;
    case TCategoryEditorCommand::TopicTemplate:
      view_.RequestTemplate(TopicTemplateRequest, record_.TopicTemplate);
      return;
    case TCategoryEditorCommand::TaskTemplate: view_.RequestTemplate(TaskTemplateRequest, record_.TaskTemplate); return;
    case TCategoryEditorCommand::Quit: view_.FocusMemberList(); return;
  }
}

void TCategoryEditor::ChooseBranch(TElementChoiceKind kind, int32_t present) {
  if (position_ == 0) return;
  TElementChoice choice;
  // The kind comes back with the answer and tells SetBranch which field to change.
  choice.Kind = kind;
  choice.Preset = present;
  choice.Caller = this;
  ContentsSeam->StartElementChoice(choice);
}

void TCategoryEditor::LeaveTemplate(const std::string& text) {
  if (position_ == 0) return;
  try {
    const std::string name = TrimmedField(text);
    int32_t templ = 0;
    if (name != "Classic") {
      IRegistry* templates = Templates();
      if (!templates || !templates->FindMember(name, templ) || templ == 0) {
        ShowError("No template found: " + name);
        // A name that is not found is reported and then counts as "Classic", so it replaces a
        // template the record had. The reset is needed because FindMember was given templ to fill.
        templ = 0;
      }
    }
    if (templ != record_.ItemTemplate) {
      TCategoryRecord changed = record_;
      changed.ItemTemplate = templ;
      StoreAndShow(changed);
    } else {
      // Nothing to write, but the field may hold other text than the record gives, such as added
      // spaces, so it is shown afresh.
      view_.ShowCategoryFields();
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting category template", e);
  }
}

void TCategoryEditor::LeaveForgettingIndex(const std::string& text) {
  if (position_ == 0) return;
  try {
    TCategoryRecord changed = record_;
    changed.ForgettingIndex = CategoryForgettingIndex(text);
    // Stored even when the value is the same; showing the fields then replaces what was typed, so
    // that "2" becomes "3".
    StoreAndShow(changed);
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting forgetting index", e);
  }
}

std::string TCategoryEditor::LeaveOrdinal(const std::string& text) {
  if (position_ != 0) {
    try {
      // Text that is no number writes nothing, and the text returned below is that of the ordinal
      // kept so far.
      if (const std::optional<double> ordinal = CategoryOrdinal(text)) {
        TCategoryRecord changed = record_;
        changed.Ordinal = *ordinal;
        StoreAndShow(changed);
      }
    } catch (const std::exception& e) {
      ShowExceptionError("Error setting default ordinal", e);
    }
  }
  // Up to three decimals here, where OrdinalText asks for one.
  return FormatFloat("0.###", record_.Ordinal);
}

void TCategoryEditor::SetAutoApply(TAutoApply state) {
  // An equal state ends here without a write. As StoreAndShow keeps the record before it shows it,
  // this also stops a repeat if showing the fields sets the check box and calls back.
  if (position_ == 0 || static_cast<uint8_t>(state) == record_.AutoMerge) return;
  try {
    TCategoryRecord changed = record_;
    changed.AutoMerge = static_cast<uint8_t>(state);
    StoreAndShow(changed);
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting Auto-Apply", e);
  }
}

void TCategoryEditor::SetTemplate(int32_t templ, uint8_t code) {
  TCategoryRecord changed = record_;
  switch (code) {
    case ItemTemplateRequest: changed.ItemTemplate = templ; break;
    case TopicTemplateRequest: changed.TopicTemplate = templ; break;
    case TaskTemplateRequest: changed.TaskTemplate = templ; break;
    default: throw std::logic_error("Not a template request of the category editor: " + std::to_string(code));
  }
  StoreAndShow(changed);
}

void TCategoryEditor::SetBranch(int32_t element, TElementChoiceKind kind) {
  try {
    if (element == 0) throw std::runtime_error("No element selected");
    TCategoryRecord changed = record_;
    // Without a default label the compiler can warn when a new kind is not handled here. The
    // logic_error is caught below and shown like any other failure.
    switch (kind) {
      case TElementChoiceKind::CategoryRoot: changed.Root = element; break;
      case TElementChoiceKind::CategoryHook: changed.Hook = element; break;
      case TElementChoiceKind::ComponentHyperlink:
      case TElementChoiceKind::MoveBranch:
      case TElementChoiceKind::MoveBrowserSet:
      case TElementChoiceKind::MoveElement:
      case TElementChoiceKind::HTMLLinkElement:
      case TElementChoiceKind::DefaultElement:
      case TElementChoiceKind::BranchChild: throw std::logic_error("Not a branch of a category");
    }
    StoreAndShow(changed);
    // The pick was made in another window; after a throw above, the category window is not raised.
    view_.BringToFront();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot select a new branch into a category", e);
  }
}

void TCategoryEditor::ElementChosen(const TElementChoice& choice, int32_t element) { SetBranch(element, choice.Kind); }

}  // namespace kv
