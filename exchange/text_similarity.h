#pragma once
// How alike two texts are, from 0 (nothing in common) to 1 (the same): the
// XML import asks it before it replaces a question or an answer, so that a
// text that became a different piece of knowledge is not taken as an edit.
// Letter windows and words of one text are looked up in the other, both
// ways; every comparison is exact and case-sensitive.
#include <string>

namespace kv {

// The share of the n-letter windows of y found in x. A y shorter than n has
// no window: 0.8 when a non-empty x occurs in y, else 0.
double NGramMatch(const std::string& x, const std::string& y, size_t n);
// The share of the words of y found in x; words are cut at the characters
// below 39 and the punctuation of ASCII (the apostrophe, the hyphen, the
// underscore and everything from 127 up belong to words).
double WordMatch(const std::string& x, const std::string& y);
// How much of y is found in x: one measure on the texts with their HTML and
// five on their plain text, weighted.
double DirectedSimilarity(const std::string& x, const std::string& y);
// DirectedSimilarity both ways, multiplied.
double TextSimilarity(const std::string& a, const std::string& b);

}  // namespace kv
