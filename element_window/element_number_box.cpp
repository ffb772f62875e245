/*
 * Asks for an element number until the text gives one from 1 to the element count, and turns
 * cancelling, a deleted element or an exception into 0.
 */
#include "element_window/element_number_box.h"

#include <string>

#include "collection/database.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"

namespace kv {

int32_t AskElementNumber(TDatabase& db, int32_t defaultElement) {
  try {
    const int32_t count = db.GetElementCount();
    // Declared outside the loop, so after a rejected text the question comes back with what was
    // typed and not with defaultElement.
    std::string text = std::to_string(defaultElement);
    for (;;) {
      if (!MessageBoxSeam->InputQuery("Element number", "Input element [1.." + std::to_string(count) + "]", text))
        return 0;
      // Blanks, "#", "-", "." and letters around the number do not count.
      const int32_t n = StrToIntTrimmed(text);
      if (n < 1 || n > count) continue;
      if (db.IsDeleted(n)) {
        ShowInformation("Element #" + std::to_string(n) + " has been deleted");
        return 0;
      }
      return n;
    }
  } catch (const std::exception&) {
    ShowError("Error processing element number");
    return 0;
  }
}

}  // namespace kv
