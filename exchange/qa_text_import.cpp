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

// A line's characters: decoded from UTF-8 (ANSI when it is none) with the
// first line's byte-order mark dropped, or else each byte as it is.
std::u16string LineCharacters(std::string_view line, bool decode, bool firstLine) {
  std::u16string wide;
  if (decode) {
    Utf8OrAnsiToWide(line, wide);
    if (firstLine && !wide.empty() && wide.front() == u'\xFEFF') wide.erase(0, 1);
  } else {
    wide.reserve(line.size());
    for (const char c : line) wide += static_cast<char16_t>(static_cast<unsigned char>(c));
  }
  return wide;
}

bool Trimmed(char16_t c) { return c == u'\x02' || c == u'\n' || c == u'\r' || c == u' '; }

// The text after a tag as the collection stores it. The file is plain text:
// "<", ">" and "&" become character references so that nothing typed is
// read as markup, and so do the characters from 128 up when the line was
// decoded. Character 2 stands for a line break; those at the ends go, with
// line breaks and blanks.
std::string StoredText(std::u16string_view text, bool decoded) {
  size_t begin = 0, end = text.size();
  while (begin < end && Trimmed(text[begin])) ++begin;
  while (end > begin && Trimmed(text[end - 1])) --end;
  std::string out;
  out.reserve(end - begin);
  for (size_t i = begin; i < end; ++i) {
    char32_t c = text[i];
    if (c == u'\x02') {
      out += "\r\n";
    } else if (c == u'<' || c == u'>' || c == u'&') {
      out += "&#" + std::to_string(static_cast<uint32_t>(c)) + ";";
    } else if (c < 128 || !decoded) {
      out += static_cast<char>(c);
    } else {
      // A surrogate pair is one character: one reference with its code point.
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < end && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
      }
      out += "&#" + std::to_string(static_cast<uint32_t>(c)) + ";";
    }
  }
  return out;
}

void AppendTextLine(std::string& target, std::u16string_view text, bool decoded) {
  target += StoredText(text, decoded);
  target += "\r\n";
}

// A text holding a character reference is stored as HTML, where a bare line
// break shows as a blank: each break within it becomes <br>.
void KeepLineBreaks(std::string& text) {
  if (ContainsHtmlMarkup(text)) RemoveLineBreaks(text, "<br>");
}

}  // namespace

bool TQATextParser::Complete(TItemTexts& item) {
  KeepLineBreaks(current_.Question);
  for (std::string& answer : current_.Answers) KeepLineBreaks(answer);
  item = std::move(current_);
  ClearItemTexts(current_);
  answered_ = false;
  return true;
}

bool TQATextParser::Line(const std::string& line, TItemTexts& item) {
  const std::u16string chars = LineCharacters(line, decode_, first_);
  first_ = false;
  // A tag is one letter and a colon, or two characters and a colon; it is
  // read before any character of the text is changed.
  size_t tagLength = 0;
  if (chars.size() >= 2 && chars[1] == u':')
    tagLength = 2;
  else if (chars.size() >= 3 && chars[2] == u':')
    tagLength = 3;
  if (tagLength == 0 || chars[0] >= 128) return false;
  const char kind = UpCaseAscii(static_cast<char>(chars[0]));
  const std::u16string_view view(chars);
  bool completed = false;
  if (kind == 'Q') {
    if (answered_) completed = Complete(item);
    AppendTextLine(current_.Question, view.substr(2), decode_);
  } else if (kind == 'A') {
    answered_ = true;
    const char16_t selector = chars[1];
    int target = -1;
    if (selector == u':')
      target = 0;
    else if (selector >= u'1' && selector <= u'6')
      target = selector - u'0';
    // Only the tag goes: "A:Paris" is the answer "Paris".
    if (target >= 0) AppendTextLine(current_.Answers[static_cast<size_t>(target)], view.substr(tagLength), decode_);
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
      if (parser.Line(line, item) && db.AddQAItem(place, item) > 0) batch.AdditionDone();
    }
    if (parser.Finish(item)) db.AddQAItem(place, item);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error importing Q&A texts", e);
    return false;
  }
}

}  // namespace kv
