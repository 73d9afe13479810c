// A page script reading offsetWidth after each of 1,000 class changes on a
// 1,000-element page, over the real relayout road ombrix-cli page takes: one
// relayout per read (each change stales the layout) and no more. The
// relayouts per run are reported; the peer is chromium headless on
// bench/pages/geometry_storm.html, timed by hyperfine.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/dom_bindings.h"
#include "js/page_scripts.h"
#include "js/vm.h"
#include "shot/engine_thread_state.h"
#include "shot/page_scripts.h"

namespace {

std::string read_storm_page() {
  std::ifstream in(std::string(OMBRIX_SOURCE_DIR) + "/engine/engine-shot/bench/pages/geometry_storm.html",
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int g_relayouts = 0;
void counted_relayout() {
  ++g_relayouts;
  shot::relayout_for_script();
}

void BM_OffsetWidthAfterEachClassChange(benchmark::State& state) {
  const std::string page = read_storm_page();
  if (page.empty()) {
    state.SkipWithError("bench/pages/geometry_storm.html is missing");
    return;
  }
  std::string last;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    for (auto _ : state) {
      const dom::SharedDocument doc = dom::make_shared_document(html::parse_document(page));
      js::set_viewport_size(800, 600);
      shot::set_current_page(doc, "", 800);
      js::set_layout_callback(counted_relayout);
      std::vector<js::PageScript> scripts;
      {
        auto d = doc->borrow();
        scripts = shot::run_list(shot::collect_scripts(*d, {}));
      }
      g_relayouts = 0;
      js::set_console_sink([&](uint8_t, std::string_view line) { last = line; });
      std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts);
      js::set_console_sink(nullptr);
      js::set_layout_callback(nullptr);
      vm.reset();
    }
  });
  state.counters["relayouts"] = g_relayouts;
  if (last.empty()) state.SkipWithError("the page printed nothing");
}
BENCHMARK(BM_OffsetWidthAfterEachClassChange)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
