/*
 * Turns a computed plan into HTML lines for three lists: the day in order, the rows that strayed
 * from their optimum, and the minutes per activity key. The builders read the plan's cells and
 * change nothing in it, so the plan must have been recomputed before they run. Each starts from
 * Head, which leaves the list and page open, adds one item per kept row or key, then closes the
 * tags itself. WriteReport is the separate last step that joins the finished lines into a file.
 */
#include "analysis/planner_reports.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "analysis/plan_texts.h"
#include "analysis/schedule_plan.h"
#include "foundation/conversions.h"
#include "foundation/day_numbers.h"
#include "foundation/number_format.h"
#include "foundation/text_utils.h"
#include "platform/atomic_replace.h"

namespace kv {

namespace {

const char* const kGenerator = "<meta name=\"GENERATOR\" content=\"Kelvandor\">";
const char* const kCharset = "<meta charset=\"utf-8\">";

std::string Esc(const std::string& text) { return HtmlEscape(text, false); }



// Inserts both arguments as they are, so callers escape names first. The "ul", "body" and "html"
// elements stay open, and each report has to append their closing tags after its items.
std::vector<std::string> Head(const std::string& title, const std::string& heading) {
  return {"<html>", "<head>", kGenerator, kCharset, "<title>" + title + "</title>", "</head>", "<body>",
          "<p><b><font size=\"4\">" + heading + "</font> </b></p>", "<p>", "<ul type=\"circle\">"};
}

// The length in hours with at most one decimal: 16 gives "16", 10.5 gives "10.5".
std::string LengthText(const TSchedulePlan& plan) { return FormatFloat("0.#", plan.Length); }

}  // namespace

// Rows appear in plan order. Those fitted to 0.3 minutes or less are dropped, except for one
// closing mark that no listed row follows.
std::vector<std::string> ScheduleReport(const TSchedulePlan& plan, const std::string& name) {
  std::vector<std::string> lines =
      Head("Kelvandor Schedule: " + Esc(name), Esc(name) + " (" + LengthText(plan) + " h)");
  std::string pending;
  for (int r = 1; r < plan.RowCount(); ++r) {
    if (!plan.Used(r)) continue;
    const double fitted = plan.Number(pcActLen, r);
    // The separator tells the two kinds of start apart: " - " after a fixed time, " . " after one
    // that was computed.
    std::string item = "<li>" + plan.Text(pcStart, r) + (plan.Fixed(r) ? " - " : " . ");
    const std::string activity = TrimmedOf(plan.Text(pcActivity, r));
    if (fitted <= 0.3) {
      // A closing mark (the end, the night) is kept for the end of the list.
      const std::string upper = UpperCaseAscii(activity);
      // Only the first mark since the last listed row is held. The search is by substring in upper
      // case, so "Sleep" and "END of day" both match, and so does a word such as "Weekend".
      if (pending.empty() && (upper.find("END") != std::string::npos || upper.find("SLEEP") != std::string::npos))
        pending = item + Esc(activity) + "</li>";
      continue;
    }
    item += Esc(activity);
    const std::string& actLen = plan.Text(pcActLen, r);
    const std::string& percent = plan.Text(pcPercent, r);
    // The text is rounded to whole minutes, so a length of 0.4 passes the limit above yet reads
    // "0" and gets no figures. A percent text of ">999" means the row had practically no optimum
    // to compare with, hence "unplanned".
    if (actLen == "0")
      item += "</li>";
    else if (percent.find("999") != std::string::npos)
      item += "<i><font size=\"1\"> (" + actLen + " min; unplanned)</font></i></li>";
    else
      item += "<i><font size=\"1\"> (" + actLen + " min; " + Esc(percent) + "% of " + plan.Text(pcOptLen, r) +
              " min)</font></i></li>";
    // A listed row after the mark proves that it did not close the day, so the mark is forgotten.
    pending.clear();
    lines.push_back(item);
  }
  if (!pending.empty()) lines.push_back(pending);
  lines.insert(lines.end(), {"</ul>", "</body>", "</html>"});
  return lines;
}

// Sorts rows by the share of their optimum they received, largest first, and leaves out those that
// round to 100 %.
std::vector<std::string> DelaysReport(const TSchedulePlan& plan, const std::string& name, TDateTime now) {
  struct TDelayRecord {
    std::string Activity;
    double Percent;
    std::string Length, Fitted;
  };
  std::vector<TDelayRecord> records;
  for (int r = 1; r < plan.RowCount(); ++r) {
    if (!plan.Used(r)) continue;  // the spare row that carries the end
    const std::string& activity = plan.Text(pcActivity, r);
    // Skipped rows get a value just below zero, so they sort after rows with a true 0 % but still
    // print as "0%".
    const double percent = activity.find(SkippedPrefix) != std::string::npos ? -0.01 : plan.Number(pcPercent, r);
    records.push_back({activity, percent, plan.Text(pcLength, r), plan.Text(pcActLen, r)});
  }
  // The stable sort keeps plan order among rows with equal percents.
  std::stable_sort(records.begin(), records.end(),
                   [](const TDelayRecord& a, const TDelayRecord& b) { return a.Percent > b.Percent; });
  std::vector<std::string> lines = Head("Kelvandor Schedule Offenders: " + Esc(name),
                                        "Delays: " + Esc(name) + " (" + LengthText(plan) + " h)");
  for (const TDelayRecord& d : records) {
    // Percents from 99.5 to just under 100.5 count as on plan. This test comes before the one for
    // "EXTRA", so it applies to rows with no requested length too.
    const long rounded = std::lround(d.Percent);
    if (rounded == 100) continue;
    const std::string tail = " <i>(" + Esc(d.Length) + "->" + Esc(d.Fitted) + " min.)</i></li>";
    if (d.Length != "0")
      lines.push_back("<li><b>" + std::to_string(rounded) + "%</b>: " + Esc(d.Activity) + tail);
    else
      lines.push_back("<li><b>EXTRA</b>: " + Esc(d.Activity) + tail);
  }
  lines.insert(lines.end(), {"</ul>", "<hr>", "<i>(exported: " + FormatDateTime("ddd, mmm d, yyyy, hh:nn:ss", now) + ")</i>",
                             "</body>", "</html>"});
  return lines;
}

// The key is the first word, ended by a space or colon. "Gym B 30" gives key "Gym", steps over the
// single letter and counts 30; "Lunch" names no number and counts its fitted length.
std::vector<TActivityTotal> CollectTotals(const TSchedulePlan& plan) {
  std::vector<TActivityTotal> totals;
  for (int r = 1; r < plan.RowCount(); ++r) {
    const std::string& activity = plan.Text(pcActivity, r);
    const std::string text = TrimmedOf(activity, " :");
    size_t end = text.find_first_of(" :");
    const std::string key = TrimmedOf(text.substr(0, end), " :");
    if (key.empty()) continue;
    // Each call moves end past the word it returns; npos means the text is used up, and further
    // calls return an empty string. Words come back in upper case, so the single-letter test below
    // also accepts "b".
    auto nextWord = [&text, &end] {
      if (end == std::string::npos) return std::string();
      const size_t b = text.find_first_not_of(" :", end);
      if (b == std::string::npos) return end = std::string::npos, std::string();
      end = text.find_first_of(" :", b);
      return UpperCaseAscii(text.substr(b, end == std::string::npos ? std::string::npos : end - b));
    };
    double minutes = 0;
    std::string word = nextWord();
    if (!ReadNumber(word, minutes)) {
      minutes = 0;
      if (word.size() == 1 && word[0] >= 'A' && word[0] <= 'Z') {
        word = nextWord();
        if (!ReadNumber(word, minutes)) minutes = 0;
      }
      if (minutes == 0) minutes = plan.Number(pcActLen, r);
    }
    if (minutes <= 0) continue;
    // Rounded before it is added, so a total equals the sum of the entries listed under it.
    const long whole = std::lround(minutes);
    // Keys are compared without regard to ASCII case; the spelling of the first row seen is the
    // one shown.
    auto same = std::find_if(totals.begin(), totals.end(),
                             [&key](const TActivityTotal& t) { return UpperCaseAscii(t.Key) == UpperCaseAscii(key); });
    if (same == totals.end()) {
      // With 255 keys held, rows with a new key are left out while known keys go on adding up.
      if (totals.size() >= 255) continue;
      totals.push_back({key, 0, {}});
      // Taken anew because push_back may have moved the elements and invalidated the iterator.
      same = totals.end() - 1;
    }
    same->Minutes += static_cast<int32_t>(whole);
    same->Entries += "<li> " + std::to_string(whole) + " " + Esc(activity);
  }
  std::stable_sort(totals.begin(), totals.end(),
                   [](const TActivityTotal& a, const TActivityTotal& b) { return a.Minutes > b.Minutes; });
  return totals;
}

std::vector<std::string> TotalsReport(const TSchedulePlan& plan, const std::string& name) {
  std::vector<std::string> lines = Head("Kelvandor Schedule Totals: " + Esc(name),
                                        "TOTALS: " + Esc(name) + " (" + LengthText(plan) + " h)");
  lines.push_back("<ol><font size=\"2\">");
  // Keys were stored unescaped and are escaped here; Entries already holds markup with escaped
  // texts and must not be escaped again.
  for (const TActivityTotal& t : CollectTotals(plan))
    lines.push_back("<li> " + Esc(t.Key) + " " + std::to_string(t.Minutes) + " min. (" +
                    FormatHoursMinutes(t.Minutes / 60.0) + ") <font size=\"1\"><ul> " + t.Entries + "</ul></font>");
  lines.insert(lines.end(), {"</font></ol>", "</ul>", "</body>", "</html>"});
  return lines;
}

// The full text is built in memory before ReplaceFile is called, so nothing is written piece by
// piece.
void WriteReport(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  ReplaceFile(path, text);
}

}  // namespace kv
