// The questions of the process menu's operations, shared by the knowledge
// tree and the element browser.
#include "contents/branch_parameters.h"

#include <algorithm>
#include <memory>
#include <string>

#include "collection/database.h"
#include "collection/element_state.h"
#include "foundation/errors.h"
#include "foundation/file_selection.h"
#include "foundation/message_box.h"
#include "foundation/queue.h"

namespace kv {

bool AskBranchParameters(TDatabase& db, int32_t titled, TBranchOperation operation) {
  TSubsetOperationRecord& s = SubsetOperation;
  if (operation == boSetOrdinal) {
    double ordinal = 100;
    if (!GetValue("Input the ordinal", ordinal, 0, 0, 1000000)) return false;
    s.Ordinal = ordinal;
  } else if (operation == boSetDifficultyOrdinal) {
    int32_t from = 1, to = std::max(db.DataRecord.TotalElements, 1);
    if (!InputRange(from, to, 0, 1000000)) return false;
    s.RangeLow = from;
    s.RangeHigh = to;
  } else if (operation == boBlendOrdinals) {
    const std::string file = BrowseForSubsetFile();
    if (file.empty()) return false;
    double weight = 0.5;
    if (!GetValue("Input the blend factor for subset [0..1]", weight, 2, 0, 1)) return false;
    s.BlendWeight = weight;
    s.BlendFile = file;
    s.BlendQueue = std::make_unique<TQueue>(file, false);
  } else if (operation == boSetTopicAFactor) {
    double value = 1.1;
    if (!GetValue("Input A-Factor", value, 2, 1.01, 3)) return false;
    s.AFactorValue = value;
  } else if (operation == boScaleTopicAFactor) {
    double factor = 1.0;
    if (!GetValue("Input A-Factor modifier", factor, 2, 0.2, 2)) return false;
    s.AFactorFactor = factor;
  } else if (operation == boSetForgettingIndex) {
    int32_t index = db.DataRecord.DefaultForgettingIndex;
    if (!GetIntValue("Input forgetting index", index, 3, 20)) return false;
    s.ForgettingIndex = index;
  } else if (operation == boSetTitle) {
    std::string title = titled != 0 ? db.GetTitleText(titled) : std::string();
    if (!MessageBoxSeam->InputQuery("New Title", "Title", title)) return false;
    s.TitleText = title;
  } else if (operation == boImposeTemplate) {
    s.Template = 0;  // each element's own template, whatever was applied before
  }
  return true;
}


}  // namespace kv
