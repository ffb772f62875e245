// Opens a collection one of whose files is damaged, checks it, learns from it
// and closes it: a damaged file must end in a message, never a crash, a hang
// or a sanitizer report. Linked once per file (FuzzFile: the file's path
// in the collection folder); the input is the whole file. Where
// FuzzInterrupted is set the session before was cut off, so that the opening
// sets right what the records, the component store and the registries say.
// Where FuzzRepair is set the collection is repaired instead: its registries
// rebuilt from the elements, its filespace checked and its lexicon built anew.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "collection/collection_statistics.h"
#include "collection/component_data.h"
#include "collection/consistency_check.h"
#include "collection/data_record.h"
#include "collection/history_backup.h"
#include "collection/database.h"
#include "collection/history.h"
#include "collection/kno_rebuild.h"
#include "collection/item_info.h"
#include "collection/contents_record.h"
#include "collection/registry_services.h"
#include "collection/repair_database.h"
#include "collection/repair_switch.h"
#include "collection/repair_undo.h"
#include "collection/repetition_data.h"
#include "collection/tree_journal.h"
#include "foundation/element_window_services.h"
#include "foundation/message_box.h"
#include "foundation/progress_box.h"
#include "foundation/queue.h"
#include "foundation/shell_services.h"
#include "fuzz/collection_fuzz_support.h"
#include "platform/atomic_replace.h"
#include "platform/file_changes.h"
#include "platform/file_handle.h"
#include "platform/paths.h"
#include "platform/record_file.h"
#include "registries/registry_factory.h"
#include "scheduling/postpone.h"
#include "scheduling/postpone_settings.h"

namespace kv::fuzz {
namespace {

namespace fs = std::filesystem;

// The collection open while a run lasts.
TDatabase* db = nullptr;

bool Open(const fs::path& folder) { return OpenFuzzCollection(*db, folder); }

// A new element as the program adds one; 0 when the collection refused it
// (reported).
int32_t AddPending(TElementType type, int32_t parent, const std::string& title) {
  const int32_t e = db->AddNewElement(0, parent, type, lmLastChild);
  if (e <= 0) return 0;
  db->SetTitleText(e, title);
  db->PendingQueue->Add(e, false);
  return e;
}

// Gives the element components of a built-in layout (numbered as the
// component data numbers them) with its texts.
void SetTexts(int32_t element, int layout, const std::string& question, const std::string& answer) {
  TComponentData data(&db->View());
  data.ParentElement = element;
  data.SetPredefinedTemplate(layout);
  data.SetQuestionAnswer(question, answer);
  data.Modified = true;
  data.Save(element);
}

// One learning step on the element, as the element window takes it: a new
// element is memorized, a memorized item graded, a topic reviewed.
void Learn(int32_t element, uint8_t grade) {
  const TItemInfo info = db->ReadItemInfo(element);
  if (info.Status != esMemorized) {
    db->CommitElement(element, 0, false);
  } else if (info.ElementType == etItem) {
    TRepetitionData data;
    db->ComputeRepetitionResults(element, grade, data, false);
    db->CommitItemOptimizationData(element, data, false);
  } else {
    db->CommitTopicRepetition(element, -1, false, info);
  }
}

// The outstanding elements of the day, at most limit of them; the grades
// follow a fixed pattern so that the template is the same every time.
void LearnDay(int limit, int& turn) {
  ElementWindowSeam->SetLearningStage(lsOutstanding);
  for (int i = 0; i < limit && db->HasLearningToDo(); ++i) {
    const int32_t next = db->GetNextToLearn();
    if (next <= 0) break;
    static const uint8_t grades[] = {4, 5, 3, 4, 2, 5, 4, 1, 3, 5};
    Learn(next, grades[turn++ % std::size(grades)]);
  }
}

constexpr int kItems = 18;
constexpr int kLearningDays = 24;
// Item layouts in turn: classic, plain item, RTF item, multiple choice.
constexpr int kItemLayouts[] = {2, 13, 1, 7};

// A tree of topics and items with components, learned over several weeks: the
// history, the retention files, the workload and the use statistics hold
// many days, the component store many elements, the free slots several.
void BuildTemplate() {
  if (!Open(TemplateFolder())) throw std::runtime_error("cannot create the template collection");
  int32_t topics[2];
  for (int t = 0; t < 2; ++t) {
    topics[t] = AddPending(etTopic, 1, "topic " + std::to_string(t));
    SetTexts(topics[t], t == 0 ? 11 : 5, "Article " + std::to_string(t), "A paragraph of the article.");
  }
  // The predefined templates; every third item uses one.
  auto& templates = dynamic_cast<ITemplateRegistry&>(*db->Registries.TemplateRegistry);
  templates.AddPredefinedTemplates();
  for (int i = 0; i < kItems; ++i) {
    const int32_t parent = i < 4 ? 1 : topics[i % 2];
    const std::string n = std::to_string(i);
    const int32_t item = AddPending(etItem, parent, "item " + n);
    SetTexts(item, kItemLayouts[i % std::size(kItemLayouts)], "question " + n + "?", "answer " + n);
    if (i % 3 == 0) db->SetTemplate(item, templates.AddPredefinedTemplate(1 + i % 13));
  }
  // Each day records its use statistics (as an opening does), learns what is
  // due and a few new elements.
  int turn = 0;
  for (int day = 0; day < kLearningDays; ++day) {
    Clock().AdvanceDays(1);
    db->TodayCache = 0;
    db->UpdateUseStatistics();
    LearnDay(day < 6 ? 6 : 12, turn);
    db->History->Add(1 + day % db->GetElementCount());
  }
  // Postpone settings of the whole collection and of one branch.
  TPostponeSettingsFile postpone(*db);
  for (int32_t branch : {1, topics[0]}) {
    TPostponeData settings;
    settings.Branch = branch;
    settings.ItemDelay = static_cast<uint16_t>(branch == 1 ? 10 : 40);
    postpone.Save(settings, DefaultSettingName);
  }
  // Files of elements took filespace slots; every second one was given back
  // (its element deleted), so that the free slots are listed.
  int32_t slots[8];
  for (int32_t& slot : slots) slot = db->AllocateSlot(true);
  for (int i = 1; i < 8; i += 2) db->AddEmptySlot(slots[i]);
  db->CloseCollection();
  Clock().AdvanceDays(1);
  // A run learns on the day after the last one: items are due.
}

void Exercise() {
  if (!Open(ScratchFolder() / "work")) return;
  CheckCollectionConsistency(*db);
  // Browsing: each element's place in the tree and its components.
  const int32_t count = std::min<int32_t>(db->GetElementCount(), 64);
  TComponentData components(&db->View());
  for (int32_t e = 1; e <= count; ++e) {
    TQueue path("", false);
    db->GetPathList(e, path);
    db->GetNextInTree(e);
    db->GetPrevInTree(e);
    db->GetLastDescendant(e);
    components.LoadElement(e);
    components.DisposeComponents();
    std::string question, answer;
    db->GetQuestionAndAnswer(e, question, answer);
  }
  TQueue branch("", false);
  db->CollectDescendants(1, branch);
  // The statistics of this month and the last read both retention files.
  TMonthlyRetention retention;
  db->GetMonthlyRetention(2024, 3, retention);
  db->GetMonthlyRetention(2024, 2, retention);
  // A postpone of the whole collection that respects the branches' own
  // settings.
  TPostponeData postpone;
  postpone.SubBranchUse = sbRespect;
  PostponeBranch(*db, 1, postpone);
  int turn = 0;
  LearnDay(4, turn);
  // Editing: a new item with components is memorized at once; an element's
  // template changes, is imposed and detached; a leaf and a folder (a topic
  // with children) are deleted.
  const int32_t elements = db->GetElementCount();
  const int32_t added = AddPending(etItem, elements >= 2 ? 2 : 1, "a new item");
  if (added > 0) {
    SetTexts(added, 2, "new question?", "new answer");
    db->CommitElement(added, 0, false);
  }
  for (int32_t e = 2; e <= std::min<int32_t>(elements, 8); ++e) {
    const int32_t templ = 1 + e % 4;
    db->SetTemplate(e, templ);
    db->ApplyTemplateOperation(e, templ, boImposeTemplate);
    if (e % 2 == 0) db->ApplyTemplateOperation(e, 0, boDetachTemplate);
  }
  if (elements >= 3) {
    db->DeleteElement(elements);  // the last item added by the template: a leaf
    db->DeleteElement(2);       // the first topic: a folder of items
  }
  // A new element's files take a free filespace slot.
  db->AddEmptySlot(db->AllocateSlot(true));
  db->CloseCollection();
}

// A journal of a session that touched the template's first elements and
// wrote days of the schedule.
std::string JournalSeed() {
  const auto elements =
      static_cast<int32_t>(fs::file_size(TemplateFolder() / "fuzz/info/elinfo.dat") / sizeof(TItemInfo));
  std::string bytes = "KVSJ";
  auto put = [&bytes](const auto& value) { bytes.append(reinterpret_cast<const char*>(&value), sizeof value); };
  put(uint32_t{4});
  put(elements);
  put(int32_t{0});  // the pending queue's length
  put(int32_t{0});  // the repetition history's records
  put(TDataRecord{});
  // found: 0 said before, 1 its record follows, 2 it had none.
  auto entry = [&](int32_t element, uint8_t found, std::initializer_list<std::pair<uint8_t, int32_t>> members) {
    put(element);
    put(static_cast<uint16_t>(members.size()));
    put(found);
    if (found == 1) put(TItemInfo{});
    for (const auto& [kind, member] : members) {
      put(kind);
      put(member);
    }
  };
  // A day with its first element as the session found it.
  auto day = [&](int32_t number, int32_t first) {
    put(number);
    put(uint16_t{0});
    put(uint8_t{3});
    put(first);
  };
  day(1, 0);
  for (int32_t e = 2; e <= std::min(elements, 6); ++e) entry(e, 1, {});
  day(3, std::min(elements, 4));
  entry(3, 0, {{rkText, 1}, {rkComment, 1}});
  entry(0, 0, {{rkImage, 1}});
  entry(elements + 1, 2, {});
  return bytes;
}

// A journal of the knowledge tree as a session cut off leaves it: a change of
// the root, the first element and a record it appended, complete (the tree
// holds what the journal says the change wrote) or cut off (it does not).
std::string TreeJournalSeed(bool complete) {
  const std::string tree = ReadBytes(TemplateFolder() / "fuzz/info/contents.dat");
  const auto records = static_cast<int32_t>(tree.size() / sizeof(TContentsRecord));
  std::string bytes(reinterpret_cast<const char*>(&TreeJournalHeader), sizeof TreeJournalHeader);
  for (int32_t element : {1, 2, records + 1}) {
    TTreeJournalEntry entry{};
    entry.Change = 7;
    entry.Element = element;
    if (element <= records) {
      std::copy_n(tree.data() + (element - 1) * sizeof(TContentsRecord), sizeof(TContentsRecord),
                  reinterpret_cast<char*>(&entry.Record));
      entry.Written = entry.Record;
      if (!complete) ++entry.Written.DescendantCount;
      entry.Flags = TreeEntryExisted | TreeEntryWritten;
    }
    bytes.append(reinterpret_cast<const char*>(&entry), sizeof entry);
  }
  return bytes;
}

// The journal an older build left of a change cut off: entries without a
// header, one of a record the change appended.
std::string OlderTreeJournalSeed() {
  const std::string tree = ReadBytes(TemplateFolder() / "fuzz/info/contents.dat");
  const auto records = static_cast<int32_t>(tree.size() / sizeof(TContentsRecord));
  std::string bytes;
  for (int32_t element : {1, 2, records + 1}) {
    TTreeJournalEntryV1 entry{};
    entry.Element = element;
    entry.Existed = element <= records;
    if (entry.Existed)
      std::copy_n(tree.data() + (element - 1) * sizeof(TContentsRecord), sizeof(TContentsRecord),
                  reinterpret_cast<char*>(&entry.Record));
    bytes.append(reinterpret_cast<const char*>(&entry), sizeof entry);
  }
  return bytes;
}

// The registry, filespace and lexicon steps of the repair on the collection
// opened as the repair's own object, as the repair command runs them.
void Repair(const fs::path& folder) {
  TRDatabase repair;
  Database = &repair;
  RepairRunning = true;
  RepairOptions = TRepairOptions{};
  RepairOptions.RebuildRegistries = RepairOptions.VerifyFilespace = RepairOptions.RebuildLexicon = true;
  RunAndClose(repair, [&] {
    if (!OpenFuzzCollection(repair, folder)) return;
    repair.ElementCount = static_cast<uint32_t>(std::max(repair.GetElementCount(), 0));
    repair.InitialLastSlot = static_cast<uint32_t>(std::max(repair.DataRecord.LastSlot, 0));
    TProgressBox box(true);
    box.Start("Recovering", 0);
    repair.Progress = &box;
    repair.RecoverRegistries();
    if (!repair.Cancelled) repair.VerifyFilespace();
    if (!repair.Cancelled) repair.RebuildLexicon();
    repair.Progress = nullptr;
  });
  RepairRunning = false;
  Database = db;
}

// The backup imported into the collection it came from, then checked.
void ImportBackup(const fs::path& folder) {
  RunAndClose(*db, [&] {
    if (!Open(folder)) return;
    ReadRepetitionHistoryBackup(*db, (folder / FuzzFile).string());
    CheckCollectionConsistency(*db);
  });
}

// ---- files of the older versions --------------------------------------------

// What the opening converts an older file into: the current files removed
// from the work folder (so that the conversion runs), whether it runs only
// for a collection of an older format, and the current file the template's
// own content in the older layout is made from (each old record the first
// bytes of a current one, at the places `pieces` names: offset and width).
struct TOlderFile {
  std::string_view Old;
  std::vector<std::string_view> Current;
  bool OlderFormat;
  std::string_view MadeFrom;
  size_t NewSize;
  std::vector<std::pair<size_t, size_t>> Pieces;
};

const std::vector<TOlderFile>& OlderFiles() {
  static const std::vector<TOlderFile> files{
      {"fuzz/info/iteminfo.dat", {"fuzz/info/elinfo.dat"}, true, "fuzz/info/elinfo.dat", sizeof(TItemInfo), {{0, 39}}},
      // The comments of the element records, each followed by 20 bytes not read.
      {"fuzz/info/optional.dat", {"fuzz/info/elinfo.dat"}, true, "fuzz/info/elinfo.dat", sizeof(TItemInfo),
       {{offsetof(TItemInfo, Comment), 4}, {0, 0}}},
      {"fuzz/info/hierarch.dat", {"fuzz/info/contents.dat"}, true, "fuzz/info/contents.dat", sizeof(TContentsRecord),
       {{0, 29}, {0, 0}}},
      {"fuzz/info/reps.dat", {"fuzz/info/RepHist.dat"}, true, "fuzz/info/RepHist.dat", 20, {{0, 17}}},
      // Items of the day and the first element; topics are not counted.
      {"fuzz/info/burden.dat", {"fuzz/info/workload.dat"}, true, "fuzz/info/workload.dat", 8, {{0, 2}, {4, 4}}},
      // Use count, format, a zero, then text offset, length, first user, slot, slot data.
      {"fuzz/registry/text.inf", {"fuzz/registry/text.mem"}, false, "fuzz/registry/text.mem", 30, {{0, 5}, {0, 0}, {10, 20}}},
      // Use count, format, a zero, text offset, first user, slot.
      {"fuzz/registry/text.iti", {"fuzz/registry/text.mem"}, false, "fuzz/registry/text.mem", 30,
       {{0, 5}, {0, 0}, {10, 4}, {18, 8}}},
      {"fuzz/info/fonts.dat", {"fuzz/registry/font.mem", "fuzz/registry/font.dat"}, false, "fuzz/registry/font.dat", 59,
       {{0, 58}}},
      {"fuzz/info/appnodes.dat", {}, false, "", 0, {}},
  };
  return files;
}

const TOlderFile& OlderFile() {
  for (const TOlderFile& f : OlderFiles())
    if (f.Old == FuzzFile) return f;
  throw std::logic_error(std::string("no older file ") + FuzzFile);
}

// The records of a current file in an older layout; a piece of width 0 is
// a zero byte, the last one the 20 unread bytes of optional.dat and the 4
// of hierarch.dat.
std::string InOlderLayout(const TOlderFile& f, const std::string& current) {
  std::string old;
  for (size_t at = 0; at + f.NewSize <= current.size(); at += f.NewSize)
    for (size_t k = 0; k < f.Pieces.size(); ++k) {
      const auto [offset, width] = f.Pieces[k];
      if (width > 0) old.append(current, at + offset, width);
      else old.append(k + 1 == f.Pieces.size() ? (f.Old.ends_with("optional.dat") ? 20 : 4) : 1, '\0');
    }
  return old;
}

// The old category list: 93-byte records of a name (length byte and up to
// 80 characters), the item template, the root and the hook.
std::string AppNode(const std::string& name, int32_t templ, int32_t root, int32_t hook, uint8_t length) {
  std::string node(93, '\0');
  node[0] = static_cast<char>(length);
  node.replace(1, std::min<size_t>(name.size(), 80), name.substr(0, 80));
  std::memcpy(node.data() + 81, &templ, 4);
  std::memcpy(node.data() + 85, &root, 4);
  std::memcpy(node.data() + 89, &hook, 4);
  return node;
}

// The seeds of an older file: the template's own content, cut in the middle
// of a record, records whose numbers stand at 0, 1, 2^31-1 and 2^32-1.
void WriteOlderSeeds() {
  const TOlderFile& f = OlderFile();
  std::string old;
  if (f.Old.ends_with("appnodes.dat")) {
    old = AppNode("Botany", 13, 2, 2, 6) + AppNode("Genetics", 13, 3, 1, 8) + AppNode("Everything", 1, 1, 1, 10);
    // Six hundred categories: each used to open the registry's files anew.
    std::string many;
    for (int n = 0; n < 600; ++n) many += AppNode("Category " + std::to_string(n), 13, 1 + n % 3, 1, 12);
    WriteSeed("six-hundred", many);
    WriteSeed("name-of-nul-and-invalid-utf8", AppNode(std::string("a\0\xC3\x28\xFF", 5) + std::string(80, '\xFE'), 13, 2, 2, 255));
  } else {
    old = InOlderLayout(f, ReadBytes(TemplateFolder() / f.MadeFrom));
  }
  WriteSeed("engine", old);
  if (old.size() > 1) WriteSeed("cut-in-the-middle", old.substr(0, old.size() - old.size() / 3));
  const size_t record = f.NewSize == 0 ? 93 : InOlderLayout(f, std::string(f.NewSize, '\0')).size();
  for (const uint32_t value : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    // Every 32-bit field of the first records at once.
    std::string numbers = old;
    for (size_t at = 0; record >= 4 && at + 4 <= std::min(numbers.size(), 3 * record); at += 4)
      std::memcpy(numbers.data() + at, &value, 4);
    WriteSeed("numbers-" + std::to_string(value), numbers);
  }
  if (f.Old.ends_with("hierarch.dat")) {
    // A tree 5,000 levels deep: each element the only child of the one
    // before. Every run browses the last descendant of its first elements,
    // a walk down the whole chain each: deeper, the seed alone took 10 s
    // under the sanitizers on a busy machine, libFuzzer's time limit.
    constexpr int32_t depth = 5000;
    std::string deep;
    for (int32_t e = 1; e <= depth; ++e) {
      std::string r(33, '\0');
      const int32_t parent = e - 1, child = e < depth ? e + 1 : 0, descendants = depth - e, children = child ? 1 : 0;
      for (const auto& [offset, value] : {std::pair{1, parent}, {5, child}, {9, child}, {21, descendants}, {25, children}})
        std::memcpy(r.data() + offset, &value, 4);
      deep += r;
    }
    WriteSeed("five-thousand-levels", deep);
  }
}

// Answers the upgrade's question and its offer of a backup as a user who
// goes on; every other message as the quiet box of the process.
class TUpgradingBox final : public IMessageBox {
 public:
  explicit TUpgradingBox(IMessageBox& quiet) : quiet_(quiet) {}
  TModalResult Show(const TMsgRequest& r) override {
    return r.Text.starts_with("Old collection format detected!") ? mrYes : quiet_.Show(r);
  }
  TModalResult Confirm(const std::string& text, unsigned buttons) override { return quiet_.Confirm(text, buttons); }
  void PlainMessage(const std::string& text) override { quiet_.PlainMessage(text); }
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override {
    return quiet_.InputQuery(caption, prompt, value);
  }
  std::string SelectChoices(const TChoiceRequest& r) override {
    return r.Message.starts_with("For safety of your data") ? "C" : quiet_.SelectChoices(r);
  }

 private:
  IMessageBox& quiet_;
};

// The work folder as an older version left it: the current files gone, the
// older file in their place (with the template's element records in the
// older layout beside optional.dat, and the font registry's index in the
// older layout beside fonts.dat), the collection record of format 10 where
// the conversion asks for an older one.
void MakeOlder(const fs::path& work) {
  const TOlderFile& f = OlderFile();
  for (const std::string_view current : f.Current) fs::remove(work / current);
  if (f.Old.ends_with("optional.dat"))
    WriteBytes(work / "fuzz/info/iteminfo.dat",
               InOlderLayout(OlderFiles().front(), ReadBytes(TemplateFolder() / "fuzz/info/elinfo.dat")));
  if (f.Old.ends_with("fonts.dat")) {
    const TOlderFile& iti = *std::find_if(OlderFiles().begin(), OlderFiles().end(),
                                          [](const TOlderFile& o) { return o.Old.ends_with("text.iti"); });
    WriteBytes(work / "fuzz/registry/font.iti", InOlderLayout(iti, ReadBytes(TemplateFolder() / "fuzz/registry/font.mem")));
  }
  if (f.OlderFormat) {
    std::string record = ReadBytes(work / "fuzz.Kno");
    record[offsetof(TDataRecord, FormatVersion)] = 10;
    WriteBytes(work / "fuzz.Kno", record);
  }
}

// ---- journals a command cut off leaves for the next opening ---------------

bool JournalIs(std::string_view name) { return std::string_view(FuzzFile).ends_with(name); }

fs::path OutsideFolder() { return ScratchFolder() / "outside"; }
constexpr std::string_view OutsideBytes = "# the user's own start-up file\n";

// A file of the user's beside the work folder, and links to it and to its
// folder below the collection folder where the opening looks for no link
// (temp): a journal followed out of the folder changes the file or the
// folder.
void PlantOutside(const fs::path& collection) {
  std::error_code ec;
  fs::remove_all(OutsideFolder(), ec);
  WriteBytes(OutsideFolder() / "bashrc", std::string(OutsideBytes));
  fs::create_directories(collection / "temp");
  fs::create_symlink(OutsideFolder() / "bashrc", collection / "temp" / "rc");
  fs::create_directory_symlink(OutsideFolder(), collection / "temp" / "away");
}

void AbortWhenOutsideChanged() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(OutsideFolder())) names.push_back(entry.path().filename().string());
  if (names == std::vector<std::string>{"bashrc"} && ReadBytes(OutsideFolder() / "bashrc") == OutsideBytes) return;
  std::fprintf(stderr, "A journal of the collection changed files outside its folder\n");
  std::abort();
}

// A repair cut off: bytes written in place, a file replaced whole, one made
// and one removed, each kept in info/repair.undo/ and named by the journal.
void LeaveRepairCutOff() {
  const fs::path folder = TemplateFolder() / "fuzz";
  TRepairUndo undo(UndoPlaceOf(TemplateFolder() / "fuzz.Kno"));
  {
    TFileHandle elements = TFileHandle::Open(folder / "info/elinfo.dat", TOpenMode::ReadWrite);
    char first = 0;
    elements.ReadAt(0, &first, 1);
    elements.WriteAt(0, &first, 1);
  }
  ReplaceFile(folder / "info/contents.dat", ReadBytes(folder / "info/contents.dat"));
  TFileHandle::Open(folder / "info/made.dat", TOpenMode::Create).Write("made", 4);
  std::error_code ec;
  RemoveFile(folder / "info/drill.dat", ec);
}  // not committed

// The switch of the repair's history step cut off past its commit point: a
// staged copy of the history and every element's history head.
constexpr const char* SwitchMove = "info/RepHist.new\tinfo/RepHist.dat\n";
std::string SwitchJournal(const char* state) { return std::string("KVRS 1\n") + state + "\n" + SwitchMove; }

std::string SwitchPointers() {
  TRecordFile<TItemInfo> file;
  file.Open(TemplateFolder() / "fuzz/info/elinfo.dat");
  std::string bytes;
  for (int64_t i = 0; i < file.RecordCount(); ++i) {
    const TElementPointer p{static_cast<int32_t>(i + 1), static_cast<uint8_t>(TPointerKind::HistoryHead),
                            file.Read(i).HistoryHead, 0};
    bytes.append(reinterpret_cast<const char*>(&p), sizeof p);
  }
  return bytes;
}

// A mark of info/counts.run: the element, its descendants then, anchor or not.
std::string CountsMark(int32_t element, int32_t descendants, uint8_t anchor) {
  std::string mark(9, '\0');
  std::memcpy(mark.data(), &element, 4);
  std::memcpy(mark.data() + 4, &descendants, 4);
  mark[8] = static_cast<char>(anchor);
  return mark;
}

void PrepareJournalTemplate() {
  const fs::path info = TemplateFolder() / "fuzz/info";
  if (JournalIs("repair.und")) LeaveRepairCutOff();
  if (JournalIs("repair.jnl") || JournalIs("repair.ptr"))
    fs::copy_file(info / "RepHist.dat", info / "RepHist.new", fs::copy_options::overwrite_existing);
  if (JournalIs("repair.jnl")) WriteBytes(info / "repair.ptr", SwitchPointers());
  if (JournalIs("repair.ptr")) WriteBytes(info / "repair.jnl", SwitchJournal("switching"));
}

// A name `levels` folders deep.
std::string DeepName(int levels, const std::string& part) {
  std::string name;
  for (int i = 0; i < levels; ++i) name += part + "/";
  return name + "x.dat";
}

void WriteJournalSeeds() {
  const std::string outside = (OutsideFolder() / "bashrc").string();
  // Names out of the folder in every way: absolute, "..", through a link,
  // of another system, with a NUL; and one 3,000 folders deep.
  const std::vector<std::string> hostile = {outside, "../../outside/bashrc", "info\\..\\..\\..\\outside\\bashrc",
                                            "temp/rc", "temp/away/bashrc", "temp/away/new", "C:\\autoexec.bat",
                                            std::string("info/a\0b", 8), DeepName(3000, "..")};
  if (JournalIs("repair.und")) {
    WriteSeed("engine", ReadBytes(TemplateFolder() / FuzzFile));
    std::string names = "KVRU 1\n";
    for (const std::string& name : hostile) names += "1\t" + name + "\t1\n2\t" + name + "\t0\n";
    names += "../../../outside/bashrc\tinfo/elinfo.dat\t1\n";
    WriteSeed("hostile-names", names);
    WriteSeed("deep", "KVRU 1\n1\tinfo/elinfo.dat\t1\n2\t" + DeepName(3000, "d") + "\t0\n");
    std::string many = "KVRU 1\n";
    for (int n = 0; n < 1500; ++n) many += "2\tinfo/absent" + std::to_string(n) + ".dat\t0\n";
    many += "1\t" + std::string(100000, 'n') + "\t1\n";
    WriteSeed("large", many);
  } else if (JournalIs("repair.jnl")) {
    for (const char* state : {"staging", "switching"}) {
      WriteSeed(std::string("engine-") + state, SwitchJournal(state));
      std::string names = std::string("KVRS 1\n") + state + "\n";
      for (const std::string& name : hostile) names += "info/RepHist.new\t" + name + "\n" + name + "\tinfo/x.dat\n";
      WriteSeed(std::string("hostile-names-") + state, names);
    }
    WriteSeed("deep", "KVRS 1\nstaging\n" + DeepName(3000, "d") + "\tinfo/RepHist.dat\n");
    std::string many = "KVRS 1\nswitching\n";
    for (int n = 0; n < 1500; ++n) many += "info/absent" + std::to_string(n) + ".new\tinfo/absent.dat\n";
    WriteSeed("large", many);
  } else if (JournalIs("repair.ptr")) {
    const std::string pointers = SwitchPointers();
    WriteSeed("engine", pointers);
    const auto elements = static_cast<int32_t>(pointers.size() / sizeof(TElementPointer));
    // As many as the element records can take, and one more.
    std::string most;
    for (int32_t n = 0; n <= 2 * elements; ++n) {
      const TElementPointer p{1 + n % std::max(elements, 1), static_cast<uint8_t>(1 + n % 2), 0, 0};
      most.append(reinterpret_cast<const char*>(&p), sizeof p);
    }
    WriteSeed("most", most.substr(0, most.size() - sizeof(TElementPointer)));
    WriteSeed("too-many", most);
    std::string hostile;
    for (const int32_t number : {0, -1, INT32_MIN, INT32_MAX, elements, elements + 1})
      for (const uint8_t kind : {0, 1, 2, 3, 255}) {
        const TElementPointer p{number, kind, number, 0xFFFF};
        hostile.append(reinterpret_cast<const char*>(&p), sizeof p);
      }
    WriteSeed("hostile-values", hostile);
    WriteSeed("cut-in-a-record", pointers.substr(0, pointers.size() / 2 + 3));
  } else if (JournalIs("counts.run")) {
    const std::string tree = ReadBytes(TemplateFolder() / "fuzz/info/contents.dat");
    const auto links = static_cast<int32_t>(tree.size() / sizeof(TContentsRecord));
    TContentsRecord root{}, topic{};
    std::memcpy(&root, tree.data(), sizeof root);
    if (links >= 2) std::memcpy(&topic, tree.data() + sizeof topic, sizeof topic);
    // The first topic grown by a run of additions, the root above it.
    WriteSeed("engine", CountsMark(2, topic.DescendantCount, 1) + CountsMark(1, root.DescendantCount, 0));
    std::string many;
    for (int32_t n = 0; n <= 2 * links; ++n) many += CountsMark(1 + n % links, n, n % 2);
    WriteSeed("large", many);
    std::string anchors;
    for (int32_t e = 2; e <= links; ++e) anchors += CountsMark(e, 0, 1);
    WriteSeed("every-element-an-anchor", anchors);
    std::string hostile;
    for (const int32_t number : {0, -1, INT32_MIN, INT32_MAX, links, links + 1})
      hostile += CountsMark(number, number, 1);
    WriteSeed("hostile-values", hostile);
  }
}

}  // namespace
}  // namespace kv::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv;
  using namespace kv::fuzz;
  InitializeProcess();
  db = &InstallCollectionObject();
  BuildTemplate();
  if (std::getenv("KV_FUZZ_LIST")) {
    for (const auto& entry : fs::recursive_directory_iterator(TemplateFolder()))
      std::cout << fs::relative(entry.path(), TemplateFolder()).string() << " " << (entry.is_regular_file() ? entry.file_size() : 0) << "\n";
    std::exit(0);
  }
  if (FuzzBackup) {
    // The template's own history as the program exports it.
    RunAndClose(*db, [&] {
      if (Open(TemplateFolder())) WriteRepetitionHistoryBackup(*db, (TemplateFolder() / FuzzFile).string());
    });
  }
  if (FuzzOlder) {
    if (!SeedFolder().empty()) WriteOlderSeeds();
    return 0;
  }
  if (FuzzJournal) {
    PrepareJournalTemplate();
    if (!SeedFolder().empty()) WriteJournalSeeds();
    return 0;
  }
  if (!SeedFolder().empty()) {
    WriteSeed("engine", ReadBytes(TemplateFolder() / FuzzFile));
    // A closed collection keeps no journal of its session: one is made of
    // its elements, a released title and a template's image; the tree's
    // journal of a change of its first records.
    if (std::string_view(FuzzFile).ends_with("session.jnl")) WriteSeed("touched", JournalSeed());
    if (std::string_view(FuzzFile).ends_with("contents.jnl")) {
      WriteSeed("complete", TreeJournalSeed(true));
      WriteSeed("cut_off", TreeJournalSeed(false));
      WriteSeed("older", OlderTreeJournalSeed());
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::fuzz;
  const auto work = ResetWorkFolder();
  if (FuzzOlder) MakeOlder(work);
  WriteBytes(work / FuzzFile, data, size);
  static TUpgradingBox upgrading(*kv::MessageBoxSeam);
  kv::TSeamGuard<kv::IMessageBox> upgrade(kv::MessageBoxSeam, FuzzOlder ? &upgrading : kv::MessageBoxSeam.Get());
  if (FuzzInterrupted) WriteBytes(work / "fuzz/info/session.run", "");
  if (FuzzRepair) {
    Repair(work);
    return 0;
  }
  if (FuzzBackup) {
    ImportBackup(work);
    return 0;
  }
  if (FuzzJournal) {
    PlantOutside(work / "fuzz");
    RunAndClose(*db, [&] { Exercise(); });
    AbortWhenOutsideChanged();
    return 0;
  }
  RunAndClose(*db, [&] {
    // The test that tells a collection file from any other file.
    (void)kv::KnoFileCanHoldRecord((work / "fuzz.Kno").string());
    // The collection record made anew from the folder, as when the
    // collection file is lost.
    (void)kv::RebuildDataRecord(work / "fuzz", kv::Now(), 0);
    Exercise();
  });
  return 0;
}
