// render: a page drawn by the engine into a PNG, with the default font set and
// the system families its CSS names. An http:, https: or file: URL (and a file
// path, as its file: URL) loads through the page loader with its style
// sheets, images and fonts; standard input ("-") renders as given HTML.
#if __has_include("shot/render_html.h")
#include <cstdio>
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
    "[--resolve HOST=ADDR] [--timeout S] -o OUT.png";
constexpr uint32_t kMaxRenderHeight = 20000;

// The URL road: the page loader, then the render phases.
int render_target(const std::string& target, uint32_t width, const std::string& css,
                  const shot::RenderHtmlOptions& html_options, paint::Canvas& canvas) {
  auto page_url = cli::page_url_of_target(target, "render");
  if (!page_url) return cli::fail(page_url.error());
  const std::string& url = *page_url;
  shot::RenderShotOptions options;
  options.window_height = html_options.window_height;
  options.extra_css = css;
  options.counters = html_options.counters;
  options.run_scripts = html_options.run_scripts;
  base::Result<shot::ShotFrame> frame = base::fail("render: not run");
  cli::draw_in_window(options.window_height,
                      [&] { frame = shot::render_shot(url, width, shot::load_render_font_set(), options); });
  if (!frame) return cli::fail(frame.error());
  canvas = std::move(frame->canvas);
  return 0;
}

int run_render(cli::Args raw) {
  const auto args = cli::spell_output_option(raw);
  auto parsed = cli::parse_args(args,
                                {"width", "height", "css", "o", cli::kNetOptionCa, cli::kNetOptionResolve,
                                 cli::kNetOptionTimeout},
                                {"stats", "no-scripts"});
  if (!parsed) return cli::fail(parsed.error());
  const std::string* width_text = parsed->option("width");
  const std::string* out = parsed->option("o");
  if (parsed->positional.size() != 1 || !width_text || !out) return cli::fail(kRenderUsage);
  uint32_t width = 0;
  if (!cli::read_page_dimension(*width_text, cli::kMaxPageWidth, width)) return cli::fail("render: bad width: " + *width_text);
  shot::RenderHtmlOptions options;
  options.system_fonts = true;
  options.run_scripts = !parsed->has_flag("no-scripts");
  if (const std::string* h = parsed->option("height"); h && !cli::read_page_dimension(*h, kMaxRenderHeight, options.window_height))
    return cli::fail("render: bad height: " + *h);
  if (auto applied = cli::apply_net_options(*parsed); !applied) return cli::fail(applied.error());
  std::string css;
  if (const std::string* css_path = parsed->option("css")) {
    auto text = base::read_file(*css_path);
    if (!text) return cli::fail(*css_path + ": " + text.error());
    css = std::move(*text);
  }
  shot::TextMeasurer::Counters counters;
  options.counters = &counters;
  paint::Canvas canvas;
  const std::string& target = parsed->positional[0];
  if (target == "-") {
    auto html = cli::read_input(&target);
    if (!html) return cli::fail(html.error());
    const shot::FontSet fonts = shot::load_render_font_set();
    cli::draw_in_window(options.window_height, [&] { canvas = shot::render_html(*html, css, width, fonts, options); });
  } else if (int failed = render_target(target, width, css, options, canvas); failed != 0) {
    return failed;
  }
  if (canvas.empty()) return cli::fail("render: canvas size refused");
  auto png = paint::encode_png_compressed(canvas.width, canvas.height, canvas.pixels);
  if (!png) return cli::fail(png.error());
  if (auto ok = base::write_file(*out, std::string_view(reinterpret_cast<const char*>(png->data()), png->size())); !ok)
    return cli::fail(ok.error());
  std::printf("%ux%u\n", canvas.width, canvas.height);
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
                   "[--resolve HOST=ADDR] [--timeout S] -o OUT.png",
                   "render a page (a URL with its style sheets, images and fonts) to a PNG after running its scripts; "
                   "print WIDTHxHEIGHT",
                   run_render);
#endif
