// Texts a collection may hold that Qt laid out in time growing faster than
// their size, in the windows that show them: one long word (a page of the
// HTML component and of the registry window, a question of plain text, a
// rich text), a page of 50 MB on one line, a paragraph of megabytes, pages
// of many pictures whose files are missing; and Edit > Download images
// listing the pictures of a page. Each figure is the time from the text
// given to the window to the window painted; where Qt goes on laying out
// the rest between the window's events, the longest pause of the window in
// the two seconds after (pause_ms) says whether it answers.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTextEdit>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/offscreen_main.h"
#include "bench/page_files.h"
#include "element_window/image_download.h"
#include "element_window/rich_edit.h"
#include "element_window/web.h"
#include "foundation/bounded_html.h"
#include "registries/ui/registry_web_view.h"
#include "testing/deep_pages.h"

namespace {

using kv::testing::Repeated;
namespace fs = std::filesystem;

fs::path WritePage(const std::string& name, const std::string& page) {
  return kv::bench::WritePageFile("kv_long_texts_bench", name, page);
}

// The longest time the event loop of a window shown stays away in the next
// two seconds, while Qt lays out the rest of its text.
double LongestPauseMs() {
  QElapsedTimer clock;
  clock.start();
  qint64 last = 0, longest = 0;
  while (clock.elapsed() < 2000) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 now = clock.elapsed();
    longest = std::max(longest, now - last);
    last = now;
  }
  return double(longest);
}

// The texts, by the benchmarks' first argument.
enum TText : int64_t {
  txLongWord,       // one word of the second argument's letters
  txOneLinePage,    // the second argument's bytes of HTML on one line, a tag every few words
  txLongParagraph,  // one paragraph of ordinary words
  txMissingPictures,    // pictures of one name, its file missing, in one paragraph
  txMissingNames,       // pictures of as many names, all missing
};

std::string PageOf(int64_t text, size_t n) {
  switch (static_cast<TText>(text)) {
    case txLongWord: return "<html><body><p>" + std::string(n, 'a') + "</p></body></html>";
    case txOneLinePage: {
      const std::string unit = "<b>bold</b> plain <i>words</i> and more ";
      return "<html><body><p>" + Repeated(unit, n / unit.size()) + "</p></body></html>";
    }
    case txLongParagraph: return "<html><body><p>" + Repeated("plain words and more ", n / 21) + "</p></body></html>";
    case txMissingPictures: return "<p>" + Repeated("<img src=gone.png>", n);
    case txMissingNames: {
      std::string page = "<p>";
      for (size_t i = 0; i < n; ++i) page += "<img src=gone" + std::to_string(i) + ".png>";
      return page;
    }
  }
  return {};
}

// The page shown from its file by show (which gives what keeps it shown)
// in a text control, and painted.
template <class Show>
void MeasurePage(benchmark::State& state, const char* fileName, Show show) {
  const std::string page = PageOf(state.range(0), static_cast<size_t>(state.range(1)));
  const fs::path file = WritePage(fileName, page);
  double pause = 0;
  for (auto _ : state) {
    QTextEdit edit;
    edit.resize(600, 400);
    edit.show();
    const std::shared_ptr<void> shown = show(edit, file.string());
    benchmark::DoNotOptimize(edit.grab());
    state.PauseTiming();
    pause = LongestPauseMs();
    state.ResumeTiming();
  }
  state.counters["page_KB"] = double(page.size()) / 1024;
  state.counters["pause_ms"] = pause;
}

// The page in the HTML component.
void BM_PageInHtmlComponent(benchmark::State& state) {
  MeasurePage(state, "component.htm", [](QTextEdit& edit, const std::string& file) {
    const auto web = std::make_shared<kv::TWeb>();
    edit.setDocument(&web->Document());
    web->LoadFile(file);
    return std::shared_ptr<void>(web.get(), [web, &edit](void*) { edit.setDocument(nullptr); });
  });
}

// The same page in the registry window's page view.
void BM_PageInRegistryView(benchmark::State& state) {
  MeasurePage(state, "member.htm", [](QTextEdit& edit, const std::string& file) {
    const auto view = std::make_shared<kv::TRegistryWebView>(&edit);
    view->LoadFile(file);
    return std::static_pointer_cast<void>(view);
  });
}

void Pages(benchmark::internal::Benchmark* b) {
  b->Args({txLongWord, 128 << 10})
      ->Args({txLongWord, 1 << 20})
      ->Args({txOneLinePage, 50 << 20})
      ->Args({txLongParagraph, 2 << 20})
      ->Args({txMissingPictures, 4600})
      ->Args({txMissingPictures, 100000})
      ->Args({txMissingNames, 100000})
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->UseRealTime();
}
BENCHMARK(BM_PageInHtmlComponent)->Apply(Pages);
BENCHMARK(BM_PageInRegistryView)->Apply(Pages);

// A question of one word of 256 KB as the element window shows a plain text
// component: its label, and the frame's memo that edits it.
void BM_LongQuestion(benchmark::State& state) {
  const std::string word(256 << 10, 'q');
  for (auto _ : state) {
    QLabel label;
    label.setWordWrap(true);
    label.resize(600, 100);
    label.setText(kv::BoundedPlainText(QString::fromStdString(word), kv::MaxLabelText));
    label.show();
    benchmark::DoNotOptimize(label.grab());
    QTextEdit memo;
    memo.resize(600, 100);
    memo.show();
    kv::TTextDocument text(memo.document());
    text.SetPlainText(word);
    benchmark::DoNotOptimize(memo.grab());
  }
}
BENCHMARK(BM_LongQuestion)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A rich text of one word of 10 MB in the RTF component's rich edit.
void BM_LongWordRichText(benchmark::State& state) {
  const std::string rtf = "{\\rtf1\\ansi " + std::string(10 << 20, 'r') + "}";
  double pause = 0;
  for (auto _ : state) {
    QTextEdit edit;
    edit.resize(600, 400);
    edit.show();
    kv::TRichEdit rich;
    edit.setDocument(&rich.Document());
    rich.LoadRtf(rtf);
    benchmark::DoNotOptimize(edit.grab());
    state.PauseTiming();
    pause = LongestPauseMs();
    edit.setDocument(nullptr);
    state.ResumeTiming();
  }
  state.counters["pause_ms"] = pause;
}
BENCHMARK(BM_LongWordRichText)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Edit > Download images listing the pictures of a page of n names.
void BM_ListPageImages(benchmark::State& state) {
  std::string page;
  for (int64_t i = 0; i < state.range(0); ++i) page += "<img src=\"http://example.com/p" + std::to_string(i) + ".png\">";
  for (auto _ : state) benchmark::DoNotOptimize(kv::ListPageImages(page));
}
BENCHMARK(BM_ListPageImages)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
