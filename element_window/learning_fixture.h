#pragma once
// What the tests of learning in the element window share: a recording view
// of the learning controls, the knowledge-tree services with a scripted
// interval dialog and a leech filter by lapses, a scripted pending-queue
// dialog, and items and topics built with a question and an answer.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "collection/contents_services.h"
#include "collection/item_info.h"
#include "element_window/el_wind_fixture.h"
#include "element_window/element_actions.h"
#include "element_window/element_window_host.h"
#include "element_window/learning_controller.h"
#include "scheduling/pending_placement.h"
#include "testing/memorized_elements.h"

namespace kv::testing {

class TFakeLearningView final : public ILearningView {
 public:
  std::string CancelCaption, CancelHint;
  bool ComboVisible = false;
  int ComboIndex = -1;
  std::string Date;
  TDisplayButtons Buttons;
  TAccessLayout Layout;
  int Flashes = 0;
  std::vector<bool> Beeps;  // true: the error beep
  std::vector<int> Pauses;  // between the flashes of each series

  void SetRepetitionCancel(const std::string& caption, const std::string& hint) override {
    CancelCaption = caption;
    CancelHint = hint;
  }
  void ShowGradeCombo(bool visible, int index) override {
    ComboVisible = visible;
    ComboIndex = index;
  }
  void SetDatePanel(const std::string& text) override { Date = text; }
  void ApplyButtons(const TDisplayButtons& buttons) override { Buttons = buttons; }
  void ApplyAccessLayout(const TAccessLayout& layout) override { Layout = layout; }
  void FlashWindow(int times, int pauseMs) override {
    Flashes += times;
    Pauses.push_back(pauseMs);
  }
  void Beep(bool error) override { Beeps.push_back(error); }
};

// The knowledge tree's services: the interval dialog answers from a queue
// (nullopt cancels) and records what it was asked; with a leech threshold
// set, an item with that many lapses is a leech (one more counted for a
// semi-leech).
class TScriptedContents final : public TNoContents {
 public:
  struct TAsked {
    int32_t Preset, Min, Max;
  };
  std::deque<std::optional<int32_t>> Intervals;
  std::vector<TAsked> Asked;
  int LeechLapses = 0;  // 0: no leech filter
  std::vector<std::pair<int32_t, int32_t>> MovedToCategory;
  std::vector<int32_t> MadeVisible;

  TScriptedContents() : previous_(ContentsSeam.Install(this)) {}
  ~TScriptedContents() override { ContentsSeam.Install(previous_); }

  bool AskForInterval(int32_t& interval, int32_t min, int32_t max) override {
    Asked.push_back({interval, min, max});
    if (Intervals.empty()) {
      ADD_FAILURE() << "unexpected interval question";
      return false;
    }
    const std::optional<int32_t> answer = Intervals.front();
    Intervals.pop_front();
    if (answer) interval = *answer;
    return answer.has_value();
  }
  const TFilterRecord* LeechFilter() override {
    return LeechLapses > 0 ? reinterpret_cast<const TFilterRecord*>(&LeechLapses) : nullptr;
  }
  bool ElementMatchesFilter(const TItemInfo& info, const TFilterRecord&, bool oneMore) override {
    return info.ElementType == etItem && info.Lapses + (oneMore ? 1 : 0) >= LeechLapses;
  }
  void MoveElementToCategory(int32_t element, int32_t category, bool, int32_t) override {
    MovedToCategory.emplace_back(element, category);
  }
  void MakeVisible(int32_t element, bool) override { MadeVisible.push_back(element); }

 private:
  IContentsServices* previous_;
};

// The pending-queue dialog: records the proposals and answers from a queue
// of positions (nullopt cancels); with none queued it accepts the proposal.
class TScriptedPendingDialog final : public IPendingQueueDialog {
 public:
  struct TShown {
    int32_t Size, Proposed;
  };
  std::vector<TShown> Shown;
  std::deque<std::optional<int32_t>> Answers;

  TScriptedPendingDialog() : previous_(PendingQueueDialogSeam.Install(this)) {}
  ~TScriptedPendingDialog() override { PendingQueueDialogSeam.Install(previous_); }

  bool Execute(TPendingPlacement& placement) override {
    Shown.push_back({placement.Size(), placement.Position()});
    std::string position = placement.PositionText();
    if (!Answers.empty()) {
      const std::optional<int32_t> answer = Answers.front();
      Answers.pop_front();
      if (!answer) return false;
      position = std::to_string(*answer);
    }
    return placement.Ok(position, placement.PositionTyped(position).value_or(placement.PlacementText()));
  }

 private:
  IPendingQueueDialog* previous_;
};

// The main window's part as learning uses it: a response time and the
// sounds played.
class TFakeLearningHost final : public IElementWindowHost {
 public:
  double ResponseTime = 0;
  std::vector<int32_t> Sounds;
  std::vector<int32_t> Postponed;
  int Statistics = 0;

  TFakeLearningHost() : previous_(ElementWindowHostSeam.Install(this)) {}
  ~TFakeLearningHost() override { ElementWindowHostSeam.Install(previous_); }
  double LastResponseTime() override { return ResponseTime; }
  void PlaySoundMember(int32_t member) override { Sounds.push_back(member); }
  void PostponeBranch(int32_t root) override { Postponed.push_back(root); }
  void UpdateStatistics() override { ++Statistics; }

 private:
  IElementWindowHost* previous_;
};

class TLearningFixture : public TElWindFixture {
 protected:
  TLearningFixture() { W().Learning().SetView(&Learn); }
  ~TLearningFixture() override { Db().EndSubsetLearning(); }

  TLearningController& L() { return W().Learning(); }
  TElementActions& A() { return W().Actions(); }

  // Memorized elements with a question and an answer (see
  // MemorizeInThePast); the final drill they joined is emptied.
  std::vector<int32_t> Memorized(const std::vector<TMemorizedSpec>& specs) {
    std::vector<int32_t> elements = MemorizeInThePast(Scratch, specs);
    for (size_t i = 0; i < elements.size(); ++i)
      AddQuestionAndAnswer(elements[i], "Question " + std::to_string(i + 1), "Answer " + std::to_string(i + 1));
    ClearDrill();
    return elements;
  }
  void ClearDrill() {
    Db().FinalDrillQueue->Clear();
    Db().FinalDrillQueue->SaveIfAuto();
  }
  // Question, answer, grade: the window ends on the "Next Repetition" page.
  void AnswerAndGrade(uint8_t grade) {
    L().ShowAnswerClick();
    L().GradeClick(grade);
  }
  bool InDrill(int32_t element) { return Db().FinalDrillQueue->Contains(element); }

  TFakeLearningView Learn;
  TScriptedContents Contents;
  TScriptedPendingDialog PendingDialog;
  TFakeLearningHost LearningHost;
};

}  // namespace kv::testing
