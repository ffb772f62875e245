/*
 * Drives the repair callback in a loop that asks after each run whether another is needed, and
 * gives up with an error once a run leaves the format version as it was.
 */
#include "shell/upgrade_repair.h"

#include "foundation/errors.h"

namespace kv {

int RunUpgradeRepairs(const std::function<bool()>& needed, const std::function<uint8_t()>& formatVersion,
                      const std::function<void(int mode)>& repair) {
  if (!needed()) return 0;
  ShowUpgradeInfo(
      "To complete the upgrade you will be asked to execute collection repair\r\n"
      "Do not uncheck options in \"Repair Options\"\r\nIMPORTANT!!! Ignore all error messages!");
  int runs = 0;
  while (needed()) {
    // Read before the run, because the check below compares it with what the repair left.
    const uint8_t before = formatVersion();
    repair(before < 13 ? 1 : 0);
    ++runs;
    if (needed() && formatVersion() == before) {
      // Cancelled, or no step of the repair took: asking again would not help.
      ShowError("The upgrade of this collection is not complete: the repair did not finish.\r\n"
                "Use File > Repair collection (Ctrl+F12) to run it again.");
      break;
    }
  }
  return runs;
}

}  // namespace kv
