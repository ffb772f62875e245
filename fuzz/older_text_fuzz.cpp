// Reads a damaged text of the older versions as the older-version import
// does: the items with their pieces, learning data and media references,
// the item count of a scan (which turns byte 26 into a blank on disk), and
// the same bytes as the .fnt, .crv and .DAT files beside the text.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "exchange/older_text.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  InitializeProcess();
  // Seeds are written only when a seed folder is set; an ordinary run goes straight on to the
  // inputs.
  if (!SeedFolder().empty()) {
    WriteSeed("items", "2\r\nQ: Capital of France?\r\nA: Paris\r\nB: L map.bmp\r\nW: A C:\\av 12\r\n"
                       "I: REP=3 LAP=1 EF=2.5 UF=1.7 INT=12 LAST=04.05.99\r\nQ: two\r\nq: lines\r\nA: x\r\n");
    WriteSeed("fonts", "Arial\n12\n255\nBI\nTimes New Roman\n10\n0\nU\n");
    WriteSeed("scan", "Q: no count\x1a\nA: b\nQ: c\nA: d\n");
  }
  return 0;
}

// Five independent blocks take the same bytes, each with its own stream or file, so no reader
// starts where another stopped. A broken rule ends in a trap, which the fuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::istringstream in(bytes);
    kv::TOlderItemReader reader(in);
    // One item serves the whole loop, so Next is also called on an object still filled from the
    // item before.
    kv::TOlderItem item;
    int items = 0;
    while (reader.Next(item)) {
      if (item.Question.Pieces() > kv::TOlderText::MaxPieces || item.Answer.Pieces() > kv::TOlderText::MaxPieces)
        __builtin_trap();
      (void)item.Question.Text();
      const kv::TOlderLearning learning = kv::ParseOlderLearning(item.Learning);
      // The range binds only when learning data is present; without it any factor passes.
      if (learning.AFactor < 1200 || learning.AFactor > 6900) {
        if (learning.Present) __builtin_trap();
      }
      for (const std::string* ref : {&item.Image, &item.Sound}) {
        const kv::TOlderReference r = kv::ParseOlderReference(*ref);
        if (r.Kind == kv::TOlderReferenceKind::File) {
          const std::string path = kv::ResolveBesideText("/import", r.File);
          // An empty path is accepted. The prefix includes the closing slash, so "/imported/a.bmp"
          // would trap.
          if (!path.empty() && path.rfind("/import/", 0) != 0) __builtin_trap();
        }
      }
      ++items;
    }
    (void)items;
  }
  {
    const std::filesystem::path file = kv::fuzz::ScratchFolder() / "older.txt";
    { std::ofstream(file, std::ios::binary) << bytes; }
    (void)kv::ScanItemCount(file.string());
    std::ifstream back(file, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(back)), std::istreambuf_iterator<char>());
    // The scan swaps byte 26 for a blank one for one, so the length must hold; binary mode on both
    // sides keeps line ends from changing it.
    if (after.size() != bytes.size() || after.find('\x1a') != std::string::npos) __builtin_trap();
  }
  {
    std::istringstream in(bytes);
    kv::TOlderFont question, answer;
    kv::ReadOlderFonts(in, question, answer);
    if (question.Face.size() > 50 || answer.Face.size() > 50) __builtin_trap();
  }
  {
    std::istringstream in(bytes);
    if (kv::ReadForgettingCurve(in).size() > 41) __builtin_trap();
  }
  {
    std::istringstream in(bytes);
    const int32_t day = kv::ReadOlderFirstDay(in, 5);
    // The fallback 5 lies outside 2899 to 9999, so it cannot be mistaken for a day in that range.
    if (day != 5 && (day < 2899 || day > 9999)) __builtin_trap();
  }
  return 0;
}
