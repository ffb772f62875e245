#pragma once
// The one token loop under every reading of XML learning material. It
// refuses a document type that declares entities, an undeclared entity and a
// second root element, keeps no call per nesting level, and throws
// std::runtime_error with the reader's message and line for a damaged or an
// empty document.
#include <QStringView>

class QXmlStreamReader;

namespace kv {

class TXmlEvents {
 public:
  virtual ~TXmlEvents() = default;
  virtual void Start(QStringView name) = 0;
  virtual void End() = 0;
  // Character data of the element open last.
  virtual void Text(QStringView text) = 0;
  // Checked after each token: true ends the reading at once.
  virtual bool Stopped() const { return false; }
};

// Reads the whole document; false when the events stopped it.
bool ReadXmlTokens(QXmlStreamReader& reader, TXmlEvents& events);

}  // namespace kv
