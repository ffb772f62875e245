/*
 * Turns an element's record into the texts, colours, hints and captions of the browser.
 * FillBrowserRow writes the texts, and BrowserCellColor later picks a background from header and
 * text alone, without going back to the record. Markers such as "-", an empty text or a "[d"
 * prefix are therefore a contract between the two, and changing one means changing the other.
 * Columns are looked up by header through BrowserFieldOf, so their position plays no part.
 */
#include "contents/browser_rows.h"

#include <cmath>

#include "collection/database.h"
#include "collection/element_names.h"
#include "collection/scale_colors.h"
#include "foundation/number_format.h"
#include "foundation/rounding.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {

// Indexed by TBrowserField, so the order must follow the enum: "Sel" at 0 is bfSel, "UF" at 16 is
// bfUF.
constexpr const char* FieldNames[BrowserFieldCount] = {"Sel", "No",   "Title", "Reps", "Laps", "Intrv",
                                                       "LastRep", "NextRep", "Ord", "FI", "Type", "ElNo",
                                                       "Dif", "AF",   "Post",  "Delay", "UF"};

// Blue is the high byte and red the low one, so 0x00FFFF is yellow.
constexpr TColor Aqua = 0xFFFF00, Yellow = 0x00FFFF, Lime = 0x00FF00, Red = 0x0000FF;

}  // namespace

// The comparison is exact, including case. An unknown header gives bfNone, which callers treat as
// a column without data.
TBrowserField BrowserFieldOf(const std::string& header) {
  for (int f = 0; f < BrowserFieldCount; ++f)
    if (header == FieldNames[f]) return static_cast<TBrowserField>(f);
  return bfNone;
}

// Changes only the texts and the flag; Element is left for the caller to reset.
void MarkBrowserRowDeleted(TBrowserRow& row) {
  row.Deleted = true;
  for (std::string& t : row.Texts) t = "-";
  row.Texts[bfTitle] = "... (deleted) ...";
}

// Clears the texts first, so a reused row keeps nothing from its previous element. A deleted
// element returns early, before its title, dates or delay are asked for.
void FillBrowserRow(TDatabase& db, int32_t element, int32_t rowNumber, TBrowserRow& row) {
  std::array<std::string, BrowserFieldCount>& t = row.Texts;
  t.fill({});
  row.Element = element;
  const TItemInfo r = db.GetItemInfo(element);
  row.StateImage = ElementStateIndex(r.Status, r.ElementType);
  row.Deleted = r.Status == esDeleted;
  if (row.Deleted) {
    t.fill("...");
    t[bfElNo] = Num(element);
    return;
  }
  const bool pending = r.Status == esPending, memorized = r.Status == esMemorized, dismissed = r.Status == esDismissed;
  // Pending elements show "-" where memorized ones show a value and dismissed ones nothing.
  auto byStatus = [&](const std::string& value) { return pending ? std::string("-") : memorized ? value : std::string(); };
  t[bfSel] = "-";
  t[bfNo] = Num(rowNumber);
  t[bfTitle] = db.GetTitleText(element);
  t[bfReps] = byStatus(Num(r.Repetitions));
  // Only items count lapses. Topics get "-" and other types an empty text, which BrowserCellColor
  // tells apart as lime and red.
  t[bfLaps] = r.ElementType == etTopic ? "-" : r.ElementType == etItem ? Num(r.Lapses) : "";
  t[bfIntrv] = byStatus(Num(r.Interval));
  // A last date on a dismissed or pending element is wrapped as "[d: ...]" or "[a: ...]", the
  // prefixes that colour the cell yellow or aqua. A zero date there gives "-".
  if (memorized)
    t[bfLastRep] = db.DayToString(r.LastRepetition);
  else if (dismissed && r.LastRepetition != 0)
    t[bfLastRep] = "[d: " + db.DayToString(r.LastRepetition) + "]";
  else if (pending && r.LastRepetition != 0)
    t[bfLastRep] = "[a: " + db.DayToString(r.LastRepetition) + "]";
  else
    t[bfLastRep] = "-";
  // The next date is a sum of day numbers: last repetition on day 100 with interval 7 gives day
  // 107.
  t[bfNextRep] = pending ? "-" : memorized ? db.DayToString(r.LastRepetition + r.Interval) : "";
  t[bfOrd] = FormatFloat("0.#", Real48ToDouble(r.Ordinal));
  t[bfFI] = r.ForgettingIndex == 0 ? "Def" : Num(r.ForgettingIndex);
  t[bfType] = ElementTypeName(r.ElementType);
  t[bfElNo] = Num(element);
  // The argument is evaluated before byStatus chooses, so the memorized test here is what keeps
  // GetDifficulty from being called for other elements. A difficulty of 0.3 shows as "30%".
  t[bfDif] = byStatus(memorized ? Num(RoundHalfEven(TDatabase::GetDifficulty(r) * 100)) + "%" : "");
  // Stored in thousandths: 1250 shows as 1.25.
  t[bfAF] = FormatFloat("0.###", r.AFactor / 1000.0);
  t[bfPost] = Num(r.Postpones);
  int32_t days = 0;
  double recall = 0;
  const double d = db.GetElementDelay(r, days, recall);
  // Fewer decimals as the delay grows: 12.34 shows as 12, 3.46 as 3.5 and 1.23 as 1.23. Exactly 10
  // still takes the one-decimal format and exactly 2 the two-decimal one.
  t[bfDelay] = FormatFloat(d > 10 ? "0" : d > 2 ? "0.#" : "0.##", d);
  t[bfUF] = FormatFloat("0.###", r.UFactor / 1000.0);
}

// Works on the displayed text. The "..." of a deleted element matches no rule, so such cells keep
// the grid's own background.
TColor BrowserCellColor(const std::string& header, const std::string& text) {
  switch (BrowserFieldOf(header)) {
    case bfLastRep:
      // A result of 0 means the text starts with the prefix; a match further in does not count.
      if (text.rfind("[d", 0) == 0) return Yellow;
      if (text.rfind("[a", 0) == 0) return Aqua;
      break;
    case bfNextRep:
    case bfIntrv:
    case bfReps:
      if (text == "-") return Aqua;
      if (text.empty()) return Yellow;
      break;
    case bfDif:
      // A percentage is coloured by its value, while "-" and empty follow the same pending and
      // dismissed colours as the repetition columns.
      if (text.find('%') != std::string::npos) return DifficultyColor(text);
      if (text == "-") return Aqua;
      if (text.empty()) return Yellow;
      break;
    case bfLaps:
      if (text == "-") return Lime;
      if (text.empty()) return Red;
      break;
    default: break;
  }
  return clWindow;
}

// The title is used for the Title column only, so callers without a row may pass an empty one. An
// unknown header is returned as its own hint.
std::string BrowserColumnHint(const std::string& header, const std::string& title) {
  switch (BrowserFieldOf(header)) {
    case bfSel: return "Selection indicator: selected rows are marked with a plus sign";
    case bfNo: return "Number of the row in the browser";
    case bfTitle: return "Element title: \"" + title + "\"";
    case bfReps: return "Number of repetitions made on the selected element";
    case bfLaps: return "Number of times the element has been forgotten";
    case bfIntrv: return "Current element's inter-repetition interval [in days]";
    case bfLastRep: return "The date of the last repetition of the element";
    case bfNextRep: return "The date on which the next repetition should take place";
    case bfOrd: return "Ordinal number indicating the priority of the selected element";
    case bfFI: return "Element's forgetting index";
    case bfType: return "Type of the element: item, topic or task";
    case bfElNo: return "Physical number of the element in the collection";
    case bfDif: return "Estimation of the element's difficulty";
    case bfAF: return "Indication of the speed at which intervals increase (A-Factor)";
    case bfPost: return "Number of times the element's repetition has been postponed";
    case bfDelay: return "Fraction expressing the review delay of the element in the learning process";
    case bfUF: return "Last interval divided by the previous interval (U-Factor)";
    default: return header;
  }
}

// Only the day-range and element-range kinds read the parameters.
std::string BrowserTitle(TDatabase& db, TBrowserKind kind, const TBrowserParameters& p) {
  switch (kind) {
    case bkElements: return "Elements";
    case bkPending: return "Pending elements";
    case bkFinalDrill: return "Final drill items";
    case bkOutstandingDays:
      // A range of one day names that day instead of repeating it on both sides of a dash.
      if (p.FromDay == p.ToDay) return "Elements scheduled on " + db.DayToString(p.FromDay);
      return "Outstanding: " + db.DayToString(p.FromDay) + "-" + db.DayToString(p.ToDay);
    case bkTopics: return "Topics";
    case bkItems: return "Items";
    case bkTasks: return "Tasks";
    case bkElementRange: return "Elements " + Num(p.FromElement) + "-" + Num(p.ToElement);
    case bkDismissed: return "Dismissed elements";
    case bkMemorized: return "Memorized items";
    case bkFiltered: return "Filtered elements";
    case bkLeeches: return "Leeches";
    case bkSemiLeeches: return "SemiLeeches";
    case bkSubset: return ShellSeam->TranslationInUse() ? ShellSeam->TranslatedText(10) : "Subset elements";
    case bkHistory: {
      std::string title = ShellSeam->TranslatedText(13);
      std::erase(title, '&');
      return title;
    }
    default: return "Unknown";
  }
}

std::string BrowserCaption(const std::string& title, int32_t count, bool translationInUse) {
  // With a translation in use an empty set gets the bare title, without a zero: "Topics", not
  // "Topics (0)".
  if (count == 0) return translationInUse ? title : title + " (no elements)";
  return title + " (" + (translationInUse ? Num(count) : CountText(count, "element")) + ")";
}

}  // namespace kv
