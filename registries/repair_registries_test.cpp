// The repair's registry, filespace and lexicon steps on a collection with
// real registries: users counted afresh at the same positions, the component
// store replaced only when complete, shared and missing slot files, stray
// files, and a lexicon built anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <set>

#include "collection/component_data.h"
#include "collection/element_member_uses.h"
#include "collection/opening_checks.h"
#include "collection/repair_database.h"
#include "foundation/clock.h"
#include "foundation/progress_box.h"
#include "registries/registry.h"
#include "registries/registry_factory.h"
#include "registries/translation_registry.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_progress.h"
#include "testing/text_components.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using TUses = std::pair<int32_t, std::vector<int32_t>>;

// The use count and the listed users, sorted.
TUses UsersOf(IRegistry& r, int32_t position) {
  std::vector<int32_t> users;
  r.GetNoOfUser(position, users, false);
  std::sort(users.begin(), users.end());
  return {r.GetUseCount(position), users};
}

std::string NameOf(IRegistry& r, int32_t position) {
  std::string name;
  r.GetMemberName(position, name);
  return name;
}

// The repair's collection object, keeping every problem it logged.
class TRecordingRepair final : public TRDatabase {
 public:
  void ReportError(const std::string& text) override {
    Errors.push_back(text);
    TRDatabase::ReportError(text);
  }
  std::vector<std::string> Errors;
};

class CollectionRepair : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(s_.Open()); }
  void TearDown() override { RepairOptions = TRepairOptions{}; }

  TDatabase& Db() { return s_.Db; }
  IRegistry& Registry(TRegistryKind kind) { return *s_.Db.GetRegistry(kind); }

  // Closes the collection, runs the steps on it opened as the repair's
  // object, with its progress box and report, and opens it again. The
  // report's text.
  std::string Repair(const std::function<void(TRDatabase&)>& steps, int cancelAfterPolls = -1) {
    s_.Close();
    testing::TScriptedProgress progress;
    progress.CancelAfterPolls(cancelAfterPolls);
    TRecordingRepair repair;
    Database = &repair;
    RepairRunning = true;
    std::string path = s_.KnoPath;
    repair.OpenCollection(path, true);
    EXPECT_TRUE(repair.CollectionOpen);
    repair.ElementCount = static_cast<uint32_t>(repair.GetElementCount());
    repair.InitialLastSlot = static_cast<uint32_t>(repair.DataRecord.LastSlot);
    const bool reporting = OpenReportFile("Recover", false);
    if (CollectionAccess != amReadOnly) {
      EXPECT_TRUE(reporting);
    }
    {
      TProgressBox box(true);
      box.Start("Recovering " + path, 0);
      repair.Progress = &box;
      steps(repair);
      cancelled_ = repair.Cancelled;
      box.Finish();
    }
    CloseReportFile(false);
    repair.CloseCollection();
    Database = &s_.Db;
    RepairRunning = false;
    errors_ = repair.Errors;
    EXPECT_TRUE(s_.Open());
    return TTempFolder::Read(s_.Db.CollectionFile("reports\\Recover.txt"));
  }
  std::string RebuildRegistries(int cancelAfterPolls = -1) {
    RepairOptions.RebuildRegistries = true;
    return Repair([](TRDatabase& r) { r.RecoverRegistries(); }, cancelAfterPolls);
  }
  bool Logged(const std::string& text) const {
    return std::any_of(errors_.begin(), errors_.end(), [&](const std::string& e) { return e.find(text) != e.npos; });
  }

  // Gives the element a text component naming the member.
  void AddTextComponent(int32_t element, int32_t text, uint8_t type = ctText) {
    testing::AddTextComponent(Db(), element, text, type);
  }
  int32_t ComponentText(int32_t element) {
    TComponentData data(&Db().View());
    data.LoadElement(element);
    return data.ComponentNo > 0 ? data.GetTextMember(1) : 0;
  }
  // Every file of the collection folder but the report, the collection
  // record and the settings, which every opening and closing writes.
  std::map<std::string, std::string> StoredFiles() {
    auto files = TTempFolder::Files(fs::path(Db().CollectionPath));
    for (auto it = files.begin(); it != files.end();) {
      const std::string& name = it->first;
      // The session's marker names the file it is, which the repair's
      // closing and reopening make anew.
      if (name.rfind("reports", 0) == 0 || name.rfind("stats", 0) == 0 || name.find(".ini") != name.npos ||
          name.rfind("temp", 0) == 0 || name == "info/session.run")
        it = files.erase(it);
      else
        ++it;
    }
    return files;
  }

  TRegistryFactory factory_;
  testing::TScratchCollection s_{0, &factory_};
  std::vector<std::string> errors_;
  bool cancelled_ = false;
};

// Every member keeps its position; its use count and user list become what
// the elements name, and each difference is reported.
TEST_F(CollectionRepair, RebuiltRegistriesCountTheirUsersAfreshAtTheSamePositions) {
  IRegistry& texts = Registry(rkText);
  const int32_t label = texts.AddMember("Label");
  const int32_t other = texts.AddMember("Other");
  const int32_t unused = texts.AddMember("Nobody's");
  const int32_t a = s_.AddElement(etItem, 1, "a"), b = s_.AddElement(etItem, 1, "b"), c = s_.AddElement(etItem, 1, "c");
  for (int32_t e : {a, b, c}) AddTextComponent(e, label);
  AddTextComponent(a, other);
  ASSERT_EQ(UsersOf(texts, label), (TUses{3, {a, b, c}}));
  // The faults: a list that lost c (count 3 kept), a count of 4 for one user.
  texts.SetMemberUsers(label, 3, {a, b}, TLeftWithoutUsers::GoesAsItsKindLets);
  texts.SetMemberUsers(other, 4, {a}, TLeftWithoutUsers::GoesAsItsKindLets);
  const int32_t records = texts.CountMemberRecords();
  // Files an earlier repair's copies left, in another case.
  for (const char* leftover : {"rtext.PTR", "RFont.mem", "rComment.Reg"})
    std::ofstream(fs::path(Db().CollectionFile("registry")) / leftover) << "left over";

  const std::string report = RebuildRegistries();

  IRegistry& rebuilt = Registry(rkText);
  EXPECT_EQ(rebuilt.CountMemberRecords(), records);
  EXPECT_EQ(NameOf(rebuilt, label), "Label");
  EXPECT_EQ(NameOf(rebuilt, other), "Other");
  EXPECT_EQ(UsersOf(rebuilt, label), (TUses{3, {a, b, c}}));
  EXPECT_EQ(UsersOf(rebuilt, other), (TUses{1, {a}}));
  EXPECT_EQ(UsersOf(rebuilt, unused), (TUses{0, {}}));
  EXPECT_EQ(ComponentText(c), label);
  EXPECT_TRUE(Logged("Wrong reference count for Text #" + std::to_string(other)));
  EXPECT_TRUE(Logged("Count: reported=4 found=1"));
  EXPECT_TRUE(Logged("Missing reference to " + Db().ElementCaption(c)));
  EXPECT_FALSE(Logged("Wrong reference count for Text #" + std::to_string(label)));
  EXPECT_NE(report.find("Warning! Registry member not used\r\n   Text #" + std::to_string(unused)), std::string::npos)
      << report;
  // No file of the copies is left.
  for (const auto& entry : fs::directory_iterator(Db().CollectionFile("registry")))
    EXPECT_NE(std::toupper(static_cast<unsigned char>(entry.path().filename().string()[0])), 'R') << entry.path();
  EXPECT_FALSE(fs::exists(Db().CollectionFile("info\\newcomp.dat")));

  // A second repair finds nothing more to count.
  RebuildRegistries();
  EXPECT_FALSE(Logged("Wrong reference count"));
  EXPECT_FALSE(Logged("Missing reference"));
}

// After a rebuild every member's use count and user list are what a recount
// of the elements and templates finds, in every registry: members many
// elements share, members nobody uses, an image member whose file is
// missing, a template naming a text, counts and lists wrong before.
TEST_F(CollectionRepair, AfterARebuildEveryMembersUsersAreWhatARecountFinds) {
  IRegistry& texts = Registry(rkText);
  IRegistry& images = Registry(rkImage);
  auto& fonts = dynamic_cast<IFontRegistry&>(Registry(rkFont));
  const int32_t shared = texts.AddMember("Shared");
  const int32_t nobodys = texts.AddMember("Nobody's");
  const int32_t font = fonts.AddFont(TFontRecord{}, "Shared font", false);
  const int32_t unusedFont = fonts.AddFont(TFontRecord{}, "Unused font", false);
  const int32_t picture = images.AddMember("Picture");
  images.SetMemberSlot(picture, Db().AllocateSlot(true));  // no file in the slot
  images.SetMemberFormat(picture, 2);
  std::vector<int32_t> elements, pictured;
  for (int i = 0; i < 6; ++i) {
    const int32_t e = s_.AddElement(etTopic, 1, "shared by " + std::to_string(i));
    TComponentData data(&Db().View());
    data.LoadElement(e);
    data.ParentElement = e;
    data.AddComponent(1, ctText);
    data.SetComponentText(1, shared, false);
    data.SetComponentFont(1, font);
    if (i % 2 == 0) {
      data.AddComponent(2, ctImage);
      data.SetImageMember(2, picture);
      pictured.push_back(e);
    }
    data.Save(e);
    if (i < 3) Db().SetTemplate(e, 13);
    elements.push_back(e);
  }
  // The faults: lists that lost users or name ones that are gone, counts off.
  texts.SetMemberUsers(shared, 2, {elements[0], 99}, TLeftWithoutUsers::GoesAsItsKindLets);
  texts.SetMemberUsers(nobodys, 3, {elements[1]}, TLeftWithoutUsers::GoesAsItsKindLets);
  fonts.SetMemberUsers(font, 9, {}, TLeftWithoutUsers::GoesAsItsKindLets);
  images.SetMemberUsers(picture, 1, {elements[1]}, TLeftWithoutUsers::GoesAsItsKindLets);
  RepairOptions.VerifyFilespace = true;

  RebuildRegistries();

  EXPECT_TRUE(Logged("Wrong reference count for Text #" + std::to_string(shared)));
  EXPECT_TRUE(Logged("Wrong reference count for Image #" + std::to_string(picture)));
  EXPECT_EQ(UsersOf(Registry(rkText), shared), (TUses{6, elements}));
  EXPECT_EQ(UsersOf(Registry(rkText), nobodys), (TUses{0, {}}));
  EXPECT_EQ(UsersOf(Registry(rkFont), unusedFont), (TUses{0, {}}));
  EXPECT_EQ(UsersOf(Registry(rkImage), picture), (TUses{3, pictured}));
  EXPECT_EQ(UsersOf(Registry(rkTemplate), 13), (TUses{3, {elements[0], elements[1], elements[2]}}));
  // The recount the opening after a cut-off session makes finds nothing to
  // set right in any registry.
  const int32_t count = Db().GetElementCount();
  std::vector<TItemInfo> records(static_cast<size_t>(count) + 1);
  std::vector<bool> live(records.size(), false);
  for (int32_t e = 1; e <= count; ++e) {
    records[e] = Db().GetItemInfo(e);
    live[e] = records[e].Status != esDeleted;
  }
  TCollectionUses gathered = GatherMemberUses(Db(), records);
  ASSERT_TRUE(gathered.ComponentsRead);
  int recounted = 0;
  for (TRegistryUses& uses : gathered.ByKind) {
    if (!uses.Registry) continue;
    ++recounted;
    EXPECT_EQ(RecountMemberUsers(uses, live), std::vector<std::string>{}) << RegistryKindName(uses.Registry->Kind());
  }
  EXPECT_GE(recounted, 3);
}

// A later member of a name taken already becomes "!" + name, a merged member
// an empty placeholder that leads to the same survivor; a template keeps
// its data through the new store.
TEST_F(CollectionRepair, DuplicatesAndMergedMembersKeepTheirPlaces) {
  auto& texts = dynamic_cast<TRegistry&>(Registry(rkText));
  const int32_t first = texts.AddMember("Twin");
  const int32_t second = texts.AddNewMember("Twin");
  const int32_t kept = texts.AddMember("Kept");
  const int32_t merged = texts.AddMember("Merged");
  const int32_t e = s_.AddElement(etTopic, 1, "e");
  for (int32_t t : {first, second, merged}) AddTextComponent(e, t);
  ASSERT_EQ(texts.Redirect(merged, kept), kept);
  ASSERT_NE(first, second);

  RebuildRegistries();

  IRegistry& rebuilt = Registry(rkText);
  EXPECT_EQ(NameOf(rebuilt, first), "Twin");
  EXPECT_EQ(NameOf(rebuilt, second), "!Twin");
  EXPECT_TRUE(Logged("Duplicate member name: \"Twin\"\r\n   Members #" + std::to_string(second) + " and #" +
                     std::to_string(first)));
  int32_t at = merged;
  EXPECT_EQ(rebuilt.ResolveRedirection(at, 0), 1);
  EXPECT_EQ(at, kept);
  EXPECT_EQ(UsersOf(rebuilt, kept), (TUses{1, {e}})) << "the merged member's user lands on the survivor";
  EXPECT_EQ(UsersOf(rebuilt, second), (TUses{1, {e}}));
}

// Many members of one name (a damaged names file gives thousands the same
// one): each later one gets the first free name of "!" marks, from the tenth
// on its count between two marks, so that names stay short however many
// share one; a name taken already is passed over.
TEST_F(CollectionRepair, ManyMembersOfOneNameGetShortDistinctNames) {
  auto& texts = dynamic_cast<TRegistry&>(Registry(rkText));
  std::vector<int32_t> twins{texts.AddMember("Twin"), texts.AddMember("!Twin")};
  while (twins.size() < 25) twins.push_back(texts.AddNewMember("Twin"));
  const int32_t e = s_.AddElement(etTopic, 1, "e");
  for (int32_t t : twins) AddTextComponent(e, t);

  RebuildRegistries();

  IRegistry& rebuilt = Registry(rkText);
  const std::vector<std::pair<size_t, std::string>> expected{
      {0, "Twin"},         {1, "!Twin"},         {2, "!!Twin"}, {3, "!!!Twin"},
      {9, "!!!!!!!!!Twin"}, {10, "!10!Twin"}, {24, "!24!Twin"}};
  for (const auto& [index, name] : expected) EXPECT_EQ(NameOf(rebuilt, twins[index]), name) << index;
  std::set<std::string> names;
  for (int32_t t : twins) names.insert(NameOf(rebuilt, t));
  EXPECT_EQ(names.size(), twins.size());
  EXPECT_TRUE(Logged("Duplicate member name: \"Twin\"\r\n   Members #" + std::to_string(twins[24]) + " and #" +
                     std::to_string(twins[0])));
}

// A sound registry comes out of the rebuild as it went in: every name at
// its position, and the name index (names that differ in case or accent
// only, and a repeated one renamed) in the order the additions gave it.
TEST_F(CollectionRepair, ASoundRegistryKeepsItsNamesAndIndexThroughTheRebuild) {
  auto& texts = dynamic_cast<TRegistry&>(Registry(rkText));
  std::vector<int32_t> positions;
  for (const char* base : {"apple", "Apple", "APPLE", "\xC3\xA9" "clair", "\xC3\x89" "clair", "zebra", "banana"})
    for (int i = 0; i < 40; ++i) positions.push_back(texts.AddMember(std::string(base) + " " + std::to_string(i * 7)));
  const int32_t e = s_.AddElement(etTopic, 1, "e");
  for (size_t i = 0; i < positions.size(); i += 9) AddTextComponent(e, positions[i]);
  std::map<int32_t, std::string> names;
  for (int32_t p = 1; p <= texts.CountMemberRecords(); ++p) names[p] = NameOf(texts, p);
  const std::vector<int32_t> index = texts.NameIndexPositions();

  RebuildRegistries();

  auto& rebuilt = dynamic_cast<TRegistry&>(Registry(rkText));
  EXPECT_EQ(rebuilt.CountMemberRecords(), static_cast<int32_t>(names.size()));
  for (const auto& [p, name] : names) EXPECT_EQ(NameOf(rebuilt, p), name) << p;
  EXPECT_EQ(rebuilt.NameIndexPositions(), index);
  EXPECT_EQ(rebuilt.CountIndexOrderFaults(), 0);
  int32_t found = 0;
  EXPECT_TRUE(rebuilt.FindMember("\xC3\x89" "clair 14", found));
  EXPECT_EQ(NameOf(rebuilt, found), "\xC3\x89" "clair 14");
}

// A deleted member leaves a free record through the rebuild: the rebuilt
// registry knows a record may be free and the next member takes it, while
// the next after it, with every record in use again, goes at the end.
TEST_F(CollectionRepair, AFreeRecordIsKnownAndTakenAfterARebuild) {
  TSeededRandom seeded(3);
  TSeamGuard<IRandom> random(RandomSeam, &seeded);
  auto& texts = dynamic_cast<TRegistry&>(Registry(rkText));
  for (const char* name : {"One", "Two", "Three"}) texts.AddMember(name);
  int32_t two = 0;
  ASSERT_TRUE(texts.FindMember("Two", two));
  EXPECT_TRUE(texts.NoFreeRecord());
  texts.DeleteMember(two, false);

  RebuildRegistries();

  auto& rebuilt = dynamic_cast<TRegistry&>(Registry(rkText));
  const int32_t records = rebuilt.CountMemberRecords();
  EXPECT_FALSE(rebuilt.NoFreeRecord());
  EXPECT_EQ(rebuilt.AddMember("Four"), two);
  EXPECT_TRUE(rebuilt.NoFreeRecord());
  EXPECT_EQ(rebuilt.AddMember("Five"), records + 1);
}

// The new store replaces info\compon.dat only with every element's data in
// it: an element whose slot cannot be read is left without components, with
// a report, and its neighbours keep theirs.
TEST_F(CollectionRepair, AnUnreadableSlotIsReportedAndTheOthersCarriedOver) {
  IRegistry& texts = Registry(rkText);
  const int32_t shown = texts.AddMember("Shown");
  const int32_t a = s_.AddElement(etTopic, 1, "a"), b = s_.AddElement(etTopic, 1, "b"), c = s_.AddElement(etTopic, 1, "c");
  for (int32_t e : {a, b, c}) AddTextComponent(e, shown);
  {
    std::fstream store(Db().CollectionFile("info\\compon.dat"), std::ios::binary | std::ios::in | std::ios::out);
    store.seekp(Db().GetItemInfo(b).ComponentPosition);
    store.write("\0\0", 2);  // its marker
  }

  RebuildRegistries();

  EXPECT_TRUE(Logged("Component data lost at " + Db().ElementCaption(b)));
  const int32_t pointer = Db().GetItemInfo(b).ComponentPosition;
  EXPECT_EQ(pointer, -1);
  EXPECT_EQ(ComponentText(a), shown);
  EXPECT_EQ(ComponentText(c), shown);
  EXPECT_EQ(UsersOf(Registry(rkText), shown), (TUses{2, {a, c}}));
}

// A cancel while the copies are built, or a registration that fails, leaves
// every file as it was and the live registries working.
TEST_F(CollectionRepair, ACancelOrAFailureLeavesTheLiveRegistriesAndStoreAsTheyWere) {
  IRegistry& texts = Registry(rkText);
  const int32_t label = texts.AddMember("Label");
  const int32_t a = s_.AddElement(etItem, 1, "a");
  AddTextComponent(a, label);
  // A fault a finished rebuild would mend, which the opening reports.
  texts.SetMemberUsers(label, 5, {a}, TLeftWithoutUsers::GoesAsItsKindLets);
  s_.Close();
  // Asked at this opening and at each reopening after the cancel and the
  // failure.
  for (int i = 0; i < 3; ++i) s_.Box.Answer(mrNo, RepairNowQuestion);
  ASSERT_TRUE(s_.Open());
  const auto before = StoredFiles();

  RebuildRegistries(0);
  EXPECT_TRUE(cancelled_);
  EXPECT_EQ(StoredFiles(), before);

  // newcomp.dat cannot be made: the registration fails.
  fs::create_directories(Db().CollectionFile("info") + "/newcomp.dat/blocked");
  const std::string report = RebuildRegistries();
  EXPECT_TRUE(cancelled_);
  EXPECT_NE(report.find("Error registering components"), std::string::npos) << report;
  fs::remove_all(Db().CollectionFile("info") + "/newcomp.dat");
  EXPECT_EQ(StoredFiles(), before);
  EXPECT_EQ(Registry(rkText).GetUseCount(label), 5);
  const int32_t added = Registry(rkText).AddMember("Still usable");
  ASSERT_GT(added, 0);
  EXPECT_EQ(NameOf(Registry(rkText), added), "Still usable");
  EXPECT_EQ(s_.Box.PendingAnswers(), 0u) << "the fault is reported at each opening";
}

// Task references that do not fit the element's type are cleared as they
// are registered; an element left without components is dismissed.
// Task references made to fit; a taskless memorized task leaves the schedule
// with its repetitions kept. Elements without components are listed and
// keep their state and learning data.
TEST_F(CollectionRepair, TaskReferencesAreMadeToFitAndEmptyElementsKept) {
  Db().CreateTasklist("Chores");
  int32_t chores = 0;
  ASSERT_TRUE(Registry(rkTasklist).FindMember("Chores", chores));
  const int32_t label = Registry(rkText).AddMember("Label");
  const struct {
    TElementType Type;
    int32_t Task, Tasklist;
    TElementType NewType;
    int32_t NewTask, NewTasklist;
    uint8_t Status;
    const char* Logged;
  } cases[] = {
      {etTask, 3, 0, etTopic, 0, 0, esPending, "No tasklist reference it task element #"},
      {etTask, 0, chores, etTopic, 0, 0, esPending, "No task reference in task element #"},
      {etTopic, 3, chores, etTopic, 0, 0, esPending, "Non-task element includes task references"},
      {etTask, 7, chores, etTopic, 0, 0, esDismissed, "Dismissing taskless element"},
  };
  std::vector<int32_t> elements;
  for (const auto& c : cases) {
    const int32_t e = s_.AddElement(c.Type, 1, "task case");
    AddTextComponent(e, label);
    TComponentData data(&Db().View());
    data.LoadElement(e);
    data.Parameters.Task = c.Task;
    data.Parameters.Tasklist = c.Tasklist;
    data.SetModified(true);
    data.Save(e);
    elements.push_back(e);
  }
  const int32_t empty = s_.AddElement(etItem, 1, "empty");
  const int32_t learned = s_.AddPendingElement(etItem, 1);
  Db().SetTitleText(learned, "learned, no components");
  Db().CommitElement(learned, 4, true);
  const TItemInfo learnedBefore = Db().GetItemInfo(learned);
  // A memorized task whose task is gone.
  const int32_t task = s_.AddPendingElement(etTask, 1);
  Db().SetTitleText(task, "memorized task");
  AddTextComponent(task, label);
  {
    TComponentData data(&Db().View());
    data.LoadElement(task);
    data.Parameters.Task = 9;
    data.Parameters.Tasklist = chores;
    data.SetModified(true);
    data.Save(task);
  }
  s_.Box.Answer(mrNo, "Remove from tasklist?");
  Db().CommitElement(task, 5, true);
  const int32_t taskHead = Db().GetItemInfo(task).HistoryHead;
  ASSERT_NE(taskHead, 0);
  RepairOptions.VerifyTasklists = true;

  const std::string report = RebuildRegistries();

  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const TItemInfo info = Db().GetItemInfo(elements[i]);
    int32_t task = -1, tasklist = -1;
    Db().GetTaskData(elements[i], task, tasklist);
    EXPECT_EQ(info.ElementType, c.NewType) << c.Logged;
    EXPECT_EQ(info.Status, c.Status) << c.Logged;
    EXPECT_EQ(task, c.NewTask) << c.Logged;
    EXPECT_EQ(tasklist, c.NewTasklist) << c.Logged;
    EXPECT_TRUE(Logged(c.Logged)) << c.Logged;
  }
  EXPECT_EQ(report.find("Dismissing empty element"), std::string::npos) << report;
  EXPECT_NE(report.find("Warning! Empty element #" + std::to_string(empty) + " "), std::string::npos) << report;
  EXPECT_NE(report.find("Warning! Empty element #" + std::to_string(learned) + " "), std::string::npos) << report;
  EXPECT_EQ(Db().GetItemInfo(empty).Status, esPending);
  const TItemInfo learnedAfter = Db().GetItemInfo(learned);
  EXPECT_EQ(learnedAfter.Status, esMemorized);
  EXPECT_EQ(+learnedAfter.Interval, +learnedBefore.Interval);
  EXPECT_EQ(+learnedAfter.LastRepetition, +learnedBefore.LastRepetition);
  EXPECT_EQ(learnedAfter.Repetitions, learnedBefore.Repetitions);
  EXPECT_EQ(ComponentText(elements[0]), label) << "the components stay";
  const TItemInfo dismissed = Db().GetItemInfo(task);
  EXPECT_EQ(dismissed.Status, esDismissed);
  EXPECT_EQ(+dismissed.HistoryHead, taskHead) << "its repetitions stay";
  EXPECT_EQ(Db().DataRecord.MemorizedElements, 1) << "only the element without components is still memorized";
  EXPECT_NE(report.find(std::string("Dismissing taskless element")), std::string::npos);
  EXPECT_NE(report.find(KeptHistoryNote), std::string::npos) << report;
}

// With the translation option the translation registry is rebuilt at the
// text registry's positions (its names may repeat), and texts without a
// translation are listed.
TEST_F(CollectionRepair, TranslationsAreRebuiltAndMissingOnesListed) {
  Db().Settings.TranslationLanguage = "German";
  Db().CreateTranslationRegistry();
  ASSERT_NE(Db().Registries.TranslationRegistry, nullptr);
  IRegistry& texts = Registry(rkText);
  const int32_t house = ReplaceTranslation(texts, 0, "Haus", "house");
  const int32_t tree = texts.AddMember("Baum");
  const int32_t home = ReplaceTranslation(texts, 0, "Heim", "house");
  ASSERT_LT(tree, home);
  RepairOptions.VerifyTranslation = true;

  const std::string report = RebuildRegistries();

  IRegistry* translations = Db().Registries.TranslationRegistry.get();
  ASSERT_NE(translations, nullptr);
  EXPECT_EQ(NameOf(*translations, house), "house");
  EXPECT_EQ(NameOf(*translations, home), "house");
  EXPECT_NE(report.find("Warning! Missing translation for " + Registry(rkText).DescribeMember(tree)), std::string::npos)
      << report;
  EXPECT_EQ(report.find("Warning! Missing translation for " + Registry(rkText).DescribeMember(house)),
            std::string::npos);
  for (const auto& entry : fs::directory_iterator(Db().CollectionFile("translat")))
    EXPECT_NE(std::toupper(static_cast<unsigned char>(entry.path().filename().string()[0])), 'R') << entry.path();
}

// A collection opened read-only is repaired in nothing: no step writes,
// creates or removes a file in it.
TEST_F(CollectionRepair, AReadOnlyCollectionIsNotTouched) {
  IRegistry& texts = Registry(rkText);
  const int32_t label = texts.AddMember("Label");
  const int32_t a = s_.AddElement(etItem, 1, "a");
  AddTextComponent(a, label);
  texts.SetMemberUsers(label, 5, {a}, TLeftWithoutUsers::GoesAsItsKindLets);
  TTempFolder::Write(Db().GetFilespacePath(Db().AllocateSlot(true), "txt", fmPrimary), "stray");
  s_.Close();
  std::ofstream(Db().CollectionFile("collection.ini"), std::ios::trunc) << "[Access]\r\nMode=" << int(amReadOnly)
                                                                       << "\r\n";
  ASSERT_TRUE(s_.Open());
  ASSERT_EQ(CollectionAccess, amReadOnly);
  const auto before = StoredFiles();
  RepairOptions.RebuildRegistries = RepairOptions.VerifyFilespace = RepairOptions.RebuildLexicon = true;
  Repair([](TRDatabase& r) {
    EXPECT_TRUE(r.IsReadOnly());
    r.RecoverRegistries();
    r.VerifyFilespace();
    r.RebuildLexicon();
  });
  const bool same = StoredFiles() == before;
  EXPECT_TRUE(same);
  EXPECT_EQ(Registry(rkText).GetUseCount(label), 5);
}

// ---- filespace ----------------------------------------------------------------

class FilespaceRepair : public CollectionRepair {
 protected:
  // A new member of the kind naming the slot; with bytes, its file there
  // (the format decides the extension).
  int32_t AddSlotMember(TRegistryKind kind, const std::string& name, int32_t slot, uint8_t format,
                        const std::string& bytes) {
    IRegistry& r = Registry(kind);
    const int32_t p = r.AddMember(name);
    r.SetMemberSlot(p, slot);
    r.SetMemberFormat(p, format);
    if (!bytes.empty()) TTempFolder::Write(FileOf(kind, p), bytes);
    return p;
  }
  std::string FileOf(TRegistryKind kind, int32_t p) {
    std::string file;
    TMemberFileStatus status = mfsNone;
    Registry(kind).FindMemberFile(p, fmPrimary, file, false, status);
    return file;
  }
  std::string VerifyFilespace() {
    RepairOptions.VerifyFilespace = true;
    return Repair([](TRDatabase& r) { r.VerifyFilespace(); });
  }
};

// Members of two registries sharing a slot each with a file of their own:
// the second moves. Two members naming the very same file: the second gets
// a copy and the file stays. A member whose file is missing keeps its slot
// off the list of empty slots.
TEST_F(FilespaceRepair, SharedSlotsAreSplitAndNoFileTwoMembersNameIsDeleted) {
  const int32_t s1 = Db().AllocateSlot(true), s2 = Db().AllocateSlot(true), s3 = Db().AllocateSlot(true);
  const int32_t picture = AddSlotMember(rkImage, "picture", s1, 2, "image bytes");
  const int32_t tune = AddSlotMember(rkSound, "tune", s1, 0, "sound bytes");
  const int32_t first = AddSlotMember(rkImage, "first", s2, 2, "shared bytes");
  const int32_t second = AddSlotMember(rkImage, "second", s2, 2, "");
  const int32_t lost = AddSlotMember(rkImage, "lost", s3, 2, "");
  const std::string tuneFile = FileOf(rkSound, tune), sharedFile = FileOf(rkImage, first);
  Db().AddEmptySlot(s3);  // no file: listed as empty by a previous deletion
  ASSERT_TRUE(Db().EmptySlots->Contains(s3));

  VerifyFilespace();

  EXPECT_EQ(Registry(rkImage).GetMemberSlot(picture), s1);
  const int32_t tuneSlot = Registry(rkSound).GetMemberSlot(tune);
  EXPECT_GT(tuneSlot, s3);
  EXPECT_EQ(TTempFolder::Read(FileOf(rkSound, tune)), "sound bytes");
  EXPECT_EQ(TTempFolder::Read(FileOf(rkImage, picture)), "image bytes");
  EXPECT_FALSE(fs::exists(tuneFile)) << "moved";
  EXPECT_TRUE(Logged("Moving file " + tuneFile + "\r\n    to slot #" + std::to_string(tuneSlot)));

  EXPECT_EQ(Registry(rkImage).GetMemberSlot(first), s2);
  EXPECT_NE(Registry(rkImage).GetMemberSlot(second), s2);
  EXPECT_EQ(TTempFolder::Read(sharedFile), "shared bytes") << "the first member's file stays";
  EXPECT_EQ(TTempFolder::Read(FileOf(rkImage, second)), "shared bytes");
  EXPECT_TRUE(Logged("Copying file " + sharedFile));

  EXPECT_TRUE(Logged("Slot files missing"));
  EXPECT_TRUE(Logged("Used slot placed on empty slot list #" + std::to_string(s3)));
  EXPECT_EQ(Registry(rkImage).GetMemberSlot(lost), s3);
  EXPECT_FALSE(Db().EmptySlots->Contains(s3)) << "never handed out while a member names it";
  EXPECT_FALSE(fs::exists(Db().CollectionFile("info\\slots.dat")));
}

// A page that moves to a slot of its own takes its companion folder along,
// its links into the folder renamed with it: when it shares a slot (the
// filespace step) and when its slot holds a stray file (the registry step's
// storage check).
TEST_F(FilespaceRepair, AMovedPageTakesItsCompanionFolderAlong) {
  const auto companion = [](const std::string& page) { return fs::path(page).replace_extension().string() + "_files"; };
  const auto folderName = [&](const std::string& page) { return fs::path(companion(page)).filename().string(); };
  struct TCase {
    const char* Name;
    std::function<void(int32_t slot)> Crowd;  // what else lies in the page's slot
    std::function<std::string()> Run;
  };
  const std::vector<TCase> cases = {
      {"shared slot", [&](int32_t slot) { AddSlotMember(rkImage, "picture", slot, 2, "image bytes"); },
       [&] { return VerifyFilespace(); }},
      {"stray file",
       [&](int32_t slot) { TTempFolder::Write(Db().GetFilespacePath(slot, "txt", fmPrimary), "stray bytes"); },
       [&] {
         RepairOptions.VerifyFilespace = true;
         return RebuildRegistries();
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const int32_t slot = Db().AllocateSlot(true);
    c.Crowd(slot);
    const int32_t page = AddSlotMember(rkText, std::string("page ") + c.Name, slot, 2, "");
    const std::string before = FileOf(rkText, page);
    ASSERT_FALSE(before.empty());
    const std::string oldFolder = folderName(before);
    TTempFolder::Write(before, "<img src=\"" + oldFolder + "/pic.png\">");
    TTempFolder::Write(companion(before) + "/pic.png", "png bytes");

    c.Run();

    const std::string after = FileOf(rkText, page);
    ASSERT_NE(Registry(rkText).GetMemberSlot(page), slot);
    EXPECT_EQ(TTempFolder::Read(companion(after) + "/pic.png"), "png bytes");
    EXPECT_EQ(TTempFolder::Read(after), "<img src=\"" + folderName(after) + "/pic.png\">");
    EXPECT_FALSE(fs::exists(before));
    EXPECT_FALSE(fs::exists(companion(before))) << "moved, not copied";
  }
}

// A slot on the list of empty slots that a member still names (its file is
// missing) is not handed out to a member the storage check moves.
TEST_F(FilespaceRepair, AListedSlotAMemberNamesIsNotHandedOut) {
  const int32_t crowded = Db().AllocateSlot(true), named = Db().AllocateSlot(true);
  const int32_t moved = AddSlotMember(rkImage, "crowded", crowded, 2, "image bytes");
  TTempFolder::Write(Db().GetFilespacePath(crowded, "txt", fmPrimary), "stray bytes");
  const int32_t lost = AddSlotMember(rkImage, "lost", named, 2, "");
  Db().AddEmptySlot(named);
  ASSERT_TRUE(Db().EmptySlots->Contains(named));
  RepairOptions.VerifyFilespace = true;

  RebuildRegistries();

  const int32_t slot = Registry(rkImage).GetMemberSlot(moved);
  EXPECT_NE(slot, crowded);
  EXPECT_NE(slot, named);
  EXPECT_EQ(TTempFolder::Read(FileOf(rkImage, moved)), "image bytes");
  EXPECT_EQ(Registry(rkImage).GetMemberSlot(lost), named);
  EXPECT_FALSE(fs::exists(Db().GetFilespacePath(named, "jpg", fmPrimary)));
}

// Files of a slot no member names go to the recover folder and the slot is
// listed as empty; a link there is neither followed nor deleted through.
TEST_F(FilespaceRepair, StrayFilesGoToRecoverAndLinksAreNotFollowed) {
  const int32_t used = Db().AllocateSlot(true), stray = Db().AllocateSlot(true), linked = Db().AllocateSlot(true);
  AddSlotMember(rkImage, "kept", used, 2, "kept bytes");
  const std::string strayFile = Db().GetFilespacePath(stray, "txt", fmPrimary);
  TTempFolder::Write(strayFile, "stray bytes");
  TTempFolder::Write(Db().GetFilespacePath(stray, "", fmPrimary) + "_files/part.css", "css");
  const std::string outside = s_.Folder / "outside.txt";
  TTempFolder::Write(outside, "outside bytes");
  const std::string link = Db().GetFilespacePath(linked, "txt", fmPrimary);
  fs::create_directories(fs::path(link).parent_path());
  fs::create_symlink(outside, link);

  VerifyFilespace();

  const fs::path recovered = fs::path(Db().CollectionPath) / "recover" / fs::path(strayFile).filename();
  EXPECT_EQ(TTempFolder::Read(recovered), "stray bytes");
  EXPECT_FALSE(fs::exists(strayFile));
  EXPECT_FALSE(fs::exists(Db().GetFilespacePath(stray, "", fmPrimary) + "_files"));
  EXPECT_TRUE(Logged("Transferring stray file " + fs::path(strayFile).filename().string()));
  EXPECT_TRUE(Db().EmptySlots->Contains(stray));
  EXPECT_EQ(TTempFolder::Read(outside), "outside bytes");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_FALSE(Db().EmptySlots->Contains(used));
}

// ---- lexicon -------------------------------------------------------------------

TEST_F(CollectionRepair, TheLexiconIsBuiltFromEveryTextAndKeptWhenCancelled) {
  IRegistry& texts = Registry(rkText);
  const int32_t one = texts.AddMember("alpha beta");
  const int32_t two = texts.AddMember("beta gamma");
  CompileLexicon = true;
  texts.AddMember("stale words");
  CompileLexicon = false;
  int32_t stale = 0;
  ASSERT_TRUE(Registry(rkLexicon).FindMember("stale", stale));
  const auto lexiconFiles = [&] {
    std::map<std::string, std::string> files;
    for (const auto& [name, bytes] : StoredFiles())
      if (name.find("lexicon") != name.npos) files[name] = bytes;
    return files;
  };
  // The old lexicon holds "stale", not yet alpha to gamma.
  s_.Close();
  ASSERT_TRUE(s_.Open());
  const auto before = lexiconFiles();
  int32_t beta = 0;
  EXPECT_FALSE(Registry(rkLexicon).FindMember("beta", beta));

  const std::string cancelled = Repair([](TRDatabase& r) { r.RebuildLexicon(); }, 0);
  EXPECT_NE(cancelled.find("The lexicon is kept as it was"), std::string::npos) << cancelled;
  EXPECT_EQ(lexiconFiles(), before);

  const std::string report = Repair([](TRDatabase& r) { r.RebuildLexicon(); });
  IRegistry& lexicon = Registry(rkLexicon);
  ASSERT_TRUE(lexicon.FindMember("beta", beta));
  EXPECT_EQ(UsersOf(lexicon, beta).second, (std::vector<int32_t>{one, two}));
  int32_t gamma = 0;
  EXPECT_TRUE(lexicon.FindMember("gamma", gamma));
  EXPECT_TRUE(lexicon.FindMember("stale", stale)) << "its text is still there";
  EXPECT_NE(report.find("Changed registry size"), std::string::npos) << report;
  for (const auto& [name, bytes] : StoredFiles()) EXPECT_EQ(name.find("Rlexicon"), name.npos) << name;
}

}  // namespace
}  // namespace kv
