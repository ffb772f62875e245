// The collection object with the real registries on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "collection/element_links.h"
#include "collection/element_state.h"
#include "platform/ini_file.h"
#include "registries/object_registry.h"
#include "registries/registry.h"
#include "registries/registry_factory.h"
#include "testing/immutable_file.h"
#include "testing/scratch_collection.h"
#include "testing/temp_folder.h"
#include "testing/text_components.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Closes and reopens a collection to show that texts, their users and the element titles come back
// from disk. The shared text has one member used by two elements, and the second opening must find
// it at the same position.
TEST(CollectionRegistries, MembersSurviveClosingAndReopening) {
  TRegistryFactory factory;
  testing::TScratchCollection s(0, &factory);
  ASSERT_TRUE(s.Open());
  const fs::path folder = fs::path(s.Db.CollectionPath) / "registry";
  for (const char* file : {"text.mem", "text.reg", "text.lst", "text.ptr", "text.rtf", "comment.mem", "lexicon.mem",
                           "font.mem", "font.dat", "image.mem", "template.mem", "category.dat", "tasklist.dat"})
    EXPECT_TRUE(fs::exists(folder / file)) << file;

  const int32_t topic = s.AddElement(etTopic, 1, "Photosynthesis");
  const int32_t item = s.AddElement(etItem, topic, "Light reactions");
  IRegistry* texts = s.Db.Registries.TextRegistry.get();
  const int32_t shared = texts->AddMember("Chlorophyll");
  // Trailing blanks and the line end do not count in the comparison, so this is the same text and
  // returns the position it already has.
  EXPECT_EQ(texts->AddMember("Chlorophyll  \r\n"), shared);
  // Each user names the text in its components, as the opening checks.
  testing::AddTextComponent(s.Db, topic, shared);
  testing::AddTextComponent(s.Db, item, shared);
  s.Close();

  ASSERT_TRUE(s.Open());
  // The pointer from before Close is not used again; the registry is fetched from the reopened
  // collection.
  texts = s.Db.Registries.TextRegistry.get();
  EXPECT_NE(texts, nullptr);
  EXPECT_EQ(s.Db.GetTitleText(topic), "Photosynthesis");
  EXPECT_EQ(s.Db.GetTitleText(item), "Light reactions");
  int32_t found = 0;
  ASSERT_TRUE(texts->FindMember("Chlorophyll", found));
  EXPECT_EQ(found, shared);
  std::vector<int32_t> users;
  texts->GetNoOfUser(shared, users, false);
  EXPECT_EQ(users, (std::vector<int32_t>{topic, item}));
  EXPECT_EQ(texts->GetUseCount(shared), 2);

  // Users are named and judged by the open collection.
  auto* registry = dynamic_cast<TRegistry*>(texts);
  ASSERT_NE(registry, nullptr);
  std::vector<std::pair<std::string, int32_t>> lines;
  registry->ListUsers(shared, lines, false);
  EXPECT_EQ(lines, (std::vector<std::pair<std::string, int32_t>>{{"Photosynthesis", topic}, {"Light reactions", item}}));
  // Starts as true so that the false checked below can only come from the call.
  bool onlyUser = true;
  // The call gives item although the lists above start with topic, so its order is not that of
  // GetNoOfUser. With item deleted, the same call goes on to topic.
  EXPECT_EQ(texts->GetFirstUser(shared, onlyUser), item);
  EXPECT_FALSE(onlyUser);
  s.Db.SetItemStatus(item, esDeleted);
  EXPECT_EQ(texts->GetFirstUser(shared, onlyUser), topic) << "a deleted element is passed over";
  EXPECT_TRUE(s.Box.Errors().empty()) << s.Box.Errors().front();
}

using TFiles = std::map<std::string, std::string>;
// The files made, removed or changed since before.
std::vector<std::string> Changes(const TFiles& before, const TFiles& after) {
  // An empty result means both snapshots agree in names and bytes. For a before of a and b and an
  // after of b and c, with new bytes in b, it is "changed b", "made c", "removed a": the first
  // loop goes by the names in after, so a name that is gone turns up only in the second.
  std::vector<std::string> changed;
  for (const auto& [name, bytes] : after) {
    auto it = before.find(name);
    if (it == before.end()) changed.push_back("made " + name);
    else if (it->second != bytes) changed.push_back("changed " + name);
  }
  for (const auto& [name, bytes] : before)
    if (!after.count(name)) changed.push_back("removed " + name);
  return changed;
}

// The settings file carries the current category and tasklist from one opening to the next.
// Opening reads them into CurrentCategory and CurrentTasklist, and closing writes the live values
// back. The file is therefore edited here only while the collection is closed, or closing would
// overwrite the edit.
TEST(CollectionRegistries, TheCurrentCategoryAndTasklistAreTakenAtOpeningAndTheLiveOnesKept) {
  TRegistryFactory factory;
  testing::TScratchCollection s(0, &factory);
  ASSERT_TRUE(s.Open());
  auto* categories = dynamic_cast<ICategoryRegistry*>(s.Db.Registries.CategoryRegistry.get());
  ASSERT_NE(categories, nullptr);
  TCategoryRecord record{};
  categories->InitCategory(record);
  const int32_t genetics = categories->AddCategory(record, "Genetics", false);
  const int32_t defaultCategory = CurrentCategory;
  std::string defaultName;
  int32_t p = defaultCategory;
  s.Db.Registries.CategoryRegistry->GetMemberName(p, defaultName);
  EXPECT_EQ(defaultName, s.Db.CollectionName) << "the default category is named after the collection";
  // CreateTasklist leaves its tasklist current, so each position is read from the global before
  // the next call changes it.
  s.Db.CreateTasklist("Tasks");
  const int32_t tasks = CurrentTasklist;
  s.Db.CreateTasklist("Home");
  const int32_t home = CurrentTasklist;
  ASSERT_NE(genetics, defaultCategory);
  ASSERT_NE(tasks, home);
  s.Close();

  const std::string ini = (fs::path(s.Db.CollectionPath) / "collection.ini").string();
  {
    TIniFile settings(ini);
    settings.WriteInteger("Append", "Current Category", genetics);
    settings.WriteInteger("Append", "Current Tasklist", tasks);
    settings.UpdateFile();
  }
  // Cleared so that the values checked after opening cannot be left over from the first session.
  CurrentCategory = CurrentTasklist = 0;
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(CurrentCategory, genetics);
  EXPECT_EQ(CurrentTasklist, tasks);

  // What the user chose while the collection was open is what is kept.
  int32_t chosen = home;
  s.Db.SetCurrentTasklist(chosen, false);
  // The category is changed through the global alone, and closing must still pick it up: the file
  // goes from genetics and tasks to defaultCategory and home.
  CurrentCategory = defaultCategory;
  s.Close();
  TIniFile settings(ini);
  EXPECT_EQ(settings.ReadInteger("Append", "Current Category", 0), defaultCategory);
  EXPECT_EQ(settings.ReadInteger("Append", "Current Tasklist", 0), home);
  EXPECT_TRUE(s.Box.Errors().empty()) << s.Box.Errors().front();
}

// Opens twice after closing, as the second time reads what a reopened collection left behind and
// not what its creation wrote.
TEST(CollectionRegistries, ANewCollectionClosedAtOnceOpensAgain) {
  TRegistryFactory factory;
  testing::TScratchCollection s(0, &factory);
  ASSERT_TRUE(s.Open());
  s.Close();
  ASSERT_TRUE(s.Open());
  EXPECT_NE(s.Db.Registries.TextRegistry, nullptr);
  s.Close();
  ASSERT_TRUE(s.Open()) << "an empty registry stays an empty registry";
  EXPECT_TRUE(s.Box.Errors().empty()) << s.Box.Errors().front();
}

TEST(CollectionRegistries, ARegistryWithAMissingFileKeepsTheOthersForTheRepair) {
  TRegistryFactory factory;
  testing::TScratchCollection s(0, &factory);
  ASSERT_TRUE(s.Open());
  const int32_t topic = s.AddElement(etTopic, 1, "Photosynthesis");
  s.Db.AddComment(topic, "Read again");
  s.Close();
  const fs::path folder = s.Folder.Path() / "scratch/registry";
  for (const char* missing : {"text.mem", "comment.reg"}) {
    SCOPED_TRACE(missing);
    // The bytes are put back at the end of the pass, so each pass has one file missing.
    const std::string kept = TTempFolder::Read(folder / missing);
    fs::remove(folder / missing);
    // Taken after the removal, so an empty list of changes also means that the missing file was
    // not made again.
    auto before = TTempFolder::Files(folder);
    s.Box.Clear();
    // A lost member file is offered a rebuild from the names; declined here.
    if (std::string(missing) == "text.mem") s.Box.Answer(mrNo, "Rebuild");
    ASSERT_TRUE(s.Open());
    // What the registry lost reads as empty, without a message each time.
    for (int read = 0; read < 2; ++read) {
      // The results are dropped; the calls are there to provoke a message, and the count of 1
      // below fails if a read shows one.
      s.Db.GetTitleText(topic);
      int32_t comment = s.Db.GetItemInfo(topic).Comment;
      std::string text;
      s.Db.Registries.CommentRegistry->GetMemberName(comment, text);
    }
    s.Close();
    EXPECT_EQ(Changes(before, TTempFolder::Files(folder)), std::vector<std::string>{})
        << "the surviving files are neither emptied nor deleted";
    ASSERT_EQ(s.Box.Shown().size(), 1u) << "reported once";
    EXPECT_NE(s.Box.Texts()[0].find(missing), std::string::npos) << s.Box.Texts()[0];
    TTempFolder::Write(folder / missing, kept);
  }
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(s.Db.GetTitleText(topic), "Photosynthesis");
}

TEST(CollectionRegistries, AReadOnlyCollectionCreatesNoFile) {
  // Read-only by its settings, or by a write-protected .Kno file as on a
  // read-only medium.
  for (const bool protectedFile : {false, true}) {
    SCOPED_TRACE(protectedFile ? "write-protected .Kno file" : "read-only access");
    TRegistryFactory factory;
    testing::TScratchCollection s(0, &factory);
    ASSERT_TRUE(s.Open());
    const int32_t topic = s.AddElement(etTopic, 1, "Photosynthesis");
    s.Close();
    const fs::path folder = s.Folder.Path() / "scratch";
    // Registries that were never made, a settings file and queues that are gone.
    for (const char* file : {"registry/comment.mem", "registry/comment.reg", "registry/comment.lst",
                             "registry/comment.ptr", "collection.ini", "info/drill.dat"})
      fs::remove(folder / file);
    // In the other case collection.ini stays missing, so the protected .Kno file alone has to make
    // the collection read-only.
    if (!protectedFile) std::ofstream(folder / "collection.ini") << "[Access]\r\nMode=0\r\n";
    testing::TImmutableFile kno(s.KnoPath);
    if (protectedFile) {
      ASSERT_TRUE(kno.Set());
    }
    // Taken last, once the files are removed and the settings written, so a file made by opening,
    // reading or closing shows as a change.
    const auto before = TTempFolder::Files(folder);
    const std::string knoBytes = TTempFolder::Read(s.KnoPath);
    ASSERT_TRUE(s.Open());
    EXPECT_TRUE(s.Db.IsReadOnly());
    EXPECT_EQ(s.Db.GetTitleText(topic), "Photosynthesis");
    EXPECT_NE(s.Db.Registries.CommentRegistry, nullptr) << "a missing registry reads as empty";
    s.Close();
    EXPECT_EQ(Changes(before, TTempFolder::Files(folder)), std::vector<std::string>{});
    EXPECT_EQ(TTempFolder::Read(s.KnoPath), knoBytes);
    EXPECT_TRUE(s.Box.Errors().empty()) << s.Box.Errors().front();
  }
}

// Every file and folder below the folder.
std::vector<std::string> EntriesOf(const fs::path& folder) {
  std::vector<std::string> entries;
  // With the error code, a folder that is missing gives an empty list in place of an exception.
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
    entries.push_back(fs::relative(entry.path(), folder).string());
  // Directory order is unspecified, so the entries are sorted to make two lists comparable.
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Writing a member's file makes its slot's folder; below full access that is
// refused before anything is made, and a mere lookup of the file for writing
// makes nothing either.
TEST(CollectionRegistries, BelowFullAccessNoSlotFolderIsMade) {
  for (const int mode : {1, 0}) {
    SCOPED_TRACE(mode == 0 ? "read-only" : "learn-only");
    TRegistryFactory factory;
    testing::TScratchCollection s(0, &factory);
    ASSERT_TRUE(s.Open());
    auto* scripts = dynamic_cast<TObjectRegistry*>(s.Db.Registries.ScriptRegistry.get());
    ASSERT_NE(scripts, nullptr);
    // A slot whose folders were never made.
    const int32_t script = scripts->AddObjectMember("Morning routine", 4000);
    ASSERT_GT(script, 0);
    s.Close();
    // The stream replaces the whole settings file and is closed at the end of the statement,
    // before the collection opens again.
    std::ofstream(fs::path(s.Db.CollectionPath) / "collection.ini") << "[Access]\r\nMode=" << mode << "\r\n";
    const fs::path elements = fs::path(s.Db.CollectionPath) / "elements";
    // The script is a member by now but its slot has no folder, so a folder made by the calls
    // below would add an entry.
    const auto before = EntriesOf(elements);
    ASSERT_TRUE(s.Open());
    s.Box.Clear();
    scripts = dynamic_cast<TObjectRegistry*>(s.Db.Registries.ScriptRegistry.get());

    int32_t p = script;
    std::string file;
    TMemberFileStatus status;
    scripts->FindMemberFile(p, 1, file, false, status);
    EXPECT_EQ(status, mfsMissing);
    EXPECT_TRUE(s.Box.Errors().empty()) << "a lookup is no write: " << s.Box.Errors().front();

    // Each of the three refused calls adds exactly one error, so the counts run 1, 2, 3; the
    // lookup before them added none.
    EXPECT_FALSE(scripts->SaveScript({"echo hello"}, p, false));
    ASSERT_EQ(s.Box.Errors().size(), 1u);
    EXPECT_NE(s.Box.Errors()[0].find("Cannot save the script"), std::string::npos) << s.Box.Errors()[0];
    scripts->CreateLinkFile(script, (s.Folder.Path() / "outside.txt").string());
    ASSERT_EQ(s.Box.Errors().size(), 2u);
    EXPECT_NE(s.Box.Errors()[1].find("Cannot create external link"), std::string::npos) << s.Box.Errors()[1];
    EXPECT_EQ(s.Db.AllocateSlot(true), 0);
    EXPECT_EQ(s.Box.Errors().size(), 3u);
    s.Close();
    // Compared after closing, so that closing may not make a folder either.
    EXPECT_EQ(EntriesOf(elements), before);
  }
}

}  // namespace
}  // namespace kv
