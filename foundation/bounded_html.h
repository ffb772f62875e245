#pragma once
// Every text handed to Qt to be laid out goes through here first: a page
// through BoundedHtml before Qt's HTML reader (a text document's or a text
// control's setHtml, a cursor's insertHtml, a fragment made from HTML), a
// plain text through BoundedPlainText, the runs of a rich text through a
// TTextShaper.
//
// The reader's time grows with the square of the depth a page nests to and
// its layout doubles its time for each level of tables: a megabyte of
// nested tags would hold the window for many minutes. Long runs of images
// in one paragraph and style sheets cost it time growing with the square of
// their size as well, and so do runs of text without a break opportunity in
// the layout of every form of text (see text_runs.h).
// A text within the bounds comes back as it is; beyond them, the start tags
// nested too deep are left out and their text stays, a long run of images
// goes on in new paragraphs, style sheets past the first few or past a
// bounded amount of text are left out (the one that crosses it keeps its
// rules up to there), a long run of text gets zero-width spaces, a long
// paragraph goes on in a new one, and the part of a text past its size
// bound is left out with a line that says so. What is shown then is not
// what is stored: the windows neither edit it nor write it back.
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

#include "foundation/text_runs.h"

namespace kv {

// What a text is bounded for: to be shown (every bound), or to become the
// person's own text, whole (a paste: its nesting only, which Qt's reader
// itself needs).
enum class TTextExtent : uint8_t { Shown, Whole };

// notRead: the bytes of a page past html, which its reader left unread
// (ReadPageStart); they are not shown, and the page says so.
QString BoundedHtml(const QString& html, TTextExtent extent = TTextExtent::Shown, size_t notRead = 0);
QString BoundedPlainText(const QString& text, size_t maxCharacters = MaxShownText);

// A text given in pieces (the runs of a document), shaped for showing as
// one text.
class TTextShaper {
 public:
  explicit TTextShaper(size_t maxCharacters = MaxShownText) : left_(maxCharacters) {}
  // Appends the piece to shown with its runs bounded (a new paragraph
  // given as '\n'); the count of the piece's units taken, less than its
  // size when the text reached its bound there (the rest is not shown).
  qsizetype Append(QStringView piece, QString& shown);
  // The document begins a new paragraph.
  void ParagraphBreak() { runs_.ParagraphBreak(); }
  // Something was inserted or left out.
  bool Shaped() const { return shaped_; }

 private:
  TTextRuns runs_;
  size_t left_;
  bool shaped_ = false;
};

// The line that ends a text cut for showing, the part not shown given.
QString LeftOutLine(QStringView notShown);

// What a person is told who would edit or store a text shown simplified by
// the bounds: writing it back would lose what the bounds left out.
inline constexpr const char* kSimplifiedPageNotEditable =
    "This text is too large, nested too deeply or holds too long a word to be shown whole: it is shown "
    "simplified and cannot be edited here, so that nothing of it is lost. Edit it with another program.";

}  // namespace kv
