// A collection closed cleanly and opened again on the same day is only read:
// no file of it changes, in bytes or in time, and none is made.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "crash/crash_session.h"
#include "foundation/clock.h"
#include "foundation/seam.h"
#include "platform/kill_points.h"
#include "registries/registry_factory.h"
#include "testing/scratch_collection.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

struct TFileState {
  std::string Bytes;
  int64_t Modified = 0;  // nanoseconds
  bool operator==(const TFileState&) const = default;
};

// Every file of the collection: its folder and its .Kno file.
std::map<fs::path, TFileState> FilesOf(const std::string& kno) {
  std::map<fs::path, TFileState> files;
  auto note = [&](const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return;
    files[p] = {TTempFolder::Read(p.string()), int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec};
  };
  note(kno);
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(kno).replace_extension()))
    if (entry.is_regular_file()) note(entry.path());
  return files;
}

std::vector<fs::path> written;

TEST(Reopening, AnOpeningOfACollectionClosedCleanlyOnTheSameDayWritesNothing) {
  TRegistryFactory registries;
  testing::TScratchCollection s{0, &registries};
  TSeededRandom random(3);
  TSeamGuard<IRandom> randomGuard(RandomSeam, &random);
  ASSERT_TRUE(s.Open());
  crash::SeedCollection(s.Db);  // registries, history, queues, schedule on disk
  s.Close();
  s.Clock.AdvanceDays(crash::TSeed::daysLater);
  // The first opening of the day records what the day records.
  ASSERT_TRUE(s.Open());
  s.Close();
  const auto before = FilesOf(s.KnoPath);

  written.clear();
  WatchWrites([](const fs::path& file, int64_t, size_t) { written.push_back(file); });
  ASSERT_TRUE(s.Open());
  EXPECT_TRUE(s.Box.Errors().empty()) << s.Box.Errors().front();
  s.Close();
  WatchWrites(nullptr);
  const auto after = FilesOf(s.KnoPath);
  // What was written, to tell where a change came from (the marker of a
  // running session is made and removed by every opening).
  std::string seen;
  for (const fs::path& p : written) seen += "\n  " + p.string();
  SCOPED_TRACE("written while opening and closing:" + seen);

  for (const auto& [path, state] : after) {
    const auto was = before.find(path);
    if (was == before.end())
      ADD_FAILURE() << "made: " << path;
    else if (was->second.Bytes != state.Bytes)
      ADD_FAILURE() << "changed: " << path;
    else if (was->second.Modified != state.Modified)
      ADD_FAILURE() << "rewritten as it was: " << path;
  }
  for (const auto& [path, state] : before)
    if (!after.contains(path)) ADD_FAILURE() << "gone: " << path;
}

}  // namespace
}  // namespace kv
