/*
 * Scores how much of one text turns up in another and multiplies the scores of both directions
 * into one symmetric result. Each direction compares the texts twice: flattened with their markup,
 * and flattened after conversion to plain text. Letter windows of several lengths and whole words
 * are counted as hits over tries, then averaged by weight. Nothing is kept between calls.
 */
#include "exchange/text_similarity.h"

#include "foundation/text_utils.h"

namespace kv {

namespace {

// The gaps in the ranges are the characters that stay in words: 39, 45, 48 to 57, 65 to 90, 95, 97
// to 122 and 127 up. The parameter is unsigned so that bytes from 128 up do not turn negative and
// pass the first test.
bool IsDelimiter(unsigned char c) {
  return c <= 38 || (c >= 40 && c <= 44) || c == 46 || c == 47 || (c >= 58 && c <= 64) || (c >= 91 && c <= 94) ||
         c == 96 || (c >= 123 && c <= 126);
}

// Blanks and line breaks off both ends, line breaks inside taken out.
std::string Flattened(std::string s) {
  const auto edge = [](char c) { return c == ' ' || c == '\r' || c == '\n'; };
  size_t b = 0, e = s.size();
  while (b < e && edge(s[b])) ++b;
  while (e > b && edge(s[e - 1])) --e;
  s = s.substr(b, e - b);
  RemoveLineBreaks(s, "");
  std::erase(s, '\r');
  std::erase(s, '\n');
  return s;
}

std::string PlainFlattened(const std::string& html) {
  std::string text;
  HtmlToUtf8Text(html, text);
  return Flattened(text);
}

}  // namespace

double NGramMatch(const std::string& x, const std::string& y, size_t n) {
  // Equality comes first, so two empty or very short equal texts give 1 and not the short-text
  // result below.
  if (x == y) return 1;
  if (y.size() < n) return !x.empty() && y.find(x) != std::string::npos ? 0.8 : 0;
  const size_t windows = y.size() - n + 1;
  size_t hits = 0;
  for (size_t i = 0; i < windows; ++i)
    if (x.find(std::string_view(y).substr(i, n)) != std::string::npos) ++hits;
  return static_cast<double>(hits) / static_cast<double>(windows);
}

double WordMatch(const std::string& x, const std::string& y) {
  if (x == y) return 1;
  size_t words = 0, hits = 0, i = 0;
  // The body runs at least once, so words is never 0 in the division. Delimiters after a word are
  // skipped in the same round, so "dog." counts one word, not two.
  do {
    while (i < y.size() && IsDelimiter(static_cast<unsigned char>(y[i]))) ++i;
    const size_t start = i;
    while (i < y.size() && !IsDelimiter(static_cast<unsigned char>(y[i]))) ++i;
    ++words;
    // An empty word (of an empty text) is found nowhere.
    if (i > start && x.find(std::string_view(y).substr(start, i - start)) != std::string::npos) ++hits;
    while (i < y.size() && IsDelimiter(static_cast<unsigned char>(y[i]))) ++i;
  } while (i < y.size());
  return static_cast<double>(hits) / static_cast<double>(words);
}

double DirectedSimilarity(const std::string& x, const std::string& y) {
  const std::string rx = Flattened(x), ry = Flattened(y);
  const double c1 = NGramMatch(rx, ry, 5);
  const std::string px = PlainFlattened(x), py = PlainFlattened(y);
  const double c2 = WordMatch(px, py);
  const double c3 = NGramMatch(px, py, 2);
  const double c4 = NGramMatch(px, py, 3);
  const double c5 = NGramMatch(px, py, 4);
  const double c6 = NGramMatch(px, py, 5);
  // The weights add up to 2.2, so six full measures give 1. With only the first at 0 the result is
  // 1.75 / 2.2, about 0.795.
  return (0.45 * c1 + 0.65 * c2 + 0.1 * c3 + 0.2 * c4 + 0.35 * c5 + 0.45 * c6) / 2.2;
}

double TextSimilarity(const std::string& a, const std::string& b) {
  // A product punishes one-sided matches: 1 one way and 0.2 the other gives 0.2.
  return DirectedSimilarity(a, b) * DirectedSimilarity(b, a);
}

}  // namespace kv
