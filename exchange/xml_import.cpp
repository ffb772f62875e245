#include "exchange/xml_import.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>

#include "collection/component_data.h"
#include "collection/database.h"
#include "collection/file_guard.h"
#include "collection/learning_bounds.h"
#include "collection/registry_services.h"
#include "collection/scheduling_services.h"
#include "collection/tree_count_hold.h"
#include "collection/workload_guard.h"
#include "collection/item_texts.h"
#include "exchange/last_folders.h"
#include "exchange/text_similarity.h"
#include "exchange/xml_document.h"
#include "exchange/xml_element_reader.h"
#include "exchange/xml_learning_merge.h"
#include "exchange/xml_texts.h"
#include "foundation/choice_dialogs.h"
#include "foundation/collection_access.h"
#include "foundation/day_numbers.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/file_selection.h"
#include "foundation/number_format.h"
#include "foundation/progress_box.h"
#include "foundation/rounding.h"
#include "foundation/text_utils.h"
#include "platform/codepage.h"

namespace kv {

namespace {

int64_t WholeNumber(const std::string& text) {
  std::string t = text;
  TrimCharSet(t, MakeCharSet(" \t\r\n"), true, true);
  int64_t n = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  if (ec != std::errc() || end != t.data() + t.size() || t.empty()) throw std::invalid_argument("Not a number: " + text);
  return n;
}

// A factor of the file: a decimal point, whatever the locale.
bool PointNumber(const std::string& text, double& value) {
  std::string t = text;
  TrimCharSet(t, MakeCharSet(" \t\r\n"), true, true);
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  return ec == std::errc() && end == t.data() + t.size() && !t.empty() && std::isfinite(value);
}

// A topic's text as the page of an article; with an answer, as a question
// and its answer.
void BuildTopicTexts(TDatabase& db, int32_t element, const std::string& question, const std::string& answer) {
  if (!answer.empty()) {
    TItemTexts texts;
    SetItemTexts(texts, question, answer);
    db.BuildComponentsFromTexts(element, texts);
    return;
  }
  TComponentData data(&db.View());
  data.ParentElement = element;
  data.ResetElementParameters(true);
  data.SetArticleLayout();
  data.RegisterMembers();
  data.SetComponentTextFromString(1, question);
  data.Modified = true;
  data.Save(element);
}

}  // namespace

double CombinedSimilarity(double q, double a) { return std::sqrt(q * (q + 2 * a) / 3); }

TTextUpdateDecision DecideTextUpdate(TTextUpdatePolicy policy, double similarity, bool learningUpdated) {
  switch (policy) {
    case TTextUpdatePolicy::Recent: return learningUpdated ? TTextUpdateDecision::Update : TTextUpdateDecision::Keep;
    case TTextUpdatePolicy::All: return similarity * 100 > 8 ? TTextUpdateDecision::Update : TTextUpdateDecision::Keep;
    case TTextUpdatePolicy::OneByOne: return TTextUpdateDecision::Ask;
    case TTextUpdatePolicy::None:
    case TTextUpdatePolicy::Suggestions:
    case TTextUpdatePolicy::Cancel: return TTextUpdateDecision::Keep;
  }
  return TTextUpdateDecision::Keep;
}

bool LowTextSimilarity(double similarity) { return similarity * 100 < 15; }

TXmlImport::TXmlImport(TDatabase& db, bool update, TTextUpdatePolicy policy, int32_t parentHook)
    : db_(db), update_(update), policy_(update ? policy : TTextUpdatePolicy::All), hook_(parentHook) {}

bool TXmlImport::Run(const std::string& file) {
  // The file is read twice, node by node, and never held whole: once to
  // see that it is sound before anything changes, once for the import.
  TXmlElementReader reader(file);
  int64_t count = 0;
  try {
    db_.CheckWriteAccess(TWriteKind::Content);
    count = reader.Survey();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot read XML file " + file, e);
    return false;
  }
  // Every node adds or changes an element: the files of its record, its
  // place, its schedule and its texts' registries stay open meanwhile
  // instead of being opened for every node.
  std::optional<TElementInfoGuard> records;
  std::optional<TContentsGuard> tree;
  std::optional<TWorkloadGuard> workload;
  std::optional<TRegistryFiles> texts, lexicon, templates;
  // An element added below a deep branch would rewrite the count of every
  // ancestor: the counts wait, and each ancestor is written once every few
  // thousand additions.
  std::optional<TTreeCountHold> counts;
  try {
    records.emplace(db_);
    tree.emplace(db_);
    workload.emplace(db_);
    texts.emplace(db_.GetRegistry(rkText));
    lexicon.emplace(db_.GetRegistry(rkLexicon));
    templates.emplace(db_.GetRegistry(rkTemplate));
    counts.emplace(db_);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot open the collection's files for the XML import", e);
    return false;
  }
  idArrayLimit_ = 4 * count + 1024;
  const bool reportOpen = OpenReportFile("XML Import", false);
  TProgressBox box;
  box.Start("Importing from " + file, count);
  if (count == 0)
    ShowError("This file does not form a correct KelvandorElement tree structure\r\n"
              "   Please inspect the file for damaged content\r\n   ");
  try {
    if (count > 0)
      reader.Read([&](const TXmlElementRead& node) {
        ImportNode(node);
        box.SetCounter("Changes", counts_.Added + counts_.LearningUpdated + counts_.TextsUpdated);
        if (node.Index % 20 == 0) {
          box.ShowDone(node.Index);
          if (box.Break()) return false;
          SchedulingServicesSeam->UpdateStatistics();
        }
        return !stop_;
      });
  } catch (const std::exception& e) {
    // The file changed since it was first read: what came before stays.
    ShowExceptionError("Cannot read XML file " + file, e);
  }
  const std::string statistics = "XML UPDATE STATISTICS:\r\n   New elements added: " + Num(counts_.Added) +
                                 "\r\n   Learning updated: " + Num(counts_.LearningUpdated) +
                                 "\r\n   Texts updated: " + Num(counts_.TextsUpdated) + "\r\n";
  ShowInformation(statistics);
  box.Finish();
  if (reportOpen) {
    CloseReportFile(true);
    // The report holds the counts among its messages; the person is told
    // them last, not only where the report is.
    ShowInformation(statistics);
  }
  return true;
}

void TXmlImport::MapId(int64_t id, int32_t element) {
  if (id > 0 && id < idArrayLimit_) {
    if (static_cast<size_t>(id) >= idArray_.size())
      idArray_.resize(std::min<size_t>(static_cast<size_t>(idArrayLimit_), static_cast<size_t>(id) + 1 + idArray_.size() / 2), 0);
    idArray_[static_cast<size_t>(id)] = element;
  } else {
    idMap_[id] = element;
  }
}

int32_t TXmlImport::MappedId(int64_t id) const {
  if (id > 0 && id < idArrayLimit_) return static_cast<size_t>(id) < idArray_.size() ? idArray_[static_cast<size_t>(id)] : 0;
  const auto found = idMap_.find(id);
  return found != idMap_.end() ? found->second : 0;
}

bool TXmlImport::Added(int64_t element) const {
  return element > 0 && static_cast<uint64_t>(element) < added_.size() && added_[static_cast<size_t>(element)];
}

void TXmlImport::ImportNode(const TXmlElementRead& node) {
  const TXmlElementFields& f = *node.Fields;
  try {
    int64_t id = 1;
    if (!f.Id) ShowError("Element does not have an ID number\r\n" + node.Excerpt);
    else id = WholeNumber(*f.Id);
    // An ID names an element: a number of 0 or below names none and is refused.
    if (id <= 0) throw std::runtime_error("The ID is not a positive number: " + f.Id.value_or(""));
    if (!f.Type) throw std::runtime_error("The element has no Type");
    const bool item = *f.Type == "Item";
    // HTML from the file is kept only through the allow-list.
    const std::string question = StoredTextOfXml(f.Question);
    const std::string answer = StoredTextOfXml(f.Answer);
    // Without a title of its own an element is named by its question's text.
    std::string title;
    if (f.Title) title = StoredTitleOfXml(*f.Title);
    else HtmlToAnsiText(question, title);
    const TXmlNode* learning = f.Learning.get();
    // Only numbers inside the collection are elements; the rest are new. An
    // element this run has made is no element of the file's: the ID of a
    // file from elsewhere may well be its number.
    const bool valid = id > 0 && id <= db_.GetElementCount() && db_.IsValidElement(static_cast<int32_t>(id)) &&
                       !Added(id);
    int32_t parent = 0;
    if (node.ParentId && *node.ParentId) {
      parent = MappedId(WholeNumber(**node.ParentId));
    }
    int32_t element = 0;
    const bool add = !update_ || (!valid && (!question.empty() || !answer.empty()));
    if (add) {
      element = AddXMLElement(parent, item, title, learning, answer, question);
      if (element == 0) return;
      if (update_) ShowInformation("Adding a new element\r\n" + db_.ElementCaption(element) + "\r\n");
      MapId(id, element);
      if (static_cast<size_t>(element) >= added_.size()) added_.resize(static_cast<size_t>(element) + 1 + added_.size() / 2);
      added_[static_cast<size_t>(element)] = true;
      return;  // its learning data was taken as it was added
    }
    if (!valid) return;
    element = static_cast<int32_t>(id);
    // Compared in the form the export gives them: a page saved whole is the
    // same text as its body in the file, a plain text the same plain text.
    std::string oldQ, oldA;
    ElementXmlTexts(db_, element, oldQ, oldA);
    std::string report;
    double similarity = 1;
    CompareTexts(element, oldQ, oldA, question, answer, report, similarity);
    const bool learned = MergeXMLLearningData(element, learning, similarity);
    ApplyTextUpdate(element, report, question, similarity, learned, answer);
  } catch (const std::exception& e) {
    ShowExceptionError("Error in KelvandorCollection at node #" + Num(node.Index), e);
  }
}

int32_t TXmlImport::AddXMLElement(int32_t parent, bool item, const std::string& title, const TXmlNode* learning,
                                  const std::string& answer, const std::string& question) {
  try {
    const TElementType type = item ? etItem : etTopic;
    int32_t target = parent;
    if (target == 0) {
      if (!db_.IsValidElement(hook_)) {
        ShowError("Import append hook does not exists\r\n" + Num(hook_));
        return 0;
      }
      target = hook_;
    }
    // Titled and given its texts before the tree shows it: a kill leaves
    // the element whole or never added.
    const int32_t element = db_.AddNewElement(0, target, type, lmLastChild, [&](int32_t added) {
      if (item) {
        TItemTexts texts;
        SetItemTexts(texts, question.empty() ? title : question, answer);
        db_.BuildComponentsFromTexts(added, texts);
      } else {
        db_.SetStatusDismissed(added);
        if (!question.empty() || !answer.empty()) BuildTopicTexts(db_, added, question, answer);
        db_.SetTitleText(added, title);
      }
    });
    if (element <= 0) return 0;
    MergeXMLLearningData(element, learning, 1);
    // An item whose learning data was taken is scheduled; the others wait in
    // the pending queue. It joins the queue only now: taken out again by the
    // merge, the queue file would be rewritten for every learned item.
    if (item && db_.PendingQueue && db_.IsPending(element))
      db_.PendingQueue->Add(element, false);
    ++counts_.Added;
    return element;
  } catch (const std::exception& e) {
    ShowExceptionError("Error adding a new XML element", e);
    return 0;
  }
}

bool TXmlImport::MergeXMLLearningData(int32_t element, const TXmlNode* learning, double similarity) {
  const std::string caption = db_.ElementCaption(element);
  try {
    if (!learning || !learning->Find("LastRepetition")) return false;
    const TItemInfo old = db_.GetItemInfo(element);
    TItemInfo n = old;
    const int32_t today = db_.GetToday();
    int32_t day = db_.WordDate(DMYToDate(learning->TextOf("LastRepetition")));
    if (day > today) {
      ShowError("Last repetition executed in the future!\r\nChanging from: " + db_.DayToString(day) + "\r\nTo: " +
                db_.DayToString(today) + " (today)\r\n" + caption);
      day = today;
    }
    // An element never repeated has no last repetition to compare: its record
    // reads the day it was made, and a repetition the file made that day
    // would be dropped.
    if (old.Repetitions > 0 && old.LastRepetition == day) return false;
    if (old.LastRepetition == today && old.Repetitions > 0) {
      ShowError("Ignoring element repeated today\r\n" + caption);
      return false;
    }
    if (day < today - 62) {
      ShowError("Ignoring repetitions older than 2 months\r\n" + caption);
      return false;
    }
    if (similarity * 100 < 8) {
      ShowError("Learning data update skipped due to low text similarity\r\n" + caption);
      return false;
    }
    if (day < std::numeric_limits<int16_t>::min()) throw std::out_of_range("Day out of range");
    n.LastRepetition = static_cast<int16_t>(day);
    const auto bounded = [](int64_t v, int64_t hi) {
      if (v < 0 || v > hi) throw std::out_of_range("Value out of range: " + std::to_string(v));
      return v;
    };
    n.Interval = learning->Find("Interval") ? static_cast<uint16_t>(bounded(WholeNumber(learning->TextOf("Interval")), 65535)) : 0;
    n.Lapses = learning->Find("Lapses") ? static_cast<uint8_t>(bounded(WholeNumber(learning->TextOf("Lapses")), 255)) : 0;
    if (!learning->Find("Repetitions")) throw std::runtime_error("No Repetitions");
    n.Repetitions = static_cast<uint8_t>(bounded(WholeNumber(learning->TextOf("Repetitions")), 255));
    if (n.Repetitions == old.Repetitions && n.Lapses == old.Lapses) return false;
    if (!learning->Find("AFactor")) throw std::runtime_error("No AFactor");
    double af = 0, uf = 0;
    if (!PointNumber(learning->TextOf("AFactor"), af) || af < 0 || af > 65.535) af = 1.3;
    if (!PointNumber(learning->TextOf("UFactor"), uf) || uf <= 0 || uf > 65.535) uf = n.Repetitions == 1 ? 1.0 : 1.1;
    n.AFactor = static_cast<uint16_t>(RoundHalfEven(af * 1000));
    n.UFactor = static_cast<uint16_t>(RoundHalfEven(uf * 1000));
    if (n.Interval != 0) n.Status = esMemorized;
    // Bounded before the merge writes the history it implies.
    BoundImportedLearningData(db_, element, n);
    TLearningMerge merge(db_);
    merge.LearningUpdated = counts_.LearningUpdated;
    if (!merge.IntegrateRepetitionData(element, old, n)) return false;
    ++counts_.LearningUpdated;
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error processing XML learning data of " + caption, e);
    return false;
  }
}

void TXmlImport::CompareTexts(int32_t element, const std::string& oldQ, const std::string& oldA,
                              const std::string& newQ, const std::string& newA, std::string& report,
                              double& similarity) {
  report.clear();
  similarity = 1;
  if (oldQ == newQ && oldA == newA) return;
  report = "Element #" + Num(element) + "\r\n   ";
  double q = 1, a = 1;
  if (oldQ != newQ) {
    q = TextSimilarity(newQ, oldQ);
    report += "Old Q: " + oldQ + "\r\n   New Q: " + newQ + "\r\n   Question similarity: " +
              FormatFloat("0.####", q * 100) + "%\r\n   ";
  }
  if (oldA != newA) {
    a = TextSimilarity(newA, oldA);
    report += "Old A: " + oldA + "\r\n   New A: " + newA + "\r\n   Answer similarity: " +
              FormatFloat("0.####", a * 100) + "%\r\n   ";
  }
  similarity = CombinedSimilarity(q, a);
  report += "SIMILARITY: " + FormatFloat("0.###", similarity * 100) + "%";
}

void TXmlImport::ApplyTextUpdate(int32_t element, const std::string& report, const std::string& newQ,
                                 double similarity, bool learningUpdated, const std::string& newA) {
  if (report.empty()) return;
  bool update = false;
  switch (DecideTextUpdate(policy_, similarity, learningUpdated)) {
    case TTextUpdateDecision::Update: update = true; break;
    case TTextUpdateDecision::Ask: {
      ElementWindowSeam->GoToElement(element);
      const TModalResult answer = AskYesNoCancel("Do you want to update element texts?\r\n\r\n" + report);
      update = answer == mrYes;
      stop_ = answer == mrCancel;
      break;
    }
    case TTextUpdateDecision::Keep: break;
  }
  if (update && LowTextSimilarity(similarity)) {
    const bool confirmed =
        policy_ == TTextUpdatePolicy::OneByOne &&
        AskYesNoCancelDefaultNo("LOW SIMILARITY!!!\r\nAre you sure you want to change?\r\n\r\n\r\n" + report) == mrYes;
    if (!confirmed) {
      ShowError("TEXT UPDATE SKIPPED due to low similarity\r\n" + report + "\r\n\r\n");
      return;
    }
  }
  if (update) {
    db_.UpdateElementTexts(element, newQ, newA);
    ++counts_.TextsUpdated;
    ShowInformation("TEXT UPDATED {" + Num(counts_.TextsUpdated) + "}\r\n" + report + "\r\n\r\n");
    return;
  }
  if (policy_ == TTextUpdatePolicy::None || policy_ == TTextUpdatePolicy::Cancel) return;
  std::string reason = "Undefined";
  if (policy_ == TTextUpdatePolicy::Recent) reason = "Editing not accompanied by a repetition";
  if (policy_ == TTextUpdatePolicy::OneByOne) reason = "User decision";
  if (policy_ == TTextUpdatePolicy::Suggestions) reason = "Only suggestions requested";
  if (similarity * 100 < 8) reason = "Low similarity";
  ShowInformation("NO UPDATE\r\n   " + report + "\r\n   Reason: " + reason + "\r\n\r\n");
}

bool ChooseAndImportXML(TDatabase& db, int32_t hook) {
  const std::string file = BrowseForTextFile(ExchangeFolder(db, lfXML));
  if (file.empty()) return false;
  RememberExchangeFolder(db, lfXML, file);
  const std::string choice = SelectChoice(
      "How do you want to introduce text updates?", {"R", "A", "D", "N", "S", "C"},
      {"Update texts associated with more &recent repetitions", "Update &all texts", "&Decide on a one-by-one basis",
       "Do &not update texts", "Report &suggestions only", "&Cancel XML import"});
  TTextUpdatePolicy policy = TTextUpdatePolicy::Cancel;
  if (choice == "R") policy = TTextUpdatePolicy::Recent;
  if (choice == "A") policy = TTextUpdatePolicy::All;
  if (choice == "D") policy = TTextUpdatePolicy::OneByOne;
  if (choice == "N") policy = TTextUpdatePolicy::None;
  if (choice == "S") policy = TTextUpdatePolicy::Suggestions;
  if (policy == TTextUpdatePolicy::Cancel) return false;
  // The element shown is stored first, so it is not saved over what comes in.
  ElementWindowSeam->DeactivateElement();
  TXmlImport run(db, true, policy, hook);
  return run.Run(file);
}

}  // namespace kv
