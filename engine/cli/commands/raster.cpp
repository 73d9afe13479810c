// dl2png: rasterise a display list in its text form into a PNG, on the CPU or,
// with --gpu, by the GPU raster driver (or fail: never a silent CPU run).
// text-glyphs: lay a text run out over given font files and print its glyphs.
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/float_text.h"
#include "base/md5.h"
#include "command.h"
#include "commands/gpu_open.h"
#include "paint/display_list_text.h"
#include "paint/png.h"
#include "paint/rasterize.h"
#include "paint/text_raster.h"
#if __has_include("gpu/display_list_raster.h")
#include "gpu/display_list_raster.h"
#endif

namespace {

// Reads a number of type T only if it spans the whole text; a null text, meaning an absent option,
// is false. On failure `out` is not to be relied on: "12px" stores 12 and still returns false,
// while a text that does not parse leaves it unchanged.
template <typename T>
bool read_number(const std::string* text, T& out) {
  if (!text) return false;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), out);
  return ec == std::errc() && end == text->data() + text->size();
}

// Walks the full option list, because --font may be given several times and option() returns a
// single value. Faces keep the order of the options, and the first file that cannot be read ends
// the load with its name in the error. With no --font the list is empty, which dl2png accepts and
// text-glyphs refuses.
base::Result<std::vector<paint::FontFace>> load_faces(const cli::ParsedArgs& args) {
  std::vector<paint::FontFace> faces;
  for (const auto& [name, value] : args.options) {
    if (name != "font") continue;
    auto face = paint::FontFace::from_file(value);
    if (!face) return base::fail(value + ": " + face.error());
    faces.push_back(std::move(*face));
  }
  return faces;
}

// A view only: the bytes must outlive it.
std::string_view as_text(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The frame of the GPU driver; with --gpu-stats `stats_line` gets the route
// line printed after the output line.
base::Result<paint::Canvas> gpu_frame(const cli::ParsedArgs& parsed, const paint::DisplayList& list, uint32_t width,
                                      uint32_t height, std::span<const paint::FontFace> faces,
                                      std::string& stats_line) {
#if __has_include("gpu/display_list_raster.h")
  gpu::GpuCompositor* compositor = cli::open_gpu_compositor();
  // The device is tried before the options are checked, so with no GPU this is the error even when
  // --band or --transparent is given.
  if (!compositor) return base::fail("dl2png: no GPU");
  // Bands and transparent pages are the CPU's alone.
  if (parsed.option("band") || parsed.has_flag("transparent")) return base::fail("dl2png: gpu declined");
  gpu::RasterStats stats;
  std::optional<paint::Canvas> frame = gpu::rasterize_display_list(*compositor, list, faces, width, height, &stats);
  if (!frame) return base::fail("dl2png: gpu declined");
  // Without --gpu-stats the line stays empty, and the final printf in run_dl2png then adds nothing
  // for it.
  if (parsed.has_flag("gpu-stats"))
    stats_line = "gpu " + std::to_string(stats.gpu_items()) + " cpu " + std::to_string(stats.cpu_items()) +
                 " submissions " + std::to_string(stats.submissions) + "\n";
  return std::move(*frame);
#else
  (void)parsed, (void)list, (void)width, (void)height, (void)faces, (void)stats_line;
  // A build without the GPU driver gives the same error text as a machine where no compositor
  // could be opened.
  return base::fail("dl2png: no GPU");
#endif
}

int run_dl2png(cli::Args raw) {
  // The output option is spelled -o, as compilers spell it.
  std::vector<std::string> args(raw.begin(), raw.end());
  // Only an argument that is exactly "-o" is respelled; "-oOUT.png" stays as it is.
  for (std::string& a : args)
    if (a == "-o") a = "--o";
  auto parsed = cli::parse_args(args, {"width", "height", "o", "band", "font"}, {"transparent", "gpu", "gpu-stats"});
  if (!parsed) return cli::fail(parsed.error());
  constexpr const char* usage =
      "usage: dl2png FILE.dl --width W --height H -o OUT.png [--transparent] [--band Y0] [--font FILE ...] "
      "[--gpu [--gpu-stats]]";
  uint32_t width = 0, height = 0;
  const std::string* out = parsed->option("o");
  if (parsed->positional.size() != 1 || !out || !read_number(parsed->option("width"), width) ||
      !read_number(parsed->option("height"), height))
    return cli::fail(usage);
  float band_top = 0;
  const std::string* band = parsed->option("band");
  // The band's top is a float, so "--band 10.5" is valid. It is read before the route is chosen,
  // so a malformed number gets this message with --gpu as well.
  if (band && !read_number(band, band_top)) return cli::fail("dl2png: --band needs a number");
  auto input = cli::read_input(&parsed->positional[0]);
  if (!input) return cli::fail(input.error());
  auto list = paint::parse_display_list(*input);
  if (!list) return cli::fail(list.error());
  auto faces = load_faces(*parsed);
  if (!faces) return cli::fail(faces.error());
  // The counts come from the GPU route alone, so asking for them without --gpu is a usage error.
  if (parsed->has_flag("gpu-stats") && !parsed->has_flag("gpu")) return cli::fail(usage);
  std::string stats_line;
  paint::Canvas canvas;
  if (parsed->has_flag("gpu")) {
    auto frame = gpu_frame(*parsed, *list, width, height, *faces, stats_line);
    if (!frame) return cli::fail(frame.error());
    canvas = std::move(*frame);
  } else {
    // --band is tested first, so with both options the band call is used and --transparent has no
    // effect. For a band, --height is the height of the band, starting at `band_top`.
    canvas = band ? paint::rasterize_band(*list, width, band_top, height, *faces)
             : parsed->has_flag("transparent") ? paint::rasterize_transparent(*list, width, height, *faces)
                                               : paint::rasterize(*list, width, height, *faces);
  }
  // Checked after both routes have joined, since an empty canvas is how a refused size shows up
  // here. It has to come before the encoder and before the output file is written.
  if (canvas.empty()) return cli::fail("dl2png: canvas size refused");
  auto png = paint::encode_png_compressed(canvas.width, canvas.height, canvas.pixels);
  if (!png) return cli::fail(png.error());
  if (auto ok = base::write_file(*out, as_text(*png)); !ok) return cli::fail(ok.error());
  // Reached only after the PNG is written. The size is the canvas's own, and the digest is of its
  // pixels rather than of the PNG bytes.
  std::printf("%ux%u %s\n%s", canvas.width, canvas.height, base::md5_hex(as_text(canvas.pixels)).c_str(),
              stats_line.c_str());
  return 0;
}

// An absent option means sans. Each return assigns the family and then yields true through the
// comma operator. "custom:3" drops the seven characters of the prefix and reads id 3; "custom:"
// has no digits and "custom:70000" exceeds uint16_t, so both are refused, as is a name not listed
// here.
bool read_family(const std::string* text, paint::FontFamily& family) {
  if (!text || *text == "sans") return family = paint::FontFamily::sans_serif(), true;
  if (*text == "serif") return family = paint::FontFamily::serif(), true;
  if (*text == "mono") return family = paint::FontFamily::mono(), true;
  if (text->starts_with("custom:")) {
    const std::string n = text->substr(7);
    uint16_t id = 0;
    if (!read_number(&n, id)) return false;
    family = paint::FontFamily::custom(id);
    return true;
  }
  return false;
}

// Lays the run out only for the pen position after it.
struct PenAfterRun final : paint::GlyphReceiver {
  // The glyphs are dropped; the caller wants only the returned run.
  void glyph(const paint::GlyphBitmap&, float) override {}
};

int run_text_glyphs(cli::Args args) {
  auto parsed = cli::parse_args(args, {"font", "size", "family", "spacing", "x", "y"});
  if (!parsed) return cli::fail(parsed.error());
  constexpr const char* usage =
      "usage: text-glyphs --font FILE [--font FILE ...] --size S [--family sans|serif|mono|custom:N] "
      "[--spacing PX] [--x X] [--y Y] TEXT";
  paint::TextRunStyle style;
  // --size is required, since read_number is false for an absent option, while an absent --family
  // falls back to sans.
  if (parsed->positional.size() != 1 || !read_number(parsed->option("size"), style.size) ||
      !read_family(parsed->option("family"), style.family))
    return cli::fail(usage);
  // Pairs each option name with the style field it fills. The first element spells out std::pair
  // so that the type can be deduced for the bare braces after it. An absent option leaves its
  // field at the default of TextRunStyle.
  for (auto [name, field] : {std::pair{"spacing", &style.letter_spacing}, {"x", &style.x}, {"y", &style.y}}) {
    if (const std::string* v = parsed->option(name); v && !read_number(v, *field)) return cli::fail(usage);
  }
  auto faces = load_faces(*parsed);
  if (!faces) return cli::fail(faces.error());
  if (faces->empty()) return cli::fail(usage);
  style.text = parsed->positional[0];
  std::string lines;
  for (const paint::GlyphPlacement& g : paint::rasterize_text_item(*faces, style, 0xFF000000u)) {
    // Room to spare: two signed numbers of up to 11 characters, two unsigned of up to 10, 32 hex
    // digits, four spaces, a newline and the terminator come to 80.
    char line[160];
    std::snprintf(line, sizeof line, "%d %d %u %u %s\n", g.x, g.y, g.width, g.height,
                  base::md5_hex(as_text(g.coverage)).c_str());
    lines += line;
  }
  PenAfterRun none;
  // The placements above do not carry the final pen position, so the run is laid out a second
  // time. It must use the same faces and style, or the pen would belong to a different run.
  const paint::TextRunResult run =
      paint::lay_out_text_run(*faces, style, paint::thread_face_registry(), nullptr, none);
  // Added outside the loop, so a run that yields no glyphs still prints its pen line.
  lines += "pen " + base::format_f32(run.pen) + "\n";
  cli::write_stdout(lines);
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("dl2png",
                   "dl2png FILE.dl --width W --height H -o OUT.png [--transparent] [--band Y0] [--font FILE ...] "
                   "[--gpu [--gpu-stats]]",
                   "rasterise a display list into a PNG (CPU, or the GPU driver with --gpu); print WIDTHxHEIGHT and "
                   "the MD5 of its RGBA8 pixels, and with --gpu-stats the items per route",
                   run_dl2png);
OMBRIX_CLI_COMMAND("text-glyphs",
                   "text-glyphs --font FILE [--font FILE ...] --size S [--family sans|serif|mono|custom:N] "
                   "[--spacing PX] [--x X] [--y Y] TEXT",
                   "lay a text run out; print X Y WIDTH HEIGHT MD5 per glyph and the pen after the run",
                   run_text_glyphs);
