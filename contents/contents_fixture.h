#pragma once
// A small knowledge tree for the tests of the tree window and its model:
//   1 root
//   +- 2 "Alpha"     +- 3 "Alpha one", 4 "Alpha two"
//   +- 5 "Beta"      +- 6 "Beta one"   +- 7 "Beta one deep"
//   +- 8 "Gamma"
// and a model tester that turns its complaints into test failures.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QString>
#include <string>
#include <vector>

#include "contents/contents.h"
#include "foundation/element_window_services.h"
#include "testing/scratch_collection.h"

namespace kv::testing {

// An element window that only records the elements it is sent to.
class TShownElements final : public TNoElementWindow {
 public:
  std::vector<int32_t> Shown;
  int32_t Current = 0;
  void GoToElement(int32_t e) override {
    Shown.push_back(e);
    Current = e;
  }
  int32_t ElementNo() override { return Current; }
};


// A tree window's view that does nothing; a test overrides what it watches.
// The branch options dialog is accepted with the options in Chosen.
class TQuietContentsView : public IContentsView {
 public:
  TBranchOptions Chosen;
  void SetExpanded(const QModelIndex&, bool) override {}
  void ResetMultiSelection() override {}
  void SetCaption(const std::string&) override {}
  void SetDataText(const std::string&) override {}
  bool IsActive() override { return true; }
  void BringToFront(bool) override {}
  bool CloseFindDialog() override { return false; }
  void ShowEditPage() override {}
  void CloseWindow() override {}
  void FocusTree() override {}
  void ChooseFont() override {}
  void ShowPostponeDialog(const TPostponeData&) override {}
  void ShowMercy(const std::vector<int32_t>&) override {}
  void EditNode(const QModelIndex&) override {}
  bool ShowBranchOptions(TBranchOperation, TBranchOptions& options) override {
    options = Chosen;
    return true;
  }
};

class TSmallTree {
 public:
  TSmallTree() {
    EXPECT_TRUE(S.Open());
    Alpha = S.AddElement(etTopic, 1, "Alpha");
    AlphaOne = S.AddElement(etItem, Alpha, "Alpha one");
    AlphaTwo = S.AddElement(etItem, Alpha, "Alpha two");
    Beta = S.AddElement(etTopic, 1, "Beta");
    BetaOne = S.AddElement(etTopic, Beta, "Beta one");
    BetaDeep = S.AddElement(etItem, BetaOne, "Beta one deep");
    Gamma = S.AddElement(etTask, 1, "Gamma");
  }
  // The elements pending as the program leaves new elements, and the totals
  // counting the items: the tree passes the consistency check.
  void MakeConsistent() {
    for (int32_t e : {Alpha, AlphaOne, AlphaTwo, Beta, BetaOne, BetaDeep, Gamma}) S.Db.PendingQueue->Add(e, false);
    S.Db.DataRecord.TotalItems = 3;
  }
  TScratchCollection S;
  int32_t Alpha, AlphaOne, AlphaTwo, Beta, BetaOne, BetaDeep, Gamma;
};

// Collects what QAbstractItemModelTester reports; a test expects it empty.
class TModelComplaints {
 public:
  TModelComplaints() {
    Current() = this;
    previous_ = qInstallMessageHandler(&Handler);
  }
  ~TModelComplaints() {
    qInstallMessageHandler(previous_);
    Current() = nullptr;
  }
  std::vector<std::string> Messages;

 private:
  static TModelComplaints*& Current() {
    static TModelComplaints* current = nullptr;
    return current;
  }
  static void Handler(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && Current() != nullptr && text.contains("FAIL"))
      Current()->Messages.push_back(text.toStdString());
  }
  QtMessageHandler previous_;
};

}  // namespace kv::testing
