/*
 * Checks the way from an Exec line to an argument list, the reading of an entry file, and the
 * choice of an application by MIME type. The first test needs no files; the others write theirs
 * into a temporary folder. The last one also points the XDG variables there, so the applications
 * and settings of the machine play no part. Commands are only compared, never started.
 */
#include "foundation/desktop_entries.h"

#include <gtest/gtest.h>

#include "testing/environment.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

using TCommand = std::optional<std::vector<std::string>>;

// The file is always one argument, however it is named.
const std::string kFile = "/tmp/a b; $(touch x).txt";

TEST(DesktopEntries, ExecLinesGiveArgumentListsWithTheFileInItsPlace) {
  TDesktopEntry entry;
  entry.Name = "Notes";
  entry.Icon = "notes";
  entry.Path = "/apps/notes.desktop";
  // A %i gives two arguments and 100%% gives "100%"; that line has no file code, so the file
  // follows at the end. "%c %f" is refused although Name would give a word, since the program may
  // not come from a code.
  const std::vector<std::pair<std::string, TCommand>> cases = {
      {"notes %f", TCommand{{"notes", kFile}}},
      {"notes --new-window %U", TCommand{{"notes", "--new-window", kFile}}},
      {"notes", TCommand{{"notes", kFile}}},
      {"\"/opt/my notes/bin\" --file=%f", TCommand{{"/opt/my notes/bin", "--file=" + kFile}}},
      {"notes %i %c %k 100%%", TCommand{{"notes", "--icon", "notes", "Notes", "/apps/notes.desktop", "100%", kFile}}},
      {"notes %d %D %n %N %v %m %F", TCommand{{"notes", kFile}}},
      {"notes %x", std::nullopt},
      {"notes %", std::nullopt},
      {"notes \"%f", std::nullopt},
      {"%f", std::nullopt},
      {"%c %f", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [exec, command] : cases) {
    entry.Exec = exec;
    EXPECT_EQ(ExecArguments(entry, kFile), command) << exec;
  }
}

TEST(DesktopEntries, AnEntryIsReadFromItsOwnGroupWithItsEscapes) {
  TTempFolder folder;
  const std::string file = folder / "notes.desktop";
  // The eight backslashes here are four in the file, two once ReadDesktopEntry has unescaped the
  // value and one after the words are split.
  TTempFolder::Write(file,
                     "# a comment\n[Desktop Entry]\nType=Application\nName=Notes\\sPlus\nTerminal=true\n"
                     "Exec=\"/opt/my notes/bin\" \"a\\\\\\\\b\" %f\n\n"
                     "[Desktop Action window]\nExec=other %f\n");
  const std::optional<TDesktopEntry> entry = ReadDesktopEntry(file);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->Name, "Notes Plus");
  EXPECT_TRUE(entry->Application);
  EXPECT_TRUE(entry->Terminal);
  EXPECT_FALSE(entry->Hidden);
  EXPECT_EQ(ExecArguments(*entry, kFile), (TCommand{{"/opt/my notes/bin", "a\\b", kFile}}));
  // The same file now has an Exec line only in an action's group, which must not be taken for the
  // entry's.
  TTempFolder::Write(file, "[Desktop Action window]\nExec=other %f\n");
  EXPECT_FALSE(ReadDesktopEntry(file)) << "no entry group";
  EXPECT_FALSE(ReadDesktopEntry(folder / "gone.desktop"));
}

// The user's defaults first (the current desktop's own list before the
// common one), then added associations, then the desktop's cache less what
// the user removed; entries that cannot show a window are passed over.
TEST(DesktopEntries, TheDefaultApplicationFollowsTheUsersListsInOrder) {
  TTempFolder folder;
  testing::TEnvironment configHome("XDG_CONFIG_HOME", folder / "config");
  testing::TEnvironment configDirs("XDG_CONFIG_DIRS", folder / "etc");
  testing::TEnvironment dataHome("XDG_DATA_HOME", folder / "home");
  // The relative folder stands first to show that it is passed over and the next one still counts.
  testing::TEnvironment dataDirs("XDG_DATA_DIRS", "relative/ignored:" + (folder / "share"));
  testing::TEnvironment desktop("XDG_CURRENT_DESKTOP", "");
  // Each entry puts its id into its first argument, which chosen() reads back to tell who won.
  // /bin/sh serves as a program that is found.
  const auto entry = [&](const std::string& id, const std::string& extra = "") {
    TTempFolder::Write(folder.Path() / "share/applications" / id,
                       "[Desktop Entry]\nType=Application\nName=" + id + "\nExec=/bin/sh --" + id + " %f\n" + extra);
  };
  for (const char* id : {"added.desktop", "cached.desktop", "other.desktop", "kde.desktop"}) entry(id);
  entry("term.desktop", "Terminal=true\n");
  entry("gone.desktop", "Hidden=true\n");
  TTempFolder::Write(folder.Path() / "share/applications/missing-program.desktop",
                     "[Desktop Entry]\nType=Application\nExec=/no/such/program %f\n");
  // Each default fails for its own reason: no entry file, a terminal program, a hidden entry, a
  // program that is not installed. The choice must therefore fall through to the associations.
  TTempFolder::Write(folder.Path() / "config/mimeapps.list",
                     "[Default Applications]\ntext/plain=missing.desktop;term.desktop;gone.desktop;"
                     "missing-program.desktop;\n");
  TTempFolder::Write(folder.Path() / "share/applications/mimeapps.list",
                     "[Added Associations]\ntext/plain=added.desktop;\n"
                     "[Removed Associations]\ntext/plain=cached.desktop;\n");
  TTempFolder::Write(folder.Path() / "share/applications/mimeinfo.cache",
                     "[MIME Cache]\ntext/plain=cached.desktop;other.desktop;\n");
  const auto chosen = [&] {
    const TCommand command = DefaultApplicationCommand("text/plain", kFile);
    return command ? (*command)[1] : std::string("none");
  };
  EXPECT_EQ(chosen(), "--added.desktop");
  // With the added association gone, cached.desktop would be next, but it is removed, so the
  // cache's second id wins.
  TTempFolder::Write(folder.Path() / "share/applications/mimeapps.list",
                     "[Removed Associations]\ntext/plain=cached.desktop;\n");
  EXPECT_EQ(chosen(), "--other.desktop");
  {
    // Lower-cased, the first name leads to kde-mimeapps.list, whose default comes before the
    // common list; plasma has no list and is skipped.
    testing::TEnvironment kde("XDG_CURRENT_DESKTOP", "KDE:Plasma");
    TTempFolder::Write(folder.Path() / "config/kde-mimeapps.list", "[Default Applications]\ntext/plain=kde.desktop\n");
    EXPECT_EQ(chosen(), "--kde.desktop");
  }
  // The KDE list is still on disk, but with the variable back to empty it is no longer looked for.
  EXPECT_EQ(chosen(), "--other.desktop");
  EXPECT_EQ(DefaultApplicationCommand("text/x-nothing", kFile), std::nullopt);
}

}  // namespace
}  // namespace kv
