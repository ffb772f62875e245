// Library procedures called in the program's process, and the report when
// a call cannot be made.
#include "shell/qt_library_calls.h"

#include <gtest/gtest.h>

#include "testing/environment.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

TEST(LibraryCalls, AProcedureRunsWithTheRecordOfValuesAndFailuresAreReported) {
  TTempFolder folder;
  const std::string log = (folder.Path() / "calls.log").string();
  // The test library runs in this process and finds its log through this variable, so it has to be
  // set before the first call.
  testing::TEnvironment env("KV_TEST_PLUGIN_LOG", log);
  testing::TScriptedMessageBox box;
  const std::string library = std::string(KV_TEST_PLUGIN_FOLDER) + "/test_plugin_full.so";
  TQtLibraryCalls calls;

  EXPECT_TRUE(calls.CallLibraryProcedure(library, "Run"));
  // The zeros are the values of the record as the library received them.
  EXPECT_EQ(TTempFolder::Read(log), "Run 0 0\n");
  EXPECT_TRUE(box.Errors().empty());

  const std::string missing = (folder.Path() / "missing.so").string();
  // Two different failures: here the library loads but lacks the procedure, while on the next line
  // the library file itself is missing.
  EXPECT_FALSE(calls.CallLibraryProcedure(library, "Walk"));
  EXPECT_FALSE(calls.CallLibraryProcedure(missing, "Run"));
  ASSERT_EQ(box.Errors().size(), 2u);
  // Only the beginning is compared, because the cause follows it and its wording can come from the
  // system's loader.
  EXPECT_EQ(box.Errors()[0].rfind("Cannot run procedure Walk of " + library, 0), 0u) << box.Errors()[0];
  EXPECT_NE(box.Errors()[0].find("No procedure Walk"), std::string::npos) << "the cause is kept";
  EXPECT_EQ(box.Errors()[1].rfind("Cannot run procedure Run of " + missing, 0), 0u) << box.Errors()[1];
  EXPECT_EQ(TTempFolder::Read(log), "Run 0 0\n");

  // Without the program the call is refused and said so.
  box.Clear();
  // The call goes through the global seam, not through the object above, which this test never
  // installs there.
  EXPECT_FALSE(LibraryCallsSeam->CallLibraryProcedure(library, "Run"));
  ASSERT_EQ(box.Errors().size(), 1u);
  EXPECT_EQ(TTempFolder::Read(log), "Run 0 0\n");
}

}  // namespace
}  // namespace kv
