// Reads a damaged collection file (.Kno) as the file browser sums it up and
// as the opening looks for the password marker before anything else of the
// collection is read: the summary names the file, marks what it could not
// read, and never reads past the record; the marker is read only from a
// record that holds it, and a marked record of this collection finds the
// hash in its settings.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>

#include "collection/collection_file_inspection.h"
#include "collection/data_record.h"
#include "fuzz/collection_fuzz_support.h"
#include "shell/collection_password.h"

namespace {

namespace fs = std::filesystem;

// The template's record with one field set.
template <class T>
std::string WithField(std::string record, size_t offset, T value) {
  std::memcpy(record.data() + offset, &value, sizeof value);
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  InitializeProcess();
  kv::TDatabase& db = InstallCollectionObject();
  kv::UseCheapPasswordHashInTests(true);
  // A collection with a password: its record marked, its settings holding
  // the hash.
  RunAndClose(db, [&] {
    if (!OpenFuzzCollection(db, TemplateFolder())) throw std::runtime_error("cannot create the template collection");
    kv::SetCollectionPassword(db, "secret");
  });
  if (!SeedFolder().empty()) {
    const std::string record = ReadBytes(TemplateFolder() / "fuzz.Kno");
    WriteSeed("engine", record);
    WriteSeed("older-700", record.substr(0, 700));
    WriteSeed("older-500", record.substr(0, 500));
    WriteSeed("cut-in-the-password", record.substr(0, kv::PasswordFieldOffset + 3));
    WriteSeed("too-long", record + std::string(65536, '\0'));
    using kv::TDataRecord;
    for (const int32_t count : {0, 1, std::numeric_limits<int32_t>::max(), -1}) {
      const std::string n = std::to_string(count);
      WriteSeed("total-" + n, WithField(record, offsetof(TDataRecord, TotalElements), count));
      WriteSeed("memorized-" + n, WithField(record, offsetof(TDataRecord, MemorizedElements), count));
      WriteSeed("repetitions-" + n, WithField(record, offsetof(TDataRecord, RepetitionCount), count));
    }
    const std::pair<const char*, double> times[] = {{"huge", 1e300},
                                                    {"huge-negative", -1e300},
                                                    {"nan", std::numeric_limits<double>::quiet_NaN()},
                                                    {"infinite", std::numeric_limits<double>::infinity()}};
    for (const auto& [name, time] : times)
      WriteSeed(std::string("time-") + name, WithField(record, offsetof(TDataRecord, TotalTime), time));
    WriteSeed("days-at-their-ends", WithField(WithField(record, offsetof(TDataRecord, FirstDay), uint16_t{65535}),
                                              offsetof(TDataRecord, FirstWorkloadDay), uint16_t{65535}));
    std::string burden = record;
    std::memset(burden.data() + offsetof(TDataRecord, ItemBurden), 0xFF, 6);
    std::memset(burden.data() + offsetof(TDataRecord, TopicBurden), 0x7F, 6);
    WriteSeed("burden-at-its-ends", burden);
    std::string marker = record;
    std::memcpy(marker.data() + kv::PasswordFieldOffset, "\xFF\0\xC3\x28\xFF\xFE", 6);
    WriteSeed("marker-of-nul-and-invalid-utf8", marker);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::fuzz;
  const fs::path work = ResetWorkFolder();
  const std::string kno = (work / "fuzz.Kno").string();
  WriteBytes(kno, data, size);
  const kv::TCollectionFileSummary summary = kv::InspectCollectionFile(kno);
  // What cannot be read as a record is marked so, and summed up no further.
  const bool unreadable = size < 608 || size >= 65536;
  if (summary.Locked != unreadable || summary.OldFormat != (size < static_cast<size_t>(kv::DataRecordSize))) __builtin_trap();
  if (!unreadable && summary.Text.find("Name=fuzz") == std::string::npos) __builtin_trap();
  const kv::TStoredPassword stored = kv::ReadStoredPassword(kno);
  if (size <= kv::PasswordFieldOffset && stored.Marked) __builtin_trap();
  if (stored.Marked && stored.Hash.empty()) __builtin_trap();  // the template's settings hold it
  return 0;
}
