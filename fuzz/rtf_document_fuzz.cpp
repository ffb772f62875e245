// Reads damaged RTF into the text document of the element window's rich
// texts as it loads a component, writes the document back as RTF and loads
// that again: whatever the bytes, each ends in time linear in their size
// (the seeds hold long texts that are no RTF, deep groups and many
// paragraphs), and the text read back is the text written.
#include <QGuiApplication>
#include <QTextDocument>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "gui/rtf_text_document.h"
#include "fuzz/fuzz_support.h"
#include "testing/deep_pages.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  using namespace kv::fuzz;
  using kv::testing::Repeated;
  InitializeProcess();
  // Qt's text documents need the application's fonts.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static std::unique_ptr<QGuiApplication> application = std::make_unique<QGuiApplication>(*argc, *argv);
  if (!SeedFolder().empty()) {
    WriteSeed("rich", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                      "\\pard\\qc\\li720\\cf1\\f0\\fs28 caf\\'e9 \\u8364? {\\*\\pn\\pnlvlblt}{\\i italic}\\par"
                      "\\pard\\ql plain\\line next\\par}");
    const std::pair<const char*, std::string> runs[] = {
        {"not_rtf", Repeated("a line of text that is no RTF at all\r\n", 20000)},
        {"paragraphs", "{\\rtf1 " + Repeated("p\\par ", 50000)},
        {"formats", "{\\rtf1 " + Repeated("\\b a\\b0 b\\i c\\i0 ", 20000)},
        {"groups", "{\\rtf1 " + Repeated("{\\b x}", 50000)},
        {"deep", Repeated("{\\b ", 50000)},
        {"lists", "{\\rtf1 " + Repeated("{\\*\\pn\\pnlvlblt}x\\par{\\*\\pn\\pndec}y\\par", 10000)},
        {"fonts", "{\\rtf1{\\fonttbl" + Repeated("{\\f1 Some Font;}", 20000) + "}" + Repeated("\\f1 x", 20000)},
    };
    for (const auto& [name, bytes] : runs) WriteSeed(std::string("long_") + name, bytes);
  }
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
  return kv::fuzz::MutateNesting(data, size, maxSize, seed, kv::fuzz::RtfOpeners);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string rtf(reinterpret_cast<const char*>(data), size);
  QTextDocument document;
  kv::LoadRtfIntoDocument(document, rtf);
  const QString text = document.toPlainText();
  QTextDocument again;
  kv::LoadRtfIntoDocument(again, kv::DocumentToRtf(document));
  if (again.toPlainText() != text) __builtin_trap();
  return 0;
}
