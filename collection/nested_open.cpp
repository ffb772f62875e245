/*
 * Opens a shared record file for nested callers and closes it again, steered by two flags: isOpen
 * stays with the file, openedHere with one caller.
 */
#include "collection/nested_open.h"

namespace kv {

void OpenNested(TRecordFileBase& file, bool& isOpen, bool& openedHere,
                const std::function<std::string()>& pathOf, const TOpenFailure& report) {
  openedHere = false;
  if (isOpen) return;
  const std::string path = pathOf();
  try {
    file.Open(path);
  } catch (const std::exception& e) {
    report(path, e);
    throw;
  }
  // Set only once Open has returned: after a throw both flags are still false.
  isOpen = true;
  openedHere = true;
}

void CloseNested(TRecordFileBase& file, bool& isOpen, bool openedHere, const TCloseFailure& report) {
  if (!openedHere || !isOpen) return;
  // Cleared before Close, so a close that fails still leaves the file marked closed.
  isOpen = false;
  try {
    file.Close();
  } catch (const std::exception& e) {
    report(e);
  }
}

}  // namespace kv
