/*
 * Runs the container on real files in a temporary folder, with a recording desktop that notes the
 * paths handed to it. One test follows an object from loading through opening, an outside edit and
 * saving to clearing; the other loads four files in turn and checks the working copy's extension
 * and bytes.
 */
#include "registries/desktop_ole_container.h"

#include <gtest/gtest.h>

#include "foundation/file_ops.h"
#include "foundation/seam.h"
#include "foundation/shell_open.h"
#include "testing/recording_desktop.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

TEST(DesktopOleContainer, WorksOnACopyOpenedByTheDesktop) {
  TTempFolder folder;
  testing::TRecordingDesktop desktop;
  const std::string member = folder / "17.OLE";
  TTempFolder::Write(member, "object");
  TDesktopOleContainer container(folder / "temp");
  EXPECT_FALSE(container.HoldsObject());
  // Nothing is loaded yet, so this call fails; the count of one below also shows that it handed
  // the desktop nothing.
  EXPECT_FALSE(container.Open());
  container.LoadFromFile(member);
  ASSERT_TRUE(container.HoldsObject());
  EXPECT_TRUE(container.Open());
  ASSERT_EQ(desktop.Opened.size(), 1u);
  EXPECT_EQ(desktop.Opened[0], container.WorkingFile());
  EXPECT_TRUE(container.Modified());

  // The server's changes reach the member's file only when saved.
  TTempFolder::Write(container.WorkingFile(), "edited");
  EXPECT_EQ(TTempFolder::Read(member), "object");
  container.SaveToFile(member);
  EXPECT_EQ(TTempFolder::Read(member), "edited");
  EXPECT_FALSE(container.Modified());
  // Copied, because WorkingFile returns a reference to the container's own string and Clear may
  // change it.
  const std::string working = container.WorkingFile();
  container.Clear();
  EXPECT_FALSE(FileExistsPlain(working));
}

// Objects are stored as ".OLE" files; the working copy takes the extension
// of the document inside, else the object's own.
TEST(DesktopOleContainer, TheWorkingCopyIsNamedByItsContent) {
  TTempFolder folder;
  TDesktopOleContainer container(folder / "temp");
  const struct {
    const char* file;
    std::string content;
    const char* extension;
  } cases[] = {
      {"3.OLE", "%PDF-1.4\n1 0 obj\n", ".pdf"},
      {"4.ole", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(8, '\0'), ".png"},
      {"5.odt", "plain words", ".odt"},
      {"6.OLE", std::string("\x01\x02\x03\x00\xff", 5), ".OLE"},
  };
  for (const auto& c : cases) {
    TTempFolder::Write(folder / c.file, c.content);
    // The container is not cleared between cases, so each load has to replace the previous working
    // file's name and content.
    container.LoadFromFile(folder / c.file);
    EXPECT_EQ(std::filesystem::path(container.WorkingFile()).extension(), c.extension) << c.file;
    EXPECT_EQ(TTempFolder::Read(container.WorkingFile()), c.content) << c.file;
  }
}

}  // namespace
}  // namespace kv
