/*
 * Carries the mercy weights between the collection's settings, the dialog's editor and the
 * settings file, and turns one element's repetition data into an integer sort key. Weights are
 * brought into range as they are read from the settings, and the editor then works on its own copy
 * until Default or Ok passes it back. ComputeMercyOrdinals takes such weights and blends five
 * criteria into the ordinal by which a rescheduling run can order its elements.
 */
#include "scheduling/mercy.h"

#include <algorithm>
#include <stdexcept>

#include "collection/collection_ini.h"
#include "collection/database.h"
#include "collection/repetition_data.h"
#include "foundation/errors.h"
#include "foundation/rounding.h"
#include "platform/ini_file.h"
#include "scheduling/algorithm.h"

namespace kv {

TMercyWeights MercyWeights(const TCollectionSettings& s) {
  TMercyWeights w;
  w.Importance = std::min<uint8_t>(s.MercyImportance, 10);
  w.Lateness = std::min<uint8_t>(s.MercyLateness, 10);
  w.Investment = std::clamp<uint8_t>(s.MercyInvestment, 1, 10);
  w.Easiness = std::min<uint8_t>(s.MercyEasiness, 10);
  w.Recency = std::min<uint8_t>(s.MercyRecency, 10);
  // A value past the last mode becomes mmRandomize; clamping before the cast keeps a large number
  // from wrapping round to another mode.
  w.Mode = static_cast<uint8_t>(std::clamp<int32_t>(s.MercyMode, 0, mmRandomize));
  return w;
}

void SetMercyWeights(TCollectionSettings& s, const TMercyWeights& w) {
  s.MercyImportance = w.Importance;
  s.MercyLateness = w.Lateness;
  s.MercyInvestment = w.Investment;
  s.MercyEasiness = w.Easiness;
  s.MercyRecency = w.Recency;
  s.MercyMode = w.Mode;
}

void SaveMercyWeights(TDatabase& db, const TMercyWeights& w) {
  // The settings in memory take the weights first, so they hold even when there is no file to
  // write or the collection is read-only.
  SetMercyWeights(db.Settings, w);
  if (!db.CollectionIni || db.IsReadOnly()) return;
  try {
    TIniFile& ini = *db.CollectionIni;
    ini.WriteInteger("Mercy", "Importance", w.Importance);
    ini.WriteInteger("Mercy", "Lateness", w.Lateness);
    ini.WriteInteger("Mercy", "Easiness", w.Easiness);
    ini.WriteInteger("Mercy", "Investment", w.Investment);
    ini.WriteInteger("Mercy", "Recency", w.Recency);
    ini.WriteInteger("Mercy", "Mode", w.Mode);
    ini.UpdateFile();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot save the mercy criteria", e);
  }
}

TMercyCriteriaEditor::TMercyCriteriaEditor(TDatabase& db) : Weights(MercyWeights(db.Settings)), db_(db) {}

uint8_t& TMercyCriteriaEditor::BarWeight(int bar) {
  uint8_t* weights[5] = {&Weights.Importance, &Weights.Lateness, &Weights.Investment, &Weights.Easiness,
                         &Weights.Recency};
  // The array order must match BarNames, and MoveBar counts on investment being bar 2. A bar
  // outside 0..4 falls to the nearer end.
  return *weights[std::clamp(bar, 0, 4)];
}

uint8_t TMercyCriteriaEditor::Bar(int bar) const { return const_cast<TMercyCriteriaEditor*>(this)->BarWeight(bar); }

std::optional<std::array<std::string, 5>> TMercyCriteriaEditor::Percentages() const {
  const int sum = Weights.Sum();
  if (sum == 0) return std::nullopt;
  std::array<std::string, 5> texts;
  // Each share is rounded by itself, so the five need not add up to 100. With the default weights
  // importance gives 5 * 100 / 30 = 16.7, shown as 17%.
  for (int i = 0; i < 5; ++i) texts[i] = std::to_string(RoundHalfEven(Bar(i) * 100.0 / sum)) + "%";
  return texts;
}

void TMercyCriteriaEditor::MoveBar(int bar, uint8_t value) {
  BarWeight(bar) = std::min<uint8_t>(value, 10);
  if (bar == 2) Weights.Investment = std::max<uint8_t>(Weights.Investment, 1);
  Weights.Mode = mmUseCriteria;
}

void TMercyCriteriaEditor::Default() {
  // The mode is read back from the settings, so a mode chosen in the editor but not yet saved is
  // dropped.
  const uint8_t mode = MercyWeights(db_.Settings).Mode;
  Weights = TMercyWeights{};
  Weights.Mode = mode;
  SetMercyWeights(db_.Settings, Weights);
}

void TMercyCriteriaEditor::Ok() { SaveMercyWeights(db_, Weights); }

int32_t ComputeMercyOrdinals(TMercyCriteria& c, const TMercyWeights& w, int32_t scale, int32_t period,
                             const TRepetitionData& rd) {
  try {
    int64_t passed = int64_t{rd.Today} - rd.LastRepetition;
    if (passed < -1) ShowError("Interval passed found to be negative! Run File > Repair collection (Ctrl+F12)!");
    const double p = static_cast<double>(std::max<int64_t>(passed, 1));
    const double l = rd.Lapses;
    const int rep = std::min<int>(rd.Repetitions, 20);
    const double o = rd.Ordinal;
    // The typical interval only matters when an interval was used.
    const double t = rd.UsedInterval <= 0 ? rd.UsedInterval
                                          : std::min<double>(Algorithm.TypicalInterval(rep, 3.0), rd.UsedInterval);
    // Terms of the form x / (x + k) grow from 0 towards 1 and reach one half at x = k. With 200
    // days passed and 1 lapse, recency is 0.65 * 0.5 + 0.35 * 0.5 = 0.5.
    c.Recency = 0.65 * (1 - p / (p + 200)) + 0.35 * (1 - l / (l + 1));
    c.Investment = 0.5 * t / (t + 400) + 0.5 * rep / (rep + 3.0);
    c.Importance = o + 500000 > 0 ? 1 - o / (o + 500000) : 0.01;
    // The interval as it will stand on the last day of the period: today 100, last repetition 90
    // and a period of 11 give 20 days. Against t = 10 that makes q = 2.
    const double m = static_cast<double>(std::max<int64_t>(1, int64_t{rd.Today} + period - 1 - rd.LastRepetition));
    const double q = t == 0 ? 0 : m / t;
    c.Lateness = 0.6 * q / (q + 1.4) + 0.4 * p / (p + 200);
    // Uses the lateness just computed, so it has to come after it.
    c.Easiness = 0.7 * (1 - l / (l + 1)) + 0.3 * (1 - c.Lateness);
    c.Ordinal = (w.Importance * c.Importance + w.Lateness * c.Lateness + w.Investment * c.Investment +
                 w.Easiness * c.Easiness + w.Recency * c.Recency) /
                std::max(w.Sum(), 1);
    if (c.Ordinal < 0) {
      ShowError("MercyOrdinal<0 in ComputeMercyOrdinals");
      c.Ordinal = 0;
    } else if (c.Ordinal > 1) {
      ShowError("MercyOrdinal>1 in ComputeMercyOrdinals");
      c.Ordinal = 1;
    }
    return static_cast<int32_t>(RoundHalfEven(c.Ordinal * scale));
  } catch (const std::exception& e) {
    ShowFatalError("Cannot compute mercy ordinal", e);
    return scale;
  }
}

}  // namespace kv
