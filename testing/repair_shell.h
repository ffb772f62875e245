#pragma once
// The main window's part in a collection repair, for tests: closing and
// reopening the one collection object of a scratch collection.
#include <string>

#include "foundation/shell_services.h"
#include "testing/fake_services.h"
#include "testing/scratch_collection.h"

namespace kv::testing {

class TRepairShell final : public TNoShell {
 public:
  explicit TRepairShell(TScratchCollection& s) : s_(s), previous_(ShellSeam.Install(this)) {}
  ~TRepairShell() override { ShellSeam.Install(previous_); }
  TRepairShell(const TRepairShell&) = delete;
  TRepairShell& operator=(const TRepairShell&) = delete;
  void CloseCollection() override { s_.Db.CloseCollection(); }
  void OpenCollection(std::string& path, int) override {
    ++Reopened;
    s_.Db.OpenCollection(path, true);
  }
  void GetLastCollectionName(std::string& path) override { path = s_.KnoPath; }
  int Reopened = 0;

 private:
  TScratchCollection& s_;
  IShellServices* previous_;
};

}  // namespace kv::testing
