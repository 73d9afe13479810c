// webgl: runs a script against a stand-in canvas and writes its WebGL
// drawing buffer as a PNG.
#include <charconv>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/thread.h"
#include "command.h"
#include "js/gl.h"
#include "js/realm.h"
#include "js/vm.h"
#include "js/webgl.h"
#include "paint/png.h"

namespace {

// Runs one script in a fresh realm whose global canvas has the requested size, passes console
// lines to stdout as they come, and then takes the pixels of the first WebGL canvas. run_webgl
// checks the options beforehand and encodes the PNG afterwards; between them, run_webgl_script
// hands over status, size and pixels in a plain struct. A script error sets the exit status but
// does not keep the image from being written.
constexpr std::string_view kWebglUsage = "usage: webgl [--width W] [--height H] [--out FILE.png] FILE.js";

// A canvas side option: a whole number from 1 to the drawing-buffer limit.
base::Result<uint64_t> webgl_canvas_side(const cli::ParsedArgs& parsed, std::string_view name, uint64_t fallback) {
  const std::string* text = parsed.option(name);
  if (!text) return fallback;
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
  // Refuses zero, numbers that overflow, and trailing text: "300px" stops at the p. The bound also
  // limits the pixel buffer, which at 4096 x 4096 x 4 bytes is 64 MiB.
  if (ec != std::errc() || end != text->data() + text->size() || v < 1 || v > js::kGlMaxDrawingBufferSide)
    return base::fail("--" + std::string(name) + " takes a whole number from 1 to 4096");
  return v;
}

struct WebglRunOutcome {
  int status = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;
};

WebglRunOutcome run_webgl_script(const std::string& text, uint64_t width, uint64_t height) {
  WebglRunOutcome out;
  // The lambda fills out by reference, which relies on run_with_stack returning only after the
  // lambda has ended.
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::EvalOptions options;
    options.extra_globals = [width, height](js::Vm& vm) {
      vm.globals.insert_or_assign(js::BindingKey("canvas"), js::make_standin_canvas(width, height));
    };
    js::set_console_sink([](uint8_t, std::string_view line) {
      std::string row(line);
      row += '\n';
      cli::write_stdout(row);
    });
    js::EvalResult r = js::eval_in_fresh_realm(text, options);
    // The sink is set apart from the options, so it has to be removed by hand once the script is
    // done.
    js::set_console_sink(nullptr);
    (void)js::take_console_lines();
    if (r.parse_failed) out.status = cli::fail("SyntaxError: " + r.error);
    else if (!r.ok) out.status = cli::fail(r.error);
    else if (!r.settled) out.status = cli::fail("Uncaught RangeError: event loop did not settle");
    // The stand-in canvas's context, if the script made one; else a clear canvas.
    std::vector<js::GlCanvasImage> images = js::webgl_canvas_list(0);
    if (!images.empty()) {
      // The size is read from the image and not from the options, so that it belongs to the pixels
      // taken with it.
      out.width = images[0].width;
      out.height = images[0].height;
      out.pixels = std::move(images[0].pixels);
    } else {
      out.width = static_cast<uint32_t>(width);
      out.height = static_cast<uint32_t>(height);
      // Four zero bytes per pixel, which is transparent black; the default 300 x 150 takes 180000
      // bytes.
      out.pixels.assign(width * height * 4, 0);
    }
  });
  return out;
}

int run_webgl(cli::Args args) {
  auto parsed = cli::parse_args(args, {"width", "height", "out"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() != 1) return cli::fail(kWebglUsage);
  auto width = webgl_canvas_side(*parsed, "width", 300);
  if (!width) return cli::fail(width.error());
  auto height = webgl_canvas_side(*parsed, "height", 150);
  if (!height) return cli::fail(height.error());
  auto text = cli::read_input(&parsed->positional[0]);
  if (!text) return cli::fail(text.error());
  WebglRunOutcome outcome = run_webgl_script(*text, *width, *height);
  if (const std::string* path = parsed->option("out")) {
    auto png = paint::encode_png_compressed(outcome.width, outcome.height, outcome.pixels);
    if (!png) return cli::fail(png.error());
    auto written =
        base::write_file(*path, std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
    if (!written) return cli::fail(written.error());
  }
  // The script's status is returned only after the image is written; a failure to encode or write
  // returns earlier.
  return outcome.status;
}

}  // namespace

OMBRIX_CLI_COMMAND("webgl", "webgl [--width W] [--height H] [--out FILE.png] FILE.js",
                   "run a script whose global canvas is a W x H stand-in (default 300 x 150) and write its WebGL "
                   "drawing buffer as an RGBA PNG; console lines on stdout, an uncaught exception exits 1",
                   run_webgl);
