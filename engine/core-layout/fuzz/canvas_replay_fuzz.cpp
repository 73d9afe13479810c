// Command lists decoded from the fuzz bytes, replayed on a small canvas: one
// byte picks the kind, the following bytes give float operands (raw bits, so
// NaN, infinities and huge values all appear).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "layout/canvas.h"

namespace {

struct FuzzBytes {
  const uint8_t* data;
  size_t size;
  uint8_t byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  float number() {
    uint8_t b[4] = {byte(), byte(), byte(), byte()};
    if (b[3] == 0 && b[2] == 0) return static_cast<float>(static_cast<int8_t>(b[0])) * 0.5f;  // small values often
    float f;
    std::memcpy(&f, b, 4);
    return f;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes in{data, size};
  const uint32_t w = in.byte() % 40, h = in.byte() % 40;
  auto pixels = std::make_shared<const std::vector<uint8_t>>(16, uint8_t{200});
  std::vector<layout::CanvasCommand> commands;
  while (in.size > 0 && commands.size() < 512) {
    layout::CanvasCommand c;
    c.kind = static_cast<layout::CanvasCommandKind>(in.byte() % layout::kCanvasCommandKinds);
    for (float& a : c.args) a = in.number();
    c.anticlockwise = in.byte() & 1;
    const char* texts[] = {"red", "#0f08", "rgba(1,2,3,50%)", "hsl(1e30, 2%, 3%)", "bogus"};
    c.text = texts[in.byte() % 5];
    c.image.pixels = pixels;
    c.image.width = in.byte() % 4;
    c.image.height = in.byte() % 4;
    c.image.element = in.byte();
    c.image.sx = in.number();
    c.image.sy = in.number();
    if (in.byte() & 1) c.image.sw = in.number();
    if (in.byte() & 1) c.image.dw = in.number();
    commands.push_back(std::move(c));
  }
  layout::NullTextPainter painter;
  layout::ImageSourceResolver resolver = [&](uint64_t id) -> std::optional<layout::ResolvedImage> {
    if (id & 1) return std::nullopt;
    return layout::ResolvedImage{2, 2, pixels};
  };
  (void)layout::render_canvas(commands, w, h, painter, resolver);
  return 0;
}
