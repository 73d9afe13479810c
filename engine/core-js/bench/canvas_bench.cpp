// The 2D canvas in page scripts: bench/scripts/canvas_fill_rects.js records
// 100,000 fillRects and reads the 512 x 512 canvas back once;
// bench/scripts/canvas_readbacks.js reads one back 1,000 times (the kept
// picture serves every read after the first). compare_canvas.sh times the
// same scripts under node against @napi-rs/canvas. Each iteration parses a
// fresh page and runs the script through the page entry.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/page_scripts.h"
#include "js/vm.h"

namespace canvas_bench {

std::string read_kernel(const char* name) {
  std::ifstream in(std::string(OMBRIX_JS_KERNEL_DIR) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void run_canvas_kernel(benchmark::State& state, const char* name) {
  const std::string kernel = read_kernel(name);
  if (kernel.empty()) {
    state.SkipWithError("the canvas kernel is missing");
    return;
  }
  const std::vector<js::PageScript> scripts = {
      {std::nullopt, "const canvas = document.getElementById('c');\n" + kernel}};
  base::run_with_stack(base::kEngineThreadStack, [&] {
    for (auto _ : state) {
      dom::SharedDocument doc =
          dom::make_shared_document(html::parse_document("<!DOCTYPE html><canvas id=c width=512 height=512></canvas>"));
      std::vector<std::string> lines;
      js::set_console_sink([&](uint8_t, std::string_view line) { lines.emplace_back(line); });
      js::end_page(js::run_page_scripts(doc, scripts));
      js::set_console_sink(nullptr);
      if (!lines.empty()) state.SkipWithError(lines.front().c_str());
    }
  });
}

void BM_CanvasFillRectsThenReadBack(benchmark::State& state) { run_canvas_kernel(state, "canvas_fill_rects.js"); }
BENCHMARK(BM_CanvasFillRectsThenReadBack)->Unit(benchmark::kMillisecond);

void BM_CanvasReadBacks512(benchmark::State& state) { run_canvas_kernel(state, "canvas_readbacks.js"); }
BENCHMARK(BM_CanvasReadBacks512)->Unit(benchmark::kMillisecond);

}  // namespace canvas_bench
