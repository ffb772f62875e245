#pragma once
// The elements of XML learning material read one after the other from the
// file, without the document being held: every KelvandorElement anywhere in
// the document, in document order, with what the import takes of it.
//
// A node is handed over as soon as it is complete or the first element
// nested in it begins, whichever comes first: a parent before its children,
// as the import needs it. A node may have fields after its nested elements
// (the export writes them there when an element came after one of its
// descendants); a first reading of the whole file (Survey) keeps the fields
// of just those nodes, so that memory grows with them and with the fields of
// the nodes open at a time, never with the document.
//
// The reading takes no outside entities and no document type that declares
// entities, and keeps no call per nesting level: a file from elsewhere
// cannot make it fetch anything, recurse or grow without bound.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "exchange/xml_document.h"

namespace kv {

// What the import reads of one node: of each child path the first.
struct TXmlElementFields {
  std::optional<std::string> Id, Type, Title;  // absent when the node has no such child
  std::string Question, Answer;                // Content/Question, Content/Answer
  // LearningData with the first of each of its values as a child; null when
  // the node has none.
  std::unique_ptr<TXmlNode> Learning;
};

struct TXmlElementRead {
  int64_t Index = 0;  // 1 for the first node of the document
  const TXmlElementFields* Fields = nullptr;
  // The ID of the enclosing node; absent when the enclosing element is no
  // KelvandorElement or has no ID.
  const std::optional<std::string>* ParentId = nullptr;
  // The node as the writer gives it, up to about 2,000 bytes, as far as it
  // was read when it was handed over (for the message about a missing ID).
  std::string Excerpt;
};

class TXmlElementReader {
 public:
  explicit TXmlElementReader(std::string file);
  ~TXmlElementReader();
  TXmlElementReader(const TXmlElementReader&) = delete;
  TXmlElementReader& operator=(const TXmlElementReader&) = delete;

  // Reads the whole file once: checks that it is a sound document, counts
  // its nodes and keeps the fields of the nodes that have some after their
  // nested elements. Throws std::runtime_error with the reader's message (and
  // TFileError) on a damaged or refused file.
  int64_t Survey();
  // Reads the file again and hands every node to the callback, in document
  // order, until the callback gives false. Throws as Survey: a file changed
  // since may end the reading half way.
  void Read(const std::function<bool(const TXmlElementRead&)>& take);

 private:
  class TScan;
  std::string file_;
  // Index -> whole fields of a node that has fields after its nested elements.
  std::unordered_map<int64_t, TXmlElementFields> late_;
};

}  // namespace kv
