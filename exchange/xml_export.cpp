#include "exchange/xml_export.h"

#include <charconv>
#include <filesystem>
#include <unordered_map>

#include "collection/component_data.h"
#include "collection/database.h"
#include "collection/element_names.h"
#include "collection/file_guard.h"
#include "collection/registry_services.h"
#include "exchange/last_folders.h"
#include "exchange/xml_document.h"
#include "exchange/xml_texts.h"
#include "foundation/choice_dialogs.h"
#include "foundation/day_numbers.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/exchange_services.h"
#include "foundation/file_ops.h"
#include "foundation/html_fragment.h"
#include "foundation/html_sanitizer.h"
#include "foundation/progress_box.h"
#include "foundation/queue.h"
#include "foundation/shell_open.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"
#include "platform/codepage.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// Thousandths as "0.000" with a point whatever the locale.
std::string Thousandths(int32_t value) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value / 1000.0, std::chars_format::fixed, 3).ptr;
  return std::string(buffer, end);
}

std::string DateText(TDatabase& db, int32_t day) { return FormatDateTime("dd.mm.yyyy", db.DayToDate(day)); }

// A question or an answer as XML text: as it is (see xml_texts.h), or
// through the chosen code page to numeric references.
std::string ExportedText(const TComponentText& stored, int32_t codePage) {
  if (codePage == 0) return XmlTextOf(stored);
  std::string plain;
  if (stored.Html) {
    HtmlToUtf8Text(stored.Text, plain);
  } else {
    plain = StoredToUtf8(stored.Text);
  }
  TrimCharSet(plain, MakeCharSet(" \r\n\t"), true, true);
  // Markup written as text in the page is markup to a reader of the file;
  // a plain text that would read as markup goes as HTML that shows it.
  plain = stored.Html ? SanitizeHtml(plain) : IsHtmlText(plain) ? PlainTextAsHtml(plain) : plain;
  std::u16string wide;
  Utf8OrAnsiToWide(plain, wide);
  std::string ansi;
  WideToHtmlEntities(wide, ansi);
  std::string cut = ansi.substr(0, 10000);
  AnsiToWideCodePage(cut, codePage, wide);
  std::string out;
  WideToHtmlEntities(wide, out);
  return out;
}

class TXmlExport {
 public:
  TXmlExport(TDatabase& db, const TXmlExportOptions& options) : db_(db), options_(options) {
    root_ = std::make_unique<TXmlNode>();
    root_->Name = "KelvandorCollection";
    count_ = root_->Append("Count");
  }

  void Add(int32_t element) {
    if (db_.IsDeleted(element)) return;
    TComponentData own(db_.ComponentData->Database), merged(db_.ComponentData->Database),
        templ(db_.ComponentData->Database);
    db_.MergeComponentData(element, own, merged, templ);
    if (merged.ComponentNo == 0) return;
    // The texts come from the components just merged: each element's
    // component data is loaded once.
    TComponentText question, answer;
    merged.GetQuestionAnswerSource(question, answer);
    if (options_.ApplyFilter) {
      int32_t counter = 0;
      ExchangeSeam->FilterStringWithReport(question.Text, 0, counter);
      ExchangeSeam->FilterStringWithReport(answer.Text, 0, counter);
    }
    TXmlNode* node = FindOrAddElementNode(element);
    node->Append("Type", db_.IsItem(element) ? "Item" : "Topic");
    TXmlNode* content = node->Append("Content");
    content->Append("Question", ExportedText(question, options_.CodePage));
    content->Append("Answer", ExportedText(answer, options_.CodePage));
    if (!question.Text.empty() || !answer.Text.empty()) WriteLearningData(node, element);
  }

  std::unique_ptr<TXmlNode> Finish() {
    count_->Text = std::to_string(nodes_.size());
    return std::move(root_);
  }

 private:
  // The element's node, created with the nodes of its ancestors as needed.
  TXmlNode* FindOrAddElementNode(int32_t element) {
    if (auto found = nodes_.find(element); found != nodes_.end()) return found->second;
    // Most elements follow a sibling or their parent: the parent's node is
    // there and the path up to the root is not needed.
    if (element != 1) {
      if (auto parent = nodes_.find(db_.GetParent(element)); parent != nodes_.end()) {
        TXmlNode* node = parent->second->Append("KelvandorElement");
        node->Append("ID", std::to_string(element));
        nodes_[element] = node;
        return node;
      }
    }
    TQueue path("", false);
    db_.GetPathList(element, path);
    TXmlNode* current = root_.get();
    for (int32_t i = path.Count(); i >= 1; --i) {
      const int32_t member = path.GetItem(i);
      if (auto found = nodes_.find(member); found != nodes_.end()) {
        current = found->second;
        continue;
      }
      current = current->Append("KelvandorElement");
      current->Append("ID", std::to_string(member));
      if (member != element) {
        current->Append("Title", StoredToUtf8(db_.GetTitleText(member)));
        current->Append("Type", ElementTypeName(db_.GetElementType(member), "Topic"));
      }
      nodes_[member] = current;
    }
    return current;
  }

  void WriteLearningData(TXmlNode* node, int32_t element) {
    const TItemInfo info = db_.GetItemInfo(element);
    TXmlNode* data = node->Append("LearningData");
    data->Append("Interval", std::to_string(info.Interval));
    data->Append("Repetitions", std::to_string(info.Repetitions));
    data->Append("Lapses", std::to_string(info.Lapses));
    data->Append("LastRepetition", DateText(db_, info.LastRepetition));
    data->Append("AFactor", Thousandths(info.AFactor));
    data->Append("UFactor", Thousandths(info.UFactor));
  }

  TDatabase& db_;
  const TXmlExportOptions& options_;
  std::unique_ptr<TXmlNode> root_;
  TXmlNode* count_;
  // Each element has one node: the map stands for the search among children.
  std::unordered_map<int32_t, TXmlNode*> nodes_;
};

}  // namespace

std::unique_ptr<TXmlNode> BuildXmlDocument(TDatabase& db, const std::vector<int32_t>& items,
                                           const TXmlExportOptions& options) {
  TXmlExport exporter(db, options);
  // Every element's record, place and components are read: their files and
  // those of the registries the texts come from stay open meanwhile.
  TElementInfoGuard records(db);
  TContentsGuard tree(db);
  TRegistryFiles texts(db.GetRegistry(rkText)), templates(db.GetRegistry(rkTemplate));
  TProgressBox box;
  box.Start("Exporting XML", static_cast<int64_t>(items.size()));
  try {
    for (size_t i = 0; i < items.size(); ++i) {
      if (i % 5 == 0) {
        box.ShowDone(static_cast<int64_t>(i));
        if (box.Break()) break;
      }
      exporter.Add(items[i]);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error exporting XML", e);
  }
  box.Finish();
  return exporter.Finish();
}

bool WriteXMLFile(TDatabase& db, const std::vector<int32_t>& items, const std::string& file,
                  const TXmlExportOptions& options) {
  try {
    const std::unique_ptr<TXmlNode> document = BuildXmlDocument(db, items, options);
    WriteXmlDocument(*document, file);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write " + file, e);
    return false;
  }
}

bool AskXMLExportOptions(TXmlExportOptions& options) {
  const std::string checks =
      SelectChecks("Select XML export options:", "cf", {"Convert OEM character set to Unicode", "Apply filter"});
  if (checks.empty()) return false;
  options.ApplyFilter = checks.find('F') != std::string::npos;
  options.CodePage = 0;
  if (checks.find('C') != std::string::npos) {
    int32_t codePage = 1252;
    if (!GetIntValue("Provide Code Page for Unicode conversions", codePage, 37, 65001)) return false;
    options.CodePage = codePage;
  }
  return true;
}

void ExportAsXML(TDatabase& db, const std::vector<int32_t>& items) {
  TXmlExportOptions options;
  if (!AskXMLExportOptions(options)) return;
  std::string file;
  ShellSeam->AskTextFileName(ExchangeFolder(db, lfXML), db.CollectionName + ".xml", file);
  if (file.empty()) return;
  RememberExchangeFolder(db, lfXML, file);
  file = fs::path(file).replace_extension(".xml").string();
  if (!ConfirmOverwrite(file)) return;
  ElementWindowSeam->DeactivateElement();
  if (WriteXMLFile(db, items, file, options)) ShowFinishedFile(file);
}

}  // namespace kv
