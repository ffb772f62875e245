#include "crash/crash_session.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "collection/database.h"
#include "collection/repetition_data.h"

namespace kv::crash {

namespace {
constexpr int kFolders = 4;
constexpr int kItemsPerFolder = 6;

const char* const kNames[] = {"grade", "memorize", "add", "delete", "move", "dismiss"};

// Takes a random element out of the pool; 0 when it is empty.
int32_t Take(std::vector<int32_t>& pool, std::mt19937& random) {
  if (pool.empty()) return 0;
  const size_t at = std::uniform_int_distribution<size_t>(0, pool.size() - 1)(random);
  const int32_t e = pool[at];
  pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(at));
  return e;
}

// The line goes out in one write: a kill leaves it whole or absent. The
// kernel keeps what was written when the process is killed, so the log needs
// no sync for this test, which kills processes and not the machine.
void Log(int fd, const TCompleted& done) {
  const std::string line = std::string(kNames[static_cast<int>(done.Operation)]) + " " +
                           std::to_string(done.Element) + " " + std::to_string(done.Value) + "\n";
  if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(3);
}
}  // namespace

TSeed SeedCollection(TDatabase& db) {
  TSeed seed;
  auto add = [&db](TElementType type, int32_t parent) {
    const int32_t e = db.AddNewElement(0, parent, type, lmLastChild);
    db.PendingQueue->Add(e, false);
    return e;
  };
  for (int f = 0; f < kFolders; ++f) seed.Folders.push_back(add(etTopic, 1));
  int n = 0;
  for (int32_t folder : seed.Folders)
    for (int i = 0; i < kItemsPerFolder; ++i, ++n) {
      const int32_t e = add(etItem, folder);
      if (n % 5 < 3 && db.CommitElement(e, 1 + n % 3, true))
        seed.Due.push_back(e);
      else
        seed.Pending.push_back(e);
    }
  db.WriteKnoFile(true);
  return seed;
}

void RunSession(TDatabase& db, const TSeed& collection, uint32_t seed, int count, int logFd) {
  std::mt19937 random(seed);
  std::vector<int32_t> due = collection.Due, pending = collection.Pending, folders = collection.Folders;
  std::vector<int32_t> targets = collection.Folders;
  for (int i = 0; i < count; ++i) {
    const auto operation = static_cast<TOperation>(i % 6);
    TCompleted done{operation};
    switch (operation) {
      case TOperation::Grade: {
        done.Element = Take(due, random);
        if (!done.Element) continue;
        TRepetitionData data;
        db.ComputeRepetitionResults(done.Element, static_cast<uint8_t>(std::uniform_int_distribution<int>(2, 5)(random)),
                                    data, false);
        db.CommitItemOptimizationData(done.Element, data, false);
        done.Value = db.ReadItemInfo(done.Element).Repetitions;
        break;
      }
      case TOperation::Memorize:
        done.Element = Take(pending, random);
        if (!done.Element || !db.CommitElement(done.Element, -1, false)) continue;
        break;
      case TOperation::Add:
        done.Value = targets[std::uniform_int_distribution<size_t>(0, targets.size() - 1)(random)];
        done.Element = db.AddNewElement(0, done.Value, etItem, lmLastChild);
        if (!done.Element) continue;
        db.PendingQueue->Add(done.Element, false);
        break;
      case TOperation::Delete:
        done.Element = Take(random() % 2 ? due : pending, random);
        if (!done.Element) continue;
        db.DeleteElement(done.Element);
        break;
      case TOperation::Move: {
        // A folder or an item changes its folder; a move into its own
        // branch is refused and not logged.
        done.Element = Take(random() % 2 ? folders : pending, random);
        do
          done.Value = targets[std::uniform_int_distribution<size_t>(0, targets.size() - 1)(random)];
        while (done.Value == done.Element);
        if (!done.Element || !db.MoveElement(done.Element, done.Value, mmLastChild)) continue;
        break;
      }
      case TOperation::Dismiss:
        done.Element = Take(random() % 2 ? due : pending, random);
        if (!done.Element || !db.DismissElement(done.Element)) continue;
        break;
    }
    Log(logFd, done);
  }
}

std::vector<TCompleted> ReadLog(const std::string& file) {
  std::vector<TCompleted> log;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (in.eof()) break;  // no line break: torn
    std::istringstream words(line);
    std::string name;
    TCompleted done{};
    if (!(words >> name >> done.Element >> done.Value)) break;
    const auto* found = std::find(std::begin(kNames), std::end(kNames), name);
    if (found == std::end(kNames)) break;
    done.Operation = static_cast<TOperation>(found - std::begin(kNames));
    log.push_back(done);
  }
  return log;
}

std::string CheckCompleted(TDatabase& db, const TCompleted& done) {
  const std::string what = std::string(kNames[static_cast<int>(done.Operation)]) + " of #" +
                           std::to_string(done.Element) + ": ";
  try {
    if (done.Element < 1 || done.Element > db.GetElementCount()) return what + "no such element";
    const TItemInfo r = db.ReadItemInfo(done.Element);
    const int32_t parent = db.GetContentsRecord(done.Element).Parent;
    switch (done.Operation) {
      case TOperation::Grade:
        if (r.Status != esMemorized || r.Repetitions != done.Value || r.LastRepetition != db.GetToday())
          return what + "the repetition is lost";
        break;
      case TOperation::Memorize:
        if (r.Status != esMemorized) return what + "not memorized";
        break;
      case TOperation::Add:
        if (r.Status != esPending || parent != done.Value || !db.PendingQueue->Contains(done.Element))
          return what + "the new element is lost";
        break;
      case TOperation::Delete:
        if (r.Status != esDeleted || db.GetContentsRecord(done.Element).Deleted != 1) return what + "not deleted";
        break;
      case TOperation::Move:
        if (parent != done.Value) return what + "parent " + std::to_string(parent);
        break;
      case TOperation::Dismiss:
        if (r.Status != esDismissed) return what + "not dismissed";
        break;
    }
  } catch (const std::exception& e) {
    return what + e.what();
  }
  return {};
}

}  // namespace kv::crash
