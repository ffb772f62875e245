// Collections opened from the File menu that cannot be written, or whose
// files are damaged: what the user is told (one box that says what is wrong
// and what can be done), and that nothing is written where it may not be.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "shell/collection_password.h"
#include "shell/ui/main_window_fixture.h"
#include "testing/immutable_file.h"
#include "testing/read_only_medium.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::JoinedLines;
using testing::MainWindow;
using testing::TProgram;

struct TFileState {
  std::string Bytes;
  fs::file_time_type Time;
  bool operator==(const TFileState&) const = default;
};

// Every file below the roots (a root may be a file), with its bytes and time.
std::map<std::string, TFileState> Snapshot(const std::vector<fs::path>& roots) {
  std::map<std::string, TFileState> files;
  auto add = [&](const fs::path& p) { files[p.string()] = {TTempFolder::Read(p), fs::last_write_time(p)}; };
  for (const fs::path& root : roots) {
    if (fs::is_regular_file(root)) add(root);
    if (fs::is_directory(root))
      for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) add(entry.path());
  }
  return files;
}

class ProtectedOpening : public MainWindow {
 public:
  // The program with its default collection open and a second collection,
  // "Shared", made from the File menu with an item in it, then closed.
  void SetUp() override {
    p_ = std::make_unique<TProgram>(Settings(), Bus);
    p_->Start();
    first_ = p_->Db().CollectionPath;
    Files.Accept(Base("Shared"));
    p_->ClickMenu({"MIFile", "ActNew"});
    ASSERT_EQ(p_->Db().CollectionPath, Base("Shared"));
    p_->ClickMenu({"MIFile", "MILevel", "ActMiddle"});
    p_->Key(Qt::Key_A, Qt::AltModifier);
    ASSERT_EQ(p_->Db().GetElementCount(), 2);
    BackToFirst();
    ASSERT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
    Box.Clear();
  }
  void TearDown() override { p_.reset(); }

  void Open(const std::string& kno) {
    Files.Accept(kno);
    p_->ClickMenu({"MIFile", "ActOpen"});
  }
  void BackToFirst() { Open(first_ + ".Kno"); }
  std::string Kno() const { return Base("Shared") + ".Kno"; }
  fs::path Folder() const { return Base("Shared"); }

  std::unique_ptr<TProgram> p_;
  std::string first_;
};

// Whatever protects the files, the collection opens read-only with one
// information, no error and no damage reported, and nothing of it changes.
TEST_F(ProtectedOpening, AProtectedCollectionOpensReadOnlyWithOneInformationAndStaysAsItWas) {
  struct TProtection {
    const char* Name;
    std::function<bool(std::vector<std::unique_ptr<testing::TImmutableFile>>&,
                       std::unique_ptr<testing::TReadOnlyMedium>&)>
        Set;
  } protections[] = {
      // The folder on a read-only medium, the collection file on a writable one.
      {"read-only medium",
       [&](auto&, auto& medium) {
         medium = std::make_unique<testing::TReadOnlyMedium>(Folder());
         return medium->Mounted();
       }},
      // Every file and folder with the immutable flag.
      {"immutable files",
       [&](auto& locks, auto&) {
         std::vector<fs::path> paths{Kno(), Folder()};
         for (const auto& entry : fs::recursive_directory_iterator(Folder())) paths.push_back(entry.path());
         for (const fs::path& path : paths) {
           locks.push_back(std::make_unique<testing::TImmutableFile>(path.string()));
           if (!locks.back()->Set()) return false;
         }
         return true;
       }},
  };
  int protectedRuns = 0;
  for (const TProtection& protection : protections) {
    SCOPED_TRACE(protection.Name);
    std::vector<std::unique_ptr<testing::TImmutableFile>> locks;
    std::unique_ptr<testing::TReadOnlyMedium> medium;
    if (!protection.Set(locks, medium)) continue;  // not possible here
    ++protectedRuns;
    const auto before = Snapshot({Kno(), Folder()});
    Box.Clear();
    Open(Kno());
    ASSERT_EQ(p_->Db().CollectionPath, Base("Shared")) << JoinedLines(Box.Texts());
    EXPECT_EQ(CollectionAccess, amReadOnly);
    EXPECT_EQ(p_->Db().GetElementCount(), 2);
    EXPECT_EQ(Box.Texts(), std::vector<std::string>{"This collection can only be read:\r\n" + Kno() +
                                                    "\r\nNothing you change in it will be saved"})
        << JoinedLines(Box.Texts());
    EXPECT_EQ(Box.Informations().size(), 1u);
    // An edit is refused before it begins: the command is not offered, the
    // key does nothing, and the opening's information said why.
    Box.Clear();
    EXPECT_FALSE(p_->Main.Action("MIAddItem")->isEnabled());
    p_->Key(Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(p_->Db().GetElementCount(), 2);
    EXPECT_TRUE(Box.Texts().empty()) << JoinedLines(Box.Texts());
    BackToFirst();
    EXPECT_TRUE(Snapshot({Kno(), Folder()}) == before) << "a read-only collection was written";
  }
  if (protectedRuns == 0) GTEST_SKIP() << "neither a read-only medium nor immutable files can be made here";
  // Without the protection it opens with full access again, undamaged.
  Box.Clear();
  Open(Kno());
  EXPECT_EQ(CollectionAccess, amFullAccess);
  EXPECT_TRUE(Box.Texts().empty()) << JoinedLines(Box.Texts());
}

// A main file that is there but empty is named as empty, not as missing; a
// collection file cut short is offered the rebuild a lost one is offered, and
// what is left of it is kept.
TEST_F(ProtectedOpening, EmptiedFilesAreNamedAndACutCollectionFileIsOfferedItsRebuild) {
  const fs::path saved = Base("saved");
  fs::create_directories(saved);
  fs::copy(Folder(), saved / "Shared", fs::copy_options::recursive);
  fs::copy_file(Kno(), saved / "Shared.Kno");
  auto restore = [&] {
    fs::remove_all(Folder());
    fs::copy(saved / "Shared", Folder(), fs::copy_options::recursive);
    fs::copy_file(saved / "Shared.Kno", Kno(), fs::copy_options::overwrite_existing);
    for (const auto& entry : fs::directory_iterator(Folder().parent_path()))
      if (entry.path().filename().string().rfind("Shared-damaged", 0) == 0) fs::remove(entry.path());
  };
  ASSERT_GT(fs::file_size(Folder() / "registry" / "text.mem"), 0u) << "the text registry has members";

  for (const char* file : {"info/compon.dat", "registry/text.reg"}) {
    SCOPED_TRACE(file);
    restore();
    fs::resize_file(Folder() / file, 0);
    const auto before = Snapshot({Kno(), Folder()});
    Box.Clear();
    Open(Kno());
    EXPECT_EQ(p_->Db().CollectionPath, first_);
    EXPECT_EQ(Box.Errors(), std::vector<std::string>{"Collection file empty!\r\nFile=" + (Folder() / file).string() +
                                                     "\r\nIt holds nothing of the collection: try to restore it "
                                                     "from a copy of the collection"})
        << JoinedLines(Box.Texts());
    EXPECT_TRUE(Snapshot({Kno(), Folder()}) == before);
  }

  const std::string question = "Do you want to make the collection file anew from its folder?";
  for (const int64_t size : {0, 400}) {
    SCOPED_TRACE(size);
    restore();
    fs::resize_file(Kno(), static_cast<uintmax_t>(size));
    const std::string cut = TTempFolder::Read(Kno());
    // Declined: the question said the size; the opening stops with no
    // second, technical box, and the file stays as it is.
    Box.Clear();
    const std::string asked = "Collection file damaged: it holds " + std::to_string(size) +
                              " of the 790 bytes of its record:\r\n" + Kno() + "\r\nIts folder holds a collection:\r\n" +
                              Folder().string() + "\r\n" + question;
    Box.Answer(mrNo, asked);
    Open(Kno());
    EXPECT_EQ(p_->Db().CollectionPath, first_);
    EXPECT_EQ(Box.PendingAnswers(), 0u) << JoinedLines(Box.Texts());
    EXPECT_EQ(Box.Texts(), std::vector<std::string>{asked});
    EXPECT_EQ(TTempFolder::Read(Kno()), cut);
    // Accepted: made anew from the folder; the cut file is kept beside it.
    Box.Clear();
    Box.Answer(mrYes, question);
    Open(Kno());
    ASSERT_EQ(p_->Db().CollectionPath, Base("Shared")) << JoinedLines(Box.Texts());
    EXPECT_EQ(CollectionAccess, amFullAccess);
    EXPECT_EQ(p_->Db().GetElementCount(), 2);
    EXPECT_EQ(p_->Db().DataRecord.TotalElements, 2);
    EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
    ASSERT_EQ(Box.Informations().size(), 1u) << JoinedLines(Box.Texts());
    EXPECT_EQ(Box.Informations()[0].rfind("The collection file was made anew from its folder:\r\n" + Kno(), 0), 0u);
    const fs::path kept = Folder().parent_path() / "Shared-damaged.Kno";
    if (size > 0) {
      EXPECT_NE(Box.Informations()[0].find("The damaged file is kept as " + kept.string()), std::string::npos);
      EXPECT_EQ(TTempFolder::Read(kept), cut);
    } else {
      EXPECT_FALSE(fs::exists(kept)) << "an empty file keeps nothing";
    }
    EXPECT_EQ(fs::file_size(Kno()), 790u);
    BackToFirst();
  }
}

// A protected collection whose collection file is made anew stays
// protected: the marker comes from what is left of the damaged record, else
// from the settings' hash, and the password is asked at that opening and at
// every one after it. Without a settings file nothing can tell, and the
// rebuild says so.
TEST_F(ProtectedOpening, APasswordSurvivesTheCollectionFileMadeAnew) {
  testing::TCheapPasswordHash cheap;
  Open(Kno());
  ASSERT_EQ(p_->Db().CollectionPath, Base("Shared"));
  ASSERT_TRUE(SetCollectionPassword(p_->Db(), "secret"));
  BackToFirst();
  const fs::path saved = Base("saved");
  fs::create_directories(saved);
  fs::copy(Folder(), saved / "Shared", fs::copy_options::recursive);
  fs::copy_file(Kno(), saved / "Shared.Kno");
  const std::string question = "Do you want to make the collection file anew from its folder?";
  const std::string setAgain = "Its settings file is missing too: if the collection had a password, set it again";
  struct TCase {
    int64_t Size;  // what is left of the record
    bool Settings;
  } cases[] = {{0, true}, {400, true}, {700, true}, {400, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Size) + (c.Settings ? "" : " without settings"));
    fs::remove_all(Folder());
    fs::copy(saved / "Shared", Folder(), fs::copy_options::recursive);
    fs::copy_file(saved / "Shared.Kno", Kno(), fs::copy_options::overwrite_existing);
    fs::resize_file(Kno(), static_cast<uintmax_t>(c.Size));
    if (!c.Settings) fs::remove(Folder() / "collection.ini");
    Box.Clear();
    Box.Answer(mrYes, question);
    Passwords.Prompts = 0;
    Passwords.Passwords.push_back({"secret"});
    Open(Kno());
    ASSERT_EQ(p_->Db().CollectionPath, Base("Shared")) << JoinedLines(Box.Texts());
    EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
    ASSERT_EQ(Box.Informations().size(), 1u) << JoinedLines(Box.Texts());
    const bool saysSetAgain = Box.Informations()[0].find(setAgain) != std::string::npos;
    EXPECT_EQ(saysSetAgain, !c.Settings) << Box.Informations()[0];
    if (!c.Settings) {
      EXPECT_EQ(Passwords.Prompts, 0);
      Passwords.Passwords.clear();
      BackToFirst();
      continue;
    }
    EXPECT_EQ(Passwords.Prompts, 1) << "the password is asked at the opening that made the file anew";
    EXPECT_TRUE(CollectionHasPassword(p_->Db()));
    // Reopened, it asks again: a wrong password, then Cancel, keeps it closed.
    BackToFirst();
    Passwords.Passwords.push_back({"guess"});
    Open(Kno());
    EXPECT_EQ(Passwords.Prompts, 2);
    EXPECT_EQ(p_->Db().CollectionPath, first_);
    Passwords.Passwords.push_back({"secret"});
    Open(Kno());
    EXPECT_EQ(p_->Db().CollectionPath, Base("Shared"));
    EXPECT_EQ(Passwords.Prompts, 3);
    BackToFirst();
  }
}

// Bytes appended to the text registry's member file are named as what they
// are, and cut off when the user agrees; no member is made of them.
TEST_F(ProtectedOpening, BytesAppendedToTheTextMemberFileAreNamedAndCutOff) {
  const fs::path mem = Folder() / "registry" / "text.mem";
  const uintmax_t size = fs::file_size(mem);
  ASSERT_EQ(size % 30, 0u);
  TTempFolder::Write(mem, TTempFolder::Read(mem) + std::string("\x9a\x7b\xe1\xd8\x22\x11\x05\x66\x90\x01\xff", 11));
  Box.Answer(mrYes, "It ends in 11 bytes after its " + std::to_string(size / 30) +
                        " member records that no name of its names file lists\r\nCut these bytes off now?");
  Open(Kno());
  ASSERT_EQ(p_->Db().CollectionPath, Base("Shared"));
  EXPECT_EQ(Box.PendingAnswers(), 0u) << JoinedLines(Box.Texts());
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
  EXPECT_EQ(fs::file_size(mem), size);
  EXPECT_GT(p_->Db().GetTitle(1), 0) << "the root keeps its title";
  BackToFirst();
  Box.Clear();
  Open(Kno());
  EXPECT_TRUE(Box.Texts().empty()) << JoinedLines(Box.Texts());
}

// A backslash is a letter of a name here: a collection named with one opens
// as any other, again and again.
TEST_F(ProtectedOpening, ACollectionNamedWithABackslashOpensUndamaged) {
  const std::string base = Base("Math\\Physics");
  Files.Accept(base);
  p_->ClickMenu({"MIFile", "ActNew"});
  ASSERT_EQ(p_->Db().CollectionPath, base);
  p_->Key(Qt::Key_A, Qt::AltModifier);
  ASSERT_EQ(p_->Db().GetElementCount(), 2);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    BackToFirst();
    Box.Clear();
    Open(base + ".Kno");
    ASSERT_EQ(p_->Db().CollectionPath, base) << JoinedLines(Box.Texts());
    EXPECT_EQ(p_->Db().GetElementCount(), 2);
    EXPECT_EQ(CollectionAccess, amFullAccess);
    EXPECT_TRUE(Box.Texts().empty()) << JoinedLines(Box.Texts());
  }
  EXPECT_TRUE(fs::is_regular_file(base + "/info/elinfo.dat"));
  EXPECT_FALSE(fs::exists(Base("Math"))) << "nothing was made under a folder the name does not name";
}

}  // namespace
}  // namespace kv
