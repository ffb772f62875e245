// A registry built in position order as the repair builds its copies: the
// live files read through windows, the names found through their table,
// and a copy built by appending that writes what one built by insertion
// wrote.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "registries/appended_names.h"
#include "registries/registry.h"
#include "registries/registry_file.h"
#include "registries/text_registry.h"
#include "testing/registry_fixture.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

std::string PatternBytes(size_t n) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// Reads through windows in the orders a pass reads its files (records one
// after another, a chain of links that visits three runs in turn, steps
// backwards, scattered places, the end of the file) give the file's bytes,
// and writes change what the windows hold.
TEST(RegistryFileWindows, ReadsGiveTheFilesBytesInEveryOrder) {
  TTempFolder folder;
  const fs::path path = folder.Path() / "windowed.dat";
  std::string expected = PatternBytes(1'200'000);
  TTempFolder::Write(path, expected);
  TRegistryFile file;
  file.Open(path, true, false);
  file.ReadThroughWindow();
  const int64_t size = static_cast<int64_t>(expected.size());
  std::vector<std::pair<int64_t, size_t>> reads;
  for (int64_t at = 0; at + 30 <= size; at += 30) reads.emplace_back(at, 30);
  for (int64_t step = 0; step < 20'000; ++step)
    for (int64_t run : {0, 400'000, 800'000}) reads.emplace_back(run + step * 8, 8);
  for (int64_t at = size - 37; at > 0; at -= 5'003) reads.emplace_back(at, 37);
  std::mt19937 gen(11);
  for (int i = 0; i < 5'000; ++i) reads.emplace_back(static_cast<int64_t>(gen() % (size - 600)), 1 + gen() % 600);
  reads.emplace_back(0, 300'000);  // longer than a window
  for (const auto& [offset, n] : reads) {
    std::string got(n, '\0');
    file.Read(offset, got.data(), n);
    ASSERT_EQ(got, expected.substr(static_cast<size_t>(offset), n)) << "at " << offset << ", " << n << " bytes";
  }
  // The end of the file: what is there, then nothing, and Read refuses.
  char tail[30];
  EXPECT_EQ(file.ReadSome(size - 10, tail, sizeof tail), 10u);
  EXPECT_EQ(std::string(tail, 10), expected.substr(expected.size() - 10));
  EXPECT_EQ(file.ReadSome(size + 5, tail, sizeof tail), 0u);
  EXPECT_THROW(file.Read(size - 10, tail, sizeof tail), std::runtime_error);

  // Written inside windows just read, across two of them, and past the end.
  for (const auto& [offset, text] : std::vector<std::pair<int64_t, std::string>>{
           {400'016, "inside a window"}, {4'090, "across a boundary"}, {size - 4, "past the old end"}}) {
    char before[64];
    file.Read(std::max<int64_t>(offset - 20, 0), before, sizeof before - 40);
    file.Write(offset, text.data(), text.size());
    if (static_cast<size_t>(offset) + text.size() > expected.size()) expected.resize(offset + text.size());
    expected.replace(static_cast<size_t>(offset), text.size(), text);
  }
  for (int64_t offset : {int64_t{400'000}, int64_t{4'080}, size - 30}) {
    const size_t n = std::min<size_t>(60, expected.size() - static_cast<size_t>(offset));
    std::string got(n, '\0');
    file.Read(offset, got.data(), n);
    EXPECT_EQ(got, expected.substr(static_cast<size_t>(offset), n)) << "at " << offset;
  }
  file.Close();
  EXPECT_EQ(TTempFolder::Read(path), expected);
}

// Each name added is found at its position, names never added are not,
// and the table grows past what it was made for.
TEST(AppendedNames, FindTheNamesAddedAndNoOther) {
  std::vector<std::string> names = {""};  // position 0 unused
  for (int i = 0; i < 500; ++i) names.push_back("name " + std::to_string(i * 37 % 1000));
  names.push_back("");
  names.push_back("Name 37");  // differs in case only
  TAppendedNames table([&](int32_t p) { return std::string_view(names[static_cast<size_t>(p)]); }, 4);
  for (int32_t p = 1; p < static_cast<int32_t>(names.size()); ++p) table.Add(p);
  EXPECT_EQ(table.Count(), names.size() - 1);
  for (int32_t p = 1; p < static_cast<int32_t>(names.size()); ++p)
    EXPECT_EQ(table.Find(names[static_cast<size_t>(p)]), p) << names[static_cast<size_t>(p)];
  for (const char* absent : {"name 1", "name 37 ", "NAME 37", "x"}) EXPECT_EQ(table.Find(absent), 0) << absent;
  // Several positions of one name: one of them is found.
  names.push_back("name 0");
  table.Add(static_cast<int32_t>(names.size()) - 1);
  const int32_t found = table.Find("name 0");
  EXPECT_TRUE(found == 1 || found == static_cast<int32_t>(names.size()) - 1) << found;
}

class RegistryAppending : public testing::TRegistryFixture {
 protected:
  RegistryAppending() : TRegistryFixture(5) {}
  std::unique_ptr<TTextRegistry> Comments(const std::string& stem, bool copy) {
    CreatingRecoveryRegistries = copy;
    auto registry = std::make_unique<TTextRegistry>(rkComment, nullptr, stem, dir_.string());
    CreatingRecoveryRegistries = false;
    return registry;
  }
  std::string File(const std::string& name) const { return TTempFolder::Read(dir_ / "registry" / name); }

  // Copies the live registry member by member as the repair does: a name
  // taken already gets "!" in front until it is free.
  static void CopyInOrder(IRegistry& live, IRegistry& copy) {
    for (int32_t p = 1; p <= live.CountMemberRecords(); ++p) {
      std::string stored;
      int32_t q = p;
      live.GetMemberNameRaw(q, stored);
      while (copy.AppendedMemberNamed(stored) != 0) stored = "!" + stored;
      ASSERT_EQ(copy.AppendNamedMember(StoredToUtf8(stored)), p);
    }
  }
};

// Names in every order the index knows (case, accents, spaces, repeats):
// the copy built by appending writes the member records, names and name
// index that a copy built by insertion into the sorted index writes, and
// its names reach their file before the rest.
TEST_F(RegistryAppending, ACopyBuiltByAppendingWritesWhatInsertionWrote) {
  auto live = Comments("comment", false);
  std::mt19937 gen(3);
  const std::string alphabet = "aAbB \xE9\xC9z!";
  for (int i = 0; i < 600; ++i) {
    std::string n;
    for (int k = 1 + static_cast<int>(gen() % 4); k > 0; --k) n += alphabet[gen() % alphabet.size()];
    if (TrimMemberName(n).empty()) n = "blank " + std::to_string(i);
    ASSERT_NE(live->AddNewMember(Cp1252ToUtf8(n)), 0);  // repeats kept: the copy renames them
  }
  live->SaveIndexes();

  auto inserted = Comments("inserted", true);
  inserted->HoldFilesInMemory();
  CopyInOrder(*live, *inserted);  // no BeginAppending: each member inserted at its sorted place
  inserted->FinishAppending();
  auto appended = Comments("appended", true);
  appended->HoldFilesInMemory();
  appended->BeginAppending(*live);
  CopyInOrder(*live, *appended);
  EXPECT_EQ(File("Rappended.reg"), "") << "nothing written while members are added";
  appended->FinishAppending();
  EXPECT_EQ(File("Rappended.reg"), File("Rinserted.reg")) << "the names written once they are all there";
  EXPECT_EQ(File("Rappended.mem"), "");

  for (auto* copy : {inserted.get(), appended.get()}) {
    copy->StoreHeldFiles();
    copy->ReleaseFiles();
    copy->SaveIndexes();
  }
  EXPECT_GT(File("Rappended.reg").size(), 600u * 7);
  for (const char* extension : {".mem", ".reg", ".ptr", ".lst"})
    EXPECT_EQ(File(std::string("Rappended") + extension), File(std::string("Rinserted") + extension)) << extension;
  EXPECT_EQ(appended->CountIndexOrderFaults(), 0);
  for (int32_t p = 1; p <= appended->CountMemberRecords(); p += 7) {
    std::string name;
    int32_t q = p, found = 0;
    appended->GetMemberName(q, name);
    ASSERT_TRUE(appended->FindMember(name, found)) << name;
    EXPECT_EQ(found, p);
  }
}

// Members that share a name (translations may) all stand in the index, in
// the order of their positions, among the others in name order.
TEST_F(RegistryAppending, MembersOfOneNameStandInTheIndexByPosition) {
  auto live = Comments("comment", false);
  for (const char* n : {"same", "b", "same", "a", "same"}) live->AddNewMember(n);
  auto copy = Comments("comment", true);
  copy->HoldFilesInMemory();
  copy->BeginAppending(*live);
  for (const char* n : {"same", "b", "same", "a", "same"}) ASSERT_NE(copy->AppendNamedMember(n), 0);
  EXPECT_NE(copy->AppendedMemberNamed("same"), 0);
  EXPECT_EQ(copy->AppendedMemberNamed("c"), 0);
  copy->FinishAppending();
  std::vector<int32_t> order;
  for (int32_t i = 1; i <= copy->IndexCount(); ++i) order.push_back(copy->PositionAtIndex(i));
  EXPECT_EQ(order, (std::vector<int32_t>{4, 2, 1, 3, 5}));
}

}  // namespace
}  // namespace kv
