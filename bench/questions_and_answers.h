#pragma once
// A question and an answer, each in its own text member, for the first
// items of the collection of the learning benchmarks (elements 2 to
// items + 1, the ones due today): the same layout for every item, as a
// collection made from one template has. The answer is shown only with the
// answer.
#include <cstdint>
#include <string>

#include "collection/component_data.h"
#include "collection/database.h"
#include "registries/text_registry.h"

namespace kv::bench {

inline void AddQuestionsAndAnswers(TDatabase& db, int32_t items) {
  constexpr TDisplayAt answerOnly = (1 << emEditing) | (1 << emDragging) | (1 << emPresentation) |
                                    (1 << emFirstAnswer) | (1 << emAnswer) | (1 << emAfterGrading);
  for (int32_t e = 2; e <= items + 1; ++e) {
    TComponentData data(&db.View());
    data.ParentElement = e;
    data.ResetElementParameters(true);
    data.Parameters.Scaled = 0;
    const std::string n = std::to_string(e);
    for (int k = 1; k <= 2; ++k) {
      data.AddComponent(k, ctText);
      data.SetComponentBounds(k, 20, 20 + 60 * (k - 1), 400, 40);
      data.SetComponentText(k, db.Registries.TextRegistry->AddMember((k == 1 ? "Question " : "Answer ") + n), false);
    }
    data.SetDisplayAt(2, answerOnly);
    // Setting a text counts its use and its user already: registering the
    // members again counted each text twice, which the opening tells as a
    // user list that lost users.
    data.Modified = true;
    data.Save(e);
  }
}

}  // namespace kv::bench
