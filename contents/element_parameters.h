#pragma once
// The element parameters dialog's engine (TElementPars): the scheduling and
// bookkeeping data of one element as the dialog's edits show them, the
// rules that correct what the user types, and Apply, which stores every
// changed value through the collection's own writers (title, comment,
// ordinal, forgetting index, type, A-Factor, next repetition, template)
// and, for a task, through its tasklist (description, value, time, deadline
// function and dates, another tasklist). While the dialog is open the
// task's tasklist is the current one; the previous one comes back after.
//
// The window fills its controls from the fields below, writes typed texts
// back with their Modified flag set, and calls the operations. Nothing is
// written before Apply, and Apply checks the access mode for everything the
// user changed before it writes anything.
#include <cstdint>
#include <string>
#include <vector>

#include "collection/registry_box_entries.h"
#include "foundation/codecs.h"

namespace kv {

class TDatabase;

// Longest span, in days from today, that a chosen next repetition may lie
// ahead.
inline constexpr int32_t MaxParametersInterval = 3000;
inline constexpr double MaxOrdinal = 1000000;

// An entry corrected by the rules: the value stored, and the message the
// user is shown (empty when the entry was taken as typed).
struct TCorrectedEntry {
  double Value = 0;
  std::string Message;
};

// Forgetting index: unreadable counts as 0 (the collection default); below
// 3 (not 0) becomes 3, above 20 becomes 20, each with a message; rounded.
TCorrectedEntry CorrectForgettingIndex(const std::string& entry);
// A-Factor: 0 and 1.0 become 1.01 silently; an unreadable entry or one below
// 1.01 becomes 1.01, above 6.5 becomes 2.0, and 4.0..6.5 stays, each of
// these with a message.
TCorrectedEntry CorrectAFactor(const std::string& entry);
// Ordinal: a number from 0 to 1,000,000; false otherwise.
bool ReadOrdinal(const std::string& entry, double& ordinal);
// The interval that puts the next repetition on the chosen day: at least 1
// and at most MaxParametersInterval days after today.
int32_t IntervalToDay(int32_t today, int32_t lastRepetition, int32_t chosenDay);

// The first box entry named by the text: the same name, else the first that
// begins with it, case aside; nullptr when none.
const TRegistryBoxEntry* BoxEntryNamed(const std::vector<TRegistryBoxEntry>& entries, const std::string& text);

// An edit of the dialog: its text and whether the user changed it.
struct TParsEdit {
  std::string Text;
  bool Modified = false;
};

// The deadline functions of the task page, in the order of their choices.
inline constexpr const char* DeadlineFunctionNames[] = {"None", "Standard", "Post-Date", "Decline", "Post-Decline"};
// The span, in days from today, a deadline or half-time may be set to.
inline constexpr int32_t MinDeadlineDays = -365;
inline constexpr int32_t MaxDeadlineDays = 10000;

class TElementPars {
 public:
  // Fills the fields from the element's record (the element window has
  // saved the element before).
  TElementPars(TDatabase& db, int32_t element);
  ~TElementPars();
  TElementPars(const TElementPars&) = delete;
  TElementPars& operator=(const TElementPars&) = delete;

  // --- State ---
  const int32_t Element;
  int32_t Category = 0;
  int32_t InitialTemplate = 0;
  int32_t Template = 0;
  int32_t TaskPosition = 0;
  int32_t Tasklist = 0;
  bool TypeChanged = false;
  uint8_t ShownType = 0;

  // --- What the controls show ---
  std::string Caption;
  TParsEdit Title, Interval, AFactor, ForgettingIndex, Ordinal, Comment;
  std::string NextRepetition;  // the date the interval gives
  bool AFactorReadOnly = false;
  // Live categories and templates, with the element's selected (-1: none;
  // the template box then shows TemplateText).
  std::vector<TRegistryBoxEntry> Categories, Templates;
  int CategoryIndex = -1, TemplateIndex = -1;
  std::string TemplateText;
  // What the category box shows or the user typed in it; another category
  // than the element's moves the element into that category's branch.
  std::string CategoryText;
  // Which of the type group's choices, the combos and the edits of content
  // (title, comment) the access mode lets the user change.
  bool ContentEditable = false;

  // --- The task page (on while the type shown is a task) ---
  bool TaskPageEnabled = false;
  TParsEdit Description, Value, Time, Priority;
  TDateTime Deadline = 0, HalfTime = 0;
  uint8_t DeadlineFunction = 0;
  bool DatesModified = false;  // deadline, half-time or function
  std::string MaxPriority, PriorityPos, DeadlineText, HalfTimeText, Introduced, IntroducedHint;
  // The live tasklists with the task's selected; TasklistText is what the
  // box shows or what the user typed in it.
  std::vector<TRegistryBoxEntry> Tasklists;
  int TasklistIndex = -1;
  std::string TasklistText;

  // --- Operations ---
  // A choice in the type group (ignored when it is the type shown): the
  // A-Factor changes scale and becomes editable or read-only.
  void ChangeType(uint8_t type);
  // A template chosen in the box (its index): the element window applies it
  // at once when it differs from the element's template.
  void ChooseTemplate(int index);
  // A category chosen in the box (its index): its template for the type
  // shown becomes the template.
  void ChooseCategory(int index);
  // The day the date dialog starts on: last repetition + interval shown,
  // tomorrow when there is none.
  TDateTime NextRepetitionPreset();
  // A date chosen for the next repetition.
  void ChooseNextRepetition(TDateTime date);
  // OK: stores what changed; true when the dialog may close.
  bool Apply();
  // Cancel: a template tried out in the box is taken back.
  void Cancel();
  // "Difficulty": the text of the element's difficulty estimate.
  std::string DifficultyReport();

  // Task page: Enter in an edit recomputes the figures from what changed
  // (value or time, else priority, else the dates); true when it did.
  bool Recalculate();
  void ChooseDeadlineFunction(uint8_t function);
  // The days from today the deadline (or half-time) dialog starts on.
  int32_t DeadlineDays(bool halfTime) const;
  // A deadline (or half-time) chosen that many days from today.
  void ChooseDeadline(bool halfTime, int32_t days);
  // "Revalue": the time becomes the reading time left in the element's text
  // from its read-point, at 1000 characters a unit.
  void Revalue();

 private:
  void Fill();
  void FillTemplates(int32_t templ);
  // Refuses, before anything is written, a change the access mode does not
  // allow; false then (reported).
  bool ChangesAllowed();
  bool ApplyElementData();
  // The category box names another category than the element's.
  bool CategoryChosen() const;
  void MoveToChosenCategory();
  void FillTaskData();
  void ShowTaskValues();
  // Something of the task page to write (numbers, dates, description or
  // another tasklist).
  bool TaskEdited() const;
  bool TasklistChosen() const;
  bool ApplyTaskData();
  void ChangeTasklist();
  void RememberTransferTarget(const std::string& source, const std::string& target);

  TDatabase& db_;
  int32_t lastRepetition_ = 0;
  int32_t interval_ = 0;  // as shown; 0 = not scheduled
  std::string oldDescription_;
  std::string categoryName_;  // of the element's category when the dialog opened
  bool taskEdited_ = false;
  // The current tasklist before the dialog made the task's one current;
  // restored when the dialog goes.
  int32_t previousTasklist_ = 0;
};

}  // namespace kv
