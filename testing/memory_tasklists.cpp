/*
 * Tasklists that work on records and a queue in memory. OpenTasklist finds or makes the store for
 * a base file name and returns a tasklist that only refers to it, so the data outlasts each
 * tasklist but not the TMemoryContents owning it. Adding a task, or deleting one with a
 * description, needs an open Database with a text registry.
 */
#include "testing/memory_tasklists.h"

#include <stdexcept>

#include "collection/database.h"
#include "foundation/clock.h"

namespace kv::testing {

namespace {
class TMemoryTasklist final : public ITasklist {
 public:
  explicit TMemoryTasklist(TMemoryTasklistStore& store) : store_(store) {}

  int32_t AddTask(int32_t element, const std::string& description, double value, double time) override {
    TTaskRecord r{};
    r.Element = element;
    r.Value = value;
    r.Time = time;
    r.DateAdded = Now();
    r.Description = Database->Registries.TextRegistry->AddItem(description.empty() ? "-" : description, element);
    store_.Records.push_back(r);
    // The new size is the new task's number, as tasks count from 1.
    const auto task = static_cast<int32_t>(store_.Records.size());
    store_.Queue.Add(task, false);
    return task;
  }
  // The record stays in place with its fields cleared, so later tasks keep their numbers.
  void DeleteTask(int32_t task) override {
    TTaskRecord& r = At(task);
    store_.Queue.Remove(task);
    // Copies are passed because RemoveMemberUser takes references it may change.
    int32_t member = r.Description, user = r.Element;
    if (member != 0) Database->Registries.TextRegistry->RemoveMemberUser(member, user);
    r.Element = r.Description = 0;
  }
  int32_t GetDescriptionMember(int32_t task) override { return At(task).Description; }
  int32_t GetFirstTaskElement() override {
    return store_.Queue.Count() > 0 ? At(store_.Queue.GetItem(1)).Element : 0;
  }
  void ReadTask(int32_t task, TTaskRecord& record) override { record = At(task); }
  // The range is tested first because At throws outside it; a description of 0 marks a deleted
  // task.
  bool TaskExists(int32_t task) override {
    return task >= 1 && task <= static_cast<int32_t>(store_.Records.size()) && At(task).Description != 0;
  }
  void WriteTask(int32_t task, const TTaskRecord& record) override { At(task) = record; }
  TQueue& PriorityQueue() override { return store_.Queue; }

 private:
  TTaskRecord& At(int32_t task) {
    if (task < 1 || task > static_cast<int32_t>(store_.Records.size()))
      throw std::out_of_range("No task #" + std::to_string(task));
    return store_.Records[static_cast<size_t>(task - 1)];
  }
  TMemoryTasklistStore& store_;
};
}  // namespace

TMemoryContents::TMemoryContents() : previous_(ContentsSeam.Install(this)) {}
TMemoryContents::~TMemoryContents() { ContentsSeam.Install(previous_); }

std::unique_ptr<ITasklist> TMemoryContents::OpenTasklist(const std::string& baseFileName) {
  Opened.push_back(baseFileName);
  auto& store = Stores[baseFileName];
  // A name asked for the first time yields a null entry, filled here.
  if (!store) store = std::make_unique<TMemoryTasklistStore>();
  return std::make_unique<TMemoryTasklist>(*store);
}

}  // namespace kv::testing
