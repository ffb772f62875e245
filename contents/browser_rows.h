#pragma once
// What the element browser shows of an element, column by column. Columns
// are known by their header text: every rule here takes the header, never a
// position, so that columns can be moved and hidden freely.
#include <array>
#include <cstdint>
#include <string>

#include "collection/element_sets.h"
#include "foundation/font_record.h"

namespace kv {

class TDatabase;

// The columns the browser knows, by header text.
enum TBrowserField : int8_t {
  bfNone = -1,
  bfSel,
  bfNo,
  bfTitle,
  bfReps,
  bfLaps,
  bfIntrv,
  bfLastRep,
  bfNextRep,
  bfOrd,
  bfFI,
  bfType,
  bfElNo,
  bfDif,
  bfAF,
  bfPost,
  bfDelay,
  bfUF,
  BrowserFieldCount
};
TBrowserField BrowserFieldOf(const std::string& header);

// One row: the texts of every field, the state image of its element.
struct TBrowserRow {
  int32_t Element = 0;  // -1: no valid element
  bool Deleted = false;  // shown as a deleted element
  int StateImage = 0;
  std::array<std::string, BrowserFieldCount> Texts;
};

// The texts of a row for an element (the selection mark not included).
// A deleted element shows "..." everywhere but its number.
void FillBrowserRow(TDatabase& db, int32_t element, int32_t rowNumber, TBrowserRow& row);
// The texts of a row whose element was deleted while the browser was open.
void MarkBrowserRowDeleted(TBrowserRow& row);

// The background of a data cell; clWindow for the grid's own.
TColor BrowserCellColor(const std::string& header, const std::string& text);
// The hint over a column; title: the text of the row under the mouse.
std::string BrowserColumnHint(const std::string& header, const std::string& title);

// The caption title of a browser of the kind.
std::string BrowserTitle(TDatabase& db, TBrowserKind kind, const TBrowserParameters& parameters);
// title + " (" + count + " elements)" ("1 element" for one), "(no elements)"
// for an empty set; with the interface translation in use without the word.
std::string BrowserCaption(const std::string& title, int32_t count, bool translationInUse);

}  // namespace kv
