#pragma once
// The element data window's engine ("Element data"): the scheduling data of
// one element (left grid, twelve rows found by caption, four of them
// editable) and the results of the repetition being graded (right grid).
#include <array>
#include <cstdint>
#include <string>

#include "collection/item_info.h"
#include "collection/repetition_data.h"
#include "foundation/font_record.h"

namespace kv {

class TDatabase;

inline constexpr int ElementDataRowCount = 12;

struct TElementDataRow {
  std::string Caption;
  std::string Value;
};
using TElementDataGrid = std::array<TElementDataRow, ElementDataRowCount>;

// The order of the left grid's rows, shared by the program for the run: the
// user may move rows.
extern std::array<std::string, ElementDataRowCount> ElementDataRowOrder;
const std::array<std::string, ElementDataRowCount>& DefaultElementDataRowOrder();

// The background of a value cell of the left grid; clNone: the grid's own.
TColor ElementDataCellColor(const std::string& caption, const std::string& value);
// The explanation of a row of either grid.
std::string ElementDataHint(const std::string& caption);

class TElementData {
 public:
  explicit TElementData(TDatabase& db);

  int32_t ElementNumber = 0;
  uint8_t LastHintRow = 255;
  std::string Caption = "Element data";
  TElementDataGrid Left;   // captions in ElementDataRowOrder
  TElementDataGrid Right;  // repetition results
  // The element window's date panel: the date of the next repetition.
  std::string DatePanel;

  // Fills the left grid for an element (0: none). A minimized window keeps
  // the caption "Element data".
  void ShowElementData(int32_t element, bool minimized = false);
  void ShowRepetitionData(const TRepetitionData& data);
  void ShowTopicRepetitionData(const TItemInfo& info);
  // Empties the right grid's values and the date panel.
  void ClearData();
  // Rows can be edited only with full access to a writable collection.
  bool Editable() const;
  // The text typed into a row of the left grid, applied to the element;
  // refused, with a message, when the rows are not editable.
  void ApplyRowEdit(int row, const std::string& text);
  // A row of the left grid dragged to another place.
  void MoveRow(int from, int to);
  // The hint for the row under the mouse in a grid; empty when it has not
  // changed since the last call.
  std::string HintForRow(const TElementDataGrid& grid, int row);

 private:
  std::string LeftValue(const std::string& caption, const TItemInfo& r, double delay, int32_t delayDays,
                        double recall);
  std::string NextRepetitionText(int32_t day);
  void FillRightCaptions();

  TDatabase& db_;
};

}  // namespace kv
