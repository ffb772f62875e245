// An extract from a 1 MB article: the passage taken out of the article's
// HTML document and made the whole document of the child.
#include <benchmark/benchmark.h>

#include <QTextCursor>
#include <memory>

#include "bench/offscreen_main.h"
#include "element_window/extract_surgery.h"
#include "element_window/web.h"

namespace {

// About 1 MB of HTML: paragraphs with a bold word and a link each.
std::string MegabyteArticle() {
  std::string html = "<html><body>";
  for (int i = 0; html.size() < 1'000'000; ++i)
    html += "<p>Paragraph " + std::to_string(i) +
            " tells of the tides of the bay, <b>twice</b> a day, as the <a href=\"http://example.org/\">notes</a> "
            "of the survey show in some detail.</p>";
  return html + "</body></html>";
}

void BM_ExtractFromMegabyteArticle(benchmark::State& state) {
  const std::string html = MegabyteArticle();
  kv::TWeb article;
  article.SetHTML(html);
  const int middle = article.CharacterCount() / 2;
  for (auto _ : state) {
    state.PauseTiming();
    auto child = std::make_unique<kv::TWeb>();
    child->Document().setHtml(article.Document().toHtml());
    state.ResumeTiming();
    // Two paragraphs from the middle of the article.
    kv::ReplaceDocumentWith(*child, kv::PassageOf(*child, middle, 250));
    benchmark::DoNotOptimize(child->CharacterCount());
    state.PauseTiming();
    child.reset();
    state.ResumeTiming();
  }
  state.counters["article_chars"] = article.CharacterCount();
}
BENCHMARK(BM_ExtractFromMegabyteArticle)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
