#pragma once
// Every page handed to Qt's HTML reader (a text document's or a text
// control's setHtml, a cursor's insertHtml, a fragment made from HTML) goes
// through BoundedHtml first. The reader's time grows with the square of the
// depth a page nests to and its layout doubles its time for each level of
// tables: a megabyte of nested tags would hold the window for many minutes.
// Long runs of images in one paragraph and style sheets cost it time
// growing with the square of their size as well.
// A page within the bound comes back as it is; beyond it, the start tags
// nested too deep are left out and their text stays, a long run of images
// goes on in new paragraphs, and style sheets past the first few or past a
// bounded amount of text are left out (the one that crosses it keeps its
// rules up to there).
#include <QString>

namespace kv {

QString BoundedHtml(const QString& html);

// What a person is told who would edit or store a page shown simplified by
// the bound: writing it back would lose what the bound left out.
inline constexpr const char* kSimplifiedPageNotEditable =
    "This page is too large or nested too deeply to be shown whole: it is shown simplified and cannot be "
    "edited here, so that nothing of it is lost. Edit its file with another program.";

}  // namespace kv
