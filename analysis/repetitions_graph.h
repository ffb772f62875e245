#pragma once
// The repetitions graph: every recorded repetition of a set of elements as a
// dot at its repetition number and the interval before it, on a logarithmic
// interval scale, and one curve per number of lapses through the average
// intervals. The elements are read one at a time, so that a long set can be
// read from a timer and stopped between two elements.
#include <QPoint>
#include <QSize>
#include <array>
#include <cstdint>
#include <vector>

class QPainter;

namespace kv {

class TDatabase;
struct TRepetitionRecord;

inline constexpr int RepGraphMaxLapses = 10;
inline constexpr int RepGraphMaxRepetition = 25;
inline constexpr double RepGraphLongestInterval = 3000;

// Repetitions seen and their average interval, by lapses 0..10 and
// repetition 1..25.
struct TRepetitionTables {
  std::array<std::array<int32_t, RepGraphMaxRepetition + 1>, RepGraphMaxLapses + 1> RepCount{};
  std::array<std::array<double, RepGraphMaxRepetition + 1>, RepGraphMaxLapses + 1> RepAverage{};
};

// A repetition as the graph places it.
struct TRepetitionDot {
  int Repetition = 0;   // 2..25
  int Lapses = 0;       // 0..10
  double Interval = 1;  // 1..3000 days
};

// False for a first repetition (it has no interval before it). Larger
// numbers are held at the graph's limits; an interval of 0 (not known) is
// placed at 1, where the logarithmic scale begins.
bool PlaceRepetition(const TRepetitionRecord& record, TRepetitionDot& dot);
void CountRepetition(TRepetitionTables& tables, const TRepetitionDot& dot);
// The pixel of a repetition number (0..25) and an interval in days.
QPoint PlotPosition(const QSize& box, double repetition, double interval);
// Repetitions a cell needs to join its curve: more in larger collections.
int CurveThreshold(int32_t memorized);

// The frame and both axes.
void DrawRepetitionsFrame(QPainter& canvas, const QSize& box);
void DrawRepetitionDot(QPainter& canvas, const QSize& box, const TRepetitionDot& dot);
// One curve per lapse count, with its legend.
void DrawRepetitionCurves(QPainter& canvas, const QSize& box, const TRepetitionTables& tables, int threshold);

// Reads the elements of a set one after another into the tables.
class TRepetitionsReader {
 public:
  TRepetitionsReader(TDatabase& db, std::vector<int32_t> elements);
  // Reads the next element; the dots of its repetitions come back. False
  // when every element has been read.
  bool ReadNext(std::vector<TRepetitionDot>& dots);
  int32_t Processed() const { return processed_; }
  int32_t Size() const { return static_cast<int32_t>(elements_.size()); }
  const TRepetitionTables& Tables() const { return tables_; }

 private:
  TDatabase& db_;
  std::vector<int32_t> elements_;
  int32_t processed_ = 0;
  TRepetitionTables tables_;
};

}  // namespace kv
