#include "collection/collection_sync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "collection/database.h"
#include "collection/registry_indexes.h"
#include "platform/file_changes.h"
#include "platform/file_handle.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const std::vector<fs::path>& files) {
  std::vector<std::string> names;
  for (const auto& f : files) names.push_back(f.filename().string());
  return names;
}

// Runs the upkeep as the program's timer runs it, the clock moved to each
// time asked, until nothing waits for it; false when something still does.
bool SettleUpkeep(testing::TScratchCollection& c) {
  for (int i = 0; i < 20; ++i) {
    while (c.Db.Sync.Syncing()) std::this_thread::yield();
    const std::optional<double> again = CollectionUpkeep(c.Db);
    if (!again) return true;
    EXPECT_GE(*again, 0.0);
    c.Clock.AdvanceMs(static_cast<int64_t>(*again * 1000) + 1);
  }
  return false;
}

// A scratch collection with a pending element added, whose syncs note the
// names of the files they take (the names outlive the collection, which
// syncs as it closes).
class CollectionSyncNoted : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(c.Open());
    e = c.AddPendingElement();
    ASSERT_GT(e, 1);
    c.Db.Sync.SyncFilesWith([this](const fs::path& file) { synced.push_back(file.filename().string()); });
  }
  std::vector<std::string> synced;
  testing::TScratchCollection c;
  int32_t e = 0;
};

TEST(CollectionSync, ChangedFilesAreSyncedDataFirstThenTheCollectionRecord) {
  testing::TScratchCollection c;
  ASSERT_TRUE(c.Open());
  const int32_t e = c.AddPendingElement();
  ASSERT_GT(e, 1);
  c.Db.WriteKnoFile(true);

  const auto first = Names(c.Db.Sync.SyncChangedFiles(c.Db));
  auto at = [&](const char* name) { return std::find(first.begin(), first.end(), name) - first.begin(); };
  ASSERT_LT(at("elinfo.dat"), static_cast<long>(first.size())) << "the changed element records";
  ASSERT_LT(at("contents.dat"), static_cast<long>(first.size())) << "the changed tree";
  const std::string kno = fs::path(c.KnoPath).filename().string();
  ASSERT_LT(at(kno.c_str()), static_cast<long>(first.size()));
  EXPECT_LT(at("elinfo.dat"), at(kno.c_str())) << "the record that counts the elements goes last";

  // Files changed long enough ago are not synced again until they change.
  const auto settle = fs::file_time_type::clock::now() - std::chrono::seconds(5);
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(c.KnoPath).parent_path()))
    if (entry.is_regular_file()) fs::last_write_time(entry.path(), settle);
  c.Db.Sync.SyncChangedFiles(c.Db);
  EXPECT_TRUE(c.Db.Sync.SyncChangedFiles(c.Db).empty());
  c.Db.SetOrdinal(e, 3.0);
  EXPECT_EQ(Names(c.Db.Sync.SyncChangedFiles(c.Db)), std::vector<std::string>{"elinfo.dat"});
  EXPECT_TRUE(c.Box.Texts().empty());
}

// A folder is synced when its entries changed (a file made, renamed over,
// removed), not when a file in it changed in place: a grade changes its
// files in place, and each sync synced their folders too.
TEST(CollectionSync, AFolderIsSyncedWhenItsEntriesChangeNotWhenAFileInItChangesInPlace) {
  testing::TScratchCollection c;
  ASSERT_TRUE(c.Open());
  const int32_t e = c.AddPendingElement();
  ASSERT_GT(e, 1);
  // Everything older than the grain of the clock, and synced.
  const fs::path top = fs::path(c.KnoPath).parent_path();
  const auto settle = fs::file_time_type::clock::now() - std::chrono::seconds(5);
  for (const auto& entry : fs::recursive_directory_iterator(top)) fs::last_write_time(entry.path(), settle);
  fs::last_write_time(top, settle);
  c.Db.Sync.SyncChangedFiles(c.Db);
  const uint64_t folders = FolderSyncsSoFar();
  c.Db.SetOrdinal(e, 3.0);
  EXPECT_EQ(Names(c.Db.Sync.SyncChangedFiles(c.Db)), std::vector<std::string>{"elinfo.dat"});
  EXPECT_EQ(FolderSyncsSoFar(), folders) << "a folder synced for a file changed in place";
  TFileHandle::Open(c.Db.CollectionFile("info\\added.dat"), TOpenMode::Create).Write("x", 1);
  const auto names = Names(c.Db.Sync.SyncChangedFiles(c.Db));
  EXPECT_NE(std::find(names.begin(), names.end(), "added.dat"), names.end());
  EXPECT_EQ(FolderSyncsSoFar(), folders + 1) << "the folder of a new file";
  EXPECT_TRUE(c.Box.Texts().empty());
}

// The opening does not look at every file: a file is first looked at by the
// first sync that lists it. What the opening found unchanged is not synced;
// a file changed since is.
TEST(CollectionSync, WhatTheOpeningFoundIsNotSyncedButAFileChangedSinceIs) {
  testing::TScratchCollection c;
  ASSERT_TRUE(c.Open());
  ASSERT_GT(c.AddPendingElement(), 1);
  for (const bool change : {false, true}) {
    c.Close();
    // Older than the grain of the clock the sync allows for.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    std::string kno = c.KnoPath;
    c.Db.OpenCollection(kno, true);
    ASSERT_TRUE(c.Db.CollectionOpen);
    const fs::path contents = c.Db.CollectionFile("info\\contents.dat");
    if (change) {
      TFileHandle f = TFileHandle::Open(contents, TOpenMode::ReadWrite);
      std::vector<char> record(static_cast<size_t>(f.Size()) / 2);
      f.ReadAt(0, record.data(), record.size());
      f.WriteAt(0, record.data(), record.size());  // the same bytes, written again
    }
    const auto first = Names(c.Db.Sync.SyncChangedFiles(c.Db));
    EXPECT_EQ(std::count(first.begin(), first.end(), "contents.dat"), change ? 1 : 0)
        << (change ? "changed after the opening" : "as the opening found it");
  }
  EXPECT_TRUE(c.Box.Texts().empty());
}

// The periodic sync runs beside the caller; its failure comes with its cause
// at the next call, and the files it left off the medium are synced again
// though they have not changed since.
TEST(CollectionSync, APeriodicSyncsFailureIsReportedNextAndItsFilesAreSyncedAgain) {
  testing::TScratchCollection c;
  ASSERT_TRUE(c.Open());
  const int32_t e = c.AddPendingElement();
  ASSERT_GT(e, 1);
  bool fail = true;
  std::vector<std::string> synced;  // read once the job has been collected
  TCollectionSync sync;
  sync.SyncFilesWith([&](const fs::path& file) {
    if (fail && file.filename() == "elinfo.dat") throw TFileError("sync", file, EIO);
    synced.push_back(file.filename().string());
  });
  sync.Start(c.Db);
  c.Db.SetOrdinal(e, 3.0);
  c.Db.WriteKnoFile(true);
  const auto settle = fs::file_time_type::clock::now() - std::chrono::seconds(5);
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(c.KnoPath).parent_path()))
    if (entry.is_regular_file()) fs::last_write_time(entry.path(), settle);

  sync.SyncIfDue(c.Db, 100.0);
  try {
    sync.Finish();
    ADD_FAILURE() << "the failure was not handed on";
  } catch (const TFileError& err) {
    EXPECT_EQ(err.Error(), EIO);
  }
  const std::string kno = fs::path(c.KnoPath).filename().string();
  auto at = [&](const std::string& name) { return std::find(synced.begin(), synced.end(), name) - synced.begin(); };
  EXPECT_EQ(at(kno), static_cast<long>(synced.size())) << "the record is not synced after data that was not";
  fail = false;
  synced.clear();
  sync.SyncIfDue(c.Db, 100.5);  // not due yet
  sync.Finish();
  EXPECT_TRUE(synced.empty());
  sync.SyncIfDue(c.Db, 100.0 + TCollectionSync::SyncInterval);
  sync.Finish();
  EXPECT_LT(at("elinfo.dat"), at(kno)) << "both again, the record after the data";
  EXPECT_LT(at(kno), static_cast<long>(synced.size()));
  EXPECT_TRUE(c.Box.Texts().empty());
}

// The upkeep works only while something waits for it: once what changed is
// synced (and the name indexes written after it), it asks for nothing more
// and lists no file, until a file changes through the file layer; then it
// asks to run when the sync's interval has passed.
TEST_F(CollectionSyncNoted, TheUpkeepWaitsForNothingOnceTheChangesAreSynced) {
  auto wait = [&] {
    while (c.Db.Sync.Syncing()) std::this_thread::yield();
  };
  auto settle = [&] { return SettleUpkeep(c); };
  ASSERT_TRUE(settle());
  EXPECT_FALSE(synced.empty()) << "what the opening and the addition wrote";
  // A file changed behind the file layer's back is not looked for: no
  // listing is made while nothing changed.
  synced.clear();
  std::ofstream(c.Db.CollectionFile("info\\other.dat")) << "x";
  c.Clock.AdvanceMs(60'000);
  EXPECT_FALSE(CollectionUpkeep(c.Db).has_value());
  wait();
  EXPECT_TRUE(synced.empty()) << "a listing with nothing changed";
  // A change: due once the interval since the last sync has passed.
  c.Db.SetOrdinal(e, 3.0);
  const std::optional<double> first = CollectionUpkeep(c.Db);
  ASSERT_TRUE(first.has_value());
  wait();
  EXPECT_EQ(std::count(synced.begin(), synced.end(), "elinfo.dat"), 1) << "the interval had passed";
  synced.clear();
  c.Db.SetOrdinal(e, 4.0);
  const std::optional<double> second = CollectionUpkeep(c.Db);
  ASSERT_TRUE(second.has_value());
  EXPECT_GT(*second, 0.0);
  EXPECT_LE(*second, TCollectionSync::SyncInterval);
  wait();
  EXPECT_TRUE(synced.empty()) << "synced within the interval";
  ASSERT_TRUE(settle());
  EXPECT_EQ(std::count(synced.begin(), synced.end(), "elinfo.dat"), 1);
  EXPECT_TRUE(c.Box.Texts().empty());
}

// The periodic sync takes the files the changes passed through the file
// layer instead of looking at every file of the collection's folders (a
// listing and a stat of each of a hundred files on the program's thread at
// every sync), and so does the closing: a file written behind the layer's
// back is looked for only when more files were passed than the layer
// keeps.
TEST_F(CollectionSyncNoted, APeriodicSyncTakesTheFilesTheChangesPassed) {
  auto settle = [&] { return SettleUpkeep(c); };
  ASSERT_TRUE(settle());
  const std::string kno = fs::path(c.KnoPath).filename().string();
  auto count = [&](const std::string& name) { return std::count(synced.begin(), synced.end(), name); };
  auto at = [&](const std::string& name) { return std::find(synced.begin(), synced.end(), name) - synced.begin(); };
  const fs::path other = c.Db.CollectionFile("info\\other.dat");
  const fs::path outside = fs::path(c.KnoPath).parent_path() / "outside.dat";
  const fs::path page = c.Db.CollectionFile("html\\page.htm");
  fs::create_directories(page.parent_path());
  for (const bool tooMany : {false, true}) {
    SCOPED_TRACE(tooMany ? "more files passed than kept" : "a grade's files");
    synced.clear();
    std::ofstream(other) << (tooMany ? "yz" : "x");
    TFileHandle::Open(outside, TOpenMode::Create).Write("x", 1);
    TFileHandle::Open(page, TOpenMode::Create).Write("x", 1);
    if (tooMany)
      for (size_t i = 0; i <= ChangedFilesKept; ++i)
        PassFileChange(fs::path(c.KnoPath).parent_path() / ("never" + std::to_string(i)), TFileChange::Bytes);
    c.Db.SetOrdinal(e, tooMany ? 4.0 : 3.0);
    c.Db.WriteKnoFile(true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(count("elinfo.dat"), 1);
    EXPECT_LT(at("elinfo.dat"), at(kno)) << "the record that counts the elements goes last";
    EXPECT_LT(at(kno), static_cast<long>(synced.size()));
    EXPECT_EQ(count("other.dat"), tooMany ? 1 : 0) << "written behind the file layer's back";
    EXPECT_EQ(count("outside.dat"), 0) << "beside the collection, not in it";
    EXPECT_EQ(count("page.htm"), 0) << "the work folders are not synced";
  }
  synced.clear();
  std::ofstream(other) << "xyz";
  c.Db.SetOrdinal(e, 5.0);
  c.Db.Sync.SyncChangedFiles(c.Db);
  EXPECT_EQ(count("elinfo.dat"), 1) << "the closing syncs what the session wrote";
  EXPECT_EQ(count("other.dat"), 0) << "written behind the file layer's back";
  EXPECT_TRUE(c.Box.Texts().empty());
}

// The closing syncs every file the session wrote through the file layer,
// whatever its change time, the opening's writes among them: it took the
// files the changes passed for the files changed, and a file the opening
// wrote long before its end was taken for one it found as it was, and left
// off the medium.
TEST_F(CollectionSyncNoted, TheClosingSyncsEveryFileTheSessionWroteTheOpeningsToo) {
  ASSERT_TRUE(SettleUpkeep(c));
  // A file the opening writes, then more of the opening: older than the
  // grain of the clock the sync allows for when the opening ends.
  TFileHandle::Open(c.Db.CollectionFile("info\\opening.dat"), TOpenMode::Create).Write("x", 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  c.Db.Sync.Start(c.Db);
  synced.clear();
  c.Db.SetOrdinal(e, 3.0);
  const std::string kno = fs::path(c.KnoPath).filename().string();
  c.Db.WriteKnoFile(true);
  c.Db.Sync.SyncChangedFiles(c.Db);
  auto count = [&](const std::string& name) { return std::count(synced.begin(), synced.end(), name); };
  EXPECT_EQ(count("opening.dat"), 1) << "written by the opening";
  EXPECT_EQ(count("elinfo.dat"), 1) << "written after it";
  EXPECT_EQ(count(kno), 1);
  const auto at = [&](const std::string& name) { return std::find(synced.begin(), synced.end(), name) - synced.begin(); };
  EXPECT_LT(at("elinfo.dat"), at(kno)) << "the record that counts the elements goes last";
  EXPECT_EQ(count("contents.dat"), 0) << "not written since the opening";
  EXPECT_TRUE(c.Box.Texts().empty());
}

}  // namespace
}  // namespace kv
