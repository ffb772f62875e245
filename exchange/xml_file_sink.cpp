/*
 * Collects the XML writer's small pieces in one string and writes them out in blocks; the last,
 * partial block reaches the file only through a final Flush.
 */
#include "exchange/xml_file_sink.h"

#include "platform/file_handle.h"

namespace kv {

namespace {
constexpr size_t BlockSize = 1 << 20;
}

TXmlFileSink::TXmlFileSink(TFileHandle& file) : file_(file) {
  // The spare 4096 bytes let the piece that crosses BlockSize fit without reallocating, unless it
  // is longer.
  held_.reserve(BlockSize + 4096);
  open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

void TXmlFileSink::Flush() {
  if (held_.empty()) return;
  file_.Write(held_.data(), held_.size());
  held_.clear();
}

qint64 TXmlFileSink::writeData(const char* data, qint64 size) {
  if (size <= 0) return size;
  const char* from = data;
  qint64 left = size;
  if (!started_) {
    started_ = true;
    if (*from == '\n') ++from, --left;
  }
  held_.append(from, static_cast<size_t>(left));
  if (held_.size() >= BlockSize) Flush();
  // A dropped line break still counts as written, since a smaller result would mean a short write.
  return size;
}

}  // namespace kv
