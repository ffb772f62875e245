#pragma once
// The templates the question-and-answer and XML imports build new items on:
// for each kind (question and answer, multiple-choice test) the built-in
// layout, a member of the template registry, or the element shown in the
// element window. The choices end in the import settings of
// foundation/exchange_services.h that the item creation reads.
#include <cstdint>
#include <string>

namespace kv {

class TDatabase;
class TComponentData;

enum class TImportTemplateChoice : uint8_t { Default = 0, Registry = 1, CurrentElement = 2 };
enum class TImportTemplateKind : uint8_t { QA = 1, MCT = 2 };

struct TImportTemplateChoices {
  TImportTemplateChoice QA = TImportTemplateChoice::Default;
  TImportTemplateChoice MCT = TImportTemplateChoice::Default;
};

// A template member accepted from the template registry becomes the
// template of its kind. Every multiple-choice item may then use it,
// whatever its number of choices.
void SetImportTemplate(TDatabase& db, int32_t member, TImportTemplateKind kind);

// Settles the import settings before an import. With the current element
// chosen, its components (shown, of element `element`) are saved as the
// template "Q&A import" or "MCT import" when they fit the kind; otherwise
// the user is told and the built-in layout is used.
void PrepareImportTemplates(TDatabase& db, const TImportTemplateChoices& choices, const TComponentData* shown,
                            int32_t element);

}  // namespace kv
