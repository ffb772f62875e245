/*
 * Gives tests a working tasklist and the means to look at its results. SetUp opens the collection
 * and creates the list, AddTask fills it by way of real elements, and Order, Bytes and At read
 * back the queue or the raw bytes of a file.
 */
#pragma once
// A scratch collection whose tasklists live in real files (the contents
// services stand in ContentsSeam), with the tasklist "Tasks" current.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "collection/database.h"
#include "collection/element_links.h"
#include "collection/task_record.h"
#include "contents/contents_install.h"
#include "contents/tasklist_store.h"
#include "testing/scratch_collection.h"

namespace kv::testing {

class TasklistFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s.Open());
    db.CreateTasklist("Tasks");
    ASSERT_NE(CurrentTasklist, 0);
    ASSERT_NE(List(), nullptr);
  }
  // Looked up on each call, since switching the current tasklist changes what the database holds;
  // a pointer kept across a switch may be stale.
  TTasklist* List() { return dynamic_cast<TTasklist*>(db.Tasklist.get()); }
  // A task element with that description, value and time; its position.
  int32_t AddTask(const std::string& title, double value, double time) {
    const int32_t e = s.AddElement(etTopic, 1, title);
    db.ChangeElementType(e, etTask, false, true);
    int32_t task = 0, tasklist = 0;
    db.GetTaskData(e, task, tasklist);
    // An EXPECT, because the ASSERT macros need a function that returns void.
    EXPECT_NE(task, 0);
    List()->ModifyTask(task, {TTaskChange::KeepType, value, time});
    return task;
  }
  std::vector<int32_t> Order() {
    std::vector<int32_t> order;
    TQueue& q = List()->PriorityQueue();
    // Queue positions count from 1.
    for (int32_t i = 1; i <= q.Count(); ++i) order.push_back(q.GetItem(i));
    return order;
  }
  static std::string Bytes(const std::string& file) {
    // Binary mode keeps CR LF as written; a file that cannot be opened gives an empty string.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  template <class T>
  static T At(const std::string& bytes, size_t offset) {
    // Copied bytewise because the offset need not be aligned for T. The caller must keep offset
    // plus the size of T within the bytes.
    T v{};
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
  }

  // The order of these members matters: the guard holds the address of contents, and the
  // collection, declared after both, is destroyed while they still exist.
  TContentsServices contents;
  TSeamGuard<IContentsServices> guard{ContentsSeam, &contents};
  TScratchCollection s;
  TDatabase& db = s.Db;
};

}  // namespace kv::testing
