#pragma once
// The category editor: the record of the category that is current in the
// category registry window, shown as field texts and changed field by field.
// Every change is written at once. The root and the hook are picked in the
// knowledge tree (an element choice), the templates in the template registry
// window (a link request); the form (registries/ui/category_editor_form.h)
// makes those requests and hands the answers back here.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "collection/contents_services.h"
#include "collection/registry_services.h"
#include "registries/record_editor_commands.h"

namespace kv {

// The forgetting index typed: a whole number (0, "Default", when it is not
// one or is below 1), 1 and 2 raised to 3, above 20 cut to 20.
uint8_t CategoryForgettingIndex(std::string_view text);
// Its text: the number, or "Default" for 0.
std::string ForgettingIndexText(uint8_t index);
// The ordinal typed, limited to 0..1000000; none when it is not a number.
std::optional<double> CategoryOrdinal(std::string_view text);
// "Auto-Apply" as a check box: 0 unchecked, 1 grayed, 2 checked, which is
// what the record stores.
enum class TAutoApply : uint8_t { Unchecked = 0, Grayed = 1, Checked = 2 };

// The request codes of the template links (the template registry window).
inline constexpr uint8_t ItemTemplateRequest = 19, TopicTemplateRequest = 20, TaskTemplateRequest = 21;

class ICategoryEditorView {
 public:
  // The record changed: show its fields again.
  virtual void ShowCategoryFields() = 0;
  // Opens the template registry window asking for a template with the
  // request code, the present template shown first.
  virtual void RequestTemplate(uint8_t code, int32_t preset) = 0;
  // The category registry window comes to the front (an element was
  // picked in the knowledge tree).
  virtual void BringToFront() = 0;
  // "Quit": the focus goes back to the member list.
  virtual void FocusMemberList() = 0;

 protected:
  ~ICategoryEditorView() = default;
};

class TCategoryEditor final : public IElementChoiceCaller {
 public:
  explicit TCategoryEditor(ICategoryEditorView& view) : view_(view) {}
  // Ends an element choice of its own still waiting in the knowledge tree.
  ~TCategoryEditor();
  TCategoryEditor(const TCategoryEditor&) = delete;
  TCategoryEditor& operator=(const TCategoryEditor&) = delete;

  // Reads the category at position, mends it quietly (what the mending
  // changed is written back) and shows it; 0 shows nothing.
  void ShowCategoryMember(int32_t position);
  int32_t Position() const { return position_; }
  const TCategoryRecord& Record() const { return record_; }

  // The field texts of the record.
  std::string RootText() const;
  std::string HookText() const;
  std::string TemplateText() const;  // the item template's name, "Classic" for none
  std::string ForgettingIndexField() const { return ForgettingIndexText(record_.ForgettingIndex); }
  std::string OrdinalText() const;   // "0.#"
  TAutoApply AutoApply() const;

  void Run(TCategoryEditorCommand command);
  // Leaving the fields.
  void LeaveTemplate(const std::string& text);
  void LeaveForgettingIndex(const std::string& text);
  // The text the field shows afterwards ("0.###").
  std::string LeaveOrdinal(const std::string& text);
  void SetAutoApply(TAutoApply state);

  // The template registry's answer to a request (codes 19, 20, 21).
  void SetTemplate(int32_t templ, uint8_t code);
  // The knowledge tree's answer: the element becomes the root or the hook.
  void SetBranch(int32_t element, TElementChoiceKind kind);
  void ElementChosen(const TElementChoice& choice, int32_t element) override;

 private:
  // Checks the access, writes the changed record, keeps it and shows it.
  void StoreAndShow(const TCategoryRecord& changed);
  void ChooseBranch(TElementChoiceKind kind, int32_t present);

  ICategoryEditorView& view_;
  int32_t position_ = 0;
  TCategoryRecord record_{};
};

}  // namespace kv
