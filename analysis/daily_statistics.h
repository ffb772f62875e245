#pragma once
// The usage graphs: one value per learning day for ten stored series (a
// queue file stats\<name>.dat each) and seven derived from them, drawn over
// the last two years, with the cuts and zooms of the mouse and the shortcut
// menu. Derived series are held in memory; nothing is written.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kv {

class TGraph;

struct TUseSeries {
  const char* Caption;  // the tab
  const char* Name;     // the series; its file for a stored one
  int Divisor;          // burden and forgetting index are stored times 1000
};
inline constexpr std::array<TUseSeries, 17> UseSeries = {{
    {"Total", "total", 1},
    {"Items", "itemtotal", 1},
    {"Topics", "topic", 1},
    {"Burden", "burden", 1000},
    {"I.Burden", "itemburden", 1000},
    {"T.Burden", "topicburden", 1000},
    {"Memorized", "memorized", 1},
    {"M. items", "itemmemorized", 1},
    {"M. topics", "topicmemorized", 1},
    {"New mem.", "new", 1},
    {"N. m. items", "new", 1},
    {"N. m. topics", "new", 1},
    {"Outstanding", "outstanding", 1},
    {"O. items", "itemoutstanding", 1},
    {"O. topics", "otopic", 1},
    {"Topic load", "topicload", 1},
    {"FI", "fi", 1000},
}};

// Days shown at most: two years.
inline constexpr int UseGraphDays = 730;

// A stored series by name: the value of day d at index d - 1; a missing
// file is an empty series.
using TUseReader = std::function<std::vector<int32_t>(const std::string& name)>;
std::vector<int32_t> ReadUseStatistic(const std::string& statsFolder, const std::string& name);

// The values of a tab's series, derived ones computed from their sources.
std::vector<int64_t> UseSeriesValues(int tab, const TUseReader& read);
// The graph of a series over the 730 days up to today, leading empty days
// dropped (at least 11 points stay).
void FillUseGraph(TGraph& graph, const std::string& name, const std::vector<int64_t>& values, int divisor,
                  int32_t today);
// Vertical grid lines for a day range, so that labels fall on whole days.
int ChooseDateGridLines(int32_t first, int32_t last, int wanted);

// Keeps points first..last (1-based); false (nothing done) for 2 points or fewer.
bool CutGraph(TGraph& graph, int first, int last);
bool CutOffLeft(TGraph& graph);
bool CutOffRight(TGraph& graph);
// Lowers the top step by step until its calibration falls below the old
// top; true when it did (the graph then shows the new top).
bool CutOffTop(TGraph& graph);
void SetGraphTop(TGraph& graph, double top);

// What releasing the mouse over the usage graph does, pressed at (downX,
// downY); false when the press lay outside the plot area.
bool ReleaseOnUseGraph(TGraph& graph, int downX, int downY, int upX, int upY);
// The read-out of the mouse position: "<date>: <value>", empty outside.
std::string UseGraphReadout(const TGraph& graph, int x, int y);

}  // namespace kv
