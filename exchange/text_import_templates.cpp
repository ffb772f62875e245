// Import templates: the registry member or the shown element chosen for the
// items of an import.
#include "exchange/text_import_templates.h"

#include <stdexcept>

#include "collection/component_data.h"
#include "collection/database.h"
#include "foundation/errors.h"
#include "foundation/exchange_services.h"
#include "registries/template_registry.h"

namespace kv {

namespace {

// Saves the shown components as a named template; its store slot, -1 when
// nothing was saved.
int32_t SaveShownAsTemplate(TDatabase& db, const std::string& name, const TComponentData& shown, int32_t element) {
  // One null check covers both a missing registry and one of another type, since AddTemplate
  // belongs to TTemplateRegistry alone. Either case throws; -1 is kept for a template the registry
  // did not take.
  auto* templates = dynamic_cast<TTemplateRegistry*>(db.GetRegistry(rkTemplate));
  if (!templates) throw std::runtime_error("No template registry");
  const int32_t member = templates->AddTemplate(name, element, true, shown);
  if (member <= 0) return -1;
  return templates->GetMemberSlot(member);
}

}  // namespace

void SetImportTemplate(TDatabase& db, int32_t member, TImportTemplateKind kind) {
  IRegistry* templates = db.GetRegistry(rkTemplate);
  // A refused member leaves the slot as it was, so an earlier choice stays in force.
  if (!templates || member <= 0) return;
  const int32_t slot = templates->GetMemberSlot(member);
  switch (kind) {
    case TImportTemplateKind::QA: QATemplateSlot = slot; break;
    case TImportTemplateKind::MCT:
      MCTTemplateSlot = slot;
      QAChoiceCount = 111;
      break;
  }
}

void PrepareImportTemplates(TDatabase& db, const TImportTemplateChoices& choices, const TComponentData* shown,
                            int32_t element) {
  // Set afresh on each call, so component numbers taken from the element shown at an earlier
  // import do not carry over to this one.
  QAQuestionComponent = 1;
  QAAnswerComponent = 2;
  // The modes are stored as asked for and fall back to Default below when the shown element cannot
  // be used. With Registry chosen neither branch runs, and the slot set through SetImportTemplate
  // is left alone.
  QATemplateMode = static_cast<uint8_t>(choices.QA);
  MCTTemplateMode = static_cast<uint8_t>(choices.MCT);
  if (choices.QA == TImportTemplateChoice::CurrentElement) {
    int question = 0, answer = 0;
    // The order of the tests matters: shown may be null and is used only after the first one.
    // IsQATemplate also fills in the two component numbers.
    const bool fits = shown && element > 0 && shown->IsQATemplate(question, answer);
    QATemplateSlot = fits ? SaveShownAsTemplate(db, "Q&A import", *shown, element) : -1;
    // Slot 0 is a valid slot; -1 stands for both a layout that does not fit and a save that
    // failed. The component numbers are taken over only here, so a failure keeps 1 and 2.
    if (QATemplateSlot >= 0) {
      QAQuestionComponent = static_cast<uint8_t>(question);
      QAAnswerComponent = static_cast<uint8_t>(answer);
    } else {
      ShowInformation("Current template is not a valid Q&A template!\r\nDefault classic template will be used instead");
      QATemplateMode = static_cast<uint8_t>(TImportTemplateChoice::Default);
    }
  }
  if (choices.MCT == TImportTemplateChoice::CurrentElement) {
    int question = 0, count = 0;
    // One choice is no test, so a layout with fewer than two is refused even when IsMCTTemplate
    // accepts it.
    const bool fits = shown && element > 0 && shown->IsMCTTemplate(question, count) && count >= 2;
    MCTTemplateSlot = fits ? SaveShownAsTemplate(db, "MCT import", *shown, element) : -1;
    if (MCTTemplateSlot >= 0) {
      QAQuestionComponent = static_cast<uint8_t>(question);
      QAChoiceCount = static_cast<uint8_t>(count);
    } else {
      ShowInformation("Current template is not a valid MCT template!\r\nDefault MCT template will be used instead");
      QAQuestionComponent = 1;
      MCTTemplateMode = static_cast<uint8_t>(TImportTemplateChoice::Default);
    }
  }
}

}  // namespace kv
