/*
 * Exercises TIniFile and TIniReadBatch against real files in a temporary folder, checking both
 * what reads return and the exact bytes left on disk. A typical case writes a small file, opens a
 * TIniFile on it inside a block, and lets the end of the block write the pending changes through
 * the destructor before the file is read back raw. The blocks are therefore part of the checks:
 * comparing bytes before an object closes or UpdateFile runs would see the old file. Stamps and
 * file counts cover what bytes cannot show, such as a needless rewrite or a leftover temporary
 * file.
 */
#include "platform/ini_file.h"
#include "platform/ini_read_batch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// As a Windows editor leaves it: byte-order mark, CRLF, comments, keys in any
// case and with spaces, values with commas and backslashes.
const std::string kWindowsFile =
    "\xEF\xBB\xBF; program settings\r\n"
    "[Recent]\r\n"
    "Collection 1=C:\\Learn\\all.kno\r\n"
    "collection 2 = D:\\Data\\x, y.kno  \r\n"
    "\r\n"
    "[Defaults]\r\n"
    "  Question Font Name = Times New Roman\r\n"
    "Question Font Size=12\r\n"
    "Empty=\r\n"
    ";Commented=1\r\n"
    "\r\n"
    "[Window]\r\n"
    "Placement=[10,20,300,400]\r\n";

// Identity of a file on disk: replacing it by rename gives another inode, writing in place moves
// the modification time, so equal stamps mean neither happened.
struct Stamp {
  ino_t inode;
  timespec mtime;
  bool operator==(const Stamp& o) const {
    return inode == o.inode && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
  }
};
// A failed stat is recorded as a test failure but does not stop the test; the zeroed struct is
// then returned, so the comparison that follows says nothing by itself.
Stamp StampOf(const std::string& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
  return {st.st_ino, st.st_mtim};
}

// Counts direct entries only, with links and subfolders as one each; a temporary file left beside
// the settings file raises the number.
size_t FileCount(const fs::path& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(IniFile, ReadsWindowsFileWhateverTheCase) {
  TTempFolder dir;
  std::string file = dir / "kelvandor.ini";
  TTempFolder::Write(file, kWindowsFile);
  TIniFile ini(file);
  // The default "missing" appears nowhere in the file, so a result of "" for Empty proves the key
  // was found with an empty value, while "missing" proves it was not found.
  struct Case {
    const char *section, *key, *expected;
  } cases[] = {
      {"Recent", "Collection 1", "C:\\Learn\\all.kno"},
      {"RECENT", "COLLECTION 2", "D:\\Data\\x, y.kno"},
      {" recent ", " collection 2 ", "D:\\Data\\x, y.kno"},
      {"defaults", "question font name", "Times New Roman"},
      {"Defaults", "Empty", ""},
      {"Window", "Placement", "[10,20,300,400]"},
      {"Defaults", ";Commented", "missing"},
      {"Defaults", "Placement", "missing"},
      {"Nowhere", "Empty", "missing"},
  };
  for (const auto& c : cases) EXPECT_EQ(ini.ReadString(c.section, c.key, "missing"), c.expected) << c.key;
  EXPECT_EQ(ini.ReadInteger("DEFAULTS", "question font size", 0), 12);
  EXPECT_TRUE(ini.ValueExists("defaults", "EMPTY"));
  EXPECT_FALSE(ini.ValueExists("defaults", "Commented"));
}

TEST(IniFile, KeepsTheByteFormOfWhatItDoesNotChange) {
  TTempFolder dir;
  std::string file = dir / "kelvandor.ini";
  TTempFolder::Write(file, kWindowsFile);
  Stamp before = StampOf(file);
  {
    TIniFile ini(file);
    // Differs from the stored line only in the case of the names, so nothing may become pending;
    // the next line does the same for a value with spaces around it.
    ini.WriteString("defaults", "QUESTION FONT SIZE", "12");  // the stored value
    ini.WriteString("recent", "collection 2", "D:\\Data\\x, y.kno");
    EXPECT_FALSE(ini.Modified());
    // Size goes 12, 13, 12 and a section is added and erased again: the net effect is nil, and
    // closing the object must not write the file even though changes were made.
    ini.WriteInteger("defaults", "question font size", 13);
    ini.WriteInteger("defaults", "question font size", 12);  // back as it was
    ini.WriteString("Added", "k", "v");
    ini.EraseSection("added");
  }
  // Checked apart from the bytes, since a rewrite with identical content would pass the comparison
  // below and still give the file a new inode or time.
  EXPECT_TRUE(StampOf(file) == before) << "an unchanged file was rewritten";
  EXPECT_EQ(TTempFolder::Read(file), kWindowsFile);

  {
    TIniFile ini(file);
    ini.WriteString("DEFAULTS", "question font name", "Arial");  // stored spelling and spacing stay
    ini.WriteBool("Defaults", "Bold", true);                      // after the last key of its section
    ini.WriteString("Recent", "Collection 3", "E:\\c.kno");
    ini.WriteFloat("New Section", "Ratio", 0.1);                  // at the end of the file
    EXPECT_TRUE(ini.Modified());
  }
  // New keys go directly after the last key line of their section: Collection 3 lands before the
  // blank line, Bold before the ;Commented line. The new section is set off by a blank line, and
  // the byte-order mark stays in front.
  EXPECT_EQ(TTempFolder::Read(file),
            "\xEF\xBB\xBF; program settings\r\n"
            "[Recent]\r\n"
            "Collection 1=C:\\Learn\\all.kno\r\n"
            "collection 2 = D:\\Data\\x, y.kno  \r\n"
            "Collection 3=E:\\c.kno\r\n"
            "\r\n"
            "[Defaults]\r\n"
            "  Question Font Name = Arial\r\n"
            "Question Font Size=12\r\n"
            "Empty=\r\n"
            "Bold=1\r\n"
            ";Commented=1\r\n"
            "\r\n"
            "[Window]\r\n"
            "Placement=[10,20,300,400]\r\n"
            "\r\n"
            "[New Section]\r\n"
            "Ratio=0.1\r\n");
}

TEST(IniFile, FollowsTheLineEndsOfTheFile) {
  TTempFolder dir;
  std::string file = dir / "unix.ini";
  TTempFolder::Write(file, "[A]\nx=1");  // LF, and no line end at the very end
  {
    TIniFile ini(file);
    ini.WriteString("a", "y", "2");
    ini.WriteString("B", "z", "3");
  }
  // The unfinished line x=1 first gains a line end in the file's own style; without it the new key
  // would run on as "x=1y=2".
  EXPECT_EQ(TTempFolder::Read(file), "[A]\nx=1\ny=2\n\n[B]\nz=3\n");

  std::string fresh = dir / "new.ini";
  {
    TIniFile ini(fresh);
    EXPECT_FALSE(ini.SectionExists("S"));
    ini.WriteString("S", "k", "v");
  }
  // The first section of a new file gets no blank line above it, unlike [B] above.
  EXPECT_EQ(TTempFolder::Read(fresh), "[S]\r\nk=v\r\n");
}

TEST(IniFile, LongNumberedListsStayInOrder) {
  TTempFolder dir;
  std::string file = dir / "long.ini";
  // The section starts with no key at all, only a comment and a blank line, so the first insertion
  // has no key line to follow and must still land above [Next].
  TTempFolder::Write(file, "[List]\r\n; entries\r\n\r\n[Next]\r\nk=v\r\n");
  constexpr int count = 3000;
  {
    TIniFile ini(file);
    for (int i = 1; i <= count; ++i) ini.WriteInteger("List", "Item " + std::to_string(i), i);
  }
  TIniFile ini(file);
  std::vector<std::string> keys;
  ini.ReadSection("list", keys);
  // Fatal on a mismatch, because front() and back() on an empty vector are undefined.
  ASSERT_EQ(keys.size(), size_t(count));
  EXPECT_EQ(keys.front(), "Item 1");
  EXPECT_EQ(keys.back(), "Item " + std::to_string(count));
  EXPECT_EQ(ini.ReadInteger("LIST", "item 777", 0), 777);
  EXPECT_EQ(ini.ReadString("Next", "k", ""), "v");
}

TEST(IniFile, ListsErasesAndDeletes) {
  TTempFolder dir;
  std::string file = dir / "lists.ini";
  // Covers a value containing '=' (split at the first one, giving "a=b"), a key repeated in other
  // case, a section with only a comment, and a section repeated under another spelling.
  TTempFolder::Write(file,
                     "[Lists]\r\nItem 1=a=b\r\nITEM 2= c \r\nitem 1=shadowed\r\n"
                     "[Empty]\r\n; only a comment\r\n"
                     "[Other]\r\nk=v\r\n"
                     "[lists]\r\nItem 9=in a repeated section\r\n");
  TIniFile ini(file);
  // Starts with an entry so that a call which appends instead of replacing the contents shows up.
  std::vector<std::string> out{"stale"};
  ini.ReadSections(out);
  // The repeated [lists] is reported once, under its first spelling; Empty is listed although
  // SectionExists denies it further down.
  EXPECT_EQ(out, (std::vector<std::string>{"Lists", "Empty", "Other"}));
  ini.ReadSection("LISTS", out);
  EXPECT_EQ(out, (std::vector<std::string>{"Item 1", "ITEM 2"}));
  ini.ReadSectionValues("lists", out);
  EXPECT_EQ(out, (std::vector<std::string>{"Item 1=a=b", "ITEM 2=c"}));
  ini.ReadSection("Missing", out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(ini.SectionExists("other"));
  EXPECT_FALSE(ini.SectionExists("Empty"));  // no keys: as Windows sees it

  // Both "Item 1=a=b" and "item 1=shadowed" have to go: removing only the first would let the
  // second become the value.
  ini.DeleteKey("lists", "item 1");
  EXPECT_FALSE(ini.ValueExists("Lists", "Item 1")) << "a later copy of a deleted key came back";
  EXPECT_TRUE(ini.ValueExists("Lists", "Item 2"));
  ini.EraseSection("LISTS");
  EXPECT_FALSE(ini.SectionExists("Lists"));
  EXPECT_FALSE(ini.ValueExists("Lists", "Item 9")) << "a repeated section survived the erase";
  ini.UpdateFile();
  EXPECT_EQ(TTempFolder::Read(file), "[Empty]\r\n; only a comment\r\n[Other]\r\nk=v\r\n");
  EXPECT_FALSE(ini.Modified());
}

TEST(IniFile, NumbersAndBooleans) {
  TTempFolder dir;
  std::string file = dir / "numbers.ini";
  TTempFolder::Write(file,
                     "[N]\n"
                     "dec= -42 \nplus=+7\nhex=0x1F\ndollar=$ff\nmax=9223372036854775807\n"
                     "min=-9223372036854775808\nover=9223372036854775808\nword=true\ntail=12abc\nnone=\n"
                     "point=2.5\ncomma=-2,5\nexp=1E-5\nboth=1,234.5\nsign=+-1\ninf=inf\nnan=-nan\nhuge=1e999\n");
  TIniFile ini(file);
  struct IntCase {
    const char* key;
    // The reads below pass -1 as default and no valid entry holds -1, so -1 means rejected. "over"
    // is one above the largest long long and must be refused, not clamped or wrapped.
    long long expected;
  } ints[] = {{"dec", -42},
              {"plus", 7},
              {"hex", 31},
              {"dollar", 255},
              {"max", 9223372036854775807LL},
              {"min", -9223372036854775807LL - 1},
              {"over", -1},
              {"word", -1},
              {"tail", -1},
              {"none", -1},
              {"missing", -1}};
  for (const auto& c : ints) EXPECT_EQ(ini.ReadInteger("N", c.key, -1), c.expected) << c.key;

  // "word" is tried with both defaults: text that is no integer, even "true", returns whichever
  // default was passed.
  struct BoolCase {
    const char* key;
    bool defaultValue, expected;
  } bools[] = {{"dec", false, true}, {"hex", false, true}, {"word", true, true},
               {"word", false, false}, {"missing", true, true}};
  for (const auto& c : bools) EXPECT_EQ(ini.ReadBool("N", c.key, c.defaultValue), c.expected) << c.key;

  // 99 marks a refusal. A lone comma is a decimal point (-2,5 is -2.5), but 1,234.5 holds both
  // signs and is refused, and 1e999 overflows a double.
  struct FloatCase {
    const char* key;
    double expected;
  } floats[] = {{"point", 2.5}, {"comma", -2.5}, {"exp", 1e-5}, {"dec", -42},
                {"both", 99}, {"sign", 99}, {"word", 99}, {"none", 99},
                // No setting is endless or not a number: callers turn them into days and pixels.
                {"inf", 99}, {"nan", 99}, {"huge", 99}};
  for (const auto& c : floats) EXPECT_DOUBLE_EQ(ini.ReadFloat("N", c.key, 99), c.expected) << c.key;

  ini.WriteBool("W", "on", true);
  ini.WriteBool("W", "off", false);
  ini.WriteInteger("W", "big", -9223372036854775807LL - 1);
  EXPECT_EQ(ini.ReadString("W", "on", ""), "1");
  EXPECT_EQ(ini.ReadString("W", "off", ""), "0");
  EXPECT_EQ(ini.ReadInteger("W", "big", 0), -9223372036854775807LL - 1);
  for (double v : {0.1, -123.456, 1e-5, 1e300, 2.0 / 3.0}) {
    ini.WriteFloat("W", "real", v);
    EXPECT_EQ(ini.ReadString("W", "real", "").find(','), std::string::npos);
    // Exact equality on purpose: the text written must bring back the same double, not one a few
    // units off.
    EXPECT_EQ(ini.ReadFloat("W", "real", 0), v);
  }
  ini.WriteFloat("W", "real", 2.5);
  EXPECT_EQ(ini.ReadString("W", "real", ""), "2.5");
}

TEST(IniFile, ValuesCannotBreakTheFileApart) {
  TTempFolder dir;
  std::string file = dir / "safe.ini";
  {
    TIniFile ini(file);
    // Each of the two line breaks is "\r\n", and each character becomes one space, so two spaces
    // stand where a break was and [Access] stays part of the value.
    ini.WriteString("Search", "Last", "one\r\n[Access]\r\nMode=2");
    EXPECT_THROW(ini.WriteString("S", "a=b", "v"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("S", "x\ny", "v"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("S", ";x", "v"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("S", "  ", "v"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("a]b", "k", "v"), std::invalid_argument);
  }
  TIniFile again(file);
  EXPECT_EQ(again.ReadString("Search", "Last", ""), "one  [Access]  Mode=2");
  EXPECT_FALSE(again.SectionExists("Access"));
  // The rejected writes left nothing pending, not even an empty section for the valid name S.
  EXPECT_FALSE(again.SectionExists("S"));

  // A carriage return inside a line, written by another hand, reads as the
  // blank it would be written as: a value read and written back reads the
  // same, and a file holding one is left as it is.
  TTempFolder::Write(file, "[Search]\r\nLast=one\rtwo \r\nEdge=\r x\r\n");
  TIniFile other(file);
  const std::string read = other.ReadString("Search", "Last", "");
  EXPECT_EQ(read, "one two");
  EXPECT_EQ(other.ReadString("Search", "Edge", ""), "x");
  // The stored text has a carriage return where read has a space, yet both count as the same
  // value, so no change arises and the bytes below stay as they were.
  other.WriteString("Search", "Last", read);
  other.UpdateFile();
  EXPECT_EQ(TTempFolder::Read(file), "[Search]\r\nLast=one\rtwo \r\nEdge=\r x\r\n");
  EXPECT_EQ(TIniFile(file).ReadString("Search", "Last", ""), read);
}

TEST(IniFile, ReadOnlyFilesAreNeverTouched) {
  TTempFolder dir;
  std::string file = dir / "readonly.ini";
  TTempFolder::Write(file, kWindowsFile);
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Stamp before = StampOf(file);
  {
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadInteger("Defaults", "Question Font Size", 0), 12);
    ini.WriteString("Defaults", "Question Font Size", "12");
  }
  EXPECT_TRUE(StampOf(file) == before);

  TIniFile ini(file);
  ini.WriteString("Defaults", "Question Font Size", "14");
  // Renaming over a file needs write permission on its folder, not on the file, so the read-only
  // mode has to be respected by TIniFile itself; the system would not stop it.
  try {
    ini.UpdateFile();
    FAIL() << "a read-only file was written";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Cannot", 0), 0u) << e.what();
  }
  EXPECT_TRUE(ini.Modified());
  EXPECT_EQ(TTempFolder::Read(file), kWindowsFile);
  EXPECT_EQ(FileCount(dir.Path()), 1u);
  fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
  ini.UpdateFile();  // the change was kept and goes out once the file is writable
  EXPECT_EQ(TIniFile(file).ReadInteger("Defaults", "Question Font Size", 0), 14);
}

TEST(IniFile, FailedWritesAreReported) {
  TTempFolder dir;
  std::vector<std::string> reported;
  // The handler is shared by all TIniFile objects and refers to the local vector, so it must be
  // reset before this test ends.
  TIniFile::SetWriteErrorHandler([&](const std::string& m) { reported.push_back(m); });
  {
    TIniFile ini(dir / "no folder/x.ini");
    ini.WriteString("S", "k", "v");
    EXPECT_THROW(ini.UpdateFile(), std::runtime_error);
  }  // the destructor tries again and reports
  // One message, not two: UpdateFile reports by throwing only, and the change it kept is tried
  // once more by the destructor, which calls the handler.
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].rfind("Cannot write", 0), 0u) << reported[0];

  // Something that exists but cannot be read is never replaced.
  fs::create_directory(dir / "folder.ini");
  {
    TIniFile ini(dir / "folder.ini");
    EXPECT_EQ(ini.ReadString("S", "k", "d"), "d");
    ini.WriteString("S", "k", "v");
  }
  EXPECT_EQ(reported.size(), 2u);
  EXPECT_TRUE(fs::is_directory(dir / "folder.ini"));
  TIniFile::SetWriteErrorHandler(nullptr);
}

TEST(IniFile, WritesAtomicallyAndKeepsModeAndLinks) {
  TTempFolder dir;
  std::string real = dir / "real.ini";
  TTempFolder::Write(real, "[S]\r\nk=1\r\n");
  // Narrower than usual defaults, so a temporary file renamed into place without taking over the
  // mode would show.
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
  // Renaming onto the link's own path would replace the link by a plain file and leave real.ini
  // unchanged; the write has to go to the target.
  fs::create_symlink(real, dir / "link.ini");
  {
    TIniFile ini(dir / "link.ini");
    ini.WriteInteger("S", "k", 2);
    ini.UpdateFile();
    // A second write through the same object, made after its own first one replaced the file on
    // disk.
    ini.WriteInteger("S", "k", 3);
  }
  EXPECT_TRUE(fs::is_symlink(dir / "link.ini"));
  EXPECT_EQ(TTempFolder::Read(real), "[S]\r\nk=3\r\n");
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(FileCount(dir.Path()), 2u) << "a temporary file was left behind";
}

TEST(IniFile, TwoObjectsOnOneFileKeepEachOthersChanges) {
  TTempFolder dir;
  std::string file = dir / "shared.ini";
  TTempFolder::Write(file, "[Termination]\r\nClean=1\r\n");
  TIniFile program(file);
  EXPECT_TRUE(program.ReadBool("Termination", "Clean", false));
  program.WriteString("Recent", "Collection 1", "a.kno");
  {
    TIniFile other(file);
    other.WriteBool("Termination", "Clean", false);
    // Erasing a section that is not there has no effect on the file.
    other.EraseSection("Old");
  }
  EXPECT_FALSE(program.ReadBool("Termination", "Clean", true)) << "a change on disk was not seen";
  EXPECT_EQ(program.ReadString("Recent", "Collection 1", ""), "a.kno") << "a pending change was lost";
  program.UpdateFile();
  // Clean=0 comes from the other object and Recent from this one: the pending change was laid over
  // the newer file instead of writing back the text read at opening.
  EXPECT_EQ(TTempFolder::Read(file), "[Termination]\r\nClean=0\r\n\r\n[Recent]\r\nCollection 1=a.kno\r\n");
}

// A read batch looks at the disk when it begins: a change another object
// makes during it is seen once the batch ends, and changes made through the
// batch's own object are kept.
TEST(IniFile, AReadBatchTakesTheFileAsItWasWhenItBegan) {
  TTempFolder dir;
  std::string file = dir / "batch.ini";
  TTempFolder::Write(file, "[S]\r\nk=1\r\n");
  TIniFile ini(file);
  {
    TIniFile other(file);
    other.WriteInteger("S", "k", 2);
  }
  {
    const TIniReadBatch batch(ini);
    EXPECT_EQ(ini.ReadInteger("S", "k", 0), 2) << "the change before the batch";
    {
      TIniFile other(file);
      other.WriteInteger("S", "k", 3);
    }
    // Starting an inner batch must not look at the disk again: the file already says 3, but reads
    // still give 2 until the outer batch ends.
    const TIniReadBatch nested(ini);
    EXPECT_EQ(ini.ReadInteger("S", "k", 0), 2);
    ini.WriteString("S", "mine", "x");
    EXPECT_EQ(ini.ReadString("S", "mine", ""), "x");
  }
  EXPECT_EQ(ini.ReadInteger("S", "k", 0), 3);
  EXPECT_EQ(ini.ReadString("S", "mine", ""), "x");
  ini.UpdateFile();
  // The change made during the batch is laid over the 3 written by the other object, so both
  // survive.
  EXPECT_EQ(TTempFolder::Read(file), "[S]\r\nk=3\r\nmine=x\r\n");
}

}  // namespace
}  // namespace kv
