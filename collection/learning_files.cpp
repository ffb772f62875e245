// The learning files held open for the session of an open collection: a
// repetition or an addition then opens, resolves and closes no file.
#include <filesystem>
#include <utility>

#include "collection/database.h"
#include "collection/record_mappings.h"
#include "collection/retention_record.h"
#include "collection/scheduling_services.h"
#include "foundation/errors.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// A record file that could not be held is simply left to the operations
// that open it for themselves (and report what fails then).
template <class R>
void HoldRecordFile(TRecordFile<R>& file, const std::string& path) {
  if (!Exists(path)) return;
  try {
    file.Open(path);
  } catch (const std::exception&) {
  }
}

}  // namespace

void TDatabase::HoldLearningFiles() {
  // Missing files are made by the operations that need them, as before.
  const auto hold = [this](const char* relative, bool& opened, auto open) {
    if (opened || !Exists(CollectionFile(relative))) return;
    try {
      (this->*open)(opened);
    } catch (const std::exception&) {
      opened = false;  // reported by the open call
    }
  };
  hold("info\\elinfo.dat", held_.ElementInfo, &TDatabase::OpenElementInfoFile);
  hold("info\\contents.dat", held_.Contents, &TDatabase::OpenContentsFile);
  hold("info\\workload.dat", held_.Workload, &TDatabase::OpenWorkloadFile);
  hold("info\\RepHist.dat", held_.History, &TDatabase::OpenRepHist);
  HoldRecordFile(RetentionFile, CollectionFile(std::string("info\\") + RetentionFileName));
  HoldRecordFile(BackRetentionFile, CollectionFile(std::string("info\\") + BackRetentionFileName));
  TMappedRecord& mappedOptimization = RecordMappingsOf(*this).Optimization;
  mappedOptimization.Unmap();
  if (!IsReadOnly()) {
    const std::string optimization = CollectionFile("info\\kv8opt.dat");
    // Only a file of the record's size is written in place; any other is
    // replaced whole by the scheduling module.
    if (FileSizeOf(std::filesystem::path(optimization)) == static_cast<int64_t>(SchedulingServicesSeam->OptimizationRecordSize())) {
      try {
        OptimizationFile = TFileHandle::Open(optimization, TOpenMode::ReadWrite);
        // What it holds, so that a repetition writes only the cells it changes.
        OptimizationOnDisk.resize(OptimizationDataSize);
        OptimizationFile.ReadAt(0, OptimizationOnDisk.data(), OptimizationOnDisk.size());
        // Changed in its mapping where it can be: a write per run of cells
        // would cost more than the repetition.
        mappedOptimization.Map(OptimizationFile, OptimizationDataSize);
      } catch (const std::exception&) {
        OptimizationOnDisk.clear();
      }
    }
  }
  // The collection's lock and the held handles make these objects the only
  // writers of their files: the records a repetition or an addition reads
  // again and again (its element, its days, the day's retention, the parent
  // and the last child in the tree) are kept in memory.
  for (TRecordFileBase* file : LearningRecordFiles()) file->KeepRecentRecords(RecentRecordsKept);
  // Those a repetition or an addition rewrites are mapped, where they can
  // be: reading or rewriting one of their records is then a copy, not a
  // system call.
  TRecordFileBase* const rewritten[] = {&ElementInfoFile, &ContentsFile, &WorkloadFile, &RetentionFile,
                                        &BackRetentionFile};
  if (!IsReadOnly())
    for (TRecordFileBase* file : rewritten) file->MapRecords(true);
  for (IRegistry* registry : RegistriesOfAdditions()) {
    try {
      registry->HoldFiles();  // a failure is reported there
    } catch (const std::exception&) {
    }
  }
  ReleasePendingQueueFile();
  if (PendingQueue) {
    PendingQueue->HoldFile();
    heldPendingQueue_ = PendingQueue.get();
  }
}

void TDatabase::ReleasePendingQueueFile() {
  // Only the queue still in place is the one held: one put in its place
  // holds nothing, and the one it replaced is gone.
  if (heldPendingQueue_ && heldPendingQueue_ == PendingQueue.get()) PendingQueue->ReleaseFile();
  heldPendingQueue_ = nullptr;
}

std::vector<IRegistry*> TDatabase::RegistriesOfAdditions() const {
  std::vector<IRegistry*> list;
  for (IRegistry* registry : {Registries.TextRegistry.get(), Registries.CommentRegistry.get(),
                              Registries.CategoryRegistry.get(), Registries.TemplateRegistry.get(),
                              Registries.TasklistRegistry.get()})
    if (registry) list.push_back(registry);
  return list;
}

// A registry let go without this (replaced, freed) closes its files itself.
void TDatabase::ReleaseRegistryFiles() {
  for (IRegistry* registry : RegistriesOfAdditions()) registry->ReleaseFiles();
}

std::vector<TRecordFileBase*> TDatabase::LearningRecordFiles() {
  return {&ElementInfoFile, &ContentsFile, &WorkloadFile, &RetentionFile, &BackRetentionFile};
}

void TDatabase::ReleaseLearningFiles() {
  ReleasePendingQueueFile();
  ReleaseRegistryFiles();
  for (TRecordFileBase* file : LearningRecordFiles()) {
    file->KeepRecentRecords(0);
    file->MapRecords(false);
  }
  CloseElementInfoFile(std::exchange(held_.ElementInfo, false));
  CloseContentsFile(std::exchange(held_.Contents, false));
  CloseWorkloadFile(std::exchange(held_.Workload, false));
  CloseRepHist(std::exchange(held_.History, false));
  const auto close = [](auto& file, const char* name) {
    try {
      if (file.IsOpen()) file.Close();
    } catch (const std::exception& e) {
      ShowExceptionError(std::string("Cannot close ") + name, e);
    }
  };
  close(RetentionFile, RetentionFileName);
  close(BackRetentionFile, BackRetentionFileName);
  RecordMappingsOf(*this).Optimization.Unmap();
  close(OptimizationFile, "kv8opt.dat");
  OptimizationOnDisk.clear();
}

}  // namespace kv
