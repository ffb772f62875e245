#include "fuzz/fuzz_support.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "foundation/clock.h"
#include "foundation/collection_access.h"
#include "foundation/message_box.h"

namespace kv::fuzz {

namespace fs = std::filesystem;

namespace {

// With KV_FUZZ_VERBOSE set, every message goes to standard error (to see
// what a kept case reports).
const bool verbose = std::getenv("KV_FUZZ_VERBOSE") != nullptr;

void Print(const std::string& text) {
  if (verbose) std::cerr << "[message] " << text << "\n";
}

class TSilentMessageBox final : public IMessageBox {
 public:
  int Show(const TMsgRequest& r) override {
    Print(r.Text);
    return SafestAnswer(r.Kind);
  }
  int Confirm(const std::string& text, unsigned buttons) override {
    Print(text);
    return (buttons & cbCancel) ? mrCancel : mrNo;
  }
  void PlainMessage(const std::string& text) override { Print(text); }
  bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
};

TSilentMessageBox silentBox;
TFixedClock fixedClock(45352.5);  // noon of 1 March 2024
fs::path scratch;

void RemoveScratch() {
  std::error_code ec;
  if (!scratch.empty()) fs::remove_all(scratch, ec);
}

}  // namespace

void InitializeProcess() {
  std::string pattern = (fs::temp_directory_path() / "kv-fuzz-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch folder");
  scratch = pattern;
  std::atexit(RemoveScratch);
  fs::create_directories(TemplateFolder());
  MessageBoxSeam.Install(&silentBox);
  ClockSeam.Install(&fixedClock);
  CollectionAccess = amFullAccess;
}

TFixedClock& Clock() { return fixedClock; }

const fs::path& ScratchFolder() { return scratch; }
fs::path TemplateFolder(const std::string& name) {
  return name.empty() ? scratch / "template" : scratch / "template" / name;
}

fs::path ResetWorkFolder(const std::string& name) {
  const fs::path work = scratch / "work";
  // libFuzzer's timer signal can interrupt a copy: it starts again.
  for (int attempt = 0;; ++attempt) {
    try {
      fs::remove_all(work);
      fs::copy(TemplateFolder(name), work, fs::copy_options::recursive);
      break;
    } catch (const fs::filesystem_error& e) {
      if (e.code() != std::errc::interrupted || attempt == 10) throw;
    }
  }
  return work;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const void* data, size_t size) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

fs::path SeedFolder() {
  const char* folder = std::getenv("KV_FUZZ_SEEDS");
  return folder ? fs::path(folder) : fs::path();
}

void WriteSeed(const std::string& name, const std::string& bytes) { WriteBytes(SeedFolder() / name, bytes); }

}  // namespace kv::fuzz
