/*
 * Loads one element's record into editable texts, corrects the numbers typed into them and, on OK,
 * writes back the fields that were marked as changed. The constructor's fill also sets the
 * baselines (first template, category name, last repetition, interval) against which later choices
 * are compared. A template picked in its box goes to the element window at once, which is why
 * cancelling has to undo it. Applying runs in a fixed order: access check, element data, task
 * data, then the change notice; a false result from any of the first three ends the sequence and
 * keeps the dialog open.
 */
#include "contents/element_parameters.h"

#include <algorithm>
#include <cmath>

#include "collection/contents_services.h"
#include "collection/database.h"
#include "collection/element_links.h"
#include "collection/element_names.h"
#include "collection/item_info.h"
#include "foundation/collection_access.h"
#include "foundation/conversions.h"
#include "foundation/day_numbers.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/number_format.h"
#include "foundation/rounding.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {

// A number typed in an edit (a comma counts as the decimal point); false
// when the text is no number.
bool ReadParameterNumber(const std::string& text, double& value) {
  int code = 0;
  value = 0;
  ValDecimal(text, value, code);
  // Infinity and NaN are refused here because a NaN would pass both range comparisons in
  // ReadOrdinal.
  return code == 0 && std::isfinite(value);
}

std::string Corrected(const char* what, const std::string& entry, const char* picture, double value) {
  return std::string("Wrong ") + what + ": " + entry + "\r\nChanged to: " + FormatFloat(picture, value);
}

}  // namespace

TCorrectedEntry CorrectForgettingIndex(const std::string& entry) {
  double value = 0;
  if (!ReadParameterNumber(entry, value)) value = 0;  // the collection's default
  TCorrectedEntry out{value, {}};
  // Zero is let through since it stands for the default, while a negative entry such as -5 is
  // raised to 3 like any other low one.
  if (value != 0 && value < 3) out.Value = 3;
  if (value > 20) out.Value = 20;
  // Compared before rounding, so rounding alone gives no message: 7.4 is stored as 7 silently, but
  // 2.9 becomes 3 with a message.
  if (out.Value != value) out.Message = Corrected("forgetting index", entry, "0.#", out.Value);
  // Ties go to the even number, so 4.5 gives 4 and 5.5 gives 6. The result is 0 or lies in 3..20,
  // which lets ApplyElementData cast it to a byte.
  out.Value = RoundHalfEven(out.Value);
  return out;
}

TCorrectedEntry CorrectAFactor(const std::string& entry) {
  double value = 0;
  const bool readable = ReadParameterNumber(entry, value);
  // These two exact values leave before the range tests, which would otherwise attach a message to
  // them.
  if (readable && (value == 0 || value == 1.0)) return {1.01, {}};
  TCorrectedEntry out{value, {}};
  if (!readable || value < 1.01) out.Value = 1.01;
  if (value > 6.5) out.Value = 2.0;
  // The message has wider limits than the correction: 5 is kept yet reported, 7 is reported as
  // changed to 2, and exactly 4 passes silently.
  if (!readable || value < 1.01 || value > 4.0) out.Message = Corrected("A-Factor", entry, "0.###", out.Value);
  return out;
}

bool ReadOrdinal(const std::string& entry, double& ordinal) {
  double value = 0;
  // Both ends of the range are accepted. On failure the caller's ordinal is left untouched.
  if (!ReadParameterNumber(entry, value) || value < 0 || value > MaxOrdinal) return false;
  ordinal = value;
  return true;
}

int32_t IntervalToDay(int32_t today, int32_t lastRepetition, int32_t chosenDay) {
  // The limit applies to the distance from today, but the result counts from the last repetition.
  // With today 1000, last repetition 990 and chosen day 1005 the result is 15; a chosen day of 995
  // is moved to tomorrow, 1001, and gives 11.
  const int32_t ahead = std::clamp(chosenDay - today, 1, MaxParametersInterval);
  return today + ahead - lastRepetition;
}

const TRegistryBoxEntry* BoxEntryNamed(const std::vector<TRegistryBoxEntry>& entries, const std::string& text) {
  // The exact pass covers the whole list first, so "Math" finds an entry of that name even when
  // "Mathematics" stands before it. The pointer returned points into the caller's vector and lasts
  // no longer than its contents.
  for (const TRegistryBoxEntry& e : entries)
    if (e.Name == text) return &e;
  // An empty text would be a prefix of every name; CategoryChosen and TasklistChosen are false for
  // empty text, which keeps it from getting here.
  const std::string typed = UpperCaseAscii(text);
  for (const TRegistryBoxEntry& e : entries)
    if (UpperCaseAscii(e.Name).starts_with(typed)) return &e;
  return nullptr;
}

// ---- the dialog's engine ---------------------------------------------------------------------

TElementPars::TElementPars(TDatabase& db, int32_t element) : Element(element), db_(db) { Fill(); }

TElementPars::~TElementPars() {
  // Zero means that Fill never switched tasklists, so there is nothing to restore.
  if (previousTasklist_ == 0 || previousTasklist_ == CurrentTasklist) return;
  int32_t previous = previousTasklist_;
  db_.SetCurrentTasklist(previous, false);
}

void TElementPars::Fill() {
  const TItemInfo info = db_.GetItemInfo(Element);
  Title.Text = db_.GetTitleText(Element);
  Caption = db_.ElementCaption(Element);
  lastRepetition_ = info.LastRepetition;
  interval_ = info.Interval;
  if (interval_ != 0) {
    Interval.Text = std::to_string(interval_);
    NextRepetition = db_.DayToString(lastRepetition_ + interval_);
  } else {
    Interval.Text = "None";
    NextRepetition = "Not scheduled";
  }
  // The record keeps the A-Factor in thousandths: 2500 is shown as 2.500.
  AFactor.Text = FormatFloat("0.000", info.AFactor / 1000.0);
  AFactorReadOnly = info.ElementType == etItem;
  ForgettingIndex.Text = info.ForgettingIndex != 0
                             ? std::to_string(info.ForgettingIndex)
                             : "Default=" + std::to_string(db_.DataRecord.DefaultForgettingIndex);
  // Shown as a whole number, though the stored ordinal may have a fraction; since it is written
  // back only when Modified is set, an untouched field does not lose that fraction.
  Ordinal.Text = std::to_string(static_cast<int64_t>(RoundHalfEven(Real48ToDouble(info.Ordinal))));
  if (int32_t comment = info.Comment; comment > 0 && db_.Registries.CommentRegistry)
    db_.Registries.CommentRegistry->GetMemberName(comment, Comment.Text);
  Category = db_.GetCategory(Element);
  Categories = RegistryBoxEntries(db_.Registries.CategoryRegistry.get(), Category, CategoryIndex);
  // The box text and its baseline start equal, so CategoryChosen is false until the text changes.
  // Both stay empty when the category is not in the list.
  if (CategoryIndex >= 0) categoryName_ = CategoryText = Categories[static_cast<size_t>(CategoryIndex)].Name;
  InitialTemplate = Template = info.Template;
  FillTemplates(info.Template);
  ShownType = info.ElementType;
  db_.GetTaskData(Element, TaskPosition, Tasklist);
  ContentEditable = db_.MayWrite(TWriteKind::Content);
  if (TaskPosition != 0) {
    // The task's tasklist is current while the dialog is open: the position
    // its priority would take is shown in it.
    if (Tasklist != CurrentTasklist) {
      // Must be saved before the switch below, as the destructor restores from it.
      previousTasklist_ = CurrentTasklist;
      int32_t tasklist = Tasklist;
      db_.SetCurrentTasklist(tasklist, false);
    }
    // Has to follow the switch, because ShowTaskValues looks up the priority's position in the
    // current tasklist.
    FillTaskData();
  }
}

void TElementPars::FillTemplates(int32_t templ) {
  try {
    Templates = RegistryBoxEntries(db_.Registries.TemplateRegistry.get(), templ, TemplateIndex);
    // A nonzero position missing from the list is shown with its number, to tell it apart from
    // having no template.
    if (TemplateIndex < 0) TemplateText = templ != 0 ? "#deleted templates# (Pos=" + std::to_string(templ) + ")" : "None";
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting template combo", e);
  }
}

void TElementPars::ChangeType(uint8_t type) {
  if (type == ShownType) return;
  try {
    double value = 0;
    if (!ReadParameterNumber(AFactor.Text, value)) value = 0;
    // ShownType still holds the old type here and names the scale to convert from, so it must be
    // updated after this call.
    AFactor.Text = FormatFloat("0.000", ConvertAFactor(ShownType, type, value));
    // The converted figure is for display; with the flag cleared, Apply does not write it over the
    // collection's own conversion.
    AFactor.Modified = false;
    AFactorReadOnly = type == etItem;
    TypeChanged = true;
    ShownType = type;
    TaskPageEnabled = type == etTask;
    if (type == etTask) FillTaskData();
  } catch (const std::exception& e) {
    ShowExceptionError("Error changing element type", e);
  }
}

void TElementPars::ChooseTemplate(int index) {
  if (index < 0 || index >= static_cast<int>(Templates.size())) return;
  Template = Templates[static_cast<size_t>(index)].Position;
  TemplateIndex = index;
  // Tried out at once in the element window; Cancel takes it back.
  if (Template != db_.GetTemplate(Element)) ElementWindowSeam->LoadTemplate(Template, 1);
}

void TElementPars::ChooseCategory(int index) {
  if (index < 0 || index >= static_cast<int>(Categories.size())) return;
  CategoryIndex = index;
  CategoryText = Categories[static_cast<size_t>(index)].Name;
  try {
    auto* categories = dynamic_cast<ICategoryRegistry*>(db_.Registries.CategoryRegistry.get());
    // Without this registry the category choice still stands, but the template stays as it was.
    if (!categories) return;
    TCategoryRecord record{};
    int32_t position = Categories[static_cast<size_t>(index)].Position;
    categories->GetCategory(position, record);
    // Any type other than topic or item takes the task template.
    Template = ShownType == etTopic ? record.TopicTemplate : ShownType == etItem ? record.ItemTemplate : record.TaskTemplate;
    TemplateIndex = -1;
    // Finds the box line for the category's template. The element window is not touched here; the
    // template is passed along when Apply moves the element.
    for (size_t k = 0; k < Templates.size(); ++k)
      if (Templates[k].Position == Template) TemplateIndex = static_cast<int>(k);
    if (TemplateIndex < 0) TemplateText = "None";
  } catch (const std::exception& e) {
    ShowExceptionError("Error reading category", e);
  }
}

// Compares names rather than indexes because the text may have been typed. Choosing the original
// category again makes this false.
bool TElementPars::CategoryChosen() const { return !CategoryText.empty() && CategoryText != categoryName_; }

void TElementPars::MoveToChosenCategory() {
  try {
    const TRegistryBoxEntry* target = BoxEntryNamed(Categories, CategoryText);
    // A missing target is reported and the method returns normally, so Apply goes on with the
    // rest.
    if (!target) {
      ShowInformation("Cannot find target category");
      return;
    }
    ContentsSeam->MoveElementToCategory(Element, target->Position, true, Template);
  } catch (const std::exception& e) {
    ShowExceptionError("Error modifying category", e);
  }
}

void TElementPars::Cancel() {
  if (db_.GetTemplate(Element) != InitialTemplate) ElementWindowSeam->LoadTemplate(InitialTemplate, 1);
}

TDateTime TElementPars::NextRepetitionPreset() {
  const int32_t day = interval_ > 0 ? lastRepetition_ + interval_ : db_.GetToday() + 1;
  return db_.DayToDate(day);
}

void TElementPars::ChooseNextRepetition(TDateTime date) {
  // Apply reschedules from interval_, not from the text, and the date shown below is derived from
  // it as well, so a day beyond the limits appears as the day really used.
  interval_ = IntervalToDay(db_.GetToday(), lastRepetition_, db_.WordDate(date));
  Interval.Text = std::to_string(interval_);
  Interval.Modified = true;
  NextRepetition = FormatDateTime("mmm dd, yyyy", db_.DayToDate(lastRepetition_ + interval_));
}

bool TElementPars::ChangesAllowed() {
  // Changes fall into two kinds, content and learning, each checked only if something of its kind
  // changed. A refusal arrives as an exception and ends in false before the first write.
  const bool content = Title.Modified || Comment.Modified || TypeChanged || Template != InitialTemplate || CategoryChosen() ||
                       (TaskPageEnabled && TaskEdited());
  const bool learning = Ordinal.Modified || ForgettingIndex.Modified || AFactor.Modified || Interval.Modified;
  try {
    if (content) db_.CheckWriteAccess(TWriteKind::Content);
    if (learning) db_.CheckWriteAccess(TWriteKind::Learning);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot change the parameters of " + Caption, e);
    return false;
  }
}

bool TElementPars::ApplyElementData() {
  try {
    // An emptied title is ignored, so the old one stays.
    if (Title.Modified && !Title.Text.empty()) ShellSeam->SetElementTitle(Element, Title.Text);
    if (Comment.Modified) {
      std::string text = Comment.Text;
      TrimCharSet(text, MakeCharSet("\r\n "), true, true);
      db_.SetCommentText(Element, text);
    }
    if (Ordinal.Modified) {
      double ordinal = 0;
      if (ReadOrdinal(Ordinal.Text, ordinal))
        db_.SetOrdinal(Element, ordinal);
      else
        ShowError("Wrong Ordinal " + Ordinal.Text);
    }
    if (ForgettingIndex.Modified) {
      const TCorrectedEntry fi = CorrectForgettingIndex(ForgettingIndex.Text);
      if (!fi.Message.empty()) ShowError(fi.Message);
      db_.SetForgettingIndex(Element, static_cast<uint8_t>(fi.Value));
    }
    // The collection converts the stored A-Factor with the type; one the
    // user typed after choosing the type is stored below.
    if (TypeChanged) {
      db_.ChangeElementType(Element, ShownType, true, false);
      // The type change can alter the task's place, and Apply tests the new TaskPosition to decide
      // whether there is task data to store.
      db_.GetTaskData(Element, TaskPosition, Tasklist);
    }
    if (AFactor.Modified) {
      const TCorrectedEntry af = CorrectAFactor(AFactor.Text);
      if (!af.Message.empty()) ShowError(af.Message);
      db_.SetAFactor(Element, af.Value);
    }
    if (Interval.Modified) db_.Reschedule(Element, lastRepetition_ + interval_);
    if (FullAccess()) {
      if (CategoryChosen()) {
        // The category's branch takes the element with the template chosen.
        MoveToChosenCategory();
      } else if (Template != InitialTemplate && db_.GetTemplate(Element) != Template) {
        // A template tried out in the box and then replaced by the element
        // window is applied again; one already in place is left.
        ElementWindowSeam->LoadTemplate(Template, 1);
      }
    }
    return true;
  } catch (const std::exception& e) {
    // Writes made before the exception stay in the collection.
    ShowExceptionError("Error processing element information", e);
    return false;
  }
}

bool TElementPars::Apply() {
  if (!ChangesAllowed()) return false;
  try {
    if (!ApplyElementData()) return false;
    // TypeChanged counts by itself so that an element just made a task gets the page's starting
    // values even if none was edited. An element turned into another type skips this.
    if (TaskPosition != 0 && ShownType == etTask && (TypeChanged || TaskEdited()) && !ApplyTaskData()) return false;
    ShellSeam->PostElementChanged(Element);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error modifying element paramters", e);
    return false;
  }
}

std::string TElementPars::DifficultyReport() {
  if (!db_.IsMemorized(Element)) return "Element not memorized";
  double terms[5] = {};
  const double overall = TDatabase::EstimateDifficulty(db_.GetItemInfo(Element), terms);
  // Terms are fractions: 0.256 is printed as 25.6%.
  auto percent = [](double x) { return FormatFloat("0.##", x * 100) + "%"; };
  // The estimate's terms come as grade, repetitions, lapses, interval, A-Factor.
  return "ELEMENT DIFFICULTY\r\n\r\nInterval: " + percent(terms[3]) + "\r\nLapses: " + percent(terms[2]) +
         "\r\nRepetitions: " + percent(terms[1]) + "\r\nA-Factor: " + percent(terms[4]) +
         "\r\nFirst grade: " + percent(terms[0]) + "\r\n\r\nWeighted Overall: " + percent(overall);
}

}  // namespace kv
