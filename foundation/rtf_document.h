#pragma once
// A rich text as the RTF reader gives it and the RTF writer takes it:
// paragraphs of runs of equally formatted text. It holds what the program's
// rich texts use (fonts, sizes, colours, bold, italic, underline, strike-out,
// raised and lowered text, alignment, indents, bullets and numbering, the
// reading direction); everything else an RTF document may carry is dropped.
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

enum class TRtfVerticalAlign : uint8_t { Normal = 0, Super = 1, Sub = 2 };

struct TRtfCharFormat {
  std::string Font;      // family name (UTF-8); empty: the document's default
  uint8_t Charset = 0;   // of the font table entry
  int HalfPoints = 0;    // size in half points; 0: the default size
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool Strike = false;
  int32_t Color = -1;      // 0x00BBGGRR; -1: automatic
  int32_t BackColor = -1;  // highlight; -1: none
  TRtfVerticalAlign Vertical = TRtfVerticalAlign::Normal;
  bool operator==(const TRtfCharFormat&) const = default;
};

struct TRtfRun {
  std::string Text;  // UTF-8; "\n" is a line break inside the paragraph, "\t" a tab
  TRtfCharFormat Format;
  bool operator==(const TRtfRun&) const = default;
};

enum class TRtfAlignment : uint8_t { Left = 0, Center = 1, Right = 2, Justify = 3 };
enum class TRtfList : uint8_t { None = 0, Bullet = 1, Numbered = 2 };

struct TRtfParagraph {
  std::vector<TRtfRun> Runs;
  TRtfAlignment Alignment = TRtfAlignment::Left;
  int LeftIndent = 0;   // twips
  int RightIndent = 0;  // twips
  int FirstIndent = 0;  // twips, relative to the left indent
  TRtfList List = TRtfList::None;
  bool RightToLeft = false;
  bool operator==(const TRtfParagraph&) const = default;
  // The paragraph's text (runs joined).
  std::string Text() const;
};

struct TRtfDocument {
  // At least one paragraph; the text after the last paragraph mark is a
  // paragraph of its own (often empty).
  std::vector<TRtfParagraph> Paragraphs{1};
  bool operator==(const TRtfDocument&) const = default;
  // Paragraphs joined by CR LF, line breaks as CR LF: the plain text of the
  // document as a rich-edit control gives it.
  std::string PlainText() const;
};

// Twips per pixel at the screen resolution of 96 pixels per inch.
inline constexpr double TwipsPerPixel = 15.0;

}  // namespace kv
