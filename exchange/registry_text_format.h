#pragma once
// The record form of registry texts, translations and transcriptions as
// text files: a header line "***** #" + n + " Text (Pos=" + position + ")"
// (or "Transl", "Transcr"), the lines of the text, a closing line of 21
// asterisks and an empty line.
//
// A line of a text that would read as a header or a closing line (it begins
// with "*****" or holds ten asterisks in a row), or that begins with a
// backslash, is written with a backslash before it, which the reader takes
// away again: such texts come back as they went.
#include <cstdint>
#include <ostream>
#include <string>

namespace kv {

enum class TRecordPart : uint8_t { Text, Translation, Transcription };

// One header line with its line end; `where` is "Pos=12" or "El=40".
void WriteRecordHeader(std::ostream& out, int32_t number, TRecordPart part, const std::string& where);
// The text's lines, each escaped where needed, each with its line end.
void WriteRecordText(std::ostream& out, const std::string& text);
void WriteRecordEnd(std::ostream& out);

enum class TRecordLine : uint8_t { Content, Header, End };

struct TRecordHeader {
  TRecordPart Part = TRecordPart::Text;
  int32_t Position = 0;  // from "(Pos=" + n + ")"; 0 when the header names none
};

// What a line of a record file is; a content line loses its escape.
TRecordLine ClassifyRecordLine(std::string& line, TRecordHeader& header);

}  // namespace kv
