#pragma once
// The question-and-answer text import: "Q:" lines make the question, "A:"
// the answer and "A1:" to "A6:" the choices of a multiple-choice test; any
// other line is skipped. Character 2 in a text stands for a line break. An
// item is complete when a question line follows an answered one, or at the
// end of the file.
#include <istream>
#include <string>
#include <string_view>

#include "collection/addition_batch.h"
#include "collection/item_texts.h"

namespace kv {

class TDatabase;

class TQATextParser {
 public:
  explicit TQATextParser(bool decodeUtf8) : decode_(decodeUtf8) {}
  // Takes one line without its line end; true when it completed an item,
  // which is then moved to `item`. The texts are kept as typed, as HTML:
  // "<", ">" and "&" as character references, and with decoding (UTF-8, else
  // ANSI; the first line's byte-order mark dropped) every character from
  // 128 up as well.
  bool Line(const std::string& line, TItemTexts& item);
  // The last item of the file, when it has an answer.
  bool Finish(TItemTexts& item);

 private:
  bool Complete(TItemTexts& item);

  bool decode_;
  bool first_ = true;
  bool answered_ = false;
  TItemTexts current_;
};

// Imports the file into the open collection below the current category's
// hook, with a progress box; true when it ran to its end. The items are one
// batch of additions, `chunk` at a time (addition_batch.h): a kill keeps the
// chunks written before it, a cancel every item read.
bool ImportQAText(TDatabase& db, const std::string& fileName, bool decodeUtf8,
                  int32_t chunk = TAdditionBatch::AdditionsPerChunk);

}  // namespace kv
