// render: a page drawn by the engine into a PNG, with the default font set and
// the system families its CSS names. An http:, https: or file: URL (and a file
// path, as its file: URL) loads through the page loader with its style
// sheets, images and fonts; standard input ("-") renders as given HTML.
#if __has_include("shot/render_html.h")
#include <charconv>
#include <cstdio>
#include <string>

#include "base/ascii.h"
#include "base/file.h"
#include "command.h"
#include "commands/net_options.h"
#include "commands/page_target.h"
#include "commands/pixel_output.h"
#include "css/style_settings.h"
#include "layout/driver.h"
#include "paint/png.h"
#include "shot/font_set.h"
#include "shot/local_file_url.h"
#include "shot/gpu_filters.h"
#include "shot/render_html.h"
#include "shot/render_shot.h"

namespace {

constexpr const char* kRenderUsage =
    "usage: render URL|FILE.html --width W [--height H] [--css FILE] [--stats] [--no-scripts] [--ca FILE] "
    "[--resolve HOST=ADDR] [--timeout S] -o OUT.png";
constexpr uint32_t kMaxRenderWidth = 16384;
constexpr uint32_t kMaxRenderHeight = 20000;

// A decimal integer in [1, max], digits only.
bool read_side(const std::string& text, uint32_t max, uint32_t& out) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= 1 && out <= max;
}

// Runs `draw` on the layout thread with the layout viewport the window's size:
// with a height given, viewport units, fixed boxes and media queries see
// W x H; without one the height stays modelled from the width.
template <class Draw>
void draw_in_window(uint32_t window_height, Draw draw) {
  layout::run_on_layout_thread([&] {
    // Large blurs go to the GPU (same bytes) unless OMBRIX_NO_GPU says
    // otherwise; the device is opened by the first one.
    shot::install_gpu_blur_hook();
    css::set_window_height(static_cast<float>(window_height));
    draw();
    css::set_window_height(0);
  });
}

// The URL road: the page loader, then the render phases.
int render_target(const std::string& target, uint32_t width, const std::string& css,
                  const shot::RenderHtmlOptions& html_options, paint::Canvas& canvas) {
  base::Result<std::string> target_url = cli::page_target_url(target);
  if (!target_url) return cli::fail("render: " + target_url.error());
  const std::string& url = *target_url;
  shot::RenderShotOptions options;
  options.window_height = html_options.window_height;
  options.extra_css = css;
  options.counters = html_options.counters;
  options.run_scripts = html_options.run_scripts;
  base::Result<shot::ShotFrame> frame = base::fail("render: not run");
  draw_in_window(options.window_height, [&] { frame = shot::render_shot(url, width, shot::load_render_font_set(), options); });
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
  if (!read_side(*width_text, kMaxRenderWidth, width)) return cli::fail("render: bad width: " + *width_text);
  shot::RenderHtmlOptions options;
  options.system_fonts = true;
  options.run_scripts = !parsed->has_flag("no-scripts");
  if (const std::string* h = parsed->option("height"); h && !read_side(*h, kMaxRenderHeight, options.window_height))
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
    draw_in_window(options.window_height, [&] { canvas = shot::render_html(*html, css, width, fonts, options); });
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
