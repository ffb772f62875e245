#include "foundation/text_runs.h"

#include "foundation/conversions.h"

namespace kv {

std::string LeftOutNote(size_t leftOutBytes) {
  return "[The rest of this text (" + FormatByteSize(leftOutBytes) +
         ") is not shown: it is too large to be shown here. The text itself is kept whole.]";
}

TRunBreak TTextRuns::Before(char32_t c) {
  switch (c) {
    case U'\n':
    case U'\x2029': ParagraphBreak(); return TRunBreak::None;
    case U' ':
    case U'\t':
    case U'\x200B':
    case U'\x2028':
      // A blank ends a run and its pieces; a zero-width space only the
      // piece, so that a text shaped again stays as it is.
      if (c != U'\x200B') piecing_ = false;
      run_ = 0;
      ++paragraph_;
      return TRunBreak::None;
    default: break;
  }
  const size_t limit = piecing_ ? MaxRunPiece : MaxUnbrokenRun;
  TRunBreak step = TRunBreak::None;
  // A long paragraph goes on at the start of a word, a long run within it.
  if (paragraph_ >= MaxParagraphText && (run_ == 0 || run_ >= limit)) {
    step = TRunBreak::Paragraph;
    ParagraphBreak();
  } else if (run_ >= limit) {
    // Counted as the blank it is, so that a text shaped again stays as it is.
    step = TRunBreak::Space;
    run_ = 0;
    ++paragraph_;
    piecing_ = true;
  }
  ++run_;
  ++paragraph_;
  return step;
}

}  // namespace kv
