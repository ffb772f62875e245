/*
 * Builds a seed collection, runs a repeatable series of operations on it, and judges what a
 * reopened collection still shows. SeedCollection returns pools of element numbers; RunSession
 * draws from its own copies of them and writes log lines, some before an operation and some after
 * it. ReadLog turns those lines back into TCompleted values, and CheckCompleted compares one of
 * them with the stored records. CheckRegistryUses and OpeningFaults look at the whole collection
 * without the log, and LiveElementContents renders it as text for comparison. The title and
 * comment texts are computed from numbers, so the checks can derive again what the session wrote.
 */
#include "crash/crash_session.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "collection/component_data.h"
#include "collection/consistency_check.h"
#include "collection/database.h"
#include "collection/file_guard.h"
#include "registries/html_members.h"
#include "collection/repetition_data.h"
#include "foundation/font_record.h"
#include "collection/schedule_batch.h"
#include "testing/scratch_collection.h"
#include "testing/temp_folder.h"

namespace kv::crash {

namespace {
// Four folders of six items make n run from 0 to 23 in SeedCollection: 8 items get a label, 15 are
// put forward for memorizing and 9 stay pending.
constexpr int kFolders = 4;
constexpr int kItemsPerFolder = 6;

// Indexed by the value of TOperation, so the order must follow the enum; ReadLog turns a position
// back into the operation. A name must hold no space, because ReadLog splits a line at blanks.
const char* const kNames[] = {"grade",    "memorize", "add",        "delete",   "move",   "dismiss",     "delete-branch",
                              "template", "retitle",  "reschedule", "deleting", "adding", "rescheduling"};
// RunSession cycles through the first ten values of TOperation only. The three after them mark
// intentions and are never run as operations, so a new operation must go before Deleting in the
// enum and in kNames.
constexpr int kOperationKinds = 10;
// The templates a change gives (0: none).
constexpr int32_t kTemplates[] = {0, 6, 11, 13};
// Three numbers for many retitles, so that elements come to share a title.
constexpr int kRetitles = 3;

// Takes a random element out of the pool; 0 when it is empty.
int32_t Take(std::vector<int32_t>& pool, std::mt19937& random) {
  if (pool.empty()) return 0;
  const size_t at = std::uniform_int_distribution<size_t>(0, pool.size() - 1)(random);
  const int32_t e = pool[at];
  // Erasing in place keeps the order of the rest. That order decides what later draws pick, so
  // another way of removing would change what a given seed does.
  pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(at));
  return e;
}

// The line goes out in one write: a kill leaves it whole or absent. The
// kernel keeps what was written when the process is killed, so the log needs
// no sync for this test, which kills processes and not the machine.
// An operation of many elements logs a line for each in the same write.
void Log(int fd, const std::vector<TCompleted>& done) {
  std::string lines;
  for (const TCompleted& d : done)
    lines += std::string(kNames[static_cast<int>(d.Operation)]) + " " + std::to_string(d.Element) + " " +
             std::to_string(d.Value) + "\n";
  // A short or failed write ends the process at once with code 3, without destructors or exit
  // handlers, since the log would no longer match the collection. An empty list writes nothing and
  // passes, as 0 equals 0.
  if (::write(fd, lines.data(), lines.size()) != static_cast<ssize_t>(lines.size())) _exit(3);
}

void Name(TDatabase& db, int32_t e, bool comment) {
  db.SetTitleText(e, TitleOf(e));
  if (comment) db.AddComment(e, CommentOf(e));
}

// Numbers in `gone` that the pool does not hold are ignored, so one branch can be dropped from
// every pool in turn.
void Drop(std::vector<int32_t>& pool, const std::vector<int32_t>& gone) {
  std::erase_if(pool, [&](int32_t e) { return std::find(gone.begin(), gone.end(), e) != gone.end(); });
}

// An element of the pool, which keeps it; 0 when it is empty.
int32_t Pick(const std::vector<int32_t>& pool, std::mt19937& random) {
  if (pool.empty()) return 0;
  return pool[std::uniform_int_distribution<size_t>(0, pool.size() - 1)(random)];
}

// Gives the element a text component naming the text in the font; each
// counts the element.
void AddLabel(TDatabase& db, int32_t element, int32_t text, int32_t font) {
  TComponentData data(&db.View());
  // What the element already has is loaded first, so the new component takes the number after the
  // last one and Save stores them together.
  data.LoadElement(element);
  data.ParentElement = element;
  const int component = data.ComponentNo + 1;
  data.AddComponent(component, ctText);
  data.SetComponentText(component, text, false);
  data.SetComponentFont(component, font);
  data.Save(element);
}

// The uses of each registry's members, by kind and member: the users, 0
// for a template's.
using TUses = std::map<int, std::map<int32_t, std::vector<int32_t>>>;

// Collects uses in two passes, live elements first and then live templates. A user is pushed once
// for each naming, so an element that names a member twice stands in its list twice; CheckUses
// relies on this for the count.
TUses GatherUses(TDatabase& db, std::vector<std::string>& faults) {
  TUses uses;
  TComponentData data(&db.View());
  auto components = [&](int32_t user) {
    for (const TNamedMember& m : ParameterMembers(data.Parameters))
      if (m.Member > 0) uses[m.Kind][m.Member].push_back(user);
    for (int i = 1; i <= data.ComponentNo; ++i)
      for (const TNamedMember& m : ComponentRecordMembers(data.Slots[i].Type, data.Slots[i].Record.data(),
                                                          data.Slots[i].Record.size()))
        if (m.Member > 0) uses[m.Kind][m.Member].push_back(user);
    // The one TComponentData serves every element and template in turn, so it is emptied after
    // each.
    data.DisposeComponents();
  };
  for (int32_t e = 1; e <= db.GetElementCount(); ++e) {
    const TItemInfo r = db.ReadItemInfo(e);
    if (r.Status == esDeleted) continue;
    // The record is packed: its fields are read by value, never bound.
    const int32_t title = r.Title, comment = r.Comment, templ = r.Template;
    for (auto [kind, member] : {std::pair<int, int32_t>{rkText, title}, {rkComment, comment}, {rkTemplate, templ}})
      if (member > 0) {
        // The use is entered even when the member is deleted, so that CheckUses sees it as well.
        uses[kind][member].push_back(e);
        if (IRegistry* registry = db.GetRegistry(kind); registry && registry->IsMemberDeleted(member))
          faults.push_back(RegistryKindName(kind) + " member " + std::to_string(member) + ": deleted, but the record of #" +
                           std::to_string(e) + " names it");
      }
    // A negative position means no component data. Uses from the record itself are already entered
    // above, whether or not this load succeeds.
    if (r.ComponentPosition >= 0 && data.LoadElement(e)) components(e);
  }
  if (IRegistry* templates = db.GetRegistry(rkTemplate))
    for (int32_t p = 1; p <= templates->CountMemberRecords(); ++p) {
      // A deleted template gets slot -1 and is skipped like one without component data, so its
      // members gain no uses from it.
      int32_t slot = templates->IsMemberDeleted(p) ? -1 : templates->GetMemberSlot(p);
      if (slot < 0) continue;
      data.LoadComponentData(0, "", slot);
      components(0);
    }
  return uses;
}

// Holds a registry's own counts, user lists and name index against the uses that GatherUses found
// by reading the records.
void CheckUses(IRegistry* registry, const std::map<int32_t, std::vector<int32_t>>& uses, std::vector<std::string>& faults) {
  const std::string kind = RegistryKindName(registry->Kind());
  auto fault = [&](int32_t p, const std::string& text) {
    faults.push_back(kind + " member " + std::to_string(p) + ": " + text);
  };
  int32_t live = 0;
  for (int32_t p = 1; p <= registry->CountMemberRecords(); ++p) {
    if (registry->IsMemberDeleted(p)) continue;
    ++live;
    const auto it = uses.find(p);
    const std::vector<int32_t> named = it == uses.end() ? std::vector<int32_t>{} : it->second;
    // The count takes in every naming, the list only distinct elements. With uses {7, 7, 0},
    // element 7 naming the member twice and a template once, the registry must count 3 and list
    // just #7. A live member without uses must count 0 and list nobody.
    std::vector<int32_t> expected;
    for (int32_t u : named)
      if (u != 0) expected.push_back(u);
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    std::vector<int32_t> listed;
    registry->GetNoOfUser(p, listed, false);
    std::sort(listed.begin(), listed.end());
    const int32_t count = registry->GetUseCount(p);
    if (count != static_cast<int32_t>(named.size()) || listed != expected) {
      std::string text = "counts " + std::to_string(count) + " uses and lists";
      for (int32_t e : listed) text += " #" + std::to_string(e);
      text += "; used " + std::to_string(named.size()) + " times, by";
      for (int32_t e : expected) text += " #" + std::to_string(e);
      fault(p, text);
    }
    std::string name;
    int32_t at = p, found = 0;
    registry->GetMemberName(at, name);
    // Looking the name up must lead back to the same number, so two live members of one name
    // cannot both pass.
    if (!registry->FindMember(name, found) || found != p)
      fault(p, "\"" + name + "\" is not found by its name (found " + std::to_string(found) + ")");
  }
  // Members deleted or merged are out of the name index, and none is in it twice.
  if (registry->IndexCount() != live)
    faults.push_back(kind + " name index: " + std::to_string(registry->IndexCount()) + " places for " +
                     std::to_string(live) + " members");
  // Elements were gathered before templates, so the first user is an element whenever one names
  // the member.
  for (const auto& [p, users] : uses)
    if (registry->IsMemberDeleted(p) && !users.empty() && users.front() != 0)
      fault(p, "deleted, but element #" + std::to_string(users.front()) + " names it");
}
}  // namespace

// The remainder makes elements share titles: 5 and 9 both get "Title 1". CheckCompleted calls this
// again to know what an added element must be called, so the result may depend on the number
// alone.
std::string TitleOf(int32_t element) { return "Title " + std::to_string(element % 4); }
std::string CommentOf(int32_t element) { return "Comment on element " + std::to_string(element); }
std::string RetitleOf(int32_t number) { return "Retitled " + std::to_string(number); }

// The list is declared outside the try block, so faults found before an exception are kept and the
// exception becomes one more line.
std::vector<std::string> CheckRegistryUses(TDatabase& db) {
  std::vector<std::string> faults;
  try {
    TUses uses = GatherUses(db, faults);
    for (TRegistryKind kind : {rkText, rkComment, rkFont, rkImage, rkSound, rkTemplate, rkCategory, rkTasklist}) {
      IRegistry* registry = db.GetRegistry(kind);
      if (!registry)
        faults.push_back("No " + RegistryKindName(kind) + " registry");
      else
        CheckUses(registry, uses[kind], faults);
    }
    std::vector<TConsistencyFault> links;
    CheckMemberLinks(db, links);
    for (std::string& text : FaultTexts(links)) faults.push_back(std::move(text));
  } catch (const std::exception& e) {
    faults.push_back(std::string("Cannot check the registries: ") + e.what());
  }
  return faults;
}

TSeed SeedCollection(TDatabase& db) {
  TSeed seed;
  // Elements with odd numbers get a comment, the others a title only.
  auto add = [&db](TElementType type, int32_t parent) {
    // The item takes the category of its folder.
    const int32_t e = db.AddNewElement(type == etItem ? -1 : 0, parent, type, lmLastChild);
    db.PendingQueue->Add(e, false);
    Name(db, e, e % 2 == 1);
    db.SetTemplate(e, type == etItem ? 13 : 11);
    return e;
  };
  auto& categories = dynamic_cast<ICategoryRegistry&>(*db.GetRegistry(rkCategory));
  TCategoryRecord category{};
  categories.InitCategory(category);
  const int32_t shelves[] = {categories.AddCategory(category, "Shelf 0", false),
                             categories.AddCategory(category, "Shelf 1", false)};
  TFontRecord serif{};
  const int32_t font = dynamic_cast<IFontRegistry&>(*db.GetRegistry(rkFont)).AddFont(serif, "Serif", false);
  const int32_t labels[] = {db.GetRegistry(rkText)->AddMember("Label 0"), db.GetRegistry(rkText)->AddMember("Label 1")};
  for (int f = 0; f < kFolders; ++f) {
    seed.Folders.push_back(add(etTopic, 1));
    // Folders 0 and 2 go on the first shelf, 1 and 3 on the second. This is done before any item
    // is added, because an item takes over its folder's category when it is created.
    db.SetCategory(seed.Folders.back(), shelves[f % 2]);
  }
  int n = 0;
  for (int32_t folder : seed.Folders)
    for (int i = 0; i < kItemsPerFolder; ++i, ++n) {
      const int32_t e = add(etItem, folder);
      // With n = 0, 3, 6, 9 the labels alternate 0, 1, 0, 1, so each label is shared by several
      // items.
      if (n % 3 == 0) AddLabel(db, e, labels[n % 2], font);
      // The second argument runs from 1 to 3, below TSeed::daysLater. An item whose commit is
      // refused goes to Pending, so the two pools always split the items between them.
      if (n % 5 < 3 && db.CommitElement(e, 1 + n % 3, true))
        seed.Due.push_back(e);
      else
        seed.Pending.push_back(e);
    }
  db.WriteKnoFile(true);
  return seed;
}

void RunSession(TDatabase& db, const TSeed& collection, uint32_t seed, int count, int logFd) {
  // The standard fixes the output of mt19937 but not that of the distributions, so a seed repeats
  // a run only with the same standard library.
  std::mt19937 random(seed);
  // Operations that take an element out of its pool keep later draws from changing it again,
  // though a branch deletion can still remove it. Operations that only pick leave it there, so a
  // later line for the same element can supersede an earlier one.
  std::vector<int32_t> due = collection.Due, pending = collection.Pending, folders = collection.Folders;
  // A moved folder leaves `folders`, so it is not moved twice, but stays here and can still
  // receive items and other folders.
  std::vector<int32_t> targets = collection.Folders;
  for (int i = 0; i < count; ++i) {
    const auto operation = static_cast<TOperation>(i % kOperationKinds);
    TCompleted done{operation};
    // In this switch `break` leads to the log line at the bottom, while `continue` goes to the
    // next round without it. An operation that finds no element or is refused is therefore not
    // logged, yet still uses up one of the `count` rounds.
    switch (operation) {
      case TOperation::Grade: {
        done.Element = Take(due, random);
        if (!done.Element) continue;
        TRepetitionData data;
        db.ComputeRepetitionResults(done.Element, static_cast<uint8_t>(std::uniform_int_distribution<int>(2, 5)(random)),
                                    data, false);
        db.CommitItemOptimizationData(done.Element, data, false);
        // Read back after the commit, so the log holds the stored number that CheckCompleted will
        // compare.
        done.Value = db.ReadItemInfo(done.Element).Repetitions;
        break;
      }
      case TOperation::Memorize:
        done.Element = Take(pending, random);
        if (!done.Element || !db.CommitElement(done.Element, -1, false)) continue;
        break;
      case TOperation::Add:
        done.Value = targets[std::uniform_int_distribution<size_t>(0, targets.size() - 1)(random)];
        // Element 0 stands for the number not yet known; the value already names the folder.
        Log(logFd, {{TOperation::Adding, 0, done.Value}});
        // The new element joins none of the pools, so afterwards only the deletion of a branch
        // around it can touch it.
        done.Element = db.AddNewElement(-1, done.Value, etItem, lmLastChild);
        if (!done.Element) continue;
        db.PendingQueue->Add(done.Element, false);
        Name(db, done.Element, true);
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
        // Draws again until the folder differs from the element. This ends because `targets` never
        // falls below two entries. When the pool was empty the element is 0, which equals no
        // folder, and the next line skips the round.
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
      case TOperation::DeleteBranch: {
        // A folder with what it holds, folders moved into it too; two
        // folders stay for the rest.
        done.Element = targets[std::uniform_int_distribution<size_t>(0, targets.size() - 1)(random)];
        std::vector<int32_t> branch;
        if (!db.WalkBranch(done.Element, [&](int32_t e) {
              branch.push_back(e);
              return true;
            }))
          continue;
        // Tried on a copy, so a refused deletion leaves the pools as they were. If folder 2 was
        // moved into folder 1, deleting 1 takes both and leaves two of four, which is allowed; the
        // next deletion would leave at most one and is skipped.
        std::vector<int32_t> left = targets;
        Drop(left, branch);
        if (left.size() < 2) continue;
        for (auto* pool : {&due, &pending, &folders, &targets}) Drop(*pool, branch);
        std::vector<TCompleted> deleting, deleted;
        for (int32_t e : branch) {
          deleting.push_back({TOperation::Deleting, e, done.Element});
          deleted.push_back({TOperation::DeleteBranch, e, done.Element});
        }
        // The branch is listed in full beforehand, because it can no longer be walked once it is
        // deleted. Both sets of lines are written here, hence the `continue` after them.
        Log(logFd, deleting);
        db.DeleteBranch(done.Element);
        Log(logFd, deleted);
        continue;
      }
      case TOperation::ChangeTemplate:
        done.Element = Pick(random() % 2 ? due : pending, random);
        done.Value = kTemplates[std::uniform_int_distribution<size_t>(0, std::size(kTemplates) - 1)(random)];
        if (!done.Element) continue;
        db.SetTemplate(done.Element, done.Value);
        break;
      case TOperation::Retitle:
        // Old titles that lose their last user go from the text registry.
        done.Element = Pick(random() % 2 ? folders : pending, random);
        done.Value = std::uniform_int_distribution<int32_t>(0, kRetitles - 1)(random);
        if (!done.Element) continue;
        db.SetTitleText(done.Element, RetitleOf(done.Value));
        break;
      case TOperation::Reschedule: {
        std::vector<TCompleted> intended, moved;
        // Takes up to three items and gives them successive days: with today at 100, days 101, 102
        // and 103. When the pool runs out sooner, the batch is smaller.
        for (int k = 0; k < 3; ++k) {
          const int32_t e = Take(due, random);
          if (!e) break;
          const int32_t day = db.GetToday() + 1 + k;
          intended.push_back({TOperation::Rescheduling, e, day});
          moved.push_back({TOperation::Reschedule, e, day});
        }
        if (moved.empty()) continue;
        Log(logFd, intended);
        {
          TScheduleBatch batch(db);
          for (const TCompleted& m : moved) db.Reschedule(m.Element, m.Value);
        }
        Log(logFd, moved);
        continue;
      }
      // i % kOperationKinds does not reach these; they are listed so that the switch covers the
      // whole enum.
      case TOperation::Deleting:
      case TOperation::Adding:
      case TOperation::Rescheduling:
        continue;
    }
    Log(logFd, {done});
  }
}

// Reading stops at the first line that does not parse or has an unknown name, and keeps what came
// before it. A file that cannot be opened gives an empty log.
std::vector<TCompleted> ReadLog(const std::string& file) {
  std::vector<TCompleted> log;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    // getline reaches the end of the file only when no line break closes the line. A complete last
    // line leaves eof unset, and the following call ends the loop.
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

// Returns the first contradiction only. It looks at the present state, so a line is worth checking
// only if no later operation has changed the same thing.
std::string CheckCompleted(TDatabase& db, const TCompleted& done, bool additionInFlight) {
  // Intentions say what may have happened, not what must have.
  if (done.Operation == TOperation::Deleting || done.Operation == TOperation::Adding ||
      done.Operation == TOperation::Rescheduling)
    return {};
  const std::string what = std::string(kNames[static_cast<int>(done.Operation)]) + " of #" +
                           std::to_string(done.Element) + ": ";
  try {
    if (done.Element < 1 || done.Element > db.GetElementCount()) return what + "no such element";
    const TItemInfo r = db.ReadItemInfo(done.Element);
    const int32_t parent = db.GetContentsRecord(done.Element).Parent;
    switch (done.Operation) {
      case TOperation::Grade:
        // The last repetition must be today, so this check has to run on the same collection day
        // as the grade.
        if (r.Status != esMemorized || r.Repetitions != done.Value || r.LastRepetition != db.GetToday())
          return what + "the repetition is lost";
        break;
      case TOperation::Memorize:
        if (r.Status != esMemorized) return what + "not memorized";
        break;
      case TOperation::Add: {
        if (r.Status != esPending || parent != done.Value || !db.PendingQueue->Contains(done.Element))
          return what + "the new element is lost";
        struct TNamed {
          IRegistry* Registry;
          int32_t Member;
          std::string Text;
        };
        for (const TNamed& n : {TNamed{db.Registries.TextRegistry.get(), r.Title, TitleOf(done.Element)},
                                TNamed{db.Registries.CommentRegistry.get(), r.Comment, CommentOf(done.Element)}}) {
          int32_t found = 0;
          // The title may be shared with other elements, so the test is that its text leads to the
          // very member the record names.
          if (!n.Registry || n.Member <= 0 || !n.Registry->FindMember(n.Text, found) || found != n.Member)
            return what + "\"" + n.Text + "\" is not found as member " + std::to_string(n.Member);
        }
        break;
      }
      case TOperation::Delete:
      case TOperation::DeleteBranch:
        // An addition in flight when the kill came may have taken the
        // number: a new pending item stands there then.
        if ((r.Status != esDeleted || db.GetContentsRecord(done.Element).Deleted != 1) &&
            !(additionInFlight && r.Status == esPending && r.ElementType == etItem && r.Repetitions == 0))
          return what + "not deleted";
        break;
      case TOperation::Move:
        if (parent != done.Value) return what + "parent " + std::to_string(parent);
        break;
      case TOperation::Dismiss:
        if (r.Status != esDismissed) return what + "not dismissed";
        break;
      case TOperation::ChangeTemplate:
        if (r.Template != done.Value) return what + "template " + std::to_string(r.Template);
        break;
      case TOperation::Retitle:
        if (db.GetTitleText(done.Element) != RetitleOf(done.Value)) return what + "title " + db.GetTitleText(done.Element);
        break;
      case TOperation::Reschedule:
        // The due day is not stored but derived: a last repetition on day 96 with an interval of 5
        // gives day 101.
        if (r.Status != esMemorized || r.LastRepetition + r.Interval != done.Value)
          return what + "due on day " + std::to_string(r.LastRepetition + r.Interval);
        break;
      case TOperation::Deleting:
      case TOperation::Adding:
      case TOperation::Rescheduling:
        break;  // not reached
    }
  } catch (const std::exception& e) {
    return what + e.what();
  }
  return {};
}

namespace {
// What the member holds, or that it is gone.
std::string MemberContents(TDatabase& db, const TNamedMember& m) {
  const std::string kind = RegistryKindName(m.Kind);
  IRegistry* registry = db.GetRegistry(m.Kind);
  int32_t p = m.Member;
  if (!registry || registry->IsMemberDeleted(p)) return kind + " member " + std::to_string(p) + " is gone";
  std::string name;
  registry->GetMemberName(p, name);
  std::string held = kind + " \"" + name + "\"";
  if (m.Kind == rkText) return held + ReadTextMemberHTML(*registry, m.Member);
  std::string file;
  TMemberFileStatus status = mfsNone;
  registry->GetMemberFile(p, 0, file, false, status);
  if (status == mfsPresent) return held + " " + TTempFolder::Read(file);
  if (status != mfsNone) return held + " without its file (" + std::to_string(status) + ")";
  return held;
}
}  // namespace

std::map<int32_t, TElementContents> LiveElementContents(TDatabase& db, std::string& faults) {
  std::map<int32_t, TElementContents> live;
  TElementInfoGuard records(db);
  for (int32_t e = 1; e <= db.GetElementCount(); ++e) {
    const TItemInfo r = db.ReadItemInfo(e);
    if (r.Status == esDeleted) continue;
    TElementContents& element = live[e];
    element.Title = db.GetTitleText(e);
    if (r.ComponentPosition < 0) continue;
    TComponentData data(&db.View());
    int32_t at = r.ComponentPosition;
    data.LoadComponentData(e, db.CollectionFile("info\\compon.dat"), at);
    // The load sets the position below zero when the data cannot be read. The element stays in the
    // result with its title, so a comparison still finds it.
    if (at < 0) faults += "element #" + std::to_string(e) + ": its component data cannot be read\n";
    for (int i = 1; i <= data.ComponentNo; ++i) {
      std::string component;
      for (const TNamedMember& m :
           ComponentRecordMembers(data.Slots[i].Type, data.Slots[i].Record.data(), data.Slots[i].Record.size()))
        if (m.Member > 0) component += (component.empty() ? "" : ", ") + MemberContents(db, m);
      // A component that names no member is kept as an empty string, so the later ones keep their
      // places.
      element.Components.push_back(component);
    }
  }
  return live;
}

std::string Described(const TElementContents& contents) {
  std::string text = contents.Title + ":";
  for (const std::string& c : contents.Components) text += " [" + c + "]";
  return text;
}

// The target folder must exist and must not already hold files of the same names, since copying
// without an overwrite option throws on them. Only an entry named "program" at the top level is
// left out.
void CopyCollectionFiles(const std::filesystem::path& from, const std::filesystem::path& to) {
  for (const auto& entry : std::filesystem::directory_iterator(from))
    if (entry.path().filename() != "program")
      std::filesystem::copy(entry.path(), to / entry.path().filename(), std::filesystem::copy_options::recursive);
}

// The collection stays open when this succeeds, so closing it is up to the caller.
std::string OpeningFaults(testing::TScratchCollection& s, const std::string& folder) {
  s.KnoPath = (std::filesystem::path(folder) / "scratch.Kno").string();
  // Messages of an earlier opening would otherwise be counted against this one.
  s.Box.Clear();
  s.Db.TodayCache = 0;
  if (!s.Open()) return kDoesNotOpen;
  std::string faults;
  for (const testing::TShownMessage& m : s.Box.Shown())
    if (m.Kind != TMsgKind::Information || m.Text.find("damaged") != std::string::npos ||
        m.Text.find("not in the knowledge tree") != std::string::npos)
      faults += "the opening asked or said: " + m.Text + "\n";
  for (const std::string& f : CheckCollectionConsistency(s.Db)) faults += f + "\n";
  for (const std::string& f : CheckRegistryUses(s.Db)) faults += f + "\n";
  // Starts at 2 because element 1 is the root, which has no parent to test. The record count is
  // compared first, so that no contents record is read beyond the end of the file.
  for (int32_t e = 2; e <= s.Db.GetElementCount(); ++e)
    if (const TItemInfo r = s.Db.ReadItemInfo(e);
        r.Status != esDeleted && (e > s.Db.ContentsFile.RecordCount() || s.Db.GetContentsRecord(e).Parent == 0))
      faults += "element #" + std::to_string(e) + (r.ComponentPosition != -1 ? ", with component data," : "") +
                " is outside the tree\n";
  return faults;
}

}  // namespace kv::crash
