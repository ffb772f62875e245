/*
 * Tests the linked word and transcription registries, the rules for unknown words and the choice
 * of the phonetic folder. The first two tests work on a fresh pair of registries in the fixture's
 * folder, so each adds the words it needs. The folder test uses plain files in place of
 * registries, as only their names and contents matter there.
 */
#include "registries/phonetic_registries.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "registries/registry_factory.h"
#include "testing/registry_fixture.h"
#include "testing/registry_test_host.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class PhoneticTest : public testing::TRegistryFixture {
 protected:
  PhoneticTest() : TRegistryFixture(11) {}
  std::string Name(TRegistry& r, int32_t p) {
    std::string s;
    r.GetMemberName(p, s);
    return s;
  }
  testing::TTestRegistryHost host_;
  // The stem has exactly 7 characters, so the cut leaves it whole and the files are named
  // "English1" and "English2".
  TTwinRegistries twins_{(dir_ / "program").string(), "English"};
};

TEST_F(PhoneticTest, PairsLinkBothWaysAndFollowUpdates) {
  auto& words = twins_.WordRegistry();
  auto& sounds = twins_.TranscriptionRegistry();
  // Building the pair has already created the files; no word has been added yet.
  EXPECT_TRUE(fs::exists(dir_ / "program" / "phonetic" / "English1.mem"));
  EXPECT_TRUE(fs::exists(dir_ / "program" / "phonetic" / "English2.mem"));
  const int32_t read = twins_.AddPair("read", "ri:d");
  const int32_t reed = twins_.AddPair("reed", "ri:d");
  int32_t t = 0;
  ASSERT_TRUE(sounds.FindMember("ri:d", t));
  EXPECT_EQ(words.GetMemberSlot(read), t);
  EXPECT_EQ(twins_.GetTranscriptionOf(read), "ri:d");
  EXPECT_EQ(twins_.GetSourceOf(t), "reed") << "the transcription names its latest word";
  EXPECT_EQ(sounds.GetUseCount(t), 2);

  // "read" moves to a new transcription; the old one names "reed", which
  // still uses it.
  sounds.SetMemberSlot(t, read);
  twins_.StoreTranscription("read", "red");
  EXPECT_EQ(twins_.GetTranscriptionOf(read), "red");
  EXPECT_EQ(sounds.GetUseCount(t), 1);
  EXPECT_EQ(twins_.GetSourceOf(t), "reed");
  // Still 1: "red" was added as a user and "ri:d" removed.
  EXPECT_EQ(words.GetUseCount(read), 1);
  std::vector<std::pair<std::string, int32_t>> lines;
  twins_.ListTwinUsers(2, t, lines);
  EXPECT_EQ(lines, (std::vector<std::pair<std::string, int32_t>>{{"reed", reed}}));

  // Deleting a word takes it off the users of its transcription, which goes
  // with its last user.
  int32_t red = words.GetMemberSlot(read);
  words.DeleteTwinMember(read, false);
  EXPECT_TRUE(words.IsMemberDeleted(read));
  EXPECT_TRUE(sounds.IsMemberDeleted(red));
  // The pair's methods catch exceptions and show them as errors, so an empty list also means that
  // none was swallowed.
  EXPECT_TRUE(box_.Errors().empty());
}

TEST_F(PhoneticTest, WordsOutsideTheRegistryFollowTheRules) {
  twins_.AddPair("cat", "k\xC3\xA6t");
  twins_.AddPair("dog", "d\xC9\x92g");
  // Spelling needs the single letters as words of their own; "BBC" is put together from these two.
  twins_.AddPair("B", "bi:");
  twins_.AddPair("C", "si:");
  struct Case {
    std::string word, transcription;
  } cases[] = {
      {"cat", "k\xC3\xA6t"},
      {"Cat", "k\xC3\xA6t"},  // differs in case only
      {"cat-dog", "k\xC3\xA6t-d\xC9\x92g"},
      {"cat's", "k\xC3\xA6tz"},
      {"BBC", "\"bi: bi: si:\""},
      {"BC1", "\"bi: si: 1\""},
      {"horse", "?????"},
      {"Bcat", "????"},  // one capital only: no spelling
      {"abcdefghijklmnopqrstu", "?"},
  };
  for (const auto& c : cases) EXPECT_EQ(twins_.GetWordTranscription(c.word), c.transcription) << c.word;
  // "the" is not registered and gives three question marks; the outer spaces and the full stop
  // disappear.
  EXPECT_EQ(twins_.GetTextTranscription("  the cat's dog. "), "??? k\xC3\xA6tz d\xC9\x92g");
}

TEST(PhoneticFolder, ShippedRegistriesAreCopiedForTheUser) {
  TTempFolder folder;
  const fs::path user = folder.Path() / "user", shipped = folder.Path() / "shipped" / "phonetic";
  EXPECT_TRUE(PreparePhoneticFolder(user, shipped, "English").empty()) << "neither has the pair";
  // Each file contains its own name, so reading a copy shows which file it came from.
  for (const char* f : {"English1.reg", "English1.mem", "English2.reg", "English2.mem"})
    TTempFolder::Write(shipped / f, f);
  EXPECT_EQ(PreparePhoneticFolder(user, shipped, "English"), user / "phonetic");
  EXPECT_EQ(TTempFolder::Read(user / "phonetic" / "English2.mem"), "English2.mem");
  // The user's own copy is kept from then on.
  TTempFolder::Write(user / "phonetic" / "English2.mem", "changed");
  // The user's folder is now complete, so the call returns before any copying and the change
  // survives.
  EXPECT_EQ(PreparePhoneticFolder(user, shipped, "English"), user / "phonetic");
  EXPECT_EQ(TTempFolder::Read(user / "phonetic" / "English2.mem"), "changed");

  TRegistryFactory factory;
  EXPECT_EQ(factory.CreateTwinRegistries((folder.Path() / "none").string(), "English"), nullptr);
  // A stem with path parts is refused by an exception, whereas a folder without registries just
  // gives null.
  EXPECT_THROW(factory.CreateTwinRegistries(user.string(), "../x"), std::invalid_argument);
}

}  // namespace
}  // namespace kv
