/*
 * Pulls tokens one at a time and passes element starts, element ends and character data to the
 * caller's TXmlEvents, with a depth counter in place of recursion. Events go out as they are read,
 * so the receiver may already hold part of a document that is then refused.
 */
#include "exchange/xml_tokens.h"

#include <QXmlStreamReader>
#include <stdexcept>
#include <string>

namespace kv {

bool ReadXmlTokens(QXmlStreamReader& reader, TXmlEvents& events) {
  bool rootSeen = false;
  int64_t depth = 0;
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::DTD:
        // The text search matches ENTITY anywhere in the document type, even where the reader
        // lists no declaration.
        if (!reader.entityDeclarations().isEmpty() || reader.text().contains(QLatin1String("ENTITY")))
          throw std::runtime_error("The document type declares entities");
        break;
      case QXmlStreamReader::StartElement:
        if (depth == 0) {
          if (rootSeen) throw std::runtime_error("More than one root element");
          rootSeen = true;
        }
        ++depth;
        events.Start(reader.name());
        break;
      case QXmlStreamReader::EndElement:
        --depth;
        events.End();
        break;
      case QXmlStreamReader::Characters:
        if (depth > 0) events.Text(reader.text());
        break;
      case QXmlStreamReader::EntityReference:
        throw std::runtime_error("Undeclared entity: " + reader.name().toString().toStdString());
      case QXmlStreamReader::NoToken:
      case QXmlStreamReader::Invalid:
      case QXmlStreamReader::StartDocument:
      case QXmlStreamReader::EndDocument:
      case QXmlStreamReader::Comment:
      case QXmlStreamReader::ProcessingInstruction: break;
    }
    // Leaves the rest unread, so damage further on goes unreported.
    if (events.Stopped()) return false;
  }
  // An error ends the loop too; it is reported ahead of the missing root it may have caused.
  if (reader.hasError())
    throw std::runtime_error(reader.errorString().toStdString() + " (line " + std::to_string(reader.lineNumber()) +
                             ")");
  if (!rootSeen) throw std::runtime_error("The document is empty");
  return true;
}

}  // namespace kv
