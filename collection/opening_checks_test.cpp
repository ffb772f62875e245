// Damage the opening relies on is reported and the repair offered.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "collection/workload.h"
#include "foundation/message_box.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::TScratchCollection;

std::string Bytes(const void* data, size_t n) { return std::string(static_cast<const char*>(data), n); }

TEST(OpeningChecks, DamageIsReportedWithTheOfferOfARepair) {
  struct Case {
    const char* Damage;
    std::function<void(const fs::path& info)> Make;
  };
  const Case cases[] = {
      {"info\\elinfo.dat ends in a torn record",
       [](const fs::path& info) { TTempFolder::Write(info / "elinfo.dat", TTempFolder::Read(info / "elinfo.dat") + "abc"); }},
      {"1 elements have no place in the knowledge tree",
       [](const fs::path& info) { fs::resize_file(info / "contents.dat", fs::file_size(info / "contents.dat") - 37); }},
      {"The pending queue (info\\intact.dat) names 1 elements the collection does not have",
       [](const fs::path& info) {
         const int32_t stranger = 999;
         TTempFolder::Write(info / "intact.dat", TTempFolder::Read(info / "intact.dat") + Bytes(&stranger, 4));
       }},
      {"The schedule (info\\workload.dat) names elements the collection does not have on 1 days",
       [](const fs::path& info) {
         TWorkloadRecord w{};
         w.FirstScheduled = 999;
         TTempFolder::Write(info / "workload.dat", Bytes(&w, sizeof w));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Damage);
    TScratchCollection s;
    ASSERT_TRUE(s.Open());
    s.AddPendingElement();
    s.AddPendingElement();
    s.Close();
    ASSERT_TRUE(s.Box.Errors().empty());
    c.Make(s.Folder.Path() / "scratch" / "info");
    s.Box.Answer(mrNo, "repair");
    ASSERT_TRUE(s.Open());
    ASSERT_FALSE(s.Box.Errors().empty());
    EXPECT_NE(s.Box.Errors()[0].find(c.Damage), std::string::npos) << s.Box.Errors()[0];
    EXPECT_EQ(s.Box.PendingAnswers(), 0u) << "the repair is offered";
  }
}

}  // namespace
}  // namespace kv
