/*
 * Turns the record left by a failed run into one error box.
 */
#include "shell/termination_report.h"

#include "foundation/errors.h"

namespace kv {

bool ReportPreviousTermination(const std::string& nextCollection) {
  std::string collection, message;
  // Reading also clears the record, so a second call returns false.
  if (!ReadTerminationRecord(collection, message)) return false;
  // An empty nextCollection gets no placeholder and leaves its line blank.
  ShowError("There were problems with terminating the most recent session\r\n\r\nCollection: " +
            (collection.empty() ? std::string("Unknown") : collection) + "\r\n" +
            "Next collection to open: " + nextCollection + "\r\n" + "Error: " +
            (message.empty() ? std::string("Not recorded") : message) + "\r\n\r\n" +
            "Use File > Repair collection (Ctrl+F12) to check system integrity!");
  return true;
}

}  // namespace kv
