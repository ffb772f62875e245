#pragma once
// Mercy rescheduling spreads piled-up repetitions over a number of days at a
// fixed number per day, in an order given by five weighted criteria of each
// element. This header holds the criteria, their weights and the sort
// option kept in the section "Mercy" of the collection's settings.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kv {

class TDatabase;
struct TRepetitionData;
struct TCollectionSettings;

enum TMercyMode : uint8_t {
  mmUseCriteria = 0,  // "Use sorting criteria specified above"
  mmReverse = 1,      // "Reverse sorting order"
  mmRetain = 2,       // "Retain current repetition sequence"
  mmRandomize = 3,    // "Randomize"
};
inline constexpr const char* MercyModeNames[] = {"Use sorting criteria specified above", "Reverse sorting order",
                                                 "Retain current repetition sequence", "Randomize"};

// The weights 0..10 (investment 1..10, so their sum is never 0) and the
// sort option.
struct TMercyWeights {
  uint8_t Importance = 5;
  uint8_t Lateness = 1;
  uint8_t Investment = 10;
  uint8_t Easiness = 6;
  uint8_t Recency = 8;
  uint8_t Mode = mmRandomize;
  int Sum() const { return Importance + Lateness + Investment + Easiness + Recency; }
};

// The weights the collection's settings hold, brought into their ranges.
TMercyWeights MercyWeights(const TCollectionSettings& settings);
// Keeps the weights in the settings without writing the file.
void SetMercyWeights(TCollectionSettings& settings, const TMercyWeights& weights);
// Keeps them and writes them to the section "Mercy" of the collection's
// settings file (nothing is written in a read-only collection).
void SaveMercyWeights(TDatabase& db, const TMercyWeights& weights);

// The engine of the "Mercy criteria" dialog: five weights on track bars with
// their shares in percent, and the sorting option.
class TMercyCriteriaEditor {
 public:
  // Starts from the collection's weights.
  explicit TMercyCriteriaEditor(TDatabase& db);
  TMercyWeights Weights;
  // The bars in the dialog's order: importance, lateness, investment,
  // easiness, recency.
  static constexpr const char* BarNames[5] = {"Importance", "Lateness", "Investment", "Easiness", "Recency"};
  uint8_t Bar(int bar) const;
  // Each weight's share of their sum ("17%"); none when the sum is 0.
  std::optional<std::array<std::string, 5>> Percentages() const;
  // Moving a bar also chooses the sorting by these criteria.
  void MoveBar(int bar, uint8_t value);
  // The default weights, kept in the collection's settings at once (the file
  // is written only by OK); the sorting option stays as saved.
  void Default();
  // Keeps the weights and the option and writes them to the settings file.
  void Ok();

 private:
  uint8_t& BarWeight(int bar);
  TDatabase& db_;
};

// The criteria of one element, each in 0..1, and the weighted ordinal.
struct TMercyCriteria {
  double Recency = 0, Investment = 0, Easiness = 0, Importance = 0, Lateness = 0;
  double Ordinal = 0;
};

// Fills the criteria of the element whose repetition data is given, for a
// rescheduling period of period days, and returns round(ordinal x scale).
// A failure is fatal for the run (reported) and gives scale.
int32_t ComputeMercyOrdinals(TMercyCriteria& criteria, const TMercyWeights& weights, int32_t scale, int32_t period,
                             const TRepetitionData& data);

inline constexpr int32_t MercyScale = 1000000;

}  // namespace kv
