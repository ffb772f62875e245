#pragma once
// Runs of text bounded before Qt lays them out: what every text a window
// shows goes through (BoundedHtml, BoundedPlainText, the RTF document's
// loading), whatever its form.
//
// Qt's line breaking looks ahead to the next break opportunity for every
// line it fills, so a run of characters without one (a "word" of a
// megabyte) costs it time growing with the square of the run. A run longer
// than MaxUnbrokenRun characters gets a zero-width space there, and one
// every MaxRunPiece characters after it: each line then looks a few
// characters ahead, and the run is broken near the window's edge as Qt
// breaks a word longer than a line (a line ends at most a piece short). The
// spaces show nothing; no word a person reads is that long, so ordinary
// texts never get one.
//
// Qt lays out the paragraphs of a long text a few at a time between the
// window's events, but each paragraph whole: a paragraph of megabytes held
// the window for seconds. One longer than MaxParagraphText characters goes
// on in a new paragraph at the start of its next word.
//
// Qt's time for a whole text still grows with its size: a text shown keeps
// its first MaxShownText characters (a page the first MaxShownPage bytes of
// its source, up to its MaxShownElements-th tag or MaxShownPictures-th
// picture, each of which costs Qt's reader far more than a character; a
// label MaxLabelText characters, which it lays out whole at every change of
// its size), and a line at its end says the rest is not shown. The stored
// text stays whole.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kv {

constexpr size_t MaxUnbrokenRun = 2000;
constexpr size_t MaxRunPiece = 16;
constexpr size_t MaxParagraphText = 100000;
constexpr size_t MaxShownText = 8u << 20;
constexpr size_t MaxShownPage = 4u << 20;
constexpr size_t MaxShownElements = 100000;
constexpr size_t MaxShownPictures = 20000;
constexpr size_t MaxLabelText = 32u << 10;

// The line that ends a text cut for showing: the rest, leftOutBytes of it
// (UTF-8), is not shown.
std::string LeftOutNote(size_t leftOutBytes);

// What goes before a character of a text shown.
enum class TRunBreak : uint8_t { None, Space, Paragraph };

class TTextRuns {
 public:
  // The next character shown is c (a blank: ' ', '\t', U+200B, U+2028; a
  // new paragraph: '\n', U+2029; any other character of the text, or a
  // picture, counts as part of a run). What goes before it.
  TRunBreak Before(char32_t c);
  // Qt breaks the line or begins a paragraph here whatever the text says
  // (a tag of a page, a paragraph of a document).
  void LineBreak() {
    run_ = 0;
    piecing_ = false;
  }
  void ParagraphBreak() {
    run_ = paragraph_ = 0;
    piecing_ = false;
  }

 private:
  size_t run_ = 0;        // characters since the last break opportunity
  size_t paragraph_ = 0;  // characters since the paragraph began
  bool piecing_ = false;  // in a run past MaxUnbrokenRun, broken into pieces
};

}  // namespace kv
