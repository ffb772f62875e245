/*
 * Plays a clean start, a failed end and two later starts against a scripted message box.
 */
#include "shell/termination_report.h"

#include <gtest/gtest.h>

#include "foundation/errors.h"
#include "testing/fake_services.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

using namespace kv::testing;

TEST(StartUp, AFatalEndIsReportedOnceByTheNextStart) {
  TTempFolder tmp;
  TScriptedMessageBox box;
  TFakeShell shell;
  // The settings path lies in the temporary folder, away from real settings.
  shell.SettingsPath = tmp / "bin/kelvandor.ini";

  EXPECT_FALSE(ReportPreviousTermination("/home/u/all"));  // a clean end: nothing
  WriteTerminationRecord("");                             // no collection open, no message
  EXPECT_TRUE(ReportPreviousTermination("/home/u/all"));
  // ASSERT ends the test on a wrong count, because Errors()[0] below needs an element.
  ASSERT_EQ(box.Errors().size(), 1u);
  EXPECT_EQ(box.Errors()[0],
            "There were problems with terminating the most recent session\r\n\r\n"
            "Collection: Not known\r\nNext collection to open: /home/u/all\r\n"
            "Error: Not recorded\r\n\r\nUse File > Repair collection (Ctrl+F12) to check system integrity!");
  // The reporting call consumed the record, so this start finds none and the count stays 1.
  EXPECT_FALSE(ReportPreviousTermination("/home/u/all"));
  EXPECT_EQ(box.Errors().size(), 1u);
}

}  // namespace
}  // namespace kv
