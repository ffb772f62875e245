#include "exchange/xml_export.h"

#include <unistd.h>

#include <QXmlStreamWriter>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "collection/component_data.h"
#include "collection/database.h"
#include "collection/element_names.h"
#include "collection/file_guard.h"
#include "collection/registry_services.h"
#include "exchange/last_folders.h"
#include "exchange/xml_file_sink.h"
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
#include "platform/atomic_replace.h"
#include "platform/codepage.h"
#include "platform/file_handle.h"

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

// The document is nested like the knowledge tree, while the elements come
// in the set's order: an element's node may gain children long after it was
// made. So the export goes twice. The first walk takes each element of the
// set in its order, does all the reading and converting, and notes the
// nodes it makes in a plan of numbers (about 40 bytes a node) while their
// texts go to a spool file beside the output. The second walk writes the
// planned nodes from the root down, each with its texts read back from the
// spool: the file gets exactly the document the first walk describes (every
// node's children in the order they were made), written as it goes, and no
// text is held in memory longer than one node.
struct TPlannedNode {
  int32_t Element = 0;
  int32_t FirstChild = -1, LastChild = -1, NextSibling = -1;
  int32_t ChildCount = 0;
  // How many children came before the element's own fields were added; -1
  // while it was only an ancestor.
  int32_t ChildrenBeforeOwn = -1;
  int64_t AncestorAt = -1;  // the spool record of Title and Type, for a node made as an ancestor
  int64_t OwnAt = -1;       // the spool record of Type, Content and LearningData
};

// Length-prefixed strings in a file that is written once and read back at
// places.
class TSpool {
 public:
  explicit TSpool(const fs::path& beside)
      : path_(beside.parent_path() / ("." + beside.filename().string() + "." + std::to_string(::getpid()) + ".spool")),
        file_(TFileHandle::Open(path_, TOpenMode::Create)) {}
  ~TSpool() {
    file_ = TFileHandle();
    DeleteFileQuiet(path_.string());
  }
  TSpool(const TSpool&) = delete;
  TSpool& operator=(const TSpool&) = delete;

  // Starts a record; its strings follow with Put, End writes it.
  void Put(std::string_view text) {
    const auto size = static_cast<uint32_t>(text.size());
    record_.append(reinterpret_cast<const char*>(&size), sizeof size);
    record_.append(text);
  }
  int64_t End() {
    const int64_t at = size_;
    const auto size = static_cast<uint32_t>(record_.size());
    file_.WriteAt(at, &size, sizeof size);
    file_.WriteAt(at + static_cast<int64_t>(sizeof size), record_.data(), record_.size());
    size_ += static_cast<int64_t>(sizeof size + record_.size());
    record_.clear();
    return at;
  }
  // The strings of the record at the offset.
  void Read(int64_t at, std::vector<std::string>& texts) {
    uint32_t size = 0;
    file_.ReadAt(at, &size, sizeof size);
    record_.resize(size);
    file_.ReadAt(at + static_cast<int64_t>(sizeof size), record_.data(), size);
    texts.clear();
    size_t p = 0;
    while (p + sizeof(uint32_t) <= record_.size()) {
      uint32_t n = 0;
      std::memcpy(&n, record_.data() + p, sizeof n);
      p += sizeof n;
      texts.emplace_back(record_.data() + p, n);
      p += n;
    }
    record_.clear();
  }

 private:
  fs::path path_;
  TFileHandle file_;
  int64_t size_ = 0;
  std::string record_;
};

class TXmlExport {
 public:
  TXmlExport(TDatabase& db, const TXmlExportOptions& options, TSpool& spool)
      : db_(db), options_(options), spool_(spool) {
    // The document's root holds the nodes made without a parent node.
    nodes_.emplace_back();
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
    const int32_t node = FindOrAddElementNode(element);
    // A second mention of an element in the set adds nothing.
    if (nodes_[node].ChildrenBeforeOwn >= 0) return;
    spool_.Put(db_.IsItem(element) ? "Item" : "Topic");
    spool_.Put(ExportedText(question, options_.CodePage));
    spool_.Put(ExportedText(answer, options_.CodePage));
    if (!question.Text.empty() || !answer.Text.empty()) PutLearningData(element);
    nodes_[node].OwnAt = spool_.End();
    nodes_[node].ChildrenBeforeOwn = nodes_[node].ChildCount;
  }

  // Writes the planned document to the file.
  void Write(TFileHandle& file) {
    TXmlFileSink sink(file);
    QXmlStreamWriter writer(&sink);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(1);
    writer.writeStartElement(QStringLiteral("KelvandorCollection"));
    writer.writeTextElement(QStringLiteral("Count"), QString::number(nodes_.size() - 1));
    std::vector<std::string> texts;
    // From the root down without recursion: the tree may be as deep as the
    // knowledge tree.
    struct TOpen {
      int32_t Node, Next, Done;
    };
    std::vector<TOpen> open;
    const auto start = [&](int32_t index) {
      const TPlannedNode& node = nodes_[index];
      writer.writeStartElement(QStringLiteral("KelvandorElement"));
      writer.writeTextElement(QStringLiteral("ID"), QString::number(node.Element));
      if (node.AncestorAt >= 0) {
        spool_.Read(node.AncestorAt, texts);
        writer.writeTextElement(QStringLiteral("Title"), QString::fromStdString(texts.at(0)));
        writer.writeTextElement(QStringLiteral("Type"), QString::fromStdString(texts.at(1)));
      }
      open.push_back({index, node.FirstChild, 0});
    };
    for (int32_t child = nodes_[0].FirstChild; child != -1; child = nodes_[child].NextSibling) {
      start(child);
      while (!open.empty()) {
        TOpen& top = open.back();
        const TPlannedNode& node = nodes_[top.Node];
        if (top.Done == node.ChildrenBeforeOwn) {
          WriteOwn(writer, node.OwnAt, texts);
          top.Done = -1;  // written
          continue;
        }
        if (top.Next != -1) {
          const int32_t next = top.Next;
          top.Next = nodes_[next].NextSibling;
          if (top.Done >= 0) ++top.Done;
          start(next);
          continue;
        }
        writer.writeEndElement();
        open.pop_back();
      }
    }
    writer.writeEndElement();
    sink.Flush();
  }

 private:
  // The element's node, created with the nodes of its ancestors as needed.
  int32_t FindOrAddElementNode(int32_t element) {
    if (const int32_t found = NodeOf(element); found > 0) return found;
    // Most elements follow a sibling or their parent: the parent's node is
    // there and the path up to the root is not needed.
    if (element != 1) {
      if (const int32_t parent = NodeOf(db_.GetParent(element)); parent > 0) return AddNode(parent, element);
    }
    TQueue path("", false);
    db_.GetPathList(element, path);
    int32_t current = 0;
    for (int32_t i = path.Count(); i >= 1; --i) {
      const int32_t member = path.GetItem(i);
      if (const int32_t found = NodeOf(member); found > 0) {
        current = found;
        continue;
      }
      current = AddNode(current, member);
      if (member != element) {
        spool_.Put(StoredToUtf8(db_.GetTitleText(member)));
        spool_.Put(ElementTypeName(db_.GetElementType(member), "Topic"));
        nodes_[current].AncestorAt = spool_.End();
      }
    }
    return current;
  }

  int32_t NodeOf(int32_t element) const {
    return element > 0 && static_cast<size_t>(element) < nodeOf_.size() ? nodeOf_[element] : 0;
  }

  int32_t AddNode(int32_t parent, int32_t element) {
    const auto index = static_cast<int32_t>(nodes_.size());
    nodes_.emplace_back();
    nodes_.back().Element = element;
    TPlannedNode& p = nodes_[parent];
    if (p.LastChild == -1) p.FirstChild = index;
    else nodes_[p.LastChild].NextSibling = index;
    p.LastChild = index;
    ++p.ChildCount;
    if (element > 0) {
      if (static_cast<size_t>(element) >= nodeOf_.size())
        nodeOf_.resize(std::max<size_t>(static_cast<size_t>(element) + 1, nodeOf_.size() * 2), 0);
      nodeOf_[element] = index;
    }
    return index;
  }

  void PutLearningData(int32_t element) {
    const TItemInfo info = db_.GetItemInfo(element);
    spool_.Put(std::to_string(info.Interval));
    spool_.Put(std::to_string(info.Repetitions));
    spool_.Put(std::to_string(info.Lapses));
    spool_.Put(DateText(db_, info.LastRepetition));
    spool_.Put(Thousandths(info.AFactor));
    spool_.Put(Thousandths(info.UFactor));
  }

  void WriteOwn(QXmlStreamWriter& writer, int64_t at, std::vector<std::string>& texts) {
    spool_.Read(at, texts);
    const auto text = [&](size_t i) { return QString::fromStdString(texts.at(i)); };
    writer.writeTextElement(QStringLiteral("Type"), text(0));
    writer.writeStartElement(QStringLiteral("Content"));
    writer.writeTextElement(QStringLiteral("Question"), text(1));
    writer.writeTextElement(QStringLiteral("Answer"), text(2));
    writer.writeEndElement();
    if (texts.size() < 9) return;
    writer.writeStartElement(QStringLiteral("LearningData"));
    static const char* const names[] = {"Interval", "Repetitions", "Lapses", "LastRepetition", "AFactor", "UFactor"};
    for (size_t i = 0; i < 6; ++i) writer.writeTextElement(QString::fromLatin1(names[i]), text(3 + i));
    writer.writeEndElement();
  }

  TDatabase& db_;
  const TXmlExportOptions& options_;
  TSpool& spool_;
  // The plan; node 0 is the document's root.
  std::vector<TPlannedNode> nodes_;
  // Element number -> its node (0: none yet).
  std::vector<int32_t> nodeOf_;
};

}  // namespace

bool WriteXMLFile(TDatabase& db, const std::vector<int32_t>& items, const std::string& file,
                  const TXmlExportOptions& options) {
  try {
    TAtomicReplace output(file);
    TSpool spool(output.Target());
    TXmlExport exporter(db, options, spool);
    {
      // Every element's record, place and components are read: their files
      // and those of the registries the texts come from stay open meanwhile.
      TElementInfoGuard records(db);
      TContentsGuard tree(db);
      TRegistryFiles texts(db.GetRegistry(rkText)), templates(db.GetRegistry(rkTemplate));
      TProgressBox box;
      box.Start("Exporting to " + file, static_cast<int64_t>(items.size()));
      try {
        for (size_t i = 0; i < items.size(); ++i) {
          if (i % 5 == 0) {
            box.ShowDone(static_cast<int64_t>(i));
            if (box.Break()) break;
          }
          exporter.Add(items[i]);
        }
      } catch (const std::exception& e) {
        // What was made up to here is still written.
        ShowExceptionError("Error exporting XML", e);
      }
      box.Finish();
    }
    exporter.Write(output.File());
    output.Commit();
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
