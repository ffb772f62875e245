/*
 * Reads XML text into a tree of nodes and writes such a tree back as indented text. Parsing feeds
 * the reader's events to a builder that keeps one current node: a start goes down, an end goes up,
 * and text is added where the builder stands. Each node owns its children and points back to its
 * parent. Walks over the tree keep their own stack in place of recursion, so depth costs heap
 * memory and not call stack.
 */
#include "exchange/xml_document.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "exchange/xml_tokens.h"
#include "platform/atomic_replace.h"

namespace kv {

TXmlNode::~TXmlNode() {
  std::vector<std::unique_ptr<TXmlNode>> pending = std::move(Children);
  while (!pending.empty()) {
    const std::unique_ptr<TXmlNode> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->Children) pending.push_back(std::move(child));
    // Moving leaves null pointers behind. They must go before node is destroyed, as its own
    // destructor runs this same loop and would follow them.
    node->Children.clear();
  }
}

TXmlNode* TXmlNode::Append(std::string name, std::string text) {
  auto node = std::make_unique<TXmlNode>();
  node->Name = std::move(name);
  node->Text = std::move(text);
  node->Parent = this;
  Children.push_back(std::move(node));
  // The child lives on the heap, so this pointer stays good when Children grows.
  return Children.back().get();
}

// Takes the first match at each step and never goes back: for "Content/Question", a second Content
// is not tried when the first has no Question. An empty path gives the node itself.
const TXmlNode* TXmlNode::Find(std::string_view path) const {
  const TXmlNode* node = this;
  while (!path.empty() && node) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    const TXmlNode* next = nullptr;
    for (const auto& child : node->Children)
      if (child->Name == name) {
        next = child.get();
        break;
      }
    node = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return node;
}

std::string TXmlNode::TextOf(std::string_view path) const {
  const TXmlNode* node = Find(path);
  return node ? node->Text : std::string();
}

void TXmlNode::Collect(std::string_view name, std::vector<const TXmlNode*>& nodes) const {
  // Depth first without recursion: a deeply nested file cannot exhaust the stack.
  std::vector<std::pair<const TXmlNode*, size_t>> stack{{this, 0}};
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    if (next == node->Children.size()) {
      stack.pop_back();
      continue;
    }
    // The index is advanced before the push below, which may move the stack's storage and leave
    // node and next dangling.
    const TXmlNode* child = node->Children[next++].get();
    if (child->Name == name) nodes.push_back(child);
    stack.push_back({child, 0});
  }
}

// Counts the node itself as well, which Collect leaves out.
size_t TXmlNode::CountOf(std::string_view name) const {
  std::vector<const TXmlNode*> nodes;
  Collect(name, nodes);
  return nodes.size() + (Name == name ? 1 : 0);
}

namespace {

// The document as a tree of nodes.
class TTreeBuilder final : public TXmlEvents {
 public:
  void Start(QStringView name) override {
    std::string text = name.toString().toStdString();
    if (!current_) {
      root_ = std::make_unique<TXmlNode>();
      root_->Name = std::move(text);
      current_ = root_.get();
    } else {
      current_ = current_->Append(std::move(text));
    }
  }
  void End() override {
    // Leaving the root makes this null, since the root has no parent; text outside it is then
    // dropped.
    if (current_) current_ = current_->Parent;
  }
  void Text(QStringView text) override {
    // Added, not assigned: text before and after a child ends up joined in the one string.
    if (current_) current_->Text += text.toString().toStdString();
  }
  std::unique_ptr<TXmlNode> Root() { return std::move(root_); }

 private:
  std::unique_ptr<TXmlNode> root_;
  TXmlNode* current_ = nullptr;
};

}  // namespace

std::unique_ptr<TXmlNode> ReadXmlDocument(std::string_view bytes) {
  QXmlStreamReader reader(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  TTreeBuilder tree;
  ReadXmlTokens(reader, tree);
  return tree.Root();
}

std::unique_ptr<TXmlNode> ReadXmlFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open " + file);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return ReadXmlDocument(bytes.str());
}

namespace {

// Writes the tree; with a limit, stops once the bytes written pass it.
void WriteNode(QXmlStreamWriter& writer, const TXmlNode& root, const QByteArray* bytes = nullptr, size_t limit = 0) {
  // Iterative, as the reader: the tree may be as deep as the knowledge tree.
  std::vector<std::pair<const TXmlNode*, size_t>> stack{{&root, 0}};
  writer.writeStartElement(QString::fromStdString(root.Name));
  if (!root.Text.empty()) writer.writeCharacters(QString::fromStdString(root.Text));
  while (!stack.empty()) {
    // Checked between nodes, so the output can pass the limit by a whole text and may end with
    // elements still open.
    if (bytes && static_cast<size_t>(bytes->size()) > limit) return;
    auto& [node, next] = stack.back();
    if (next == node->Children.size()) {
      writer.writeEndElement();
      stack.pop_back();
      continue;
    }
    const TXmlNode* child = node->Children[next++].get();
    if (child->Children.empty()) {
      writer.writeTextElement(QString::fromStdString(child->Name), QString::fromStdString(child->Text));
    } else {
      writer.writeStartElement(QString::fromStdString(child->Name));
      if (!child->Text.empty()) writer.writeCharacters(QString::fromStdString(child->Text));
      stack.push_back({child, 0});
    }
  }
}

}  // namespace

namespace {

// A limit of 0 means no limit; the null pointer then switches off the check in WriteNode.
std::string WrittenText(const TXmlNode& root, size_t limit) {
  QByteArray bytes;
  {
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(1);
    WriteNode(writer, root, limit ? &bytes : nullptr, limit);
  }
  std::string text = bytes.toStdString();
  // The writer opens with a line break where a declaration would stand.
  if (!text.empty() && text.front() == '\n') text.erase(0, 1);
  return text;
}

}  // namespace

std::string XmlDocumentText(const TXmlNode& root) { return WrittenText(root, 0); }

std::string XmlNodeExcerpt(const TXmlNode& node, size_t limit) {
  std::string text = WrittenText(node, limit);
  if (text.size() > limit) {
    // Cut where no UTF-8 sequence is broken.
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    // With limit 4 and a two-byte letter in bytes 3 and 4, text[4] is a continuation byte, so cut
    // goes back to 3 and the letter is dropped whole.
    text.erase(cut);
    text += "...";
  }
  return text;
}

void WriteXmlDocument(const TXmlNode& root, const std::string& file) {
  ReplaceFile(file, XmlDocumentText(root));
}

}  // namespace kv
