// Any HTML, with any CSS after the first NUL byte, rendered at width 320 over
// the two built-in faces: always a white-based canvas 320 wide and 64 to
// 20000 rows high, within the page, image, SVG and decoder caps. Bytes after
// a second NUL are a short action list run on the page opened as a live
// session (pointer moves, clicks, selections, keys, resizes, bands), whose
// bands always lie within the page. Every input renders on a thread of its
// own with layout's stack, as the shell's render threads do; the thread's end
// frees what its script engine kept for the thread (shared prototypes, the
// last page's leftovers), so the per-input leak check sees only real leaks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <cstring>
#include <string_view>

#include "layout/driver.h"
#include "shot/font_set.h"
#include "shot/page_style_text.h"
#include "shot/render_html.h"
#include "shot/session.h"

namespace {

constexpr size_t kMaxFuzzActions = 16;

// Reads the action list's bytes in order; past the end every read is 0.
class ActionBytes {
 public:
  explicit ActionBytes(std::string_view bytes) : bytes_(bytes) {}
  bool done() const { return at_ >= bytes_.size(); }
  uint8_t byte() { return at_ < bytes_.size() ? static_cast<uint8_t>(bytes_[at_++]) : 0; }
  uint16_t u16() {
    const uint16_t low = byte();
    return static_cast<uint16_t>(low | byte() << 8);
  }
  // Any 32-bit pattern: NaN, infinities and huge values included.
  float f32() {
    const uint32_t low = u16();
    const uint32_t bits = low | static_cast<uint32_t>(u16()) << 16;
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

void check_band(const shot::Session& session, const shot::BandImage& band) {
  const uint32_t page = session.page_height();
  if (band.page_height != page || band.canvas.width != session.width() || band.canvas.height < 1 ||
      band.canvas.height > page || band.canvas.height > shot::kMaxBandHeight || !(band.top >= 0) ||
      band.top > static_cast<float>(page - band.canvas.height))
    std::abort();
}

void run_actions(std::string_view html, std::string_view css, std::string_view tail, const shot::FontSet& fonts) {
  base::Result<shot::Session> opened = shot::Session::open_html(html, css, 320, fonts);
  if (!opened) std::abort();
  shot::Session& session = *opened;
  ActionBytes in(tail);
  for (size_t n = 0; n < kMaxFuzzActions && !in.done(); ++n) {
    switch (in.byte() % 8) {
      case 0: {
        const float x = in.f32(), y = in.f32();
        session.hover(x, y);
        break;
      }
      case 1: {
        const float x0 = in.f32(), y0 = in.f32(), x1 = in.f32(), y1 = in.f32();
        const shot::SelectionText s = session.select_text(x0, y0, x1, y1);
        if (s.text.size() > 4 * shot::kMaxSelectionChars || s.context.size() > 4 * shot::kMaxSelectionContextChars)
          std::abort();
        break;
      }
      case 2: {
        const float top = in.f32();
        check_band(session, session.render_band(top, in.u16()));
        break;
      }
      case 3: {
        const float x = in.f32(), y = in.f32();
        session.click(x, y);
        break;
      }
      case 4: {
        const uint8_t key = in.byte();
        session.key(key % 2 ? "Backspace" : std::string(1, static_cast<char>('a' + key % 26)));
        break;
      }
      case 5: {
        const uint16_t width = in.u16();
        session.resize(width % 2048, in.u16());
        break;
      }
      case 6: {
        const float x = in.f32(), y = in.f32();
        session.input_text(x, y, "text");
        break;
      }
      default:
        session.pump();
        break;
    }
  }
  check_band(session, session.render_band(0, 100));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const shot::FontSet fonts = {shot::builtin_text_font(), shot::builtin_mono_font()};
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string_view html = input.substr(0, nul);
  std::string_view css = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
  std::optional<std::string_view> actions;
  if (const size_t second = css.find('\0'); second != std::string_view::npos) {
    actions = css.substr(second + 1);
    css = css.substr(0, second);
  }
  paint::Canvas canvas;
  layout::run_on_layout_thread([&] {
    canvas = shot::render_html(html, css, 320, fonts);
    if (actions) run_actions(html, css, *actions, fonts);
  });
  if (canvas.width != 320 || canvas.height < shot::kMinPageHeight || canvas.height > shot::kMaxShotPageHeight ||
      canvas.pixels.size() != size_t{canvas.width} * canvas.height * 4)
    std::abort();
  return 0;
}
