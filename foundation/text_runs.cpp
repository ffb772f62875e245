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
      run_ = 0;
      ++paragraph_;
      return TRunBreak::None;
    default: break;
  }
  TRunBreak step = TRunBreak::None;
  // A long paragraph goes on at the start of a word, a long run within it.
  if (paragraph_ >= MaxParagraphText && (run_ == 0 || run_ >= MaxUnbrokenRun)) {
    step = TRunBreak::Paragraph;
    paragraph_ = 0;
    run_ = 0;
  } else if (run_ >= MaxUnbrokenRun) {
    // Counted as the blank it is, so that a text shaped again stays as it is.
    step = TRunBreak::Space;
    run_ = 0;
    ++paragraph_;
  }
  ++run_;
  ++paragraph_;
  return step;
}

}  // namespace kv
