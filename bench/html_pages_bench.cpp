// Pages from outside in the windows that show them, and the readers and
// filters every imported page goes through: each in time linear in the
// size of what comes in, whatever it nests.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QStackedWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/offscreen_main.h"
#include "bench/page_files.h"
#include "element_window/web.h"
#include "foundation/file_kinds.h"
#include "foundation/html_sanitizer.h"
#include "gui/rtf_text_document.h"
#include "foundation/shell_services.h"
#include "foundation/text_filters.h"
#include "foundation/ui/file_browser.h"
#include "registries/ui/registry_web_view.h"
#include "testing/deep_pages.h"

namespace {

using kv::testing::Repeated;
namespace fs = std::filesystem;


// The deep pages, by the benchmark's first argument.
const char* const Units[] = {"<b>", "<ul><li>w", "<div>", "<table><tr><td>"};

fs::path Folder() { return kv::bench::PageFolder("kv_html_pages_bench"); }

fs::path WritePage(const std::string& name, const std::string& page) {
  return kv::bench::WritePageFile("kv_html_pages_bench", name, page);
}

// A page of levels nested tags shown by the HTML component from its file.
void BM_DeepPageInHtmlComponent(benchmark::State& state) {
  const std::string page = Repeated(Units[state.range(0)], static_cast<size_t>(state.range(1))) + "bottom";
  const fs::path file = WritePage("component.htm", page);
  for (auto _ : state) {
    kv::TWeb web;
    web.LoadFile(file.string());
    benchmark::DoNotOptimize(web.CharacterCount());
  }
  state.counters["page_KB"] = page.size() / 1024.0;
}

// The registry window's page view: a text edit, shown and laid out.
void BM_DeepPageInRegistryView(benchmark::State& state) {
  const std::string page = Repeated(Units[state.range(0)], static_cast<size_t>(state.range(1))) + "bottom";
  const fs::path file = WritePage("member.htm", page);
  for (auto _ : state) {
    QTextEdit edit;
    edit.resize(600, 400);
    kv::TRegistryWebView view(&edit);
    view.LoadFile(file.string());
    edit.show();
    benchmark::DoNotOptimize(edit.grab());
  }
  state.counters["page_KB"] = page.size() / 1024.0;
}

// The file browser's preview of a page just under its size limit, from
// the moment the file is made current to the preview painted.
void BM_DeepPageInFileBrowserPreview(benchmark::State& state) {
  const std::string page = Repeated(Units[state.range(0)], static_cast<size_t>(state.range(1))) + "bottom";
  fs::remove_all(Folder() / "browser");
  fs::create_directories(Folder() / "browser");
  std::ofstream(Folder() / "browser" / "a.txt") << "a";
  std::ofstream(Folder() / "browser" / "deep.htm", std::ios::binary) << page;
  for (auto _ : state) {
    state.PauseTiming();
    kv::TFileBrowser b;
    b.InitialFolder = (Folder() / "browser").string();
    b.FileKind = kv::fkText;
    b.SetFilter(kv::GetBrowserFilterMask(kv::fkText));
    b.show();
    while (!b.Listed() || b.EntryCount() < 2) QApplication::processEvents(QEventLoop::AllEvents, 20);
    int row = 0;
    while (b.EntryName(row) != "deep.htm") ++row;
    state.ResumeTiming();
    b.FileBox->setCurrentIndex(b.FileBox->model()->index(row, 0, b.FileBox->rootIndex()));
    benchmark::DoNotOptimize(b.grab());
  }
  state.counters["page_KB"] = page.size() / 1024.0;
}

void DeepPages(benchmark::internal::Benchmark* b, int64_t levels) {
  for (int64_t unit = 0; unit < 4; ++unit) b->Args({unit, levels});
  b->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
}
BENCHMARK(BM_DeepPageInHtmlComponent)->Apply([](auto* b) { DeepPages(b, 100000); });
BENCHMARK(BM_DeepPageInRegistryView)->Apply([](auto* b) { DeepPages(b, 100000); });
// 70 KB at most: 20,000 levels of the shorter tags, 4,000 of a table.
BENCHMARK(BM_DeepPageInFileBrowserPreview)->Apply([](auto* b) {
  for (int64_t unit = 0; unit < 4; ++unit) b->Args({unit, unit == 3 ? 4000 : unit == 1 ? 7000 : 13000});
  b->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
});

// Pages whose cost for Qt's reader grew with the square of their size
// without the bound: a paragraph of n images (a picture beside the page,
// and one that is missing), a megabyte of style rules over a page of n
// paragraphs, n style sheets.
std::string WideShape(int64_t shape, size_t n) {
  switch (shape) {
    case 0: return "<p>" + Repeated("<img src=dot.png>", n);
    case 1: return "<p>" + Repeated("<img src=gone.png>", n);
    case 2: {
      std::string css;
      for (int i = 0; css.size() < 1'000'000; ++i) css += ".c" + std::to_string(i) + " { color: blue }\n";
      return "<style>" + css + "</style>" + Repeated("<p class=c7>w", n);
    }
    default: return Repeated("<style>p { color: blue }</style><p>w", n);
  }
}

// The page in the HTML component, shown and painted.
void BM_WidePageInHtmlComponent(benchmark::State& state) {
  const std::string page = WideShape(state.range(0), static_cast<size_t>(state.range(1)));
  // A one-pixel picture for the images that are there.
  QImage dot(1, 1, QImage::Format_ARGB32);
  dot.fill(Qt::red);
  dot.save(QString::fromStdString((Folder() / "dot.png").string()));
  const fs::path file = WritePage("wide.htm", page);
  for (auto _ : state) {
    QTextEdit edit;
    edit.resize(600, 400);
    kv::TWeb web;
    web.LoadFile(file.string());
    edit.setDocument(&web.Document());
    edit.show();
    benchmark::DoNotOptimize(edit.grab());
    edit.setDocument(nullptr);
  }
  state.counters["page_KB"] = page.size() / 1024.0;
}
BENCHMARK(BM_WidePageInHtmlComponent)
    ->ArgsProduct({{0, 1, 2, 3}, {25000, 50000, 100000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// An imported page of many images rebuilt from the allow-list.
void BM_SanitizeImages(benchmark::State& state) {
  const std::string page = Repeated("<img src=a.png>", static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(kv::SanitizeHtml(page));
  state.counters["page_KB"] = page.size() / 1024.0;
}
BENCHMARK(BM_SanitizeImages)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// 50 MB of HTML on one line rebuilt from the allow-list: /0 words with a tag
// every few of them, /1 one paragraph of plain words.
void BM_SanitizeOneLine(benchmark::State& state) {
  constexpr size_t Bytes = 50u << 20;
  const std::string unit = state.range(0) == 0 ? "<b>bold</b> plain <i>words</i> and more " : "plain words and more ";
  const std::string page = "<p>" + Repeated(unit, Bytes / unit.size()) + "</p>";
  for (auto _ : state) benchmark::DoNotOptimize(kv::SanitizeHtml(page));
  state.counters["page_MB"] = page.size() / 1048576.0;
}
BENCHMARK(BM_SanitizeOneLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A megabyte of text that is no RTF read into the document of a rich text
// control, shown and painted.
void BM_RtfDocumentOfText(benchmark::State& state) {
  const std::string text = Repeated("a line of text that is no RTF at all\r\n", 1'000'000 / 38);
  for (auto _ : state) {
    QTextEdit edit;
    edit.resize(600, 400);
    kv::LoadRtfIntoDocument(*edit.document(), text);
    edit.show();
    benchmark::DoNotOptimize(edit.grab());
  }
}
BENCHMARK(BM_RtfDocumentOfText)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The HTML filter with its letters of the element window, and the RTF code
// filter with all of its letters, on a megabyte of what each looks for.
void BM_FilterHtmlContent(benchmark::State& state) {
  const std::string page = Repeated("<table><tr><td>a<BR>", 1'000'000 / 20);
  kv::HtmlFilterOptions = "SBYIPCOFE";
  for (auto _ : state) benchmark::DoNotOptimize(kv::FilterHtmlContent(page));
}
BENCHMARK(BM_FilterHtmlContent)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_FilterRtfCodes(benchmark::State& state) {
  const std::string rtf = "{\\rtf1 " + Repeated("\\cellx1 \\trgaph2 a\\cell", 1'000'000 / 24) + "}";
  kv::RtfFilterOptions = "TWBASHRD";
  for (auto _ : state) benchmark::DoNotOptimize(kv::FilterRtfCodes(rtf));
}
BENCHMARK(BM_FilterRtfCodes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
