// The ties of elements to tasks of tasklists, categories and templates, kept
// consistent from both sides: the element's parameters and record on one, the
// tasklist files, category records and registry user lists on the other;
// the change of an element's type, which creates or removes its task.
#include "collection/element_links.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "collection/component_data.h"
#include "collection/database.h"
#include "collection/session_journal.h"
#include "collection/element_folders.h"
#include "collection/element_names.h"
#include "collection/element_state.h"
#include "collection/file_guard.h"
#include "collection/task_record.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/message_box.h"
#include "foundation/progress_box.h"
#include "foundation/shell_services.h"
#include "platform/paths.h"
#include "foundation/text_utils.h"

namespace fs = std::filesystem;

namespace kv {

// Position of the tasklist in use. SetCurrentTasklist changes it together with the open files in
// Tasklist, and OpenTasklist compares against it to reuse them, so assigning it alone would pair a
// number with another list's files.
int32_t CurrentTasklist = 1;
// Category of the current tasklist, 0 for none. SetCurrentTasklist clears it and the record below
// before it looks up the new ones.
int32_t TasklistCategory = 0;
TCategoryRecord TasklistCategoryRecord{};
// Filled by RefreshCurrentCategory; stays zeroed when the current category is deleted and the
// registry offers no other.
TCategoryRecord CurrentCategoryRecord{};

namespace {

// Null when there is no registry or it is not of the category kind; callers test for that before
// use. Tasklists works the same way.
ICategoryRegistry* Categories(TDatabase& db) { return dynamic_cast<ICategoryRegistry*>(db.Registries.CategoryRegistry.get()); }
ITasklistRegistry* Tasklists(TDatabase& db) { return dynamic_cast<ITasklistRegistry*>(db.Registries.TasklistRegistry.get()); }

// For steps that cannot go on without the registry: the exception ends the step, and a catch
// further up shows it with its own context.
IRegistry& Registry(const std::unique_ptr<IRegistry>& registry, const char* what) {
  if (!registry) throw std::runtime_error(std::string("No ") + what + " registry");
  return *registry;
}

// Empty for a missing registry or a deleted member, so callers need no test of their own. The
// position is a copy, so a change made to it by GetMemberName does not reach the caller.
std::string MemberName(IRegistry* registry, int32_t position) {
  if (!registry || registry->IsMemberDeleted(position)) return {};
  std::string name;
  registry->GetMemberName(position, name);
  return name;
}

// The current member of a registry when it lives, otherwise the first one,
// which the user is told about; a registry without members leaves the
// choice as it is.
int32_t LiveChoice(IRegistry& registry, int32_t current, const std::string& what) {
  // With an empty index a deleted current member comes back unchanged, so both callers ask
  // IsMemberDeleted again before they read it.
  if (!registry.IsMemberDeleted(current) || registry.IndexCount() == 0) return current;
  // The 1 is a place in the index; what comes back is the member's position, which can be another
  // number.
  const int32_t first = registry.PositionAtIndex(1);
  ShowInformation("Current " + what + " is marked as deleted\r\nChoosing new " + what + ": \r\n\"" +
                  MemberName(&registry, first) + "\"");
  return first;
}

// A component set of the element, loaded for one change and saved after it.
class TParameterChange {
 public:
  // Loads a separate component set through the database's own view. Nothing is written until Save,
  // so GetTaskData and GetCategory use the same class just to read and then let it go.
  TParameterChange(TDatabase& db, int32_t element) : data_(db.ComponentData->Database), element_(element) {
    data_.LoadElement(element);
    data_.ParentElement = element;
    // What the change stops naming counts the element until the slot
    // without it is saved.
    data_.HoldReleases = true;
  }
  TComponentData& Data() { return data_; }
  // True when the element's record names the saved data.
  bool Save() { return data_.Save(element_); }

 private:
  TComponentData data_;
  int32_t element_;
};

// The element window's own copy of the element when it shows it: a change
// goes there too, without the user lists, so that the window does not write
// the old state back.
TComponentData* ShownCopy(int32_t element) {
  // Null unless the window shows this very element, so callers test the result before use.
  IElementWindowServices& window = *ElementWindowSeam;
  return window.ElementNo() == element ? window.ComponentData() : nullptr;
}

// Elements that use a member: its listed users while there are fewer than
// the listing limit, otherwise every element.
std::vector<int32_t> UsersOf(TDatabase& db, IRegistry& registry, int32_t member) {
  std::vector<int32_t> users;
  const int32_t count = registry.GetUseCount(member);
  if (count == 0) return users;
  if (count < IRegistry::MaxListedUsers) {
    registry.GetNoOfUser(member, users, false);
  } else {
    // This list can hold elements that do not use the member, and deleted ones. VisitUsers skips
    // the deleted, and the visitors below compare the element's own data with the member before
    // they change anything.
    const int32_t elements = db.GetElementCount();
    users.reserve(static_cast<size_t>(elements));
    for (int32_t e = 1; e <= elements; ++e) users.push_back(e);
  }
  return users;
}

// Runs visit over the users of a member with a progress box, skipping
// deleted elements: the one pass of every removal of the references to a
// member. Each element is changed whole, so a stop leaves the ones done and
// the ones left each consistent.
template <class Visit>
TReferencePass VisitUsers(TDatabase& db, IRegistry& registry, int32_t member, const std::string& caption, int step,
                          Visit visit) {
  // The list is made before the first change: visits take elements off the member's user list,
  // which must not disturb the walk.
  const std::vector<int32_t> users = UsersOf(db, registry, member);
  if (users.empty()) return TReferencePass::Done;
  TProgressBox box;
  box.Start(caption, static_cast<int64_t>(users.size()));
  TElementInfoGuard info(db);
  for (size_t i = 0; i < users.size(); ++i) {
    // Progress and a request to stop are looked at before the visit. With a step of 20, a stop at
    // the first look leaves 19 elements handled and the 20th untouched. The step is a divisor and
    // must not be 0.
    if ((i + 1) % static_cast<size_t>(step) == 0) {
      box.ShowDone(static_cast<int64_t>(i + 1));
      if (box.Break()) return TReferencePass::Stopped;
    }
    if (!db.IsDeleted(users[i])) visit(users[i]);
  }
  return TReferencePass::Done;
}

// The 32-bit FNV-1a hash: the byte is xored in, then the value multiplied, with unsigned overflow
// wrapping. Bytes are taken unsigned, so those above 0x7F hash alike whatever the sign of char.
// The result becomes part of file names on disk, so another formula would lose track of existing
// tasklist files.
uint32_t Fnv1a(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

}  // namespace

// ---- file names of tasklists ----------------------------------------------------------

std::string TasklistFileName(const std::string& name) {
  // A name goes through unchanged when it has 1 to 100 bytes, does not start with a dot or end in
  // a blank, and holds no control character or slash of either kind. Otherwise "a/b" becomes
  // "a_b~" and eight hex digits; "a:b" stays as it is.
  constexpr size_t MaxLength = 100;
  auto unsafe = [](unsigned char c) { return c < 0x20 || c == 0x7F || c == '/' || c == '\\'; };
  bool plain = !name.empty() && name.size() <= MaxLength && name[0] != '.' && name.back() != ' ';
  for (unsigned char c : name) plain = plain && !unsafe(c);
  if (plain) return name;
  // A mapped name keeps what it can of the name, and a hash of the whole
  // name keeps it apart from any other.
  std::string mapped;
  for (unsigned char c : name.substr(0, MaxLength)) mapped += unsafe(c) ? '_' : static_cast<char>(c);
  // A leading dot would make the file a hidden one on Unix systems.
  if (!mapped.empty() && mapped[0] == '.') mapped[0] = '_';
  char hash[16];
  // Tilde, eight digits and the terminator take 10 of the 16 bytes, and a mapped name is at most
  // 109 bytes long.
  std::snprintf(hash, sizeof hash, "~%08x", Fnv1a(name));
  return mapped + hash;
}

std::string TasklistFileBase(const std::string& collectionPath, const std::string& name, bool ownNameOnly) {
  // The result is a path without extension. The caller appends ".dat" to the string, since
  // replacing an extension would cut a name such as "v1.2" down to "v1".
  const fs::path folder = ResolveCaseInsensitive(fs::path(collectionPath) / "tasks");
  const std::string file = TasklistFileName(name);
  fs::path base = folder / file;
  // Files that came from a system that ignores case keep their names.
  if (!ownNameOnly) {
    // A tasklist "Work" whose file on disk is "work.dat" gets the base "work". The stem drops just
    // the last extension, so "v1.2.dat" gives "v1.2".
    const fs::path existing = ResolveCaseInsensitive(folder / (file + ".dat"));
    std::error_code ec;
    if (fs::exists(existing, ec)) base = existing.parent_path() / existing.stem();
  }
  // Checked on the finished path, after the mapping and the search on disk, so a base outside the
  // tasks folder is refused whichever step produced it.
  if (!PathIsInside(folder, base.string() + ".dat"))
    throw std::runtime_error("The tasklist " + name + " would lie outside " + folder.string());
  return base.string();
}

// Looks for another living tasklist whose file name differs from this one's in case alone, such as
// "Work" and "work", and returns the first found or an empty string. self is the tasklist's own
// position, to be left out; with 0 no position is left out, but a member of exactly the same name
// is skipped anyway.
std::string TasklistSharingFiles(IRegistry& tasklists, const std::string& name, int32_t self) {
  const std::string file = TasklistFileName(name);
  for (int32_t p = 1; p <= tasklists.CountMemberRecords(); ++p) {
    if (p == self || tasklists.IsMemberDeleted(p)) continue;
    std::string other;
    // A position of 0 after the call is taken as no member read; the copy keeps such a change away
    // from the loop counter.
    int32_t position = p;
    tasklists.GetMemberName(position, other);
    if (position != 0 && !other.empty() && other != name && SameButCase(TasklistFileName(other), file)) return other;
  }
  return {};
}

std::string GetCurrentTasklistName() {
  // Empty while no collection is open.
  return Database ? MemberName(Database->Registries.TasklistRegistry.get(), CurrentTasklist) : std::string();
}

std::string GetCurrentCategoryName() {
  return Database ? MemberName(Database->Registries.CategoryRegistry.get(), CurrentCategory) : std::string();
}

void VerifyTaskStatus(TComponentData& data, const TItemInfo& info) {
  try {
    // An element that is no task must not name one. The number is cleared in the loaded data alone
    // and the data marked as modified; saving is left to whoever holds it.
    if (data.Parameters.Task == 0 || info.ElementType == etTask) return;
    data.Parameters.Task = 0;
    data.SetModified(true);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot verify element's task status", e);
  }
}

// ---- tasklists ------------------------------------------------------------------------------

std::unique_ptr<ITasklist> TDatabase::OpenTasklistFiles(const std::string& name) {
  IRegistry* tasklists = Registries.TasklistRegistry.get();
  // When another tasklist's file name differs just in case, the match that ignores case is turned
  // off; otherwise both lists could end up on one file. Position 0 is passed because just the name
  // is known here.
  const std::string base =
      TasklistFileBase(CollectionPath, name, tasklists && !TasklistSharingFiles(*tasklists, name, 0).empty());
  // A tasklist makes its files when they are missing: not in a collection
  // that must not be written.
  std::error_code ec;
  // Null reports this case without a message: OpenTasklist turns it into an error, while
  // SetCurrentTasklist is left without an open list.
  if (IsReadOnly() && !fs::exists(base + ".dat", ec)) return nullptr;
  return ContentsSeam->OpenTasklist(base);
}

std::string TDatabase::GetTasklistName(int32_t tasklist) {
  // Tasklist 0 stands for the collection itself. A deleted tasklist or an error gives an empty
  // name.
  if (tasklist == 0) return CollectionName;
  try {
    return MemberName(&Registry(Registries.TasklistRegistry, "tasklist"), tasklist);
  } catch (const std::exception& e) {
    ShowExceptionError("Error checking tasklist name", e);
    return {};
  }
}

// Hands out either the current tasklist, which the database keeps, or one opened for this call,
// which the result owns in Temporary. List is valid while the result lives, and for the current
// tasklist no longer than until SetCurrentTasklist closes it. A failure is shown here and not
// thrown, so callers pass the result through Opened.
TDatabase::TOpenTasklist TDatabase::OpenTasklist(int32_t tasklist) {
  TOpenTasklist open;
  // Reusing the open list avoids a second object over the same files. The number alone is not
  // enough, as the current tasklist may have failed to open.
  if (tasklist == CurrentTasklist && Tasklist) {
    open.List = Tasklist.get();
    return open;
  }
  try {
    open.Temporary = OpenTasklistFiles(GetTasklistName(tasklist));
    if (!open.Temporary) throw std::runtime_error("The tasklist's files cannot be opened");
    open.List = open.Temporary.get();
  } catch (const std::exception& e) {
    ShowExceptionError("Error opening a temporary tasklist", e);
  }
  return open;
}

namespace {
// OpenTasklist has already shown the cause; this exception ends the caller's step, and the
// caller's catch adds its own context.
ITasklist& Opened(const TDatabase::TOpenTasklist& open) {
  if (!open.List) throw std::runtime_error("The tasklist is not open");
  return *open.List;
}

// Before a task is made for the element in the tasklist, which its data
// names only later: the session's journal names the tasklist, so that the
// opening after a kill between looks at it (task_recovery.h).
void NoteNewTask(TDatabase& db, int32_t element, int32_t tasklist) {
  // Without a journal nothing is noted. The call must come before AddTask: noted afterwards, a
  // kill between the two would leave a new task the next opening does not look for.
  if (TSessionJournal* journal = SessionJournalOf(db)) {
    const TNamedMember list{rkTasklist, tasklist};
    journal->NoteMembers(db, element, {&list, 1});
  }
}
}  // namespace

void TDatabase::ReadTaskInfo(int32_t tasklist, int32_t task, TTaskRecord& record) {
  try {
    // The result of OpenTasklist lives to the end of this statement, so a tasklist opened just for
    // it is read before it closes. When the opening fails, the record stays as the caller passed
    // it.
    Opened(OpenTasklist(tasklist)).ReadTask(task, record);
  } catch (const std::exception& e) {
    ShowExceptionError("Error reading task info\r\nTasklist=" + GetTasklistName(tasklist) + "\r\nTask=#" + Num(task), e);
  }
}

bool TDatabase::TaskExists(int32_t tasklist, int32_t task) {
  try {
    // False covers a missing task and a failed opening alike; the failure also shows a message.
    return Opened(OpenTasklist(tasklist)).TaskExists(task);
  } catch (const std::exception& e) {
    ShowExceptionError("Error locating task\r\nTasklist=" + GetTasklistName(tasklist) + "\r\nTask=#" + Num(task), e);
    return false;
  }
}

bool TDatabase::EnsureTaskQueued(int32_t tasklist, int32_t task) {
  try {
    // Kept in a variable because the queue belongs to the tasklist: a temporary would be gone
    // before the reference is used. The method returns true when the task was queued already, and
    // false when it was added now or the step failed.
    const TOpenTasklist open = OpenTasklist(tasklist);
    TQueue& queue = Opened(open).PriorityQueue();
    if (queue.Contains(task)) return true;
    queue.Add(task, false);
    return false;
  } catch (const std::exception& e) {
    ShowExceptionError("Error locating task\r\nTasklist=" + GetTasklistName(tasklist) + "\r\nTask=#" + Num(task), e);
    return false;
  }
}

void TDatabase::GetCurrentTasklistRecord(TTasklistRecord& record) {
  record = TTasklistRecord{};
  if (ITasklistRegistry* tasklists = Tasklists(*this)) {
    // The copy keeps GetTasklist from changing CurrentTasklist. Without a registry the caller gets
    // the zeroed record.
    int32_t position = CurrentTasklist;
    tasklists->GetTasklist(position, record);
  }
}

int32_t TDatabase::GetTaskDescriptionMember(int32_t tasklist, int32_t task) {
  if (tasklist == 0 || task == 0) return 0;
  try {
    const int32_t member = Opened(OpenTasklist(tasklist)).GetDescriptionMember(task);
    // A description whose text has been deleted counts as none, so a number other than 0 named a
    // living text when it was checked.
    return member != 0 && !Registry(Registries.TextRegistry, "text").IsMemberDeleted(member) ? member : 0;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get task description\r\nTasklist=#" + Num(tasklist) + "\r\nTask=#" + Num(task), e);
    return 0;
  }
}

std::string TDatabase::GetTaskDescription(int32_t tasklist, int32_t task) {
  try {
    // The inner call shows its own errors and returns 0, so those end in the placeholder as well.
    const int32_t member = GetTaskDescriptionMember(tasklist, task);
    if (member == 0) return "#Wrong description#";
    return MemberName(Registries.TextRegistry.get(), member);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get task description", e);
    return "#Wrong description#";
  }
}

int32_t TDatabase::AddElementTask(int32_t element, int32_t tasklist) {
  try {
    const TOpenTasklist open = OpenTasklist(tasklist);
    NoteNewTask(*this, element, tasklist);
    // The element's title becomes the task's description. Just the tasklist side is made here: the
    // element's parameters do not name the new task yet, and the caller gets its number, or 0 on
    // failure.
    return Opened(open).AddTask(element, GetTitleText(element), 0, 0.1);
  } catch (const std::exception& e) {
    ShowExceptionError("Error adding task\r\nTasklist=" + GetTasklistName(tasklist), e);
    return 0;
  }
}

void TDatabase::RemoveTaskRecord(int32_t tasklist, int32_t task) {
  try {
    // Removes the task record and leaves the element's parameters alone, so callers in this file
    // first make the element stop naming the task.
    Opened(OpenTasklist(tasklist)).DeleteTask(task);
  } catch (const std::exception& e) {
    ShowExceptionError("Error deleting task\r\nTasklist=" + GetTasklistName(tasklist) + "\r\nTask=#" + Num(task), e);
  }
}

void TDatabase::GetTaskData(int32_t element, int32_t& task, int32_t& tasklist) {
  // The zeros are set first and stay when the load fails, so 0 and 0 mean no task or an error. The
  // values come from the saved data, not from the window's copy.
  task = tasklist = 0;
  try {
    TParameterChange p(*this, element);
    task = p.Data().Parameters.Task;
    tasklist = p.Data().Parameters.Tasklist;
  } catch (const std::exception& e) {
    ShowExceptionError("Error getting task data\r\n" + ElementCaption(element), e);
  }
}

void TDatabase::SetTaskData(int32_t element, int32_t task, int32_t tasklist) {
  try {
    // The window's copy changes with false and the stored data below with true, so the user lists
    // count the change once.
    if (TComponentData* shown = ShownCopy(element)) shown->SetTask(task, tasklist, false);
    TParameterChange p(*this, element);
    p.Data().SetTask(task, tasklist, true);
    p.Save();
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting task data\r\n" + ElementCaption(element), e);
  }
}

void TDatabase::DeleteAssociatedTask(int32_t element) {
  try {
    // The window's copy only forgets the task: the record goes once.
    if (TComponentData* shown = ShownCopy(element)) shown->SetTask(0, 0, false);
    TParameterChange p(*this, element);
    // Both numbers are taken before SetTask clears them, as they are still needed to find the
    // record.
    const int32_t task = p.Data().Parameters.Task, tasklist = p.Data().Parameters.Tasklist;
    p.Data().SetTask(0, 0, true);
    // The element stops naming the task before the task record goes: a
    // kill between leaves a task whose element names it no more, which the
    // next opening deletes (task_recovery.h).
    if (!p.Save()) return;
    if (task != 0) RemoveTaskRecord(tasklist, task);
  } catch (const std::exception& e) {
    ShowExceptionError("Error deleting associated task\r\n" + ElementCaption(element), e);
  }
}

int32_t TDatabase::AddToTasklist(int32_t element, int32_t tasklist) {
  try {
    TParameterChange p(*this, element);
    // AddNewTask works on the loaded set; the window's copy learns the task's number after the
    // save.
    const int32_t task = p.Data().AddNewTask(tasklist, true);
    p.Save();
    if (TComponentData* shown = ShownCopy(element)) shown->SetTask(task, tasklist, false);
    return task;
  } catch (const std::exception& e) {
    ShowExceptionError("Error adding to tasklist\r\n" + ElementCaption(element), e);
    return 0;
  }
}

void TDatabase::DeleteTask(int32_t element, int32_t tasklist, int32_t task) {
  try {
    // The element stops naming its task first. If the type change at the end still meets a task
    // element, it runs DeleteAssociatedTask once more, but then finds the number 0 and removes no
    // second record. The tasklist and task passed in serve the error message; the record deleted
    // is the one the element names.
    DeleteAssociatedTask(element);
    DismissElement(element);
    ChangeElementType(element, etTopic, false, true);
  } catch (const std::exception& e) {
    ShowExceptionError("Error deleting task\r\n" + ElementCaption(element) + "\r\nTasklist=" + GetTasklistName(tasklist) +
                           "\r\nTask=#" + Num(task),
                       e);
  }
}

bool TDatabase::ChangeTasklist(int32_t element, int32_t oldTasklist, int32_t& task, int32_t newTasklist) {
  try {
    // Example: task 7 of list 1 moves to list 2. List 1 is made current and task 7 read; list 2 is
    // made current and gives, say, task 3; the element is set to name 3 in list 2; task 7 is
    // deleted and the caller's task becomes 3. If list 1 was current at the start, it is made
    // current again.
    const int32_t remembered = CurrentTasklist;
    int32_t current = oldTasklist;
    SetCurrentTasklist(current, false);
    // SetCurrentTasklist shows its errors and does not throw, so an empty Tasklist is the sign of
    // failure.
    if (!Tasklist) throw std::runtime_error("The tasklist " + GetTasklistName(oldTasklist) + " is not open");
    TTaskRecord old{};
    Tasklist->ReadTask(task, old);
    const int32_t oldTask = task;
    // AddTask takes the description as text, not as a member number; the number it ends up with is
    // read back below.
    const std::string description = MemberName(Registries.TextRegistry.get(), old.Description);
    current = newTasklist;
    SetCurrentTasklist(current, false);
    if (!Tasklist) throw std::runtime_error("The tasklist " + GetTasklistName(newTasklist) + " is not open");
    // The new task first, then the element naming it, then the old task
    // gone: a kill leaves one task the element names and, at most, one it
    // does not, which the next opening deletes (task_recovery.h).
    NoteNewTask(*this, element, newTasklist);
    const int32_t added = Tasklist->AddTask(element, description, 1.0, 1.0);
    if (added == 0) throw std::runtime_error("The task could not be added to " + GetTasklistName(newTasklist));
    // The task keeps its date, value, time and deadline.
    TTaskRecord made{};
    Tasklist->ReadTask(added, made);
    // The old record replaces the new one but for two fields: the element, and the description
    // member that AddTask settled on.
    old.Element = element;
    old.Description = made.Description;
    Tasklist->WriteTask(added, old);
    SetTaskData(element, added, newTasklist);
    // SetTaskData shows its errors without returning them, so the saved data is read back to learn
    // whether the change took.
    int32_t named = 0, list = 0;
    GetTaskData(element, named, list);
    if (named != added || list != newTasklist) {
      // The element still names its old task (the failure was reported):
      // the new one goes again.
      Tasklist->DeleteTask(added);
      current = remembered;
      SetCurrentTasklist(current, false);
      return false;
    }
    task = added;
    // The new list is current by now, so this opens the old one's files just for the deletion.
    RemoveTaskRecord(oldTasklist, oldTask);
    TTasklistRecord record{};
    // This reads the record of the current tasklist, which is still the new one, so it must come
    // before the remembered list returns. The element takes that list's category.
    GetCurrentTasklistRecord(record);
    ContentsSeam->MoveElementToCategory(element, record.Category, false, 0);
    SetCategory(element, record.Category);
    if (CurrentTasklist != remembered) {
      current = remembered;
      SetCurrentTasklist(current, false);
    }
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error changing tasklist affiliation", e);
    return false;
  }
}

void TDatabase::CreateTasklist(const std::string& name) {
  try {
    ITasklistRegistry* tasklists = Tasklists(*this);
    if (!tasklists) throw std::runtime_error("No tasklist registry");
    TTasklistRecord record{};
    tasklists->InitTasklist(record);
    int32_t position = tasklists->AddTasklist(record, name, false);
    // Position 0 means that the registry did not take the tasklist. A new one becomes the current
    // tasklist at once.
    if (position == 0) throw std::runtime_error("The tasklist could not be added");
    SetCurrentTasklist(position, true);
  } catch (const std::exception& e) {
    ShowExceptionError("Error creating new tasklist: " + name, e);
  }
}

void TDatabase::SetCurrentTasklist(int32_t& tasklist, bool refresh) {
  try {
    // The old files are let go before others open. Pointers that OpenTasklist gave out for the
    // current list end here.
    Tasklist.reset();
    CurrentTasklist = tasklist;
    IRegistry& registry = Registry(Registries.TasklistRegistry, "tasklist");
    // The choice also goes back into the caller's variable, since a deleted tasklist is replaced
    // by the first one in the index. ChangeTasklist therefore passes a variable of its own.
    CurrentTasklist = tasklist = LiveChoice(registry, CurrentTasklist, "tasklist");
    TasklistCategory = 0;
    TasklistCategoryRecord = TCategoryRecord{};
    // There is no living tasklist to choose: none is open, and the category stays 0.
    if (registry.IsMemberDeleted(CurrentTasklist)) return;
    const std::string name = MemberName(&registry, CurrentTasklist);
    TTasklistRecord record{};
    GetCurrentTasklistRecord(record);
    // A link to a category that no longer exists becomes 0 here, so it must run before the
    // category is taken from the record; the lookup below then skips it.
    ClearDeletedCategoryLinks(CurrentTasklist, record);
    TasklistCategory = record.Category;
    if (ICategoryRegistry* categories = Categories(*this); categories && TasklistCategory != 0) {
      int32_t category = TasklistCategory;
      categories->GetCategory(category, TasklistCategoryRecord);
    }
    // This can stay empty, as in a read-only collection without the files, so OpenTasklist and
    // ChangeTasklist test it before use.
    Tasklist = OpenTasklistFiles(name);
    if (refresh) ShellSeam->FillTasklistCombo();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot choose the current tasklist", e);
  }
}

TReferencePass TDatabase::RemoveTasklistReferences(int32_t tasklist) {
  try {
    IRegistry& registry = Registry(Registries.TasklistRegistry, "tasklist");
    return VisitUsers(*this, registry, tasklist, "Removing " + GetTasklistName(tasklist) + " tasklist references", 20,
                      [&](int32_t element) {
                        int32_t task = 0, list = 0;
                        GetTaskData(element, task, list);
                        // Losing the tasklist costs the element more than its task: DeleteTask
                        // also dismisses it and turns it into a topic.
                        if (list == tasklist) DeleteTask(element, tasklist, task);
                      });
  } catch (const std::exception& e) {
    ShowExceptionError("Error removing tasklist references", e);
    return TReferencePass::Failed;
  }
}

// ---- element types ---------------------------------------------------------------------------

void TDatabase::ChangeElementType(int32_t element, uint8_t type, bool ask, bool notify) {
  try {
    TElementInfoGuard info(*this);
    TItemInfo r = ReadItemInfo(element);
    if (r.ElementType == type) return;
    CheckWriteAccess(TWriteKind::Content);
    // A deleted element keeps its type, but its share still leaves the totals and returns to them
    // around the steps below.
    bool proceed = r.Status != esDeleted;
    // The element leaves the learning totals under its old type and returns at the end under the
    // new one. A memorized item of interval 4 takes 1/4 from the items' burden here and, as a
    // topic of the same interval, adds 1/4 to the topics' burden.
    UpdateLearningParameters(r, -1);
    try {
      if (r.ElementType == etTask) {
        // A no stops the whole change of type, not just the deletion of the task; the same holds
        // for the question below.
        if (ask && AskYesNo("Delete associated task?") != mrYes) proceed = false;
        if (proceed) DeleteAssociatedTask(element);
      }
      if (type == etTask) {
        if (ask && AskYesNo("Do you want to add the element to the current tasklist?\r\n" + ElementCaption(element) +
                            "\r\nTasklist=" + GetCurrentTasklistName()) != mrYes)
          proceed = false;
        if (proceed) AddToTasklist(element, CurrentTasklist);
      }
      if (proceed) {
        ++SubsetOperation.ChangedCount;
        const uint8_t old = r.ElementType;
        // Deleting or adding the task saves the element's data, which can change the record.
        // Writing the copy from the start would put the old values back.
        r = ReadItemInfo(element);
        // Must come before the new ElementType is set, since the record still tells the old scale:
        // a topic's 1290 becomes an item's 2614.
        ConvertElementAFactor(r, type);
        r.ElementType = type;
        WriteItemInfo(element, r);
        if (old == etItem) DataRecord.TotalItems = ChangedCount(DataRecord.TotalItems, -1);
        if (type == etItem) DataRecord.TotalItems = ChangedCount(DataRecord.TotalItems, 1);
        // Due means that the last repetition plus the interval is not after today: day 100 with
        // interval 5 is due from day 105 on.
        const bool due = r.Status == esMemorized && int32_t{r.LastRepetition} + r.Interval <= GetToday();
        // Whatever is not an item counts among the topics here, so a change between topic and task
        // moves nothing.
        if (due && (old == etItem) != (type == etItem)) {
          int32_t& from = old == etItem ? OutstandingItems : OutstandingTopics;
          int32_t& to = type == etItem ? OutstandingItems : OutstandingTopics;
          // The count stops at 0 instead of going negative, while the other side still gains the
          // element.
          if (from > 0) --from;
          ++to;
        }
      }
    } catch (...) {
      // The totals take the element back as it now stands.
      UpdateLearningParameters(ReadItemInfo(element), +1);
      throw;
    }
    // Also reached when the user declined: the record is then unchanged, and its share returns
    // just as it was taken out.
    UpdateLearningParameters(r, +1);
    if (notify && !BatchRunning) ShellSeam->PostElementChanged(element);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot change element type for " + ElementCaption(element), e);
  }
}

// Asks nothing: an element that was a task loses its task without a question.
void TDatabase::MakeTopic(int32_t element) { ChangeElementType(element, etTopic, false, true); }

// ---- categories ---------------------------------------------------------------------------------

std::string TDatabase::GetCategoryName(int32_t category) {
  // Unlike tasklist 0, which gives the collection's name, category 0 stands for the current
  // category.
  if (category == 0) return GetCurrentCategoryName();
  try {
    return MemberName(&Registry(Registries.CategoryRegistry, "category"), category);
  } catch (const std::exception& e) {
    ShowExceptionError("Error checking category name", e);
    return {};
  }
}

int32_t TDatabase::GetCategory(int32_t element) {
  try {
    // Loaded to be read and dropped without a save. The result 0 means either no category or a
    // failed load.
    TParameterChange p(*this, element);
    return p.Data().Parameters.Category;
  } catch (const std::exception& e) {
    ShowExceptionError("Error getting category data\r\n" + ElementCaption(element), e);
    return 0;
  }
}

void TDatabase::SetCategory(int32_t element, int32_t category) {
  try {
    if (TComponentData* shown = ShownCopy(element)) shown->SetCategory(category, false);
    TParameterChange p(*this, element);
    p.Data().SetCategory(category, true);
    p.Save();
  } catch (const std::exception& e) {
    StepFailed("Error setting category data\r\n" + ElementCaption(element), e);
  }
}

void TDatabase::RefreshCurrentCategory(bool refresh) {
  try {
    IRegistry& registry = Registry(Registries.CategoryRegistry, "category");
    // Settled before the record is read, so the name and CurrentCategoryRecord belong to the same
    // member even after a deleted one was replaced.
    CurrentCategory = LiveChoice(registry, CurrentCategory, "category");
    CurrentCategoryRecord = TCategoryRecord{};
    ICategoryRegistry* categories = Categories(*this);
    if (categories && !registry.IsMemberDeleted(CurrentCategory)) {
      int32_t category = CurrentCategory;
      categories->GetCategory(category, CurrentCategoryRecord);
    }
    if (refresh) ShellSeam->FillCategoryCombo();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot refresh the current category", e);
  }
}

TReferencePass TDatabase::RemoveCategoryReferences(int32_t category) {
  try {
    IRegistry& registry = Registry(Registries.CategoryRegistry, "category");
    return VisitUsers(*this, registry, category, "Removing " + GetCategoryName(category) + " category references", 100,
                      [&](int32_t element) {
                        if (GetCategory(element) == category) SetCategory(element, 0);
                      });
  } catch (const std::exception& e) {
    ShowExceptionError("Error removing category references", e);
    return TReferencePass::Failed;
  }
}

bool TDatabase::IsValidHook(int32_t element, bool warn) {
  try {
    // The range is tested first, so IsDeleted is not asked about numbers beyond the records, which
    // can bring up a message of its own.
    const bool valid = element >= 1 && element <= GetElementCount() && !IsDeleted(element);
    if (!valid && warn) ShowError("Hook does not exist #" + Num(element));
    return valid;
  } catch (const std::exception& e) {
    ShowExceptionError("Error verifying hook at " + ElementCaption(element), e);
    return false;
  }
}

bool TDatabase::VerifyTemplate(int32_t& templ, int standard, std::string& report, const std::string& kind) {
  // The result tells whether templ was changed. 0 means that no template was chosen, which needs
  // no correction.
  if (templ == 0) return false;
  IRegistry& templates = Registry(Registries.TemplateRegistry, "template");
  // The count is tested first, so the registry is not asked about a position past its end.
  if (templ <= templates.CountMemberRecords() && !templates.IsMemberDeleted(templ)) return false;
  // The predefined template is requested before the search by name, so that the search can find it
  // right away. When nothing is found, templ becomes 0 and the category goes on without one.
  if (auto* predefined = dynamic_cast<ITemplateRegistry*>(&templates)) predefined->AddPredefinedTemplate(standard);
  int32_t found = 0;
  const std::string name = GetStandardTemplateName(standard);
  if (!name.empty() && templates.FindMember(name, found)) {
    templ = found;
    std::string title;
    templates.GetMemberTitle(found, title);
    report += "\r\nMissing " + kind + " template replaced with \"" + title + "\"";
  } else {
    templ = 0;
    report += "\r\nDeleted " + kind + " template";
  }
  return true;
}

// Repairs root, hook and templates in the caller's record. The low bit of the result is 1 when
// nothing had to change, and 0x100 repeats the report argument: 0x101 is an unchanged category
// with reporting on, 0x100 a corrected one.
uint16_t TDatabase::VerifyCategory(TCategoryRecord& r, bool report) {
  bool changed = false;
  std::string text;
  try {
  auto correct = [&](const char* what) {
    // Replaces the text, so of several root and hook corrections the last one is reported; the
    // templates add their lines behind it.
    text = what;
    changed = true;
  };
  bool root = IsValidHook(r.Root, false), hook = IsValidHook(r.Hook, false);
  // With neither left to derive the other from, both fall back to element 1, the root of the
  // collection.
  if (!root && !hook) {
    r.Root = r.Hook = 1;
    correct("Root and hook have been deleted");
    root = hook = true;
  }
  if (!root) {
    // The hook exists here, so its parent can serve as root; hook 1 is the collection's root and
    // gives 1.
    r.Root = r.Hook != 1 ? GetParent(r.Hook) : 1;
    correct("Root does not exist");
  }
  if (!hook) {
    // The root is valid by now. Root 5 with the children 6 and 8 gets hook 8; without children the
    // hook is 5 itself, which the next test lets pass.
    r.Hook = HasChildren(r.Root) ? GetLastChild(r.Root) : r.Root;
    correct("Hook does not exist");
  }
  if (r.Hook != r.Root && !IsDescendant(r.Hook, r.Root)) {
    r.Hook = r.Root;
    correct("Hook not a child of root");
  }
  // The record is packed: its fields are read and written by value, never
  // through a pointer, which would be misaligned.
  int32_t task = r.TaskTemplate, topic = r.TopicTemplate, item = r.ItemTemplate;
  // Three separate tests, since joining them with || would skip the later templates once the first
  // had changed.
  if (VerifyTemplate(task, 6, text, "task")) changed = true;
  if (VerifyTemplate(topic, 11, text, "topic")) changed = true;
  if (VerifyTemplate(item, 13, text, "item")) changed = true;
  r.TaskTemplate = task;
  r.TopicTemplate = topic;
  r.ItemTemplate = item;
  // The corrections are made in any case; during a repair or with an older structure just the
  // message is left out.
  if (changed && report && !RepairRunning && !OlderStructure)
    ShowInformation("Category verification:\r\n" + text + "!\r\n\r\nNew category settings:\r\nCategory: " +
                    GetCategoryName(r.Position) + "\r\nRoot: " + ElementCaption(r.Root) + "\r\nHook: " +
                    ElementCaption(r.Hook));
  } catch (const std::exception& e) {
    ShowExceptionError("Error verifying category " + GetCategoryName(r.Position), e);
  }
  return static_cast<uint16_t>((report ? 0x100 : 0) | (changed ? 0 : 1));
}

void TDatabase::StoreCategory(int32_t position, TCategoryRecord& record) {
  try {
    // Taken before the checks, to tell whether they altered anything. The record is packed and has
    // no padding, so comparing the bytes compares the fields.
    const TCategoryRecord before = record;
    VerifyCategory(record, true);
    // Comes after the verification, so that it starts from a checked root and hook.
    RelocateFullHook(*this, record);
    ICategoryRegistry* categories = Categories(*this);
    // With position 0 nothing is written, and the corrections stay in the caller's record.
    if (position != 0 && categories && std::memcmp(&before, &record, sizeof record) != 0)
      categories->WriteCategory(position, record);
  } catch (const std::exception& e) {
    ShowExceptionError("Error storing category", e);
  }
}

// ---- templates ----------------------------------------------------------------------------------

int32_t TDatabase::GetTemplate(int32_t element) {
  try {
    const TItemInfo r = ReadItemInfo(element);
    // A deleted record may still hold a template number, but it reads as none.
    return r.Status == esDeleted ? 0 : r.Template;
  } catch (const std::exception& e) {
    ShowExceptionError("Error reading template for " + ElementCaption(element), e);
    return 0;
  }
}

void TDatabase::SetTemplate(int32_t element, int32_t templ) {
  try {
    TElementInfoGuard info(*this);
    TItemInfo r = ReadItemInfo(element);
    // An unchanged template skips the write, the count and the check of write access, while the
    // window is still told its number.
    if (r.Template != templ) {
      CheckWriteAccess(TWriteKind::Content);
      ++SubsetOperation.ChangedCount;
      IRegistry& templates = Registry(Registries.TemplateRegistry, "template");
      // The record names the new template before the templates count the
      // element, as every change of a named member does.
      const int32_t old = r.Template;
      r.Template = templ;
      WriteItemInfo(element, r);
      // The number that comes back replaces templ, so the window below gets the result of the
      // counting rather than the number passed in.
      templ = CountNamedMember(templates, element, TNamingField::Template, old, templ);
    }
    if (ElementWindowSeam->ElementNo() == element) ElementWindowSeam->SetTemplateMember(templ);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set element template " + Num(element), e);
  }
}

void TDatabase::ApplyCategoryTemplate(int32_t element, int32_t templ, const TCategoryRecord& record) {
  try {
    // templ is the template named by the caller, 0 for none. For a topic with AutoMerge 1 and
    // TopicTemplate 4, templ 0 sets 4 without a question, 4 asks first, and 6 sets 6 without
    // asking. With AutoMerge 0, templ 0 changes nothing and another number is set as given.
    if (templ == 0 && record.AutoMerge == 0) return;
    int32_t candidate = 0;
    switch (GetElementType(element)) {
      case etTopic: candidate = record.TopicTemplate; break;
      case etItem: candidate = record.ItemTemplate; break;
      case etTask: candidate = record.TaskTemplate; break;
      default: break;
    }
    if (templ == 0 && candidate == 0) return;
    if (record.AutoMerge == 1 && templ == candidate && templ != 0) {
      std::string title;
      int32_t position = templ;
      if (Registries.TemplateRegistry) Registries.TemplateRegistry->GetMemberTitle(position, title);
      // No and cancel alike leave the element's template as it was.
      if (AskYesNoCancel("Apply category template?\r\nTemplate=" + title) != mrYes) return;
    }
    SetTemplate(element, templ != 0 ? templ : candidate);
  } catch (const std::exception& e) {
    ShowExceptionError("Error applying category template to " + ElementCaption(element), e);
  }
}

TReferencePass TDatabase::ImposeOrDetachTemplate(int32_t templ, bool impose) {
  try {
    IRegistry& templates = Registry(Registries.TemplateRegistry, "template");
    std::string name;
    int32_t position = templ;
    templates.GetMemberTitle(position, name);
    return VisitUsers(*this, templates, templ, (impose ? "Imposing template: " : "Detaching template: ") + name, 150,
                      [&](int32_t element) {
                        // Imposing and detaching both end with the element naming no template;
                        // imposing also builds the template's components into the element.
                        if (GetTemplate(element) == templ)
                          ApplyTemplateOperation(element, templ, impose ? boImposeTemplate : boDetachTemplate);
                      });
  } catch (const std::exception& e) {
    ShowExceptionError(std::string(impose ? "Error imposing" : "Error detaching") + " template #" + Num(templ), e);
    return TReferencePass::Failed;
  }
}

void TDatabase::ApplyTemplateOperation(int32_t element, int32_t templ, TBranchOperation operation) {
  try {
    if (operation == boDetachTemplate) {
      // Detaching drops the number alone; the element's components stay as they are.
      SetTemplate(element, 0);
      return;
    }
    if (templ == 0) {
      if (operation != boImposeTemplate) {
        ShowError("Cannot merge with empty template");
        return;
      }
      // Imposing without a given template uses the one the element names, and does nothing when it
      // names none. Merging and adding need the template passed in.
      templ = GetTemplate(element);
      if (templ == 0) return;
    }
    IRegistry& templates = Registry(Registries.TemplateRegistry, "template");
    // The template's components lie in compon.dat at the member's slot.
    int32_t slot = templates.GetMemberSlot(templ);
    if (operation != boImposeTemplate) {
      int32_t position = templ;
      // Format 1 marks an item template. Merging or adding passes over an item template for a
      // topic, and any other template for an item, without a message; a task takes either.
      // Imposing does not look at the kind.
      const bool itemTemplate = templates.GetMemberFormat(position) == 1;
      const uint8_t type = GetElementType(element);
      if ((itemTemplate && type == etTopic) || (!itemTemplate && type == etItem)) return;
    }
    ICollectionView* host = ComponentData->Database;
    // Three sets: the template, the element as saved, and the new one built from both. The
    // element's stored components stay as they were until result is saved under its number.
    TComponentData source(host), own(host), result(host);
    source.LoadComponentData(0, "", slot);
    own.LoadElement(element);
    switch (operation) {
      case boImposeTemplate:
        // The template's look with the element's content; the element then
        // keeps no template of its own.
        result.MergeComponentData(source, false);
        result.ImportTemplateContent(own, 1);
        result.ClearExtraMarks(false);
        SetTemplate(element, 0);
        break;
      case boMergeTemplate:
        // Unlike imposing, merging and adding leave the template number in the element's record as
        // it was.
        result.MergeComponentData(source, false);
        result.ImportTemplateContent(own, 0);
        break;
      case boAddTemplate:
        // The element's own data with its parameters, the template's
        // components behind.
        result.MergeComponentData(own, true);
        result.AppendComponentData(source);
        break;
      default:
        throw std::runtime_error("Template operation " + Num(operation) + " does not apply a template");
    }
    result.ParentElement = element;
    result.SetModified(true);
    // The new set counts its members before the old one gives its own up, so a text named by both
    // is counted twice for a while instead of dropping to no use.
    result.RegisterMembers();
    result.Save(element);
    // What the element's own data named goes once the saved slot no longer
    // names it: a crash before leaves a use too many, never a lost text.
    own.UnregisterMembers();
    ++SubsetOperation.ChangedCount;
  } catch (const std::exception& e) {
    ShowExceptionError("Error adding component data for element " + ElementCaption(element), e);
  }
}

}  // namespace kv
