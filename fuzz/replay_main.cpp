// Runs a fuzz target without libFuzzer, over inputs kept on disk: the test
// tree builds every target with this main, so that `make test` replays the
// seeds each target writes and the cases kept under fuzz/regressions/ in
// the sanitized build, without a second tree of its own.
//   <target> <file or folder>...
// The target's initialization runs first; with KV_FUZZ_SEEDS set, the seed
// folder is emptied before, so that it holds the seeds of this build only.
// Each input runs once, in name order within a folder, after the empty input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
// A target's own mutator may call libFuzzer's: a replay never mutates.
extern "C" size_t LLVMFuzzerMutate(uint8_t*, size_t size, size_t) { return size; }

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Run(const std::string& bytes) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* seeds = std::getenv("KV_FUZZ_SEEDS")) {
    std::error_code ec;
    fs::remove_all(seeds, ec);
    fs::create_directories(seeds);
  }
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  Run({});
  size_t count = 1;
  for (int k = 1; k < argc; ++k) {
    const fs::path named = argv[k];
    std::vector<fs::path> inputs;
    if (fs::is_directory(named)) {
      for (const fs::directory_entry& e : fs::directory_iterator(named))
        if (e.is_regular_file()) inputs.push_back(e.path());
      std::sort(inputs.begin(), inputs.end());
    } else if (fs::is_regular_file(named)) {
      inputs.push_back(named);
    } else {
      std::cerr << "no input at " << named << "\n";
      return 1;
    }
    for (const fs::path& input : inputs) {
      std::cerr << "input " << input.filename().string() << "\n";
      Run(ReadFile(input));
      ++count;
    }
  }
  std::cerr << count << " inputs replayed\n";
  return 0;
}
