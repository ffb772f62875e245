#pragma once
// A write-only Qt device that passes what an XML writer writes to a file of
// the one file layer, in blocks of about a megabyte, so that a document of
// any size is written as it is made instead of being held whole.
//
// The writer opens a document without a declaration with a line break; the
// sink leaves that first line break out, as the document's text has none.
// A failed write throws TFileError out of the writer's call (the writer
// itself would only note an error flag).
#include <QIODevice>
#include <string>

namespace kv {

class TFileHandle;

class TXmlFileSink final : public QIODevice {
 public:
  explicit TXmlFileSink(TFileHandle& file);
  // Writes what is still held. Throws TFileError.
  void Flush();

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override;

 private:
  TFileHandle& file_;
  std::string held_;
  bool started_ = false;
};

}  // namespace kv
