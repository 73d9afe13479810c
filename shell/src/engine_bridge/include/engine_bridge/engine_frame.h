#pragma once
// One painted frame of the engine as the chrome receives it, and the bare
// frame that stands for a request after which nothing visible changed.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace engine_bridge {

// Which renderer a result comes from; its text is the variant's name.
enum class EngineKind : uint8_t { SystemWebview, Ombrix };
std::string_view engine_kind_text(EngineKind kind);

// The renderer name every frame of this engine carries.
inline constexpr std::string_view kEngineName = "Ombrix";

// One link: its rectangle in page coordinates (CSS px) and its target.
struct PageLink {
  float x = 0, y = 0, width = 0, height = 0;
  std::string href;
};

struct EngineFrame {
  std::string png_base64;  // RFC 4648 base64, standard alphabet with padding
  uint32_t width = 0;
  uint32_t height = 0;
  std::string engine;
  std::vector<PageLink> links;
  std::optional<std::string> nav_href;
  double video_ms = 0;
  uint32_t page_height = 0;
  float band_y = 0;
  bool unchanged = false;

  // How the PNG is written: stored rows for the live frames, which go to the
  // chrome in this process at interaction rate; deflated in the smallest colour
  // type for the one-shot paints, which are kept or sent on as files are.
  enum class PngForm { Stored, Compressed };

  // The frame of RGBA pixels (width x height, rows from the top) as a PNG in
  // base64, no links, no navigation target, the page as tall as the pixels.
  static base::Result<EngineFrame> make(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                        std::string_view engine, PngForm form = PngForm::Stored);
  // Nothing painted, engine "Ombrix", unchanged.
  static EngineFrame bare();

  // {"pngBase64","width","height","engine","links":[{"x","y","width","height","href"}],
  // "navHref" (only when present),"videoMs","pageHeight","bandY","unchanged"}: reals in
  // the shortest form that reads back, a real that is not finite as null.
  std::string serialize() const;
  // The same JSON, built inside pngBase64's own buffer (the frame's text is
  // moved, not copied, into the answer).
  std::string into_json() &&;

 private:
  // Everything after the pngBase64 string's closing quote.
  void append_json_after_png(std::string& out) const;
};

// Spare room kept behind a frame's base64 text for the rest of its JSON.
inline constexpr size_t kFrameJsonRoom = 16 * 1024;

}  // namespace engine_bridge
