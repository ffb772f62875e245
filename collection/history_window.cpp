// The rows of the repetition history window.
#include "collection/history_window.h"

#include <cstdio>

#include "collection/database.h"
#include "foundation/errors.h"

namespace kv {

namespace {

enum TColumn { colNo, colRep, colDate, colGrade, colInterval, colFI, colAF, colUF };

// Fills the rows, remembering what the row shown last said, so that a gap
// or a reset between two records shows as a row of its own.
class TGridFiller {
 public:
  TGridFiller(TDatabase& db, bool notItem, std::vector<TRepHistoryRow>& rows)
      : db_(db), notItem_(notItem), rows_(rows) {}

  void Marker(const char* text) {
    TRepHistoryRow row;
    row[colDate] = text;
    rows_.push_back(row);
  }

  void Record(const TRepetitionRecord& r) {
    if (repetition_ == 1 && lapses_ == 0 && r.Repetition >= 1)
      Marker("Reset");  // the newer row began the learning anew
    else if (repetition_ != r.Repetition + 1 && repetition_ != 1 && repetition_ != 0 && lapses_ != r.Lapses + 1)
      Marker("... missing data ...");
    const size_t at = rows_.size();
    try {
      TRepHistoryRow row;
      const auto grade = static_cast<int8_t>(r.Grade);
      if (grade >= 0 && grade <= 2) row[colNo] = "*";
      char rep[16];
      std::snprintf(rep, sizeof rep, "%2d:%-2d", r.Repetition, r.Lapses);
      row[colRep] = rep;
      row[colDate] = db_.DayToString(r.Date);
      row[colGrade] = r.Grade <= 5 ? std::to_string(r.Grade) : notItem_ ? "-" : "?";
      row[colInterval] = r.Interval == 0 ? "-" : std::to_string(r.Interval);
      row[colFI] = r.ForgettingIndex == 0 ? "?" : std::to_string(r.ForgettingIndex);
      row[colAF] = Factor(r.AFactor);
      row[colUF] = Factor(r.UFactor);
      rows_.push_back(row);
      repetition_ = r.Repetition;
      lapses_ = r.Lapses;
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot update repetetition history row " + std::to_string(at), e);
    }
  }

  // The oldest row shown is not a memorization.
  bool MissingStart() const { return repetition_ != 1 || lapses_ != 0; }

 private:
  static std::string Factor(uint16_t thousandths) {
    if (thousandths == 0) return "???";
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", thousandths / 1000.0);
    return text;
  }

  TDatabase& db_;
  bool notItem_;
  std::vector<TRepHistoryRow>& rows_;
  int repetition_ = 0;
  int lapses_ = 0;
};

}  // namespace

TRepHistoryGrid BuildRepetitionHistoryGrid(TDatabase& db, int32_t element) {
  TRepHistoryGrid grid;
  TRepHistoryRow header;
  for (size_t c = 0; c < header.size(); ++c) header[c] = RepHistoryColumnSet[c].Header;
  grid.Rows.push_back(header);
  bool memorized = false;
  try {
    grid.Caption = "Repetition history: \"" + db.GetTitleText(element) + "\"";
    bool opened = false;
    db.OpenRepHist(opened);
    struct TClose {
      TDatabase& db;
      bool opened;
      ~TClose() { db.CloseRepHist(opened); }
    } close{db, opened};
    const TItemInfo info = db.GetItemInfo(element);
    TElementHistory history;
    int32_t head = info.HistoryHead;
    db.LoadElementHistory(element, history, head);
    memorized = info.Status == esMemorized;
    TGridFiller fill(db, info.ElementType != etItem, grid.Rows);
    if (!history.empty() && !memorized) fill.Marker("Reset");
    if (memorized) {
      TRepetitionRecord next{};
      next.Element = element;
      next.Repetition = static_cast<uint8_t>(info.Repetitions + 1);
      next.Lapses = info.Lapses;
      next.Interval = info.Interval;
      next.Date = static_cast<int16_t>(info.LastRepetition + info.Interval);
      next.Grade = GradeUnknown;
      next.AFactor = info.AFactor;
      next.ForgettingIndex = static_cast<int8_t>(info.ForgettingIndex);
      next.UFactor = info.UFactor;
      fill.Record(next);
    }
    for (auto r = history.rbegin(); r != history.rend(); ++r) fill.Record(*r);
    if (fill.MissingStart()) fill.Marker("... missing data ...");
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot display repetition history", e);
  }
  // Numbered from the bottom; failed recalls are marked.
  const size_t count = grid.Rows.size() - 1;
  for (size_t r = 1; r <= count; ++r) {
    std::string& no = grid.Rows[r][colNo];
    const std::string number = std::to_string(count - r + 1);
    no = no == "*" ? number + " (f)" : number;
  }
  if (memorized && count >= 1) grid.Rows[1][colNo] = "Next";
  return grid;
}

std::string RepHistoryGridText(const std::vector<TRepHistoryRow>& rows) {
  std::string text;
  for (const TRepHistoryRow& row : rows) {
    for (const std::string& cell : row) text += cell + " ";
    text += "\r\n";
  }
  return text;
}

}  // namespace kv
