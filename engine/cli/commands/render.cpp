// render: an HTML file drawn by the engine into a PNG, with the default font
// set and the system families its CSS names.
#if __has_include("shot/render_html.h")
#include <charconv>
#include <cstdio>
#include <string>

#include "base/file.h"
#include "command.h"
#include "commands/pixel_output.h"
#include "layout/driver.h"
#include "paint/png.h"
#include "shot/font_set.h"
#include "shot/gpu_filters.h"
#include "shot/render_html.h"

namespace {

constexpr const char* kRenderUsage =
    "usage: render FILE.html --width W [--height H] [--css FILE] [--stats] -o OUT.png";
constexpr uint32_t kMaxRenderWidth = 16384;
constexpr uint32_t kMaxRenderHeight = 20000;

// A decimal integer in [1, max], digits only.
bool read_side(const std::string& text, uint32_t max, uint32_t& out) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= 1 && out <= max;
}

int run_render(cli::Args raw) {
  const auto args = cli::spell_output_option(raw);
  auto parsed = cli::parse_args(args, {"width", "height", "css", "o"}, {"stats"});
  if (!parsed) return cli::fail(parsed.error());
  const std::string* width_text = parsed->option("width");
  const std::string* out = parsed->option("o");
  if (parsed->positional.size() != 1 || !width_text || !out) return cli::fail(kRenderUsage);
  uint32_t width = 0;
  if (!read_side(*width_text, kMaxRenderWidth, width)) return cli::fail("render: bad width: " + *width_text);
  shot::RenderHtmlOptions options;
  options.system_fonts = true;
  if (const std::string* h = parsed->option("height"); h && !read_side(*h, kMaxRenderHeight, options.window_height))
    return cli::fail("render: bad height: " + *h);
  auto html = cli::read_input(&parsed->positional[0]);
  if (!html) return cli::fail(html.error());
  std::string css;
  if (const std::string* css_path = parsed->option("css")) {
    auto text = base::read_file(*css_path);
    if (!text) return cli::fail(*css_path + ": " + text.error());
    css = std::move(*text);
  }
  shot::TextMeasurer::Counters counters;
  options.counters = &counters;
  const shot::FontSet fonts = shot::load_font_set();
  paint::Canvas canvas;
  layout::run_on_layout_thread([&] {
    // Large blurs go to the GPU (same bytes) unless OMBRIX_NO_GPU says
    // otherwise; the device is opened by the first one.
    shot::install_gpu_blur_hook();
    canvas = shot::render_html(*html, css, width, fonts, options);
  });
  if (canvas.empty()) return cli::fail("render: canvas size refused");
  auto png = paint::encode_png(canvas.width, canvas.height, canvas.pixels);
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

OMBRIX_CLI_COMMAND("render", "render FILE.html --width W [--height H] [--css FILE] [--stats] -o OUT.png",
                   "render an HTML page to a PNG; print WIDTHxHEIGHT", run_render);
#endif
