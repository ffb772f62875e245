#pragma once
// The leech manager: what the "Leech Alert!" dialog knows and does when the
// element window presents an item the learner keeps forgetting. The element
// window shows the dialog on UM_ShowLeechAlert; the ways out (forget,
// dismiss, delete, postpone, edit) are posted back to it as messages, so
// that they run after the dialog has closed.
#include <cstdint>
#include <string>

namespace kv {

class TDatabase;
struct TCollectionSettings;

enum TLeechMode : uint8_t {
  lmNone = 0,
  lmShowDialog = 1,
  lmAutoForget = 2,
  lmAutoPostpone = 3,
};

// Days a postponed leech waits, for this run of the program only.
extern int32_t LeechPostponeInterval;
inline constexpr int32_t MinLeechPostponeInterval = 8, MaxLeechPostponeInterval = 300;

// Lapses beyond this count as this many on the dialog's bar.
inline constexpr int MaxLeechLapses = 30;
// An interval of this many days fills the interval bar.
inline constexpr int FullLeechInterval = 3000;

// The part of the lapses bar, from the left, that takes the fill colour:
// 0 at the leech threshold, 1 at 30 lapses.
double LapsesBarFill(int lapses, int threshold);
// The part of the interval bar, from the left, that takes the rest colour:
// ln(interval)/ln(3000), at most all of it.
double IntervalBarRest(int interval);

// Colours as 0xRRGGBB: a full leech in yellow on orange with black labels, a
// semi-leech in red on blue with white labels.
struct TLeechColors {
  uint32_t Fill, Rest, Text;
};
TLeechColors LeechColors(bool fullLeech);

// The three check boxes of the dialog; ticking one clears the other two.
struct TLeechChoices {
  bool AutoPostpone = false, AutoForget = false, SemiLeeches = false;
  enum TBox { boxAutoPostpone, boxAutoForget, boxSemiLeeches };
  void Tick(TBox box, bool checked);
};

// What the dialog needs of the element window.
class ILeechHost {
 public:
  virtual ~ILeechHost() = default;
  virtual void ShowAnswer() = 0;
  // The grade buttons: 5 Bright ... 0 Null.
  virtual void Grade(uint8_t grade) = 0;
  // Stores a graded repetition not stored yet; true when there was one.
  virtual bool CommitRepetition() = 0;
  // The element window's reschedule command for the shown element.
  virtual void Reschedule() = 0;
  virtual void OpenParameters() = 0;
  // Saves the layout of the windows (the dialog's place with it).
  virtual void SaveLayout() = 0;
};

class TLeechManager {
 public:
  // Reads the element's lapses and interval and tests it against the leech
  // filter; the boxes start from the collection's leech settings.
  TLeechManager(TDatabase& db, int32_t element, ILeechHost& host);

  int32_t Element() const { return element_; }
  int Lapses() const { return lapses_; }  // at most 30
  int Interval() const { return interval_; }
  bool FullLeech() const { return fullLeech_; }
  int Threshold() const { return threshold_; }
  std::string LapsesText() const { return "Lapses: " + std::to_string(lapses_); }
  std::string IntervalText() const { return "Interval: " + std::to_string(interval_); }
  double LapsesFill() const { return LapsesBarFill(lapses_, threshold_); }
  double IntervalRest() const { return IntervalBarRest(interval_); }
  TLeechColors Colors() const { return LeechColors(fullLeech_); }

  TLeechChoices Choices;
  bool AnswerShown() const { return answerShown_; }
  bool Graded() const { return graded_; }

  // The commands. Those named "close" end the dialog; their messages go to
  // the element window.
  void ShowAnswer();
  void Grade(uint8_t grade);
  void Continue();        // close; learning goes on when a graded repetition was stored
  void Edit();            // close
  void Forget();          // close
  void Dismiss();         // close
  void Delete();          // close
  void Postpone();        // close
  void Reschedule();      // close
  void Parameters();      // close
  // The interval button: asks for the postponement interval (8..300 days).
  void AskPostponeInterval();
  void SaveLayout();
  // Every way of closing: the boxes set the leech mode and the semi-leech
  // setting of the collection.
  void Close(TCollectionSettings& settings) const;

 private:
  TDatabase& db_;
  int32_t element_;
  ILeechHost& host_;
  int lapses_ = 0;
  int interval_ = 0;
  bool fullLeech_ = true;
  int threshold_ = 5;
  bool answerShown_ = false;
  bool graded_ = false;
};

}  // namespace kv
