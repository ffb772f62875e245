// Reading question-and-answer text files into new items.
#include "exchange/qa_text_import.h"

#include <fstream>
#include <stdexcept>

#include "collection/addition_batch.h"
#include "collection/component_store.h"
#include "collection/database.h"
#include "collection/element_links.h"
#include "collection/file_guard.h"
#include "collection/registry_services.h"
#include "exchange/text_import_lines.h"
#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "foundation/queue.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {

constexpr const char* kLineBreak = "\r\n";

// Character 2 stands for a line break inside a text.
void ExpandLineBreaks(std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c == '\x02')
      out += kLineBreak;
    else
      out += c;
  }
  s.swap(out);
}

void TrimLinePart(std::string& s) {
  static const TCharSet trimmed = MakeCharSet(std::string("\x02\n\r ", 4));
  TrimCharSet(s, trimmed, true, true);
}

void AppendTextLine(std::string& target, std::string text) {
  TrimLinePart(text);
  target += text;
  target += kLineBreak;
}

}  // namespace

std::string DecodeImportLine(std::string_view line, bool firstLine) {
  std::u16string wide;
  Utf8OrAnsiToWide(line, wide);
  if (firstLine && !wide.empty() && wide.front() == u'\xFEFF') wide.erase(0, 1);
  std::string result;
  WideToHtmlEntities(wide, result);
  return result;
}

bool TQATextParser::Complete(TItemTexts& item) {
  item = std::move(current_);
  ClearItemTexts(current_);
  answered_ = false;
  return true;
}

bool TQATextParser::Line(std::string line, TItemTexts& item) {
  if (decode_) line = DecodeImportLine(line, first_);
  first_ = false;
  ExpandLineBreaks(line);
  // A tag is one letter and a colon, or two characters and a colon.
  size_t tagLength = 0;
  if (line.size() >= 2 && line[1] == ':')
    tagLength = 2;
  else if (line.size() >= 3 && line[2] == ':')
    tagLength = 3;
  if (tagLength == 0) return false;
  const char kind = UpCaseAscii(line[0]);
  bool completed = false;
  if (kind == 'Q') {
    if (answered_) completed = Complete(item);
    AppendTextLine(current_.Question, line.substr(2));
  } else if (kind == 'A') {
    answered_ = true;
    const char selector = line[1];
    int target = -1;
    if (selector == ':')
      target = 0;
    else if (selector >= '1' && selector <= '6')
      target = selector - '0';
    // Only the tag goes: "A:Paris" is the answer "Paris".
    if (target >= 0) AppendTextLine(current_.Answers[static_cast<size_t>(target)], line.substr(tagLength));
  }
  return completed;
}

bool TQATextParser::Finish(TItemTexts& item) {
  if (!answered_) return false;
  return Complete(item);
}

bool ImportQAText(TDatabase& db, const std::string& fileName, bool decodeUtf8, int32_t chunk) {
  try {
    db.CheckWriteAccess(TWriteKind::Content);
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open " + fileName);
    in.seekg(0, std::ios::end);
    const int64_t size = static_cast<int64_t>(in.tellg());
    in.seekg(0);
    // Items go below the hook of the current category.
    TCategoryRecord place = CurrentCategoryRecord;
    place.Root = place.Hook;
    TProgressBox box;
    box.Start("Importing " + fileName, size);
    // The items are one batch of additions (the element records, the tree,
    // the pending queue's file and the registries held open, what the
    // records, the queue, the registries and the tree take written a chunk
    // at a time) rather than additions one by one.
    TAdditionBatch batch(db, chunk);
    // The component store stays open too: every question and answer adds
    // to it.
    TComponentStoreWriteHold store(db.CollectionFile("info\\compon.dat"));
    TQATextParser parser(decodeUtf8);
    TItemTexts item;
    std::string line;
    int64_t read = 0, lines = 0;
    while (NextImportLine(in, line)) {
      read += static_cast<int64_t>(line.size()) + 2;
      // The progress shows every 64th line; a cancel is seen there too.
      if (++lines % 64 == 0) {
        if (read < size) {
          box.ShowDone(read);
          box.SetReportText(line);
        }
        if (box.Break()) return false;
      }
      if (parser.Line(std::move(line), item) && db.AddQAItem(place, item) > 0) batch.AdditionDone();
    }
    if (parser.Finish(item)) db.AddQAItem(place, item);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error importing Q&A texts", e);
    return false;
  }
}

}  // namespace kv
