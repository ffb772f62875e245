#pragma once
// A small element tree for the XML learning material: names, texts and
// children, read and written whole. Texts are UTF-8 as in the file.
//
// The reader takes no outside entities and no document type that declares
// entities: a file from elsewhere cannot make the reader fetch anything or
// grow without bound.
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct TXmlNode {
  std::string Name;
  std::string Text;  // the node's own character data
  TXmlNode* Parent = nullptr;
  std::vector<std::unique_ptr<TXmlNode>> Children;

  TXmlNode() = default;
  TXmlNode(const TXmlNode&) = delete;
  TXmlNode& operator=(const TXmlNode&) = delete;
  // Frees the descendants without recursion: a file may nest as deep as it likes.
  ~TXmlNode();

  TXmlNode* Append(std::string name, std::string text = {});
  // The first child of the name, or the first node down a path of names
  // separated by "/"; null when there is none.
  const TXmlNode* Find(std::string_view path) const;
  // Text of Find(path); empty when absent.
  std::string TextOf(std::string_view path) const;
  // Every descendant of the name in document order.
  void Collect(std::string_view name, std::vector<const TXmlNode*>& nodes) const;
  size_t CountOf(std::string_view name) const;
};

// Parses the whole document; throws std::runtime_error with the reader's
// message on a damaged file or a refused document type.
std::unique_ptr<TXmlNode> ReadXmlDocument(std::string_view bytes);
std::unique_ptr<TXmlNode> ReadXmlFile(const std::string& file);
// Writes the tree indented, without an XML declaration, in UTF-8.
void WriteXmlDocument(const TXmlNode& root, const std::string& file);
std::string XmlDocumentText(const TXmlNode& root);
// The text of a node for a message: what the writing gives up to about
// limit bytes, then "...", so that a message of each node of a deeply
// nested file takes no more than its own share.
std::string XmlNodeExcerpt(const TXmlNode& node, size_t limit);

}  // namespace kv
