#pragma once
// A scripted progress window: records what every box showed and answers the
// polls for cancellation, cancelling after a set number of polls. It installs
// itself on construction.
#include <memory>
#include <vector>

#include "foundation/progress_view.h"

namespace kv::testing {

struct TProgressViewRecord {
  int Cascade = -1;  // as passed to Show; -1 while not shown
  std::vector<TProgressDisplay> Updates;
  int Polls = 0;
  bool Closed = false;  // the box let its window go
};

class TScriptedProgress final : public IProgressViewFactory {
 public:
  TScriptedProgress();
  ~TScriptedProgress() override;

  // The polls after the first n (counted over all boxes) answer Cancel;
  // negative: never cancel (the default).
  void CancelAfterPolls(int n) { cancelAfter_ = n; }
  int Polls() const { return polls_; }

  const std::vector<std::shared_ptr<TProgressViewRecord>>& Views() const { return views_; }
  // What the most recently created box shows now.
  const TProgressDisplay& Last() const;

  std::unique_ptr<IProgressView> CreateProgressView() override;

 private:
  friend class TScriptedProgressView;
  bool Poll();

  int cancelAfter_ = -1;
  int polls_ = 0;
  std::vector<std::shared_ptr<TProgressViewRecord>> views_;
  IProgressViewFactory* previous_;
};

}  // namespace kv::testing
