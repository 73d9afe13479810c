// render: a page drawn by the engine into a PNG, with the default font set and
// the system families its CSS names. An http:, https: or file: URL (and a file
// path, as its file: URL) loads through the page loader with its style
// sheets, images and fonts; standard input ("-") renders as given HTML.
#if __has_include("shot/render_html.h")
#include <cstdio>
#include <optional>
#include <string>

#include "base/file.h"
#include "command.h"
#include "commands/net_options.h"
#include "commands/page_target.h"
#include "commands/pixel_output.h"
#include "paint/png.h"
#include "shot/font_set.h"
#include "shot/render_html.h"
#include "shot/render_shot.h"

namespace {

constexpr const char* kRenderUsage =
    "usage: render URL|FILE.html --width W [--height H] [--css FILE] [--stats] [--no-scripts] [--ca FILE] "
    "[--resolve HOST=ADDR] [--timeout S] -o OUT.png | render --batch --width W [--height H] [--css FILE] "
    "[--no-scripts]";
constexpr uint32_t kMaxRenderHeight = 20000;
// A batch line longer than this (two paths) is refused, not kept growing.
constexpr size_t kMaxBatchLine = 64 * 1024;

// What every render of one command shares: the window, the extra style sheet
// and the fonts (read once, however many pages the command draws).
struct RenderSetup {
  uint32_t width = 0;
  std::string css;
  shot::RenderHtmlOptions options;
  std::optional<shot::FontSet> fonts;
  const shot::FontSet& font_set() {
    if (!fonts) fonts = shot::load_render_font_set();
    return *fonts;
  }
};

// One page drawn: standard input ("-") as given HTML, else the URL road (the
// page loader, then the render phases).
base::Result<paint::Canvas> draw_target(const std::string& target, RenderSetup& setup) {
  paint::Canvas canvas;
  if (target == "-") {
    auto html = cli::read_input(&target);
    if (!html) return base::fail(html.error());
    const shot::FontSet& fonts = setup.font_set();
    cli::draw_in_window(setup.options.window_height,
                        [&] { canvas = shot::render_html(*html, setup.css, setup.width, fonts, setup.options); });
    return canvas;
  }
  auto page_url = cli::page_url_of_target(target, "render");
  if (!page_url) return base::fail(page_url.error());
  shot::RenderShotOptions options;
  options.window_height = setup.options.window_height;
  options.extra_css = setup.css;
  options.counters = setup.options.counters;
  options.run_scripts = setup.options.run_scripts;
  base::Result<shot::ShotFrame> frame = base::fail("render: not run");
  const shot::FontSet& fonts = setup.font_set();
  cli::draw_in_window(options.window_height, [&] { frame = shot::render_shot(*page_url, setup.width, fonts, options); });
  if (!frame) return base::fail(frame.error());
  return std::move(frame->canvas);
}

// Draws `target` into the PNG file `out`; the answer is the picture's size.
base::Result<std::string> render_to_png(const std::string& target, const std::string& out, RenderSetup& setup) {
  auto canvas = draw_target(target, setup);
  if (!canvas) return base::fail(canvas.error());
  if (canvas->empty()) return base::fail("render: canvas size refused");
  auto png = paint::encode_png_compressed(canvas->width, canvas->height, canvas->pixels);
  if (!png) return base::fail(png.error());
  if (auto ok = base::write_file(out, std::string_view(reinterpret_cast<const char*>(png->data()), png->size())); !ok)
    return base::fail(ok.error());
  return std::to_string(canvas->width) + "x" + std::to_string(canvas->height);
}

// The batch form, for test runners that draw thousands of pages: each line of
// standard input is `PAGE<TAB>OUT.png`, and each gets one line back, in order
// and flushed at once — the picture's size, or "error: " and the reason. The
// fonts are read once and the process start is paid once; every page still
// gets its own document, style, layout and realm.
int run_render_batch(RenderSetup& setup) {
  std::string line;
  for (int c; (c = std::getchar()) != EOF;) {
    if (c != '\n') {
      if (line.size() <= kMaxBatchLine) line += static_cast<char>(c);
      continue;
    }
    const size_t tab = line.find('\t');
    base::Result<std::string> drawn = base::fail("render: a batch line is PAGE<TAB>OUT.png");
    // Standard input is the batch itself, so "-" names no page here.
    if (tab != std::string::npos && tab > 0 && tab + 1 < line.size() && line.compare(0, tab, "-") != 0 &&
        line.size() <= kMaxBatchLine)
      drawn = render_to_png(line.substr(0, tab), line.substr(tab + 1), setup);
    std::string answer = drawn ? *drawn : "error: " + drawn.error();
    for (char& ch : answer)
      if (ch == '\n' || ch == '\r') ch = ' ';
    cli::write_stdout(answer + "\n");
    std::fflush(stdout);
    line.clear();
  }
  return 0;
}

int run_render(cli::Args raw) {
  const auto args = cli::spell_output_option(raw);
  auto parsed = cli::parse_args(args,
                                {"width", "height", "css", "o", cli::kNetOptionCa, cli::kNetOptionResolve,
                                 cli::kNetOptionTimeout},
                                {"stats", "no-scripts", "batch"});
  if (!parsed) return cli::fail(parsed.error());
  const bool batch = parsed->has_flag("batch");
  const std::string* width_text = parsed->option("width");
  const std::string* out = parsed->option("o");
  if (!width_text || (batch ? !parsed->positional.empty() || out : parsed->positional.size() != 1 || !out))
    return cli::fail(kRenderUsage);
  RenderSetup setup;
  if (!cli::read_page_dimension(*width_text, cli::kMaxPageWidth, setup.width))
    return cli::fail("render: bad width: " + *width_text);
  setup.options.system_fonts = true;
  setup.options.run_scripts = !parsed->has_flag("no-scripts");
  if (const std::string* h = parsed->option("height");
      h && !cli::read_page_dimension(*h, kMaxRenderHeight, setup.options.window_height))
    return cli::fail("render: bad height: " + *h);
  if (auto applied = cli::apply_net_options(*parsed); !applied) return cli::fail(applied.error());
  if (const std::string* css_path = parsed->option("css")) {
    auto text = base::read_file(*css_path);
    if (!text) return cli::fail(*css_path + ": " + text.error());
    setup.css = std::move(*text);
  }
  shot::TextMeasurer::Counters counters;
  setup.options.counters = &counters;
  if (batch) return run_render_batch(setup);
  auto size = render_to_png(parsed->positional[0], *out, setup);
  if (!size) return cli::fail(size.error());
  std::printf("%s\n", size->c_str());
  if (parsed->has_flag("stats"))
    std::fprintf(stderr, "[stats] measure=%llu width-hits=%llu advance-hits=%llu\n",
                 static_cast<unsigned long long>(counters.measure_calls),
                 static_cast<unsigned long long>(counters.width_hits),
                 static_cast<unsigned long long>(counters.advance_hits));
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("render",
                   "render URL|FILE.html --width W [--height H] [--css FILE] [--stats] [--no-scripts] [--ca FILE] "
                   "[--resolve HOST=ADDR] [--timeout S] -o OUT.png | render --batch --width W [--height H] [--css FILE] "
                   "[--no-scripts]",
                   "render a page (a URL with its style sheets, images and fonts) to a PNG after running its scripts; "
                   "print WIDTHxHEIGHT",
                   run_render);
#endif
