/*
 * Turns RGBA pixels into base64 PNG text and writes it with the page's data as one JSON object. A
 * frame starts in make, or in bare when there is no new picture, and callers may fill in fields
 * such as links before writing it. serialize copies the image text and leaves the frame usable,
 * while into_json consumes it; both share append_json_after_png, so their output is the same.
 */
#include "engine_bridge/engine_frame.h"

#include "base/json.h"
#include "paint/png.h"
#include "security/digest.h"
#include "shell/json_record.h"

namespace engine_bridge {

std::string_view engine_kind_text(EngineKind kind) {
  return kind == EngineKind::Ombrix ? "Ombrix" : "SystemWebview";
}

base::Result<EngineFrame> EngineFrame::make(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                            std::string_view engine, PngForm form) {
  auto png = form == PngForm::Compressed ? paint::encode_png_compressed(width, height, rgba)
                                         : paint::encode_png(width, height, rgba);
  if (!png) return std::unexpected(png.error());
  EngineFrame f;
  // Base64 writes 4 characters for each started group of 3 bytes: 10 bytes give 12 / 3 * 4 = 16.
  // The extra room lets into_json add the JSON around the image without a new allocation while it
  // fits.
  f.png_base64.reserve((png->size() + 2) / 3 * 4 + kFrameJsonRoom);
  security::base64_append(f.png_base64, security::ByteView(png->data(), png->size()));
  f.width = width;
  f.height = height;
  f.engine = std::string(engine);
  f.page_height = height;
  return f;
}

EngineFrame EngineFrame::bare() {
  EngineFrame f;
  f.engine = std::string(kEngineName);
  f.unchanged = true;
  return f;
}

namespace {

// Base64 text is letters, digits, "+", "/" and "=": nothing to escape.
constexpr std::string_view kJsonHead = "{\"pngBase64\":\"";

}  // namespace

std::string EngineFrame::serialize() const {
  std::string out;
  // Only an estimate; long hrefs just make the string grow.
  out.reserve(kJsonHead.size() + png_base64.size() + 160 + links.size() * 96);
  out += kJsonHead;
  out += png_base64;
  append_json_after_png(out);
  return out;
}

std::string EngineFrame::into_json() && {
  std::string out = std::move(png_base64);
  // Shifts the image text within the buffer it took over, which avoids holding a second copy.
  out.insert(0, kJsonHead);
  append_json_after_png(out);
  return out;
}

void EngineFrame::append_json_after_png(std::string& out) const {
  out += "\",\"width\":" + std::to_string(width);
  out += ",\"height\":" + std::to_string(height);
  out += ",\"engine\":";
  base::append_json_string(out, engine);
  out += ",\"links\":[";
  for (size_t i = 0; i < links.size(); ++i) {
    const PageLink& l = links[i];
    if (i) out += ',';
    out += "{\"x\":";
    shell::append_json_f32(out, l.x);
    out += ",\"y\":";
    shell::append_json_f32(out, l.y);
    out += ",\"width\":";
    shell::append_json_f32(out, l.width);
    out += ",\"height\":";
    shell::append_json_f32(out, l.height);
    out += ",\"href\":";
    base::append_json_string(out, l.href);
    out += '}';
  }
  out += ']';
  // Without a navigation the member is left out, not written as null.
  if (nav_href) {
    out += ",\"navHref\":";
    base::append_json_string(out, *nav_href);
  }
  out += ",\"videoMs\":";
  shell::append_json_f64(out, video_ms);
  out += ",\"pageHeight\":" + std::to_string(page_height);
  out += ",\"bandY\":";
  shell::append_json_f32(out, band_y);
  out += ",\"unchanged\":";
  out += unchanged ? "true" : "false";
  out += '}';
}

}  // namespace engine_bridge
