/*
 * Keeps the records of one tasklist and the order they stand in. A position from the queue leads
 * to a record, and the record leads to its element and to its description in the text registry.
 * Operations hold a TOpening while they work, so that nested calls share one open file, and many
 * of them turn an exception into a message and a fallback value. Changing a task's numbers does
 * not move it in the order: SortByPriority has to run before the order is relied on.
 */
#include "contents/tasklist_store.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "collection/database.h"
#include "foundation/clock.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/shell_services.h"
#include "scheduling/task_priority.h"
#include "foundation/text_utils.h"

namespace fs = std::filesystem;

namespace kv {

namespace {

// Throws instead of returning null; the callers here run inside try blocks that report it with
// their own text.
IRegistry& Texts() {
  if (!Database || !Database->Registries.TextRegistry) throw std::runtime_error("No text registry");
  return *Database->Registries.TextRegistry;
}

// The data file stays open for the length of one operation (or of the
// outermost of nested ones).
class TOpening {
 public:
  // When an outer bracket already has the file open, opened_ stays false and the destructor leaves
  // the file alone. Opening can fail with a report, so users still test IsOpen.
  explicit TOpening(TTasklist& list) : list_(list) { list_.OpenFile(opened_); }
  ~TOpening() { list_.CloseFile(opened_); }
  TOpening(const TOpening&) = delete;
  TOpening& operator=(const TOpening&) = delete;

 private:
  TTasklist& list_;
  bool opened_ = false;
};

// A number typed in a cell; false when it cannot be read.
bool ReadStoredNumber(const std::string& text, double& value) {
  int code = 0;
  ValDecimal(text, value, code);
  // NaN and infinity are refused as well, since they would spoil the priority computed from them.
  return code == 0 && std::isfinite(value);
}

}  // namespace

// Works on copies, so the stored record keeps its own numbers. The dates are fitted to the type
// first, because the priority is computed from them.
TTaskFigures TaskFigures(const TTaskRecord& record) {
  TTaskFigures f;
  f.Value = record.Value;
  f.Time = record.Time;
  f.Deadline = record.Deadline;
  f.HalfTime = record.HalfTime;
  f.Type = record.DeadlineType;
  AdjustDeadlineAndHalfTime(f.Deadline, f.HalfTime, f.Type);
  f.Priority = ComputeTaskPriority(f.Value, f.Time, f.Type, f.Deadline, f.HalfTime);
  return f;
}

// Priority 2.5 gives key 2500, so priorities that differ by less than about 0.001 can share a key.
// The limit is applied before rounding and lies within the 32-bit range, so a huge priority cannot
// overflow the conversion.
int32_t TaskSortKey(double priority) {
  constexpr double limit = 2e9;
  // A damaged record (no number) sorts last rather than anywhere.
  if (std::isnan(priority)) return static_cast<int32_t>(-limit);
  return static_cast<int32_t>(std::llround(std::clamp(priority * 1000, -limit, limit)));
}

// ---- files ---------------------------------------------------------------------------------

TTasklist::TTasklist(const std::string& base) : base_(base), queue_(base + ".ptr", true) {
  // A missing data file also empties an order that was loaded from the queue file, since its
  // positions would lead to no records.
  if (!fs::exists(base_ + ".dat")) CreateFiles();
}

TTasklist::~TTasklist() {
  // An exception that left a destructor would end the program, so failures are reported here.
  try {
    if (file_.IsOpen()) file_.Close();
    queue_.SaveIfAuto();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot close files " + base_ + ".*", e);
  }
}

std::string TTasklist::FileName() const { return fs::path(base_).filename().string(); }

void TTasklist::CreateFiles() {
  try {
    fs::create_directories(fs::path(base_).parent_path());
    TRecordFile<TTaskRecord> data;
    data.Create(base_ + ".dat");
    data.Close();
    queue_.Clear();
    queue_.SaveIfAuto();  // an empty order has no file
  } catch (const std::exception& e) {
    ShowExceptionError("Error creating tasklist files:\r\n" + base_, e);
  }
}

// Reports through opened whether this very call opened the file; the same flag must go back to
// CloseFile. An inner call gets false and so cannot close the file under its caller.
void TTasklist::OpenFile(bool& opened) {
  opened = false;
  if (file_.IsOpen()) return;
  try {
    file_.Open(base_ + ".dat");
    opened = true;
  } catch (const std::exception& e) {
    ShowFatalError("Cannot open files " + base_ + ".*", e);
  }
}

void TTasklist::CloseFile(bool opened) {
  if (!opened || !file_.IsOpen()) return;
  try {
    file_.Close();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot close files " + base_ + ".*", e);
  }
}

int32_t TTasklist::RecordCount() {
  // With the file closed, the count is taken from the file on disk, so no opening is needed to
  // check a position.
  const int64_t n = file_.IsOpen() ? file_.RecordCount() : RecordCountOfFile<TTaskRecord>(base_ + ".dat");
  return static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
}

// True means the position is bad, so callers leave on true. With 3 records, positions 1 to 3 pass,
// while 0 and 4 each bring a message.
bool TTasklist::CheckPosition(int32_t p) {
  if (p <= 0) {
    ShowError("Cannot access task at position #" + Num(p));
    return true;
  }
  const int32_t count = RecordCount();
  if (p > count) {
    ShowError("Task position beyond the end of taskinfo file\r\nPosition: #" + Num(p) + "\r\nFile size: " + Num(count));
    return true;
  }
  return false;
}

// ---- records -------------------------------------------------------------------------------

TTaskRecord TTasklist::ReadRaw(int32_t p) {
  // Makes no range check of its own: callers test the position first. It throws so that each
  // caller can report in its own words.
  TOpening open(*this);
  if (!file_.IsOpen()) throw std::runtime_error("The task file is not open");
  return file_.Read(p - 1);
}

void TTasklist::ReadTask(int32_t task, TTaskRecord& record) {
  // Cleared first, so after a bad position the caller sees element 0, which the SetTask methods
  // take as no task.
  record = TTaskRecord{};
  if (CheckPosition(task)) return;
  try {
    record = ReadRaw(task);
    // The packed record's fields are copied out: they are not aligned.
    TDateTime deadline = record.Deadline, halfTime = record.HalfTime;
    // The fitted dates go into the caller's copy, not into the file. ModifyTask reads the raw
    // record instead and so keeps the dates as stored.
    AdjustDeadlineAndHalfTime(deadline, halfTime, record.DeadlineType);
    record.Deadline = deadline;
    record.HalfTime = halfTime;
  } catch (const std::exception& e) {
    ShowFatalError("Cannot read task data for task #" + Num(task), e);
  }
}

void TTasklist::WriteTask(int32_t task, const TTaskRecord& record) {
  if (CheckPosition(task)) return;
  try {
    TOpening open(*this);
    if (!file_.IsOpen()) throw std::runtime_error("The task file is not open");
    file_.Write(task - 1, record);
  } catch (const std::exception& e) {
    ShowFatalError("Cannot write task data for task #" + Num(task), e);
  }
}

int32_t TTasklist::AddTask(int32_t element, const std::string& description, double value, double time) {
  try {
    TOpening open(*this);
    if (!file_.IsOpen()) throw std::runtime_error("The task file is not open");
    // With 3 records the new task gets position 4, which is record 3 in the file.
    const int32_t p = RecordCount() + 1;
    TTaskRecord r{};
    r.Element = element;
    r.Value = value;
    r.Time = time;
    r.DateAdded = Now();
    // The record has to be in the file before WriteDescription runs, because that method refuses a
    // position beyond the end or a record without an element.
    file_.Write(p - 1, r);
    queue_.Add(p, false);
    WriteDescription(p, description);
    return p;
  } catch (const std::exception& e) {
    ShowExceptionError("Error adding new task\r\n" + description, e);
    return 0;
  }
}

void TTasklist::DeleteTask(int32_t task) {
  try {
    // Taken out of the order before the position is checked, so an entry that points outside the
    // file can still be removed.
    queue_.Remove(task);
    if (CheckPosition(task)) return;
    TOpening open(*this);
    TTaskRecord r = ReadRaw(task);
    // Both numbers are kept aside because the registry needs them after the record has been
    // cleared. The record itself stays, so the positions of later tasks do not shift.
    const int32_t described = r.Description, element = r.Element;
    r.Element = 0;
    r.Description = 0;
    file_.Write(task - 1, r);
    // The description lets the element go once no record names it.
    if (described != 0 && element != 0) {
      int32_t member = described, user = element;
      Texts().RemoveMemberUser(member, user);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error deleting task #" + Num(task), e);
  }
}

// A deleted task gives 0, whereas a bad position or a failed read gives 1, so the two outcomes
// differ.
int32_t TTasklist::GetTaskElement(int32_t p) {
  try {
    if (CheckPosition(p)) return 1;
    return ReadRaw(p).Element;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot read task #" + Num(p) + " element number", e);
    return 1;
  }
}

// Tests the range without a message, unlike CheckPosition, so it suits positions that may well be
// wrong. A deleted task counts as invalid because its element is 0.
bool TTasklist::IsTaskValid(int32_t p) {
  try {
    if (p <= 0 || p > RecordCount()) return false;
    return ReadRaw(p).Element != 0;
  } catch (const std::exception& e) {
    ShowFatalError("Cannot verify task #" + Num(p), e);
    return false;
  }
}

int32_t TTasklist::GetDescriptionMember(int32_t task) {
  try {
    // Position 0 returns quietly; CheckPosition would report it.
    if (task == 0 || CheckPosition(task)) return 0;
    return ReadRaw(task).Description;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get task description pointer for Task #" + Num(task), e);
    return 0;
  }
}

std::string TTasklist::GetTaskDescription(int32_t p) {
  try {
    if (!IsTaskValid(p)) return "Task";
    TOpening open(*this);
    TTaskRecord r = ReadRaw(p);
    int32_t member = r.Description;
    std::string text;
    // The lookup may change member, which is why it gets a copy that can be compared with the
    // record afterwards.
    Texts().GetMemberName(member, text);
    if (member != r.Description && member != 0) {
      // The member was redirected: the record follows it.
      r.Description = member;
      file_.Write(p - 1, r);
      ShowInformation("Modifying task description\r\nNew description: " + text +
                      "\r\nNew description pointer: " + Num(member));
    }
    return text;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot read task description of task #" + Num(p), e);
    return "Task";
  }
}

int32_t TTasklist::WriteDescription(int32_t p, const std::string& text) {
  try {
    if (!IsTaskValid(p)) return 0;
    TOpening open(*this);
    TTaskRecord r = ReadRaw(p);
    // An empty text is stored as "-", so the registry member and the element title are not blank.
    const std::string description = text.empty() ? "-" : text;
    // A first description is named by the record before it counts the
    // element, so that a kill between leaves no use the records do not hold.
    const int32_t member = r.Description != 0 ? Texts().ReassignUser(r.Description, description, r.Element)
                                              : Texts().AddUsedItem(description, r.Element, [&](int32_t position) {
                                                  r.Description = position;
                                                  file_.Write(p - 1, r);
                                                });
    ShellSeam->SetElementTitle(r.Element, description);
    r.Description = member;
    // The callback has already stored a first description; for a reassigned one, this write is
    // what puts the new member into the record.
    file_.Write(p - 1, r);
    return member;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write task description: " + text, e);
    return 0;
  }
}

void TTasklist::ModifyTask(int32_t p, const TTaskChange& change) {
  try {
    if (CheckPosition(p)) return;
    TOpening open(*this);
    TTaskRecord r = ReadRaw(p);
    // Value and time have no keep marker: they are overwritten each time, so a caller changing one
    // must pass the current value of the other.
    r.Value = change.Value;
    r.Time = change.Time;
    if (change.Deadline != TTaskChange::KeepDate) r.Deadline = change.Deadline;
    if (change.HalfTime != TTaskChange::KeepDate) r.HalfTime = change.HalfTime;
    if (change.Type != TTaskChange::KeepType) r.DeadlineType = change.Type;
    file_.Write(p - 1, r);
    // Ordinals order tasks wherever elements are ordered by them.
    if (r.Element != 0 && Database && Database->CollectionOpen) {
      Database->SetOrdinal(r.Element, TaskFigures(r).Priority);
      ContentsSeam->ParamsShowElementData(r.Element);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write task description", e);
  }
}

bool TTasklist::SetTaskValue(int32_t p, const std::string& text) {
  double value = 0;
  if (!ReadStoredNumber(text, value)) return false;
  TTaskRecord r{};
  ReadTask(p, r);
  // Also leaves when the number is unchanged, which spares a write and an update of the element's
  // ordinal.
  if (r.Element == 0 || value == r.Value) return false;
  ModifyTask(p, {TTaskChange::KeepType, value, r.Time});
  return true;
}

bool TTasklist::SetTaskTime(int32_t p, const std::string& text) {
  double time = 0;
  if (!ReadStoredNumber(text, time)) return false;
  TTaskRecord r{};
  ReadTask(p, r);
  if (r.Element == 0 || time == r.Time) return false;
  // Passes on the type and dates as ReadTask fitted them, so those dates are stored along with the
  // new time.
  ModifyTask(p, {r.DeadlineType, r.Value, time, r.Deadline, r.HalfTime});
  return true;
}

bool TTasklist::SetTaskPriority(int32_t p, const std::string& text) {
  double priority = 0;
  if (!ReadStoredNumber(text, priority)) return false;
  TTaskRecord r{};
  ReadTask(p, r);
  if (r.Element == 0) return false;
  const double current = TaskFigures(r).Priority;
  // A task of value 0 (top priority) has no value to scale.
  if (priority == current || current == 0 || r.Value == 0) return false;
  // A priority is changed by scaling the value. With value 10, time 2 and priority 5, typing 2.5
  // stores 2.5 * 10 / 5 = 5, and 5 / 2 is the 2.5 asked for. The test above keeps the divisor from
  // being 0.
  ModifyTask(p, {TTaskChange::KeepType, priority * r.Value / current, r.Time});
  return true;
}

// ---- order ---------------------------------------------------------------------------------

void TTasklist::SortByPriority() {
  try {
    TOpening open(*this);
    const int32_t n = queue_.Count();
    if (n == 0) return;
    // One read of the whole file beats one read per queued task.
    std::vector<TTaskRecord> records(static_cast<size_t>(RecordCount()));
    if (!records.empty()) file_.ReadRange(0, static_cast<int64_t>(records.size()), records.data());
    TQueue keys("", false);
    keys.SetCount(n);
    for (int32_t i = 1; i <= n; ++i) {
      const int32_t p = queue_.GetItem(i);
      // An entry that points outside the file gets the lowest key and sinks to the end instead of
      // being read out of bounds.
      const bool inFile = p >= 1 && p <= static_cast<int32_t>(records.size());
      keys.SetItem(i, inFile ? TaskSortKey(TaskFigures(records[static_cast<size_t>(p - 1)]).Priority)
                             : TaskSortKey(NAN));
    }
    // Key i belongs to queue item i, so the keys must be filled for the whole queue before
    // sorting.
    queue_.SortQueue(keys);
    queue_.SaveIfAuto();
  } catch (const std::exception& e) {
    ShowExceptionError("Error sorting tasklist " + base_, e);
  }
}

double TTasklist::TaskPriority(int32_t p) {
  TTaskRecord r{};
  ReadTask(p, r);
  const double priority = TaskFigures(r).Priority;
  // A computed 0 is replaced by the maximum, so PriorityPosition compares such a task as a top
  // one.
  return priority == 0 ? MaxTaskPriority : priority;
}

int32_t TTasklist::PriorityPosition(double priority) {
  try {
    const int32_t n = queue_.Count();
    if (n == 0) return 1;
    TOpening open(*this);
    int32_t lo = 1, hi = n, mid = 1;
    while (lo + 1 < hi) {
      mid = lo + (hi - lo) / 2;
      // The halving relies on an order that runs from high to low priority. A smaller priority
      // continues in the later part, an equal one in the earlier part.
      if (priority < TaskPriority(queue_.GetItem(mid)))
        lo = mid;
      else
        hi = mid;
    }
    return mid;
  } catch (const std::exception& e) {
    ShowExceptionError("Error locating priority position", e);
    return 1;
  }
}

int32_t TTasklist::TopTaskElement() {
  // Sorting first makes the answer current, but it also means that asking for the top task can
  // rewrite the saved order. An empty list gives 0.
  SortByPriority();
  return queue_.Count() > 0 ? GetTaskElement(queue_.GetItem(1)) : 0;
}

std::string TTasklist::TaskAtPosText(int32_t p) { return "Task at Pos=" + Num(p) + ": " + GetTaskDescription(p); }

}  // namespace kv
