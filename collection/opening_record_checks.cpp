// The opening's look at the ends of the record files: the first and the last
// record of the element file, the tree, the repetition history, the pending
// queue and the retention files, and the users of the last member of the
// comment and template registries. A handful of reads, whatever the size of
// the collection; damage within the files is the repair's to find.
#include "collection/opening_record_checks.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "collection/contents_record.h"
#include "collection/database.h"
#include "collection/file_guard.h"
#include "collection/repetition_record.h"
#include "collection/retention_record.h"
#include "platform/file_handle.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {
// The users of a registry member whose records are read.
constexpr size_t UsersLookedAt = 64;
// The largest component data of an element.
constexpr int64_t LargestComponentSize = 40400;

struct TEndChecks {
  TDatabase& Db;
  std::vector<std::string>& Damage;
  const int32_t Count = Db.GetElementCount();
  int64_t HistoryRecords = FileSizeOf(std::filesystem::path(Db.CollectionFile("info\\RepHist.dat"))) / int64_t{sizeof(TRepetitionRecord)};

  void Report(const std::string& line) { Damage.push_back(line); }
  bool Outside(int64_t e) const { return e < 0 || e > Count; }

  // What is wrong with an element record on its own, or empty.
  std::string ElementFault(int32_t n, const TItemInfo& r) const {
    if (r.ElementType > etTask) return "type " + Num(r.ElementType);
    if (r.Status > esDeleted) return "status " + Num(r.Status);
    if (n == 1 && r.Status == esDeleted) return "the root is deleted";
    if (r.Title < -1) return "title " + Num(r.Title);
    if (r.Status == esDeleted) return {};
    if (r.ComponentSize > LargestComponentSize || r.ComponentPosition < -1)
      return "components at " + Num(r.ComponentPosition) + ", " + Num(r.ComponentSize) + " bytes";
    if (Outside(r.NextScheduled)) return "next scheduled element #" + Num(r.NextScheduled);
    if (r.HistoryHead < 0 || r.HistoryHead > HistoryRecords)
      return "repetition history at record " + Num(r.HistoryHead) + " of " + Num(HistoryRecords);
    if (r.Status == esMemorized && (r.Interval == 0 || r.Repetitions == 0))
      return "memorized with interval " + Num(r.Interval) + " after " + Num(r.Repetitions) + " repetitions";
    return {};
  }

  void Elements() {
    if (Count < 1) return;
    TElementInfoGuard guard(Db);
    for (const int32_t n : {1, Count}) {
      const std::string fault = ElementFault(n, Db.ElementInfoFile.Read(n - 1));
      if (!fault.empty())
        Report("The record of element #" + Num(n) + " (info\\elinfo.dat) is damaged: " + fault);
      if (Count == 1) break;
    }
  }

  // The last element's tree record: links within the tree, and the records
  // they name linking back to it.
  void Tree() {
    const int64_t records = FileSizeOf(std::filesystem::path(Db.CollectionFile("info\\contents.dat"))) / int64_t{sizeof(TContentsRecord)};
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(records, Count));
    if (n < 2) return;
    TContentsGuard guard(Db);
    const TContentsRecord r = Db.ContentsFile.Read(n - 1);
    std::string fault;
    if (r.Deleted > 1) {
      fault = "deleted mark " + Num(r.Deleted);
    } else if (r.Deleted == 0) {
      const auto read = [&](int32_t e) { return Db.ContentsFile.Read(e - 1); };
      const auto inTree = [&](int32_t e) { return e >= 1 && e <= n; };
      if (!inTree(r.Parent) || r.Parent == n || Outside(r.FirstChild) || Outside(r.LastChild) ||
          Outside(r.PrevSibling) || Outside(r.NextSibling) || r.PrevSibling == n || r.NextSibling == n)
        fault = "links outside the tree";
      else if (read(r.Parent).Deleted != 0)
        fault = "its parent #" + Num(r.Parent) + " is deleted";
      else if (r.PrevSibling != 0 ? !inTree(r.PrevSibling) || read(r.PrevSibling).NextSibling != n
                                  : read(r.Parent).FirstChild != n)
        fault = "the element before it does not lead to it";
      else if (r.NextSibling != 0 ? !inTree(r.NextSibling) || read(r.NextSibling).PrevSibling != n
                                  : read(r.Parent).LastChild != n)
        fault = "the element after it does not lead back to it";
      else if ((r.FirstChild == 0) != (r.LastChild == 0) ||
               (r.FirstChild != 0 && (!inTree(r.FirstChild) || read(r.FirstChild).Parent != n)))
        fault = "its children do not name it";
    }
    if (!fault.empty()) Report("The tree record of element #" + Num(n) + " (info\\contents.dat) is damaged: " + fault);
  }

  // The first and the last repetition record name an element of the
  // collection (0: a released record) and hold a grade.
  void History() {
    if (HistoryRecords < 1) return;
    TRepetitionHistory& history = Db.RepetitionHistory();
    TRepHistGuard guard(history);
    for (const int64_t p : {int64_t{1}, HistoryRecords}) {
      const TRepetitionRecord r = history.StoredRecord(p);
      std::string fault;
      if (Outside(r.Element))
        fault = "element #" + Num(r.Element);
      else if (r.Element != 0 && r.Grade > NoGrade && r.Grade != 255)
        fault = "grade " + Num(r.Grade);
      else if (r.Next < 0 || r.Next > HistoryRecords || (r.Next != 0 && r.Next == p))
        fault = "next record " + Num(r.Next);
      if (!fault.empty())
        Report("Repetition record " + Num(p) + " (info\\RepHist.dat) is damaged: " + fault);
      if (HistoryRecords == 1) break;
    }
  }

  // The first and the last element of the pending queue wait to be learned.
  void Pending() {
    const TQueue* queue = Db.PendingQueue.get();
    if (!queue || queue->Count() == 0) return;
    TElementInfoGuard guard(Db);
    int64_t learned = 0;
    for (const int32_t i : {1, queue->Count()}) {
      const int32_t e = queue->GetItem(i);
      if (e >= 1 && e <= Count) learned += Db.ElementInfoFile.Read(e - 1).Status != esPending;
      if (queue->Count() == 1) break;
    }
    if (learned)
      Report("The pending queue (info\\intact.dat) begins or ends with an element that is not pending");
  }

  // A day's counts of the retention files: at most one new item per element,
  // no count at its largest value (a record overwritten), and no new items
  // in the back file.
  void Retention() {
    for (const char* name : {RetentionFileName, BackRetentionFileName}) {
      const std::string path = Db.CollectionFile(std::string("info\\") + name);
      const int64_t days = FileSizeOf(std::filesystem::path(path)) / int64_t{sizeof(TRetentionRecord)};
      if (days < 1) continue;
      const TFileHandle file = TFileHandle::Open(path, TOpenMode::Read);
      const bool back = std::string(name) == BackRetentionFileName;
      for (const int64_t d : {int64_t{1}, days}) {
        TRetentionRecord r;
        file.ReadAt((d - 1) * int64_t{sizeof r}, &r, sizeof r);
        const bool wrong = r.NewItems > std::max(Count, 1) || (back && r.NewItems != 0) ||
                           std::max({r.NewItems, r.Grade5, r.Grade4, r.Grade3, r.Failed, r.Ungraded}) == UINT16_MAX;
        if (wrong) Report("The record of day " + Num(d) + " of info\\" + std::string(name) + " is damaged");
        if (days == 1) break;
      }
    }
  }

  // The users the last live member of the comment and the template registry
  // lists name it in their records.
  void RegistryUsers() {
    struct TUsedBy {
      IRegistry* Registry;
      const char* Name;
      bool Comment;
    };
    for (const TUsedBy& r : {TUsedBy{Db.Registries.CommentRegistry.get(), "comment", true},
                             TUsedBy{Db.Registries.TemplateRegistry.get(), "template", false}}) {
      if (!r.Registry) continue;
      int32_t p = r.Registry->CountMemberRecords();
      for (int steps = 0; p > 0 && steps < 16 && r.Registry->IsMemberDeleted(p); ++steps) --p;
      if (p < 1 || r.Registry->IsMemberDeleted(p)) continue;
      std::vector<int32_t> users;
      r.Registry->GetNoOfUser(p, users, false);
      // A member many share: a few of its users tell as much.
      if (users.size() > UsersLookedAt) users.resize(UsersLookedAt);
      TElementInfoGuard guard(Db);
      int64_t strangers = 0;
      for (const int32_t e : users) {
        if (e < 1 || e > Count) {
          // Template members list the templates' own slots beside elements.
          strangers += r.Comment;
          continue;
        }
        const TItemInfo info = Db.ElementInfoFile.Read(e - 1);
        strangers += info.Status != esDeleted && (r.Comment ? info.Comment : info.Template) != p;
      }
      if (strangers)
        Report("The " + std::string(r.Name) + " registry lists " + Num(strangers) + " users of its member #" + Num(p) +
               " that do not name it");
    }
  }
};
}  // namespace

void CheckEndRecords(TDatabase& db, std::vector<std::string>& damage) {
  // A collection of an older format is upgraded and repaired whole.
  if (db.OlderStructure) return;
  TEndChecks checks{db, damage};
  using TCheck = void (TEndChecks::*)();
  for (const TCheck check : {&TEndChecks::Elements, &TEndChecks::Tree, &TEndChecks::History, &TEndChecks::Pending,
                             &TEndChecks::Retention, &TEndChecks::RegistryUsers}) {
    try {
      (checks.*check)();
    } catch (const std::exception& e) {
      damage.push_back(std::string("Cannot check the collection's files: ") + e.what());
    }
  }
}

}  // namespace kv
