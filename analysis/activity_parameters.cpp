/*
 * Converts between the planner's single text for an activity and the editable rows of its dialog.
 * Load splits the text into names and lengths, Accept joins the rows again, and DeleteRow closes a
 * gap between the two. Both directions cap a row's minutes at the activity's own Length.
 */
#include "analysis/activity_parameters.h"

#include <algorithm>

#include "analysis/plan_texts.h"

namespace kv {

namespace {

// A whole number, or -1.
long WholeNumber(const std::string& text) {
  double v = 0;
  return !ReadNumber(TrimmedOf(text, " "), v) || v < 0 ? -1 : static_cast<long>(v);
}

}  // namespace

void TActivityParameters::Load() {
  Rows = {};
  ByDay = false;
  LengthText = std::to_string(Length);
  if (ActivityText.empty() || ActivityText[0] != '{') {
    // Text without a leading brace is one plain name, which takes the whole length.
    Rows[0] = {ActivityText, LengthText};
    return;
  }
  ByDay = ActivityText.size() > 2 && ActivityText[2] == 'D';
  // Five characters go: the brace, "#", the letter, the colon and the blank.
  std::string rest = ActivityText.size() > 5 ? ActivityText.substr(5) : std::string();
  for (size_t row = 0; row < Rows.size(); ++row) {
    rest = TrimmedOf(rest, " |");
    if (rest.empty() || rest == "}") break;
    const size_t blank = rest.find(' ');
    std::string length = TrimmedOf(rest.substr(0, blank), " |");
    rest = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
    const long minutes = WholeNumber(length);
    // With a Length of 25, a row of 30 shows 25; text that is no number stays as it is.
    if (minutes > Length) length = std::to_string(Length);
    const size_t end = rest.find_first_of("|}");
    Rows[row] = {TrimmedOf(rest.substr(0, end), " |"), length};
    rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
  }
}

void TActivityParameters::Accept() {
  const long typed = WholeNumber(LengthText);
  // Length is settled first because it caps the rows below and stands in for their unreadable
  // lengths.
  Length = static_cast<uint16_t>(typed < 0 ? 60 : std::min(typed, 65535L));
  const auto named = std::count_if(Rows.begin(), Rows.end(), [](const TActivityChoice& r) { return !r.Name.empty(); });
  if (named == 0) {
    ActivityText.clear();
    return;
  }
  std::string text = named > 1 ? (ByDay ? "{#D:" : "{#R:") : "";
  for (const TActivityChoice& r : Rows) {
    if (r.Name.empty()) continue;
    if (named > 1) {
      const long minutes = WholeNumber(r.Length);
      text += " " + std::to_string(minutes < 0 ? Length : std::min<long>(minutes, Length)) + " ";
    }
    text += r.Name + " |";
  }
  // Cuts the separator left after the last name; a single name thus ends up bare.
  text = text.substr(0, text.find_last_not_of(" |") + 1);
  if (named > 1) text += "}";
  ActivityText = text;
}

void TActivityParameters::DeleteRow(size_t row) {
  if (row >= Rows.size()) return;
  std::move(Rows.begin() + static_cast<std::ptrdiff_t>(row) + 1, Rows.end(), Rows.begin() + static_cast<std::ptrdiff_t>(row));
  Rows.back() = {};
}

}  // namespace kv
