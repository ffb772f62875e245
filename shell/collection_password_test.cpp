// The collection password: kept as a salted slow hash, compared exactly,
// asked before a protected collection is opened, skipped only for the one
// reopening the program makes itself.
#include "shell/collection_password.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/shell_services.h"
#include "platform/ini_file.h"
#include "shell/shell_fixture.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::TShellFixture;

const std::string Secret = "correct horse battery staple";  // longer than the old ten characters

TEST(Password, TheHashIsSaltedAndMatchesOnlyTheWholeText) {
  // The program's own costs: a slow hash.
  const std::string a = HashPassword(Secret);
  // The interactive memory limit is 64 MiB, which the hash string records in KiB: 64 * 1024 =
  // 65536.
  EXPECT_NE(a.find("m=65536"), std::string::npos);
  EXPECT_TRUE(PasswordMatches(a, Secret));
  EXPECT_FALSE(PasswordMatches(a, Secret + "!"));
  // Hashes made from here on use the smallest costs; the one above was made before the switch, at
  // the full ones.
  testing::TCheapPasswordHash cheap;
  const std::string b = HashPassword(Secret), c = HashPassword(Secret);
  EXPECT_NE(b, c);  // salted
  // Searching backwards from position 0 can find the text only at the very start, so this is a
  // prefix test.
  EXPECT_EQ(b.rfind("$argon2id$", 0), 0u);
  EXPECT_EQ(b.find(Secret), std::string::npos);
  struct Case {
    std::string typed;
    bool accepted;
  };
  const Case cases[] = {
      {Secret, true},
      {Secret + "!", false},                // begins with the password
      {Secret.substr(0, 10), false},        // its first part
      {"x" + Secret, false},
      {"", false},
      {"Correct horse battery staple", false},
  };
  for (const auto& x : cases) EXPECT_EQ(PasswordMatches(b, x.typed), x.accepted) << x.typed;
  EXPECT_FALSE(PasswordMatches("", ""));
  EXPECT_FALSE(PasswordMatches("not a hash", Secret));
}

// Each test starts with two collections on disk and none open: Open has no password, Locked has
// Secret. Locked is opened last, so OpenLastCollection tries it first and Open is what it falls
// back on.
class Passwords : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(F.Start());
    ASSERT_TRUE(F.Open(F.Kno("Open")));
    ASSERT_TRUE(F.Open(F.Kno("Locked")));
    ASSERT_TRUE(SetCollectionPassword(F.Db(), Secret));
    F.Shell->Collections().CloseCollection();  // Locked tops the recent list
  }
  std::string KnoBytes() { return TTempFolder::Read(F.Kno("Locked")); }
  // Declared before F, so it is constructed first and destroyed last, and covers the hashing done
  // in SetUp.
  testing::TCheapPasswordHash cheap_;
  TShellFixture F;
};

TEST_F(Passwords, OnlyAMarkerIsStoredInTheRecordAndTheHashInTheSettings) {
  const std::string kno = KnoBytes();
  EXPECT_EQ(kno.find(Secret.substr(0, 10)), std::string::npos);
  // The field is a length byte followed by its text: 8, then the eight characters of argon2id,
  // nine bytes in all. The literal is split because \x08a would be read as one longer hex escape.
  EXPECT_EQ(kno.substr(PasswordFieldOffset, 9), std::string("\x08") + "argon2id");
  TIniFile ini((fs::path(F.Base("Locked")) / "collection.ini").string());
  const std::string hash = ini.ReadString("Access", "Password", "");
  EXPECT_TRUE(PasswordMatches(hash, Secret));
  EXPECT_EQ(ini.ReadString("Access", "Password", "").find(Secret), std::string::npos);
}

TEST_F(Passwords, AWrongTextIsReportedAndAskedAgain) {
  // One prompt is given three texts in turn. The first two are refused, giving two messages, and
  // the third opens the collection, so Prompts stays at 1.
  F.Passwords.Passwords.push_back({"wrong", Secret + "x", Secret});
  ASSERT_TRUE(F.Open(F.Kno("Locked"), false));
  EXPECT_EQ(F.Passwords.Requests.back(), "Enter collection password:");
  EXPECT_EQ(F.Box.Informations(), (std::vector<std::string>{"Wrong password", "Wrong password"}));
  EXPECT_EQ(F.Passwords.Prompts, 1);  // asked before opening, not again after
}

TEST_F(Passwords, ACancelledPromptLeavesTheCollectionUntouchedAndOpensTheNextOne) {
  const std::string before = KnoBytes();
  const auto stamp = fs::last_write_time(F.Kno("Locked"));
  F.Passwords.Passwords.push_back({"guess"});  // then cancelled
  F.Shell->Collections().OpenLastCollection();
  EXPECT_EQ(F.Db().CollectionPath, F.Base("Open"));
  EXPECT_EQ(KnoBytes(), before);
  EXPECT_EQ(fs::last_write_time(F.Kno("Locked")), stamp);
  // The collection whose prompt was cancelled must also be gone from the recent list.
  for (const auto& e : F.Recent()) EXPECT_FALSE(SameCollection(e, F.Kno("Locked")));
}

TEST_F(Passwords, TheProgramsOwnReopeningSkipsThePromptForThatCollectionOnly) {
  {
    TSkipPasswordOnce skip(F.Base("Locked"));
    ASSERT_TRUE(F.Open(F.Kno("Locked"), false));
    EXPECT_EQ(F.Passwords.Prompts, 0);
    EXPECT_TRUE(SkipPasswordFor.empty());  // used up
  }
  F.Shell->Collections().CloseCollection();
  {
    // A reopening that fails falls back on the next recent collection,
    // which asks for its own password.
    TSkipPasswordOnce skip(F.Base("Vanished"));
    std::string gone = F.Kno("Vanished");
    F.Box.Answer(mrNo, "does not exist");
    F.Shell->Collections().OpenCollection(gone, true);
  }
  // The skip names Vanished, so it does not fit Locked, the next recent one, which prompts once;
  // with no text queued that prompt is cancelled and Open follows.
  EXPECT_EQ(F.Passwords.Prompts, 1);
  EXPECT_EQ(F.Db().CollectionPath, F.Base("Open"));  // the prompt was cancelled
}

TEST_F(Passwords, AMarkerWithoutItsHashOpensNothing) {
  TIniFile((fs::path(F.Base("Locked")) / "collection.ini").string()).DeleteKey("Access", "Password");
  // The opening may fall back on another collection and still succeed, so only Locked being the
  // one open counts as a failure.
  EXPECT_FALSE(F.Open(F.Kno("Locked"), false) && F.Db().CollectionPath == F.Base("Locked"));
  EXPECT_EQ(F.Passwords.Prompts, 0);
  EXPECT_NE(F.Box.Errors().back().find("cannot be checked"), std::string::npos);
}

TEST_F(Passwords, ClearingThePasswordOpensWithoutAPrompt) {
  F.Passwords.Passwords.push_back({Secret});
  ASSERT_TRUE(F.Open(F.Kno("Locked"), false));
  ASSERT_TRUE(SetCollectionPassword(F.Db(), ""));
  F.Shell->Collections().CloseCollection();
  ASSERT_TRUE(F.Open(F.Kno("Locked"), false));
  // The single prompt is from the first opening; the second added none.
  EXPECT_EQ(F.Passwords.Prompts, 1);
  EXPECT_EQ(KnoBytes().at(PasswordFieldOffset), '\0');
}

}  // namespace
}  // namespace kv
