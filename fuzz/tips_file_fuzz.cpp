// Reads a damaged tips file as the question dialog does: the pairs taken
// one by one, moved to the end and dropped, the file written back and read
// again. Every step ends, and a set written back reads back the same.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "shell/question_of_the_day.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  InitializeProcess();
  if (!SeedFolder().empty())
    WriteSeed("tips", "Q: Capital of France?\r\nA: Paris\r\n \r\nq: Two and two?\r\nnote\r\na: four\r\nQ: alone\r\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::fuzz;
  const std::string file = (ResetWorkFolder() / "tips.txt").string();
  WriteBytes(file, data, size);
  try {
    bool showTips = true;
    kv::TQuestionOfTheDay q(file, showTips);
    q.Load();
    // Each step takes a pair off the top: the set cannot outlast its lines.
    for (size_t step = 0; step < 3 && q.ShowNext(); ++step) {
      const kv::TTip tip = q.Shown();
      if (step == 0) q.Next(tip.Question, tip.Answer);
      else q.Delete();
    }
    q.Store();
    kv::TQuestionSet first, second;
    first.Parse(q.Set.Text());
    second.Parse(first.Text());
    if (first.Lines != second.Lines) __builtin_trap();
  } catch (const std::exception&) {
    // A failure reported through the error path ends the reading.
  }
  return 0;
}
