/*
 * Decides whether learning data from a file may replace an element's stored record, and fills in
 * the repetitions that lead from one to the other. IntegrateRepetitionData leads through it: the
 * decision comes first and may rewrite the incoming record, then type and status are checked, then
 * a first repetition is added or the gap between the two dates is replayed. Both of these pass the
 * history's head through Record and must put it into the element's record before IntegrateElement
 * stores that.
 */
#include "exchange/xml_learning_merge.h"

#include <algorithm>
#include <cmath>

#include "collection/database.h"
#include "collection/repetition_history.h"
#include "foundation/day_numbers.h"
#include "foundation/errors.h"
#include "foundation/number_format.h"
#include "foundation/rounding.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {

// Far more steps than any real history between two repetitions holds.
constexpr int MaxReconstructedRepetitions = 1000;

}  // namespace

// Rises from 0 at x = 0 through 0.5 at x = k towards 1, so with k = 30 a lead of 90 days gives
// 0.75.
double SaturationShare(double x, double k) { return x / (x + k); }

TUpdateAdvice RepetitionUpdateAdvice(const TItemInfo& old, const TItemInfo& updated) {
  const double d = old.LastRepetition, e = updated.LastRepetition;
  const double f = old.Repetitions, g = updated.Repetitions, h = old.Lapses, l = updated.Lapses;
  const double b = old.Interval, c = updated.Interval;
  TUpdateAdvice a;
  a.Recency = e > d ? 0.5 + 0.5 * SaturationShare(e - d, 30) : 0.5 - 0.5 * SaturationShare(d - e, 30);
  const double u = b + 10, v = c + 10, C = u / v + v / u - 2;
  // C is 0 for equal intervals and grows with their ratio in either direction. A slightly longer
  // new interval thus scores near 1, an equal one 0, and a shorter one more the further it falls:
  // 50 to 15 gives C = 60/25 + 25/60 - 2 = 0.82, and 0.82 / 2.12 = 0.39.
  a.IntervalBoost = b < c ? 1 - SaturationShare(C, 1.5) : SaturationShare(C, 1.3);
  // With equal lapses, one repetition more scores 1 and three more 0.5, while an unchanged count
  // of 5 scores only 0.12. With different lapses the new count alone is judged: 1 scores 1, 5
  // scores 0.5.
  if (l == h) a.Sequence = g > f ? 1 - SaturationShare(g - f - 1, 2) : 0.35 * (1 - SaturationShare(g - 1, 2));
  else a.Sequence = 1 - SaturationShare(g - 1, 4);
  a.Advice = 0.35 * a.Recency + 0.25 * a.IntervalBoost + 0.4 * a.Sequence;
  return a;
}

// On return u is the new interval divided by the used one, at most 60. A first repetition takes
// the interval itself as u, and a failing grade or a used interval of 0 leaves both values as they
// came.
void ProtectInterval(int32_t used, int32_t oldInterval, int32_t& interval, uint8_t forgettingIndex, uint8_t grade,
                     int32_t repetitions, double& u) {
  if (repetitions == 1) {
    u = interval;
    return;
  }
  if (!((grade >= 3 && grade <= 5) || grade == 255) || used <= 0) return;
  const int32_t before = interval;
  if (grade <= 5 && forgettingIndex < 10 && forgettingIndex > 0)
    interval = static_cast<int32_t>(
        RoundHalfEven(std::log(1 - forgettingIndex / 100.0) / std::log(0.9) * interval));
  u = static_cast<double>(interval) / used;
  if (u > 1.7) {
    u = 1.7;
    interval = static_cast<int32_t>(RoundHalfEven(1.7 * used));
  }
  if (u < 1.03) ShowInformation("Warning! Very low U-Factor: " + FormatFloat("0.###", u));
  // This comes after the cap and may lift the factor above 1.7 again: used 10, old 30 and new 12
  // give 21 days, so u is computed afresh below.
  if (interval < oldInterval) interval = static_cast<int32_t>(RoundHalfEven((oldInterval + interval) / 2.0));
  if (interval < used) interval = used + 1;
  u = std::min(60.0, static_cast<double>(interval) / used);
  if (interval != before) ShowInformation("Interval protectively changed from: " + Num(before) + " to " + Num(interval));
}

std::string TLearningMerge::ChangeDescription(int32_t element, const TItemInfo& o, const TItemInfo& n) {
  const auto date = [&](int32_t day) { return FormatDateTime("dd.mm.yyyy", db_.DayToDate(day)); };
  const auto factor = [](uint16_t v) { return FormatFloat("0.###", v / 1000.0); };
  return db_.ElementCaption(element) + "\r\n   Reps: " + Num(o.Repetitions) + "->" + Num(n.Repetitions) +
         "\r\n   Lapses: " + Num(o.Lapses) + "->" + Num(n.Lapses) + "\r\n   Interval: " + Num(o.Interval) + "->" +
         Num(n.Interval) + "\r\n   Last rep: " + date(o.LastRepetition) + "->" + date(n.LastRepetition) +
         "\r\n   Next rep: " + date(o.LastRepetition + o.Interval) + "->" + date(n.LastRepetition + n.Interval) +
         "\r\n   UF: " + factor(o.UFactor) + "->" + factor(n.UFactor) + "\r\n   AF: " + factor(o.AFactor) + "->" +
         factor(n.AFactor) + "\r\n   ";
}

// The rules are tried in order and the first that fits decides; only what none of them covers goes
// to the weighted advice. Acceptance there also rewrites updated, so the caller must go on with
// the changed record.
bool TLearningMerge::DecideRepetitionUpdate(int32_t element, const TItemInfo& old, TItemInfo& updated) {
  const int32_t d = old.LastRepetition, e = updated.LastRepetition;
  const int32_t f = old.Repetitions, g = updated.Repetitions, h = old.Lapses, l = updated.Lapses;
  const int32_t b = old.Interval, c = updated.Interval;
  const std::string caption = db_.ElementCaption(element);
  if (c == 0) {
    ShowInformation("Warning! Igoring element not in the process\r\n" + caption);
    return false;
  }
  // Later, with more repetitions and no new lapse, is plain progress unless the interval shrank by
  // 30 days or more: 50 to 15 goes on to the advice.
  if (e > d && g > f && l == h && b < c + 30) return true;
  if (e > d && g < 4 && l > h) return true;
  if (b == 0) return true;
  if (d > e && ((f == g + 1 && h == l) || (h == l + 1 && f == 1))) return false;
  try {
    const int32_t t = db_.GetToday();
    if (t - e < 6 && t - d < 6) {
      ShowError("Repetition guess not attempted for short-interval mismatch\r\n" + caption);
      return false;
    }
    const TUpdateAdvice a = RepetitionUpdateAdvice(old, updated);
    if (a.Advice < 0.5) return false;
    AdjustDuplicatedRepetition(element, old, updated);
    ShowInformation("SPECIAL REPETITION CASE CONSIDERED\r\n   Recency=" + FormatFloat("0.#", a.Recency * 100) +
                    "%\r\n   Interval Boost=" + FormatFloat("0.#", a.IntervalBoost * 100) +
                    "%\r\n   Repetition Sequence=" + FormatFloat("0.#", a.Sequence * 100) + "%\r\n   Advice=" +
                    FormatFloat("0.##", a.Advice * 100) + "%\r\n   UPDATE RECOMMENDED");
    return true;
  } catch (const std::exception& ex) {
    ShowExceptionError("Cannot compute repetition update recommendation", ex);
    return false;
  }
}

// Makes the incoming record read as one more repetition after the collection's own: on success the
// old count plus 1, otherwise at least one lapse more, both held at 255.
void TLearningMerge::AdjustDuplicatedRepetition(int32_t element, const TItemInfo& old, TItemInfo& n) {
  const bool success = !db_.IsItem(element) || (old.Lapses == n.Lapses && (n.Repetitions > old.Repetitions ||
                                                                            n.Interval > old.Interval));
  const int32_t b = old.Interval;
  int32_t interval = n.Interval;
  if (success) {
    n.Repetitions = static_cast<uint8_t>(std::min(255, old.Repetitions + 1));
    if (1.7 * b < interval) interval = static_cast<int32_t>(RoundHalfEven(1.7 * b));
    if (interval < b) interval = static_cast<int32_t>(RoundHalfEven((b + interval) / 2.0));
    // The average above can land on b again: 40 and 39 give 39.5, which rounds to the even 40 and
    // becomes 41 here.
    if (interval == b) interval = b + 1;
  } else {
    if (n.Repetitions > 3) n.Repetitions = 1;
    if (n.Lapses <= old.Lapses) n.Lapses = static_cast<uint8_t>(std::min(255, old.Lapses + 1));
    if (interval > b) interval = b + static_cast<int32_t>(RoundHalfEven(0.2 * (interval - b)));
  }
  n.Interval = static_cast<uint16_t>(std::clamp(interval, 1, 65535));
  try {
    // ReconstructRepetitions refuses a date that is not later than the collection's, so such a
    // date is moved to today.
    if (n.LastRepetition <= old.LastRepetition) n.LastRepetition = static_cast<int16_t>(db_.GetToday());
  } catch (const std::exception& ex) {
    ShowExceptionError("Error adjusting TItemInfo for duplicated repetition", ex);
  }
}

void TLearningMerge::Record(int32_t element, const TItemInfo& state, double u, uint8_t grade, int32_t day,
                            int32_t interval, int32_t& head) {
  TRepetitionRecord r{};
  r.Element = element;
  r.Repetition = state.Repetitions;
  r.Lapses = state.Lapses;
  r.Interval = static_cast<uint16_t>(std::clamp(interval, 0, 65535));
  r.Date = static_cast<int16_t>(day);
  r.Grade = grade;
  r.AFactor = state.AFactor;
  r.ForgettingIndex = 10;
  // The ceiling of 60 keeps the thousandths within 16 bits: 60000 fits, 66000 would not.
  r.UFactor = static_cast<uint16_t>(RoundHalfEven(std::clamp(u, 0.0, 60.0) * 1000));
  db_.RecordRepetition(r, false, head);
}

bool TLearningMerge::AddFirstLearningData(int32_t element, TItemInfo n) {
  const std::string caption = db_.ElementCaption(element);
  try {
    // On a first repetition the factor is the interval itself, so 90 days would give 90 and is cut
    // to 60 below.
    double uf = n.Repetitions == 1 ? n.Interval : n.UFactor / 1000.0;
    const uint8_t grade = !db_.IsItem(element) ? 255 : n.Repetitions == 1 && n.Lapses > 0 ? 2 : 4;
    uf = std::min(uf, 60.0);
    n.UFactor = static_cast<uint16_t>(RoundHalfEven(uf * 1000));
    int32_t head = n.HistoryHead;
    if (n.LastRepetition > 0) Record(element, n, uf, grade, n.LastRepetition, n.Interval, head);
    n.HistoryHead = head;
    db_.IntegrateElement(element, n);
    const auto date = [&](int32_t day) { return FormatDateTime("dd.mm.yyyy", db_.DayToDate(day)); };
    ShowInformation("Adding: " + caption + "\r\n   Reps: " + Num(n.Repetitions) + "\r\n   Lapses: " + Num(n.Lapses) +
                    "\r\n   Interval: " + Num(n.Interval) + "\r\n   Last rep: " + date(n.LastRepetition) +
                    "\r\n   Next rep: " + date(n.LastRepetition + n.Interval) + "\r\n   UF: " +
                    FormatFloat("0.###", uf) + "\r\n   AF: " + FormatFloat("0.###", n.AFactor / 1000.0) + "\r\n   ");
    return true;
  } catch (const std::exception& ex) {
    ShowExceptionError("Error processing repetitions for " + caption, ex);
    return false;
  }
}

// Replays the missing steps, lapses first and then growing intervals. n is a copy, so the
// protected interval reaches the collection but not the caller's record.
bool TLearningMerge::ReconstructRepetitions(int32_t element, const TItemInfo& old, TItemInfo n) {
  const std::string caption = db_.ElementCaption(element);
  try {
    if (old.LastRepetition >= n.LastRepetition || old.LastRepetition < 0) return false;
    double growth = 1.5;
    uint16_t first = 1, gap = 0, newInterval = n.Interval;
    if (!FitRepetitionsBetween(static_cast<uint16_t>(old.LastRepetition), static_cast<uint16_t>(n.LastRepetition),
                               old.Repetitions, n.Repetitions, old.Lapses, n.Lapses, growth, first, gap,
                               newInterval)) {
      ShowInformation("Cannot guess the correct repetition history");
      return false;
    }
    const bool item = db_.IsItem(element);
    const int32_t span = n.LastRepetition - old.LastRepetition, b = old.Interval;
    int32_t day = old.LastRepetition;
    TItemInfo state = old;
    state.AFactor = n.AFactor;
    // Each step is at least a day, and the steps are counted: a file cannot
    // make this loop run on.
    int32_t interval = std::max<int32_t>(1, gap != 0 ? gap : first);
    first = std::max<uint16_t>(1, first);
    // A single missing repetition must have used the whole span, so the fitted interval gives way
    // to it.
    if (n.Repetitions == old.Repetitions + 1 && n.Lapses == old.Lapses && span != interval) {
      ShowError("Interval discrepancy\r\nFound: " + Num(interval) + "\r\nExpected: " + Num(span) + "\r\n" + caption);
      interval = span;
    }
    // Dividing b by its factor gives back the interval before it: 10 days at 2.0 came from 5, so a
    // step of 25 days gets 5.0. A zero b or factor would make this division fail.
    double u = old.Repetitions == 1 || b == 0 || old.UFactor == 0 ? interval
                                                                   : interval / (b / (old.UFactor / 1000.0));
    u = std::clamp(u, 1.0, 60.0);
    int32_t used = 0, head = old.HistoryHead;
    uint8_t grade = item ? 4 : 255;
    for (int step = 0; day < n.LastRepetition && step < MaxReconstructedRepetitions; ++step) {
      grade = !item ? 255 : state.Lapses < n.Lapses ? 2 : 4;
      if (day + interval > n.LastRepetition) {
        ShowInformation("Warning! This interval seems excessively long\r\nInterval: " + Num(interval) +
                        "\r\nNew last repetition: " + db_.DayToString(n.LastRepetition) + "\r\nRepetition date: " +
                        db_.DayToString(day + interval) + "\r\nMaximum: " + Num(n.LastRepetition - day));
        // Cutting to the days left keeps day from passing the new last repetition, where the loop
        // ends.
        interval = n.LastRepetition - day;
      }
      used = std::max(1, interval);
      day += used;
      double next;
      if (state.Lapses < n.Lapses) {
        ++state.Lapses;
        state.Repetitions = 1;
        interval = first;
        next = interval;
      } else {
        interval = static_cast<int32_t>(used * growth);
        // Truncation can swallow the growth: 1 day times 1.5 is 1 again, so the step is forced to
        // 2.
        if (interval == used) ++interval;
        state.Repetitions = static_cast<uint8_t>(std::min(255, state.Repetitions + 1));
        next = static_cast<double>(interval) / used;
      }
      next = std::min(next, 60.0);
      // The counts are complete but days remain, so this step is stretched to the last repetition,
      // which also ends the loop.
      if (state.Repetitions >= n.Repetitions && state.Lapses >= n.Lapses && day != n.LastRepetition) {
        ShowInformation("Last repetition mismatch at " + caption + "\r\nEF derived date: " + db_.DayToString(day) +
                        "\r\nActual date: " + db_.DayToString(n.LastRepetition));
        used += n.LastRepetition - day;
        day = n.LastRepetition;
        if (interval != next && used > 0) next = static_cast<double>(n.Interval) / used;
      }
      // The record takes the factor worked out before this step, while next belongs to the step
      // after it, so u changes only afterwards.
      Record(element, state, u, grade, day, used, head);
      u = next;
    }
    int32_t finalInterval = n.Interval;
    // used is now the length of the last step. With used 25 and b 10, an interval of 60 shrinks to
    // 42, since 1.7 * 25 = 42.5 rounds to even.
    ProtectInterval(used, b, finalInterval, n.ForgettingIndex, grade, n.Repetitions, u);
    n.Interval = static_cast<uint16_t>(std::clamp(finalInterval, 1, 65535));
    n.UFactor = static_cast<uint16_t>(RoundHalfEven(std::clamp(u, 0.0, 60.0) * 1000));
    n.HistoryHead = head;
    db_.IntegrateElement(element, n);
    return true;
  } catch (const std::exception& ex) {
    ShowExceptionError("Error processing repetitions for " + caption, ex);
    return false;
  }
}

bool TLearningMerge::IntegrateRepetitionData(int32_t element, const TItemInfo& old, TItemInfo& n) {
  if (!DecideRepetitionUpdate(element, old, n)) return false;
  const std::string caption = db_.ElementCaption(element);
  if (n.ElementType != old.ElementType) {
    ShowInformation("Change of element type at " + caption);
    return false;
  }
  if (n.Status != esMemorized) {
    ShowInformation("Element no longer memorized at " + caption);
    return false;
  }
  if (old.Repetitions == 0 && n.Repetitions > 0) return AddFirstLearningData(element, n);
  // The decision can accept a record whose counts have not risen, as with an old interval of 0,
  // but the replay is only tried towards more lapses or repetitions.
  const bool ok = (n.Lapses > old.Lapses || n.Repetitions > old.Repetitions) && ReconstructRepetitions(element, old, n);
  const std::string description = ChangeDescription(element, old, n);
  if (ok) ShowInformation("INTEGRATING {" + Num(LearningUpdated + 1) + "}:" + description);
  else ShowError("CANNOT INTEGRATE: " + description);
  return ok;
}

}  // namespace kv
