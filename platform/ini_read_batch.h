#pragma once
// Many reads of one settings file in a row (a whole file read key by key at
// opening) that take the file as it was when the batch began: every
// TIniFile operation looks whether its file changed on disk, one stat per
// key; within a batch it looks once, when the batch begins. Batches nest
// and belong to the thread that made them; nothing written in a batch is
// lost, but a change another writer makes during it is seen only after it.
#include "platform/ini_file.h"

namespace kv {

class TIniReadBatch {
 public:
  explicit TIniReadBatch(const TIniFile& ini);
  ~TIniReadBatch();
  TIniReadBatch(const TIniReadBatch&) = delete;
  TIniReadBatch& operator=(const TIniReadBatch&) = delete;

 private:
  const TIniFile& ini_;
};

}  // namespace kv
