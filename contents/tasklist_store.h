#pragma once
// One tasklist on disk: the task records of <base>.dat (57 bytes each, task
// position p is record p-1; records are only appended, a deleted task keeps
// its record with element and description 0) and the priority order in
// <base>.ptr (a queue file of task positions, saved on every change).
//
// Descriptions are members of the open collection's text registry with the
// task's element as a user. Operations that touch the data file open it
// through a nested bracket (OpenFile/CloseFile) so that a batch shares one
// opening. Failures are reported once, here, with the texts the user knows;
// reading or writing a record fails on the fatal path.
#include <cstdint>
#include <memory>
#include <string>

#include "collection/contents_services.h"
#include "collection/task_record.h"
#include "foundation/queue.h"
#include "platform/record_file.h"

namespace kv {

// The inputs of a change of a task's numbers (ModifyTask). Deadline and
// half-time KeepDate keep the stored date; type KeepType keeps the type.
struct TTaskChange {
  static constexpr double KeepDate = -1;
  static constexpr uint8_t KeepType = 5;
  uint8_t Type = KeepType;
  double Value = 0;
  double Time = 0;
  double Deadline = KeepDate;
  double HalfTime = KeepDate;
};

// What the order shows of a task: its numbers as the priority uses them
// (time at least MinTaskTime, value at most MaxTaskValue, dates made to fit
// the type) and the priority itself.
struct TTaskFigures {
  double Value = 0;
  double Time = 0;
  double Deadline = 0;
  double HalfTime = 0;
  uint8_t Type = 0;
  double Priority = 0;
};
TTaskFigures TaskFigures(const TTaskRecord& record);
// Priority x 1000, rounded, within -2e9 .. 2e9: larger sorts first.
int32_t TaskSortKey(double priority);

class TTasklist final : public ITasklist {
 public:
  // Creates the files when the data file is missing and loads the order.
  explicit TTasklist(const std::string& base);
  ~TTasklist() override;
  TTasklist(const TTasklist&) = delete;
  TTasklist& operator=(const TTasklist&) = delete;

  const std::string& Base() const { return base_; }
  // The file name part of the base: the tasklist's name as the files carry it.
  std::string FileName() const;

  // ITasklist
  int32_t AddTask(int32_t element, const std::string& description, double value, double time) override;
  void DeleteTask(int32_t task) override;
  int32_t GetDescriptionMember(int32_t task) override;
  int32_t GetFirstTaskElement() override { return TopTaskElement(); }
  void ReadTask(int32_t task, TTaskRecord& record) override;
  bool TaskExists(int32_t task) override { return IsTaskValid(task); }
  void WriteTask(int32_t task, const TTaskRecord& record) override;
  TQueue& PriorityQueue() override { return queue_; }

  // Nested opening of the data file: only the call that opened closes.
  void OpenFile(bool& opened);
  void CloseFile(bool opened);
  int32_t RecordCount();
  int32_t TaskCount() const { return queue_.Count(); }
  // True (reported) when p is 0 or beyond the data file.
  bool CheckPosition(int32_t p);

  int32_t GetTaskElement(int32_t p);
  bool IsTaskValid(int32_t p);
  std::string GetTaskDescription(int32_t p);
  int32_t WriteDescription(int32_t p, const std::string& text);
  void ModifyTask(int32_t p, const TTaskChange& change);
  // A number typed by the user; false (nothing written) when unreadable or
  // unchanged.
  bool SetTaskValue(int32_t p, const std::string& text);
  bool SetTaskTime(int32_t p, const std::string& text);
  bool SetTaskPriority(int32_t p, const std::string& text);

  void SortByPriority();
  double TaskPriority(int32_t p);
  // Where a task of that priority would stand in the (sorted) order.
  int32_t PriorityPosition(double priority);
  int32_t TopTaskElement();
  std::string TaskAtPosText(int32_t p);
  // Reports tasks whose element is gone or belongs elsewhere, and deletes
  // those whose element names another position as its task.
  void Verify();

  // The export's detail: 0 descriptions, 1 with priorities, 2 full.
  uint8_t ExportOption = 0;

 private:
  TTaskRecord ReadRaw(int32_t p);
  void CreateFiles();
  std::string base_;
  TQueue queue_;
  TRecordFile<TTaskRecord> file_;
};

}  // namespace kv
