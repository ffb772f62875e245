/*
 * Builds the disposable folders a fuzz run works in and shapes the inputs it gets.
 * InitializeProcess has to come first: scratch is empty until then, and both the template and work
 * paths are derived from it. From there ResetWorkFolder turns a template into a new work tree, and
 * WriteBytes puts the input into it. MutateNesting and RunOnSmallStack complement each other, one
 * growing deeply nested text, the other giving a recursive reader little stack to handle it.
 */
#include "fuzz/fuzz_support.h"

#include <cstdlib>
#include <pthread.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <random>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "foundation/clock.h"
#include "foundation/collection_access.h"
#include "foundation/message_box.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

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
  TModalResult Show(const TMsgRequest& r) override {
    Print(r.Text);
    return SafestAnswer(r.Kind);
  }
  TModalResult Confirm(const std::string& text, unsigned buttons) override {
    Print(text);
    // Cancel wins wherever it is offered; without it the answer is mrNo, whatever other buttons
    // were passed.
    return (buttons & cbCancel) ? mrCancel : mrNo;
  }
  void PlainMessage(const std::string& text) override { Print(text); }
  bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
};

TSilentMessageBox silentBox;
TFixedClock fixedClock(45352.5);  // noon of 1 March 2024
fs::path scratch;

void RemoveScratch() {
  // The error_code overload keeps a failed removal from throwing, since an exception leaving an
  // atexit handler would terminate the process.
  std::error_code ec;
  if (!scratch.empty()) fs::remove_all(scratch, ec);
}

}  // namespace

void InitializeProcess() {
  std::string pattern = (fs::temp_directory_path() / "kv-fuzz-XXXXXX").string();
  // mkdtemp replaces the six X in place, so pattern holds the real folder name only after this
  // call.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch folder");
  scratch = pattern;
  std::atexit(RemoveScratch);
  // Even a target that writes no template needs this folder, as ResetWorkFolder copies from it and
  // fs::copy fails on a missing source.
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
      // Each attempt starts from nothing, because a half-finished copy would leave files that
      // fs::copy refuses to overwrite.
      fs::remove_all(work);
      fs::copy(TemplateFolder(name), work, fs::copy_options::recursive);
      break;
    } catch (const fs::filesystem_error& e) {
      // Attempts count from 0, so an interrupted copy gets ten retries; any other error is passed
      // on at once.
      if (e.code() != std::errc::interrupted || attempt == 10) throw;
    }
  }
  return work;
}

// A file that cannot be opened reads as an empty string, without an error.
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

void WriteSettingsSeeds(const std::function<fs::path(const fs::path& folder)>& writeSample, const std::string& section,
                        const std::string& key) {
  const fs::path folder = TemplateFolder("settings-seed");
  fs::create_directories(folder);
  const std::string sample = ReadBytes(writeSample(folder));
  // The sample is already in memory, and a folder left under template/ would be copied into work/
  // by every reset without a name.
  fs::remove_all(folder);
  WriteSeed("sample", sample);
  WriteSeed("cut-in-the-middle", sample.substr(0, sample.size() / 2));
  const std::string head = "[" + section + "]\r\n" + key + "=";
  WriteSeed("long-line", head + std::string(1 << 20, 'v'));
  std::string many;
  for (int n = 0; n < 20000; ++n) many += head + std::to_string(n) + "\r\n";
  WriteSeed("many-sections", many);
}

// Openings that nest, and tricks that make the parser nest where the text
// seems to close (formatting elements opened again, tables, foreign content).
const std::initializer_list<std::string_view> HtmlOpeners{
    "<b>",         "<div>",       "<span title=x>", "<table><tr><td>", "<ul><li>",          "<b><i></b>",
    "<font><div></font>", "<svg><g>", "<p><button>", "<a href=x><div>", "<select><option>", "<form><div></form>",
    "<dl><dt>",    "<blockquote>"};
const std::initializer_list<std::string_view> XmlOpeners{"<a>", "<KelvandorElement>", "<x y=\"1\">",
                                                         "<KelvandorElement><ID>1</ID><Type>Item</Type>"};
const std::initializer_list<std::string_view> RtfOpeners{"{", "{\\b ", "{\\*\\x ", "{\\fonttbl{"};

void RunOnSmallStack(const std::function<void()>& work) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 1 << 20);
  pthread_t thread;
  // The lambda captures nothing, so it converts to the plain function pointer pthread_create
  // takes; work travels through the void pointer and stays valid because the caller joins before
  // returning.
  const auto run = [](void* task) -> void* {
    (*static_cast<const std::function<void()>*>(task))();
    return nullptr;
  };
  if (pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)) == 0)
    pthread_join(thread, nullptr);
  else
    work();
  pthread_attr_destroy(&attributes);
}

size_t MutateNesting(uint8_t* data, size_t size, size_t maxSize, unsigned seed,
                     std::initializer_list<std::string_view> openers) {
  std::minstd_rand random(seed);
  // The size test also protects the unsigned subtraction maxSize - size below from wrapping
  // around.
  if (random() % 8 != 0 || size >= maxSize) return LLVMFuzzerMutate(data, size, maxSize);
  std::string opener(openers.begin()[random() % openers.size()]);
  // Half the time a tag of the input itself: '<' and a letter up to its '>'.
  if (size > 0 && random() % 2 == 0) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t lt = text.find('<', random() % size);
    const size_t gt = lt == std::string_view::npos ? lt : text.find('>', lt);
    // Only tags of at most 80 bytes whose '<' is followed by a letter qualify, so closing tags and
    // comments keep the listed opener. The tag is copied into opener because the bytes it came
    // from may be moved below.
    if (gt != std::string_view::npos && gt - lt < 80 && lt + 1 < size && std::isalpha(data[lt + 1]))
      opener = text.substr(lt, gt - lt + 1);
  }
  const size_t room = (maxSize - size) / opener.size();
  if (room == 0) return LLVMFuzzerMutate(data, size, maxSize);
  // Mostly a few, now and then thousands: deep inputs are slow to run.
  const size_t count = std::min<size_t>({room, 30000, (size_t{1} << (random() % 16)) + random() % 64});
  const size_t at = size == 0 ? 0 : random() % (size + 1);
  // The tail moves first to open a gap of exactly count openers; memmove is needed because the
  // ranges can overlap.
  std::memmove(data + at + count * opener.size(), data + at, size - at);
  for (size_t i = 0; i < count; ++i) std::memcpy(data + at + i * opener.size(), opener.data(), opener.size());
  return size + count * opener.size();
}

}  // namespace kv::fuzz
