#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/inside_folder.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

TEST(Paths, StoredAndNativeForms) {
  struct Case {
    std::string stored, native;
    bool windows;
  } cases[] = {
      {"elements\\1\\2.jpg", "elements/1/2.jpg", false},
      {"C:\\Learn\\all.kno", "C:/Learn/all.kno", true},
      {"d:relative\\x", "d:relative/x", true},
      {"\\\\server\\share\\x", "//server/share/x", true},
      {"\\home\\me\\x.kno", "/home/me/x.kno", false},
      {"caf\xE9\\na\xEFve.txt", "caf\u00E9/na\u00EFve.txt", false},  // Windows-1252 names
      {"\u0416\\x", "\u0416/x", false},                                  // UTF-8 names
      {"1:\\x", "1:/x", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NativePath(c.stored), c.native) << c.stored;
    EXPECT_EQ(IsWindowsAbsolute(c.stored), c.windows) << c.stored;
    EXPECT_EQ(StoredPath(c.native), c.stored) << c.native;
  }
}

TEST(Paths, FindsExistingFilesWhateverTheirCase) {
  TTempFolder dir;
  const fs::path root = dir.Path();
  for (const char* file : {"Elements/Sub/Photo.JPG", "Caf\u00E9/x.txt", "Dup/a", "dup/b", "ELEMENTS2/c"})
    TTempFolder::Write(root / file, "x");
  struct Case {
    const char* asked;
    const char* found;
  } cases[] = {
      {"Elements/Sub/Photo.JPG", "Elements/Sub/Photo.JPG"},
      {"ELEMENTS/sub/photo.jpg", "Elements/Sub/Photo.JPG"},
      {"elements/SUB/new.jpg", "Elements/Sub/new.jpg"},          // a new file in the folders that exist
      {"elements/Missing/New.txt", "Elements/Missing/New.txt"},  // given as is from the first miss
      {"CAF\u00C9/X.TXT", "Caf\u00E9/x.txt"},                    // beyond ASCII
      {"DUP/A", "Dup/a"},                                         // the first in name order
      {"dup/A", "dup/A"},                                         // the exact name before any other
      {"elements/./SUB/../sub/PHOTO.jpg", "Elements/./Sub/../Sub/Photo.JPG"},
      {"Elements2/C", "ELEMENTS2/c"},
      {"Elements/Sub/PHOTO.jpg", "Elements/Sub/Photo.JPG"},  // the folders as they are, the file not
      {"Elements/Sub/New.jpg", "Elements/Sub/New.jpg"},
      {"Elements/Sub/Photo.JPG/x", "Elements/Sub/Photo.JPG/x"},  // below a file
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveCaseInsensitive(root / c.asked), root / c.found) << c.asked;

  EXPECT_EQ(FindExistingPath(StoredPath(root) + "\\ELEMENTS\\SUB\\photo.jpg"), root / "Elements/Sub/Photo.JPG");
  EXPECT_EQ(FindExistingPath(StoredPath(root) + "\\caf\xC9\\x.txt"), root / "Caf\u00E9/x.txt");
  EXPECT_EQ(FindExistingPath("C:\\Elements\\x"), fs::path("C:/Elements/x"));
}

// A backslash is a letter of a name here: the folders that exist under such
// names keep it, and only the stored part after them is converted.
TEST(Paths, BackslashesOfExistingNativeNamesStay) {
  TTempFolder dir;
  const std::string root = dir.Path().string();
  TTempFolder::Write(dir.Path() / "a\\b" / "info" / "x.dat", "x");
  TTempFolder::Write(dir.Path() / "a" / "b" / "y.dat", "y");
  struct Case {
    std::string asked, native;
  } cases[] = {
      {root + "/a\\b/info\\x.dat", root + "/a\\b/info/x.dat"},    // the folder exists with its backslash
      {root + "/a\\b/info\\new.dat", root + "/a\\b/info/new.dat"},  // a new file in it
      {root + "/a\\b/y.dat", root + "/a\\b/y.dat"},
      {root + "/a\\b\\info\\x.dat", root + "/a\\b/info/x.dat"},  // joined with a backslash
      {root + "/a\\c\\z.dat", root + "/a/c/z.dat"},                  // no such name: stored
      {"a\\b\\x.dat", "a/b/x.dat"},                                 // relative: always stored
  };
  for (const auto& c : cases) EXPECT_EQ(NativePath(c.asked), c.native) << c.asked;
  EXPECT_EQ(FindExistingPath(root + "/a\\b/INFO\\X.DAT"), dir.Path() / "a\\b" / "info" / "x.dat");
}

TEST(Paths, PathIsInsideCannotBeEscaped) {
  TTempFolder dir;
  const fs::path root = dir.Path();
  fs::create_directories(root / "registry/sub");
  fs::create_directories(root / "registry2");
  fs::create_directory_symlink(root, root / "registry/up");
  const fs::path registry = root / "registry";
  struct Case {
    fs::path path;
    bool inside;
  } cases[] = {
      {registry / "text.rtf", true},
      {registry / "sub/new/deeper.dat", true},
      {registry / "sub/../text.rtf", true},
      {registry, false},
      {registry / ".", false},
      {registry / "..", false},
      {registry / "sub/../../x.kno", false},
      {root / "registry2/x", false},  // same leading text, another folder
      {registry / "up/x.kno", false},   // a link that leads out
      {"/etc/passwd", false},
  };
  for (const auto& c : cases) EXPECT_EQ(PathIsInside(registry, c.path), c.inside) << c.path;
  EXPECT_TRUE(PathIsInside(registry.string() + "/", registry / "a"));
  EXPECT_TRUE(PathIsInside(registry / "sub/..", registry / "a"));
}

// Names a collection stores are resolved inside its folder: every way out is
// refused with its reason, and links that stay inside are followed.
TEST(Paths, StoredNamesResolveInsideTheFolderOrAreRefused) {
  TTempFolder dir;
  const fs::path root = dir.Path(), collection = root / "coll";
  fs::create_directories(collection / "info");
  fs::create_directories(root / "outside");
  TTempFolder::Write(root / "outside" / "bashrc", "mine");
  TTempFolder::Write(collection / "info" / "Elinfo.dat", "records");
  fs::create_symlink(root / "outside" / "bashrc", collection / "info" / "out.dat");
  fs::create_directory_symlink(root / "outside", collection / "info" / "outdir");
  fs::create_symlink(root / "outside" / "not-yet", collection / "info" / "dangling");
  fs::create_symlink(collection / "info" / "Elinfo.dat", collection / "info" / "alias.dat");
  fs::create_directory_symlink(collection / "info", collection / "infolink");
  const TInsideFolder inside(collection);
  struct Case {
    std::string stored;
    const char* why;  // a word of the refusal; null: resolved inside
  } cases[] = {
      {"info\\ELINFO.DAT", nullptr},       // any case, backslashes
      {"info/new.dat", nullptr},           // not made yet
      {"info\\alias.dat", nullptr},        // a link that stays inside
      {"infolink\\elinfo.dat", nullptr},   // through a folder link inside
      {"info/./x.dat", nullptr},
      {"/etc/passwd", "absolute"},
      {"\\\\server\\share\\x", "absolute"},
      {"C:\\x.dat", "absolute"},
      {"c:x.dat", "absolute"},
      {"../outside/bashrc", "\"..\""},
      {"info\\..\\..\\outside\\bashrc", "\"..\""},
      {"info/out.dat", "leads outside"},
      {"info/outdir/bashrc", "leads outside"},
      {"info/outdir/new", "leads outside"},
      {"info/dangling", "leads to nothing"},
      {"", "empty"},
      {".", "outside"},
      {"info/..", "\"..\""},
      {std::string("info/a\0b", 8), "NUL"},
  };
  for (const Case& c : cases) {
    if (!c.why) {
      fs::path file;
      EXPECT_NO_THROW(file = inside.Resolve(c.stored)) << c.stored;
      EXPECT_TRUE(PathIsInside(collection, file)) << c.stored;
      continue;
    }
    try {
      inside.Resolve(c.stored);
      ADD_FAILURE() << c.stored << " was not refused";
    } catch (const TOutsideFolder& e) {
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << c.stored << ": " << e.what();
    }
  }
  EXPECT_EQ(inside.Resolve("info/elinfo.dat"), collection / "info" / "Elinfo.dat");
  // A path the program composes is checked the same way.
  EXPECT_THROW(inside.Check(collection / "info" / "out.dat"), TOutsideFolder);
  EXPECT_NO_THROW(inside.Check(collection / "info" / "counts.run"));
  EXPECT_THROW(inside.Check(collection), TOutsideFolder);
  // A folder reached through a link of its own is the same folder.
  fs::create_directory_symlink(collection, root / "alias");
  EXPECT_NO_THROW(TInsideFolder(root / "alias").Check(collection / "info" / "x"));
  EXPECT_NO_THROW(TInsideFolder(collection).Check(root / "alias" / "info" / "x"));
  EXPECT_THROW(TInsideFolder(root / "alias").Check(root / "alias" / "info" / "out.dat"), TOutsideFolder);
  EXPECT_EQ(TTempFolder::Read(root / "outside" / "bashrc"), "mine");
}

// Sets an environment variable for one test and puts the old value back.
class TEnv {
 public:
  TEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
  }
  ~TEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Paths, ProgramFolder) {
  TTempFolder dir;
  const fs::path root = dir.Path();
  {
    TEnv folder("KELVANDOR_PROGRAM_FOLDER", std::nullopt);
    TEnv xdg("XDG_DATA_HOME", (root / "xdg").string());
    TEnv home("HOME", (root / "home").string());
    EXPECT_EQ(DefaultProgramFolder(root / "kelvandor"), root);  // beside the program, writable
    EXPECT_EQ(DefaultProgramFolder("/no such folder/kelvandor"), root / "xdg/kelvandor");
    EXPECT_TRUE(fs::is_directory(root / "xdg/kelvandor"));
    {
      TEnv relative("XDG_DATA_HOME", "relative");  // only absolute values count
      EXPECT_EQ(DefaultProgramFolder("/no such folder/kelvandor"), root / "home/.local/share/kelvandor");
    }
    TEnv set("KELVANDOR_PROGRAM_FOLDER", (root / "set").string());
    EXPECT_EQ(DefaultProgramFolder(root / "kelvandor"), root / "set");
  }
  SetProgramFolder(root / "tests");
  EXPECT_EQ(ProgramFolder(), root / "tests");
  // A program folder set for the run holds the user's files too.
  EXPECT_EQ(UserSettingsFolder(), root / "tests/bin");
  EXPECT_TRUE(fs::is_directory(root / "tests/bin"));
  EXPECT_EQ(UserProgramDataFolder(), root / "tests");
  SetProgramFolder({});
  EXPECT_NE(ProgramFolder(), root / "tests");
  EXPECT_FALSE(ProgramFolder().empty());
}

TEST(Paths, UserFoldersFollowTheXdgBaseDirectories) {
  TTempFolder dir;
  const fs::path root = dir.Path();
  TEnv folder("KELVANDOR_PROGRAM_FOLDER", std::nullopt);
  TEnv home("HOME", (root / "home").string());
  {
    TEnv config("XDG_CONFIG_HOME", (root / "config").string());
    TEnv data("XDG_DATA_HOME", (root / "data").string());
    EXPECT_EQ(UserSettingsFolder(), root / "config/kelvandor");
    EXPECT_EQ(UserProgramDataFolder(), root / "data/kelvandor");
    EXPECT_TRUE(fs::is_directory(root / "config/kelvandor"));
  }
  TEnv config("XDG_CONFIG_HOME", std::nullopt);
  TEnv data("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(UserSettingsFolder(), root / "home/.config/kelvandor");
  EXPECT_EQ(UserProgramDataFolder(), root / "home/.local/share/kelvandor");
  TEnv set("KELVANDOR_PROGRAM_FOLDER", (root / "portable").string());
  EXPECT_EQ(UserSettingsFolder(), root / "portable/bin");
  EXPECT_EQ(UserProgramDataFolder(), root / "portable");
}

}  // namespace
}  // namespace kv
