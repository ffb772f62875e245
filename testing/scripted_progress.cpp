/*
 * Hands out progress boxes that write what they show into records kept by the factory. Each record
 * is shared between box and factory, so a test can still read it after the box is destroyed. Polls
 * are counted twice: per box in its record, and in the factory, whose total decides on cancelling.
 */
#include "testing/scripted_progress.h"

#include <gtest/gtest.h>

namespace kv::testing {

class TScriptedProgressView final : public IProgressView {
 public:
  TScriptedProgressView(TScriptedProgress& owner, std::shared_ptr<TProgressViewRecord> record)
      : owner_(owner), record_(std::move(record)) {}
  ~TScriptedProgressView() override { record_->Closed = true; }
  void Show(int cascade) override { record_->Cascade = cascade; }
  void Update(const TProgressDisplay& display) override { record_->Updates.push_back(display); }
  bool PollCancel() override {
    ++record_->Polls;
    return owner_.Poll();
  }

 private:
  // The box polls through this reference, so the factory must outlive the boxes it made.
  TScriptedProgress& owner_;
  std::shared_ptr<TProgressViewRecord> record_;
};

TScriptedProgress::TScriptedProgress() : previous_(ProgressViewSeam.Install(this)) {}

TScriptedProgress::~TScriptedProgress() { ProgressViewSeam.Install(previous_); }

const TProgressDisplay& TScriptedProgress::Last() const {
  static const TProgressDisplay none;
  if (views_.empty() || views_.back()->Updates.empty()) {
    ADD_FAILURE() << "no progress box has shown anything";
    return none;
  }
  return views_.back()->Updates.back();
}

std::unique_ptr<IProgressView> TScriptedProgress::CreateProgressView() {
  views_.push_back(std::make_shared<TProgressViewRecord>());
  return std::make_unique<TScriptedProgressView>(*this, views_.back());
}

bool TScriptedProgress::Poll() {
  ++polls_;
  // The count already includes this poll: with 2 set, polls 1 and 2 go on and the third cancels; 0
  // cancels at the first.
  return cancelAfter_ >= 0 && polls_ > cancelAfter_;
}

}  // namespace kv::testing
