/*
 * Streams a file of nested KelvandorElement nodes and passes each to a callback without holding
 * the whole tree. A node is handed over when its first child node begins, or else at its end, so
 * parents come before children. Fields that come later than that are covered by two passes: Survey
 * keeps the complete fields of such nodes by index, and Read puts them in place of what it has
 * gathered so far. Both passes run the same scan, so their indexes agree. On a file with late
 * fields Read needs Survey first, and it uses up what Survey stored.
 */
#include "exchange/xml_element_reader.h"

#include <QIODevice>
#include <QXmlStreamReader>
#include <algorithm>
#include <deque>
#include <iterator>
#include <vector>

#include "exchange/xml_tokens.h"
#include "platform/file_handle.h"

namespace kv {

namespace {

// The most of a node's text a message shows, and what of it is kept while
// the node is read (the writing is never shorter than what is counted).
constexpr size_t ExcerptLimit = 2000;
constexpr size_t SketchBudget = 4096;

// The file as a Qt device, read front to back in the reader's blocks.
class TFileSource final : public QIODevice {
 public:
  explicit TFileSource(TFileHandle& file) : file_(file), size_(file.Size()) { open(QIODevice::ReadOnly); }
  bool isSequential() const override { return true; }
  // A sequential device is at its end when this count is 0, so it has to fall as readData moves
  // on; the base class adds what it has buffered.
  qint64 bytesAvailable() const override { return size_ - offset_ + QIODevice::bytesAvailable(); }

 protected:
  qint64 readData(char* data, qint64 size) override {
    const size_t got = file_.ReadSomeAt(offset_, data, static_cast<size_t>(size));
    offset_ += static_cast<int64_t>(got);
    return static_cast<qint64>(got);
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  TFileHandle& file_;
  int64_t size_;
  int64_t offset_ = 0;
};

enum class TRole : uint8_t { Node, Id, Type, Title, Content, Question, Answer, Learning, LearningValue, Other };

// The place in this list is the bit in LearningSeen: LastRepetition, at place 3, has the value 8.
constexpr const char16_t* LearningNames[] = {u"Interval", u"Repetitions", u"Lapses",
                                             u"LastRepetition", u"AFactor", u"UFactor"};

// An open node and what is known of it.
struct TOpenNode {
  int64_t Index = 0;
  bool ParentIsNode = false;  // the element around it is a node
  bool Ready = false;         // handed over (or, in the survey, would have been)
  bool Late = false;          // has fields after it was ready
  bool ContentSeen = false, QuestionSeen = false, AnswerSeen = false;
  unsigned LearningSeen = 0;  // a bit for each of LearningNames
  TXmlElementFields Fields;
};

struct TOpenElement {
  TRole Role = TRole::Other;
  TOpenNode* Node = nullptr;      // the node whose field this is
  std::string* Capture = nullptr;  // where the element's own text goes
};

}  // namespace

class TXmlElementReader::TScan final : public TXmlEvents {
 public:
  TScan(TXmlElementReader& owner, const std::function<bool(const TXmlElementRead&)>* take)
      : owner_(owner), take_(take) {}

  // Reads the whole file; false when the callback stopped it.
  bool Run() {
    TFileHandle handle = TFileHandle::Open(owner_.file_, TOpenMode::Read);
    TFileSource source(handle);
    QXmlStreamReader reader(&source);
    return ReadXmlTokens(reader, *this);
  }

  int64_t Count() const { return count_; }

 private:
  bool Stopped() const override { return stopped_; }
  bool Surveying() const { return take_ == nullptr; }

  void Start(QStringView name) override {
    TOpenElement element;
    TOpenElement* outer = open_.empty() ? nullptr : &open_.back();
    if (name == u"KelvandorElement") {
      // The node around this one has to be passed on now, before its child is added and takes its
      // place at the back.
      if (!nodes_.empty() && !nodes_.back().Ready) HandOver(nodes_.back());
      TOpenNode& node = nodes_.emplace_back();
      node.Index = ++count_;
      // Set only for a direct parent; a node inside Content, say, gets no parent id.
      node.ParentIsNode = outer && outer->Role == TRole::Node;
      element.Role = TRole::Node;
      element.Node = &node;
      if (!Surveying()) {
        sketch_ = std::make_unique<TXmlNode>();
        sketch_->Name = "KelvandorElement";
        sketchAt_ = sketch_.get();
        // The bytes of the start and end tags: a name of 2 letters takes 2 * 2 + 5 = 9.
        sketchBytes_ = 2 * sketch_->Name.size() + 5;
        sketchSkipped_ = 0;
      }
      open_.push_back(element);
      return;
    }
    SketchStart(name);
    if (outer && outer->Node && Field(*outer, name, element)) {
      TOpenNode& node = *element.Node;
      if (node.Ready) {
        node.Late = true;
        // Once handed over, a node's fields come from the survey.
        if (!Surveying()) element.Capture = nullptr;
      }
    }
    open_.push_back(element);
  }

  // Whether the element is one of the fields the import reads; fills in its
  // role and where its text goes.
  static bool Field(const TOpenElement& outer, QStringView name, TOpenElement& element) {
    TOpenNode& node = *outer.Node;
    TXmlElementFields& f = node.Fields;
    element.Node = &node;
    // The first element of a name wins; a second is left without a role. Setting the optional
    // before text arrives lets an empty field differ from a missing one.
    const auto first = [&](std::optional<std::string>& field, TRole role) {
      if (field) return false;
      field.emplace();
      element.Role = role;
      element.Capture = &*field;
      return true;
    };
    switch (outer.Role) {
      case TRole::Node:
        if (name == u"ID") return first(f.Id, TRole::Id);
        if (name == u"Type") return first(f.Type, TRole::Type);
        if (name == u"Title") return first(f.Title, TRole::Title);
        if (name == u"Content" && !node.ContentSeen) {
          node.ContentSeen = true;
          element.Role = TRole::Content;
          return true;
        }
        if (name == u"LearningData" && !f.Learning) {
          f.Learning = std::make_unique<TXmlNode>();
          f.Learning->Name = "LearningData";
          element.Role = TRole::Learning;
          return true;
        }
        return false;
      case TRole::Content:
        if (name == u"Question" && !node.QuestionSeen) {
          node.QuestionSeen = true;
          element.Role = TRole::Question;
          element.Capture = &f.Question;
          return true;
        }
        if (name == u"Answer" && !node.AnswerSeen) {
          node.AnswerSeen = true;
          element.Role = TRole::Answer;
          element.Capture = &f.Answer;
          return true;
        }
        return false;
      case TRole::Learning:
        for (unsigned i = 0; i < std::size(LearningNames); ++i)
          if (name == QStringView(LearningNames[i]) && !(node.LearningSeen & (1u << i))) {
            node.LearningSeen |= 1u << i;
            element.Role = TRole::LearningValue;
            element.Capture = &f.Learning->Append(name.toString().toStdString())->Text;
            return true;
          }
        return false;
      case TRole::Id:
      case TRole::Type:
      case TRole::Title:
      case TRole::Question:
      case TRole::Answer:
      case TRole::LearningValue:
      case TRole::Other: return false;
    }
    return false;
  }

  void End() override {
    // A copy, because pop_back destroys the original.
    const TOpenElement element = open_.back();
    open_.pop_back();
    if (element.Role != TRole::Node) {
      SketchEnd();
      return;
    }
    TOpenNode& node = nodes_.back();
    // A node without child nodes reaches this point not yet handed over.
    if (!node.Ready) HandOver(node);
    // The survey stores nothing for a node whose fields all came in time, which keeps late_ small
    // for files in the usual order.
    if (Surveying() && node.Late) owner_.late_[node.Index] = std::move(node.Fields);
    nodes_.pop_back();
  }

  void Text(QStringView text) override {
    SketchText(text);
    TOpenElement& element = open_.back();
    if (!element.Capture) return;
    // A field may already be open when a node begins inside it; text that follows in that field is
    // late too.
    if (element.Node->Ready) element.Node->Late = true;
    const QByteArray bytes = text.toUtf8();
    element.Capture->append(bytes.constData(), static_cast<size_t>(bytes.size()));
  }

  void HandOver(TOpenNode& node) {
    node.Ready = true;
    if (Surveying()) return;
    // The survey's fields are complete, so they replace the partial ones; being taken out here,
    // they serve one Read.
    if (auto whole = owner_.late_.find(node.Index); whole != owner_.late_.end()) {
      node.Fields = std::move(whole->second);
      owner_.late_.erase(whole);
    }
    TXmlElementRead read;
    read.Index = node.Index;
    // Points into the open node: good during the callback, gone once the node closes.
    read.Fields = &node.Fields;
    // The node is at the back of nodes_, so its parent is the one before it; that one was handed
    // over earlier, with its Id settled.
    if (node.ParentIsNode && nodes_.size() >= 2) read.ParentId = &nodes_[nodes_.size() - 2].Fields.Id;
    if (!node.Fields.Id && sketch_) read.Excerpt = XmlNodeExcerpt(*sketch_, ExcerptLimit);
    // Without a sketch the sketch methods do nothing until the next node starts.
    sketch_.reset();
    sketchAt_ = nullptr;
    // Remembered rather than thrown; Stopped reports it to the reading loop.
    if (!(*take_)(read)) stopped_ = true;
  }

  // The node being read as far as the message about it may show it.
  void SketchStart(QStringView name) {
    if (!sketchAt_) return;
    // Elements over the budget are only counted, nested ones too, so that SketchEnd can match each
    // end to its start and sketchAt_ stays right.
    if (sketchSkipped_ > 0 || sketchBytes_ > SketchBudget) {
      ++sketchSkipped_;
      return;
    }
    sketchAt_ = sketchAt_->Append(name.toString().toStdString());
    sketchBytes_ += 2 * sketchAt_->Name.size() + 5;
  }
  void SketchEnd() {
    if (!sketchAt_) return;
    if (sketchSkipped_ > 0) --sketchSkipped_;
    else if (sketchAt_->Parent) sketchAt_ = sketchAt_->Parent;
  }
  void SketchText(QStringView text) {
    if (!sketchAt_ || sketchSkipped_ > 0 || sketchBytes_ > SketchBudget) return;
    const QByteArray bytes = text.toUtf8();
    // The extra byte lets the total pass the budget and so close the sketch: at 4000 bytes, 200
    // more are cut to 97, giving 4097.
    const size_t take = std::min(static_cast<size_t>(bytes.size()), SketchBudget + 1 - sketchBytes_);
    sketchAt_->Text.append(bytes.constData(), take);
    sketchBytes_ += take;
  }

  TXmlElementReader& owner_;
  const std::function<bool(const TXmlElementRead&)>* take_;
  std::vector<TOpenElement> open_;
  std::deque<TOpenNode> nodes_;  // open nodes; their places stay put as more open
  int64_t count_ = 0;
  bool stopped_ = false;
  std::unique_ptr<TXmlNode> sketch_;
  TXmlNode* sketchAt_ = nullptr;
  size_t sketchBytes_ = 0;
  size_t sketchSkipped_ = 0;
};

TXmlElementReader::TXmlElementReader(std::string file) : file_(std::move(file)) {}
TXmlElementReader::~TXmlElementReader() = default;

int64_t TXmlElementReader::Survey() {
  // Fields left from an earlier survey would otherwise be given to the nodes of the same index.
  late_.clear();
  TScan scan(*this, nullptr);
  scan.Run();
  return scan.Count();
}

void TXmlElementReader::Read(const std::function<bool(const TXmlElementRead&)>& take) {
  TScan scan(*this, &take);
  scan.Run();
}

}  // namespace kv
