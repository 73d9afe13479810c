// gpu-info, composite and blur: the GPU compositor from the command line.
// With --gpu the work runs on the GPU or the command fails ("no GPU", "gpu
// declined"); without it the CPU compositor and blur give the bytes the GPU
// must match.
#if __has_include("gpu/gpu_compositor.h")
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/json.h"
#include "command.h"
#include "commands/gpu_open.h"
#include "commands/pixel_output.h"
#include "gpu/gpu_compositor.h"
#include "media/png.h"
#include "paint/layers.h"

namespace {

// Longest side, in pixels, that the commands here accept for an image or for the composite page.
// The refusal texts spell the number out as 16384, so they have to change along with it.
constexpr uint32_t kMaxGpuCommandSide = 16384;
// All layer rasters of one stack together: the pixels of one largest image.
constexpr uint64_t kMaxStackLayerPixels = uint64_t{1} << 28;

using cli::open_gpu_compositor;

// Reads and decodes one PNG into a canvas, putting the path in front of an error so that a bad
// layer in a stack can be told from its neighbours. Both the layers of composite and the input of
// blur come through here, so the side limit holds for either command.
base::Result<paint::Canvas> read_png_canvas(const std::string& path) {
  auto bytes = base::read_file(path);
  if (!bytes) return base::fail(path + ": " + bytes.error());
  auto image = media::decode_png(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
  if (!image) return base::fail(path + ": " + image.error());
  if (image->width > kMaxGpuCommandSide || image->height > kMaxGpuCommandSide)
    return base::fail(path + ": image sides above 16384 refused");
  // The sides are copied but the pixel buffer is moved, so a large image is not held twice. The
  // decoded image must not be read for pixels after this.
  paint::Canvas canvas;
  canvas.width = image->width;
  canvas.height = image->height;
  canvas.pixels = std::move(image->rgba);
  return canvas;
}

// A JSON number that is a whole value in [min, max].
std::optional<int64_t> whole_number(const base::JsonValue* v, double min, double max) {
  // A null pointer, for an absent member, fails like a wrong kind. The range test is written as a
  // negated "inside" so that a NaN, for which both comparisons are false, is refused too. The
  // floor test then drops fractions: 3.0 gives 3, while 3.5 gives nothing.
  if (!v || v->kind != base::JsonValue::Kind::Number || !(v->number >= min && v->number <= max) ||
      std::floor(v->number) != v->number)
    return std::nullopt;
  // The cast is defined only because the range was tested first; callers must pass bounds that fit
  // in int64_t.
  return static_cast<int64_t>(v->number);
}

// A JSON number as f32, `fallback` when the member is absent.
std::optional<float> float_member(const base::JsonValue& object, std::string_view key, float fallback) {
  // There are three outcomes: an absent member gives the fallback, a number gives its value, and a
  // member of another kind gives nullopt. So leaving opacity out means 1, but "opacity": null is
  // an error.
  const base::JsonValue* v = object.find(key);
  if (!v) return fallback;
  if (v->kind != base::JsonValue::Kind::Number) return std::nullopt;
  return static_cast<float>(v->number);
}

// A parsed stack: the page size, with both sides at least 1 once read_stack_file succeeds, and the
// layers in file order, which is bottom first because the CPU path blits them in that order.
struct StackFile {
  uint32_t width = 0, height = 0;
  std::vector<paint::Layer> layers;
};

// Checks the page size before it opens a single layer, then loads the layers in turn and stops at
// the first error. An empty layers array is accepted and leaves a page with nothing on it.
base::Result<StackFile> read_stack_file(const std::string& path) {
  auto text = base::read_file(path);
  if (!text) return base::fail(path + ": " + text.error());
  auto json = base::parse_json(*text);
  if (!json) return base::fail(path + ": " + json.error());
  if (!json->is_object()) return base::fail("composite: the stack is a JSON object");
  StackFile stack;
  const std::optional<int64_t> w = whole_number(json->find("width"), 1, kMaxGpuCommandSide);
  const std::optional<int64_t> h = whole_number(json->find("height"), 1, kMaxGpuCommandSide);
  if (!w || !h) return base::fail("composite: width and height are whole numbers from 1 to 16384");
  stack.width = static_cast<uint32_t>(*w);
  stack.height = static_cast<uint32_t>(*h);
  const base::JsonValue* layers = json->find("layers");
  if (!layers || !layers->is_array()) return base::fail("composite: layers is an array");
  // Layer names are relative to the stack file, not to the working directory. For "a/b/stack.json"
  // the last slash is at 3 and dir becomes "a/b/"; for a bare "stack.json" dir stays empty. A name
  // that starts with '/' is used as it is.
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  uint64_t total_pixels = 0;
  for (const base::JsonValue& entry : layers->array) {
    const base::JsonValue* png = entry.is_object() ? entry.find("png") : nullptr;
    if (!png || !png->is_string()) return base::fail("composite: each layer names its png");
    // Page positions: whole pixels, well inside 64 bits.
    const std::optional<int64_t> x = entry.find("x") ? whole_number(entry.find("x"), -9e15, 9e15) : 0;
    // The bound of 9e15 lies below 2^53, so whole numbers in this range are exact in the double
    // the JSON parser delivers, and the cast to int64_t loses nothing.
    const std::optional<int64_t> y = entry.find("y") ? whole_number(entry.find("y"), -9e15, 9e15) : 0;
    const std::optional<float> dx = float_member(entry, "dx", 0), dy = float_member(entry, "dy", 0);
    const std::optional<float> opacity = float_member(entry, "opacity", 1);
    if (!x || !y || !dx || !dy || !opacity) return base::fail("composite: x, y, dx, dy and opacity are numbers");
    const std::string& name = png->string;
    auto raster = read_png_canvas(name.starts_with('/') ? name : dir + name);
    if (!raster) return base::fail(raster.error());
    // The sum cannot overflow: it is at most 2^28 before each addition, and one image adds at most
    // 16384 * 16384 = 2^28. The test is "greater than", so two layers of 16384 by 8192 reach the
    // limit exactly and pass, and one more pixel is refused.
    total_pixels += uint64_t{raster->width} * raster->height;
    if (total_pixels > kMaxStackLayerPixels) return base::fail("composite: the layers hold too many pixels");
    // The whole-pixel page position goes in with the raster, while the fractional dx and dy are
    // set afterwards as the layer's own x and y. The two pairs are separate and must not be
    // swapped.
    paint::Layer layer = paint::Layer::from_canvas(std::move(*raster), *x, *y);
    layer.x = *dx;
    layer.y = *dy;
    layer.opacity = *opacity;
    stack.layers.push_back(std::move(layer));
  }
  return stack;
}

int run_gpu_info(cli::Args args) {
  if (!args.empty()) return cli::fail("usage: gpu-info");
  gpu::GpuCompositor* compositor = open_gpu_compositor();
  if (!compositor) return cli::fail("gpu-info: no GPU");
  std::printf("%s (%s)\n", compositor->adapter_name().c_str(), compositor->backend_name().c_str());
  return 0;
}

// The stack is read in full before the GPU is opened, so a faulty stack reports its own error even
// on a machine without a GPU. Both branches end in emit_pixels with the same arguments, which lets
// their outputs be compared directly.
int run_composite(cli::Args raw) {
  constexpr const char* kUsage = "usage: composite STACK.json -o OUT.png [--gpu]";
  const auto args = cli::spell_output_option(raw);
  auto parsed = cli::parse_args(args, {"o"}, {"gpu"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() != 1 || !parsed->option("o")) return cli::fail(kUsage);
  auto stack = read_stack_file(parsed->positional[0]);
  if (!stack) return cli::fail(stack.error());
  const gpu::LayerStack layers{stack->layers, stack->width, stack->height};
  if (parsed->has_flag("gpu")) {
    gpu::GpuCompositor* compositor = open_gpu_compositor();
    if (!compositor) return cli::fail("composite: no GPU");
    std::optional<paint::Canvas> page = compositor->composite(layers);
    if (!page) return cli::fail("composite: gpu declined");
    return cli::emit_pixels(*parsed, page->width, page->height, page->pixels);
  }
  paint::Canvas page = paint::Canvas::new_white(stack->width, stack->height);
  for (const paint::Layer& layer : stack->layers) {
    // The position comes from the gpu namespace's own function even on the CPU path, so the rule
    // that turns a layer's whole and fractional offsets into a page position is not written a
    // second time here.
    const gpu::PagePosition at = gpu::layer_page_position(layer);
    page.blit(*layer.canvas, at.x, at.y, layer.opacity, layer.opaque);
  }
  return cli::emit_pixels(*parsed, page.width, page.height, page.pixels);
}

// Both branches blur the canvas in place, and the shared last line writes it out. The radius is
// checked before the image is read, so a bad number fails without decoding anything.
int run_blur(cli::Args raw) {
  constexpr const char* kUsage = "usage: blur IN.png --radius R -o OUT.png [--gpu]";
  const auto args = cli::spell_output_option(raw);
  auto parsed = cli::parse_args(args, {"radius", "o"}, {"gpu"});
  if (!parsed) return cli::fail(parsed.error());
  const std::string* radius_text = parsed->option("radius");
  if (parsed->positional.size() != 1 || !radius_text || !parsed->option("o")) return cli::fail(kUsage);
  float radius = 0;
  const char* end = radius_text->data() + radius_text->size();
  auto [stop, ec] = std::from_chars(radius_text->data(), end, radius);
  // The number must use up the whole text: "4px" stops at the 'p' and is refused. from_chars also
  // reads "inf" and "nan", hence the separate finite test.
  if (ec != std::errc() || stop != end || !std::isfinite(radius)) return cli::fail("blur: bad radius: " + *radius_text);
  auto canvas = read_png_canvas(parsed->positional[0]);
  if (!canvas) return cli::fail(canvas.error());
  if (parsed->has_flag("gpu")) {
    gpu::GpuCompositor* compositor = open_gpu_compositor();
    if (!compositor) return cli::fail("blur: no GPU");
    std::optional<gpu::BlurPipeline> pipeline = gpu::create_blur_pipeline(*compositor);
    // The pipeline is tested first because it is dereferenced in the call after it. A failure of
    // either step ends the command instead of falling back to the CPU, which would hide that the
    // GPU did no work.
    if (!pipeline || !compositor->blur(*pipeline, *canvas, radius)) return cli::fail("blur: gpu declined");
  } else {
    // This thread has no GPU hook: the CPU's passes run.
    canvas->blur(radius);
  }
  return cli::emit_pixels(*parsed, canvas->width, canvas->height, canvas->pixels);
}

}  // namespace

OMBRIX_CLI_COMMAND("gpu-info", "gpu-info", "the GPU adapter and back end, or \"no GPU\"", run_gpu_info);
OMBRIX_CLI_COMMAND("composite", "composite STACK.json -o OUT.png [--gpu]",
                   "composites PNG layers over a white page (CPU, or the GPU with --gpu)", run_composite);
OMBRIX_CLI_COMMAND("blur", "blur IN.png --radius R -o OUT.png [--gpu]",
                   "blurs a PNG with the CSS box blur (CPU, or the GPU with --gpu)", run_blur);

#endif
