// Library procedures called in the program's process: off until switched
// on, loaded only from the program's plug-in folder after a question naming
// the path, called with the record of the element window's geometry.
#include "shell/ui/qt_library_calls.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/paths.h"
#include "testing/environment.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

class LibraryCalls : public ::testing::Test {
 protected:
  LibraryCalls() {
    SetProgramFolder(program_.Path());
    std::filesystem::create_directories(ProcedureLibraryFolder());
    std::filesystem::copy_file(std::string(KV_TEST_PLUGIN_FOLDER) + "/test_plugin_full.so",
                               ProcedureLibraryFolder() / "Mover.so");
  }
  ~LibraryCalls() override {
    SetProgramFolder({});
    LibraryProceduresAllowed = false;
  }
  TTempFolder program_;
  TTempFolder logs_;
  const std::string log_ = (logs_.Path() / "calls.log").string();
  testing::TEnvironment env_{"KV_TEST_PLUGIN_LOG", log_};
  testing::TScriptedMessageBox box_;
  TQtLibraryCalls calls_;
};

TEST_F(LibraryCalls, OffByDefaultThenOnlyThePlugInFoldersLibraryAfterTheQuestion) {
  // Off: nothing is loaded and nothing asked.
  EXPECT_FALSE(calls_.CallLibraryProcedure("C:\\Tools\\Mover.dll", "Run"));
  ASSERT_EQ(box_.Errors().size(), 1u);
  EXPECT_NE(box_.Errors()[0].find("switched off"), std::string::npos) << box_.Errors()[0];
  EXPECT_EQ(TTempFolder::Read(log_), "");

  LibraryProceduresAllowed = true;
  box_.Clear();
  // The collection's path is only a name: the library of the plug-in
  // folder is the one the question names; No loads nothing.
  const std::string path = (ProcedureLibraryFolder() / "Mover.so").string();
  box_.Answer(mrNo, path);
  EXPECT_FALSE(calls_.CallLibraryProcedure("C:\\Tools\\Mover.dll", "Run"));
  EXPECT_EQ(TTempFolder::Read(log_), "");
  box_.Answer(mrYes, path);
  EXPECT_TRUE(calls_.CallLibraryProcedure("C:\\Tools\\Mover.dll", "Run"));
  // Without windows the record goes with zeros.
  EXPECT_EQ(TTempFolder::Read(log_), "Run 0 0\n");
  EXPECT_TRUE(box_.Errors().empty());

  // Names that are no plain library name, libraries outside the folder and
  // missing procedures are refused with their cause.
  box_.Answer(mrYes);
  EXPECT_FALSE(calls_.CallLibraryProcedure("Mover.dll", "Walk"));
  EXPECT_FALSE(calls_.CallLibraryProcedure("/tmp/../evil dir/x y.so", "Run"));
  EXPECT_FALSE(calls_.CallLibraryProcedure("Absent.dll", "Run"));
  ASSERT_EQ(box_.Errors().size(), 3u);
  EXPECT_EQ(box_.Errors()[0].rfind("Cannot execute a DLL procedure Walk of Mover.dll", 0), 0u) << box_.Errors()[0];
  EXPECT_NE(box_.Errors()[0].find("No procedure Walk"), std::string::npos) << "the cause is kept";
  EXPECT_NE(box_.Errors()[1].find("Not a library name"), std::string::npos) << box_.Errors()[1];
  EXPECT_NE(box_.Errors()[2].find("in the plug-in folder"), std::string::npos) << box_.Errors()[2];
  EXPECT_EQ(box_.PendingAnswers(), 0u);
  EXPECT_EQ(TTempFolder::Read(log_), "Run 0 0\n");

  // Without the program the call is refused and said so.
  box_.Clear();
  EXPECT_FALSE(LibraryCallsSeam->CallLibraryProcedure("Mover.dll", "Run"));
  ASSERT_EQ(box_.Errors().size(), 1u);
}

}  // namespace
}  // namespace kv
