#pragma once
// Operations of the collection object that the element-state, schedule,
// filespace, component-data and statistics work provides. That work fills
// these hooks when it is linked in; a hook left empty makes its caller fail
// with a clear message ("... is not available") instead of doing half a job.
#include <cstdint>
#include <functional>
#include <string>

namespace kv {

class TDatabase;

struct TStorageHooks {
  // Question and answer of the element's components merged with its template.
  std::function<void(TDatabase&, int32_t element, std::string& question, std::string& answer)> GetQuestionAndAnswer;
};

extern TStorageHooks StorageHooks;

}  // namespace kv
