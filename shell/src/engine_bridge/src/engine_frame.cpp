#include "engine_bridge/engine_frame.h"

#include "base/json.h"
#include "paint/png.h"
#include "security/digest.h"

namespace engine_bridge {

namespace {

void append_frame_number(std::string& out, double v) {
  if (v == static_cast<double>(static_cast<int64_t>(v))) {
    out += std::to_string(static_cast<int64_t>(v));
  } else {
    base::JsonValue n;
    n.kind = base::JsonValue::Kind::Number;
    n.number = v;
    out += base::write_json(n);
  }
}

}  // namespace

base::Result<EngineFrame> EngineFrame::make(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                            std::string_view engine) {
  auto png = paint::encode_png(width, height, rgba);
  if (!png) return std::unexpected(png.error());
  EngineFrame f;
  f.png_base64 = security::base64_encode(security::ByteView(png->data(), png->size()));
  f.width = width;
  f.height = height;
  f.engine = std::string(engine);
  f.page_height = height;
  return f;
}

std::string EngineFrame::to_json() const {
  std::string out = "{\"pngBase64\":";
  base::append_json_string(out, png_base64);
  out += ",\"width\":" + std::to_string(width);
  out += ",\"height\":" + std::to_string(height);
  out += ",\"engine\":";
  base::append_json_string(out, engine);
  out += ",\"links\":[";
  for (size_t i = 0; i < links.size(); ++i) {
    if (i) out += ',';
    out += "{\"x\":";
    append_frame_number(out, links[i].x);
    out += ",\"y\":";
    append_frame_number(out, links[i].y);
    out += ",\"width\":";
    append_frame_number(out, links[i].width);
    out += ",\"height\":";
    append_frame_number(out, links[i].height);
    out += ",\"href\":";
    base::append_json_string(out, links[i].href);
    out += '}';
  }
  out += "],\"navHref\":";
  if (nav_href) {
    base::append_json_string(out, *nav_href);
  } else {
    out += "null";
  }
  out += ",\"videoMs\":";
  append_frame_number(out, video_ms);
  out += ",\"pageHeight\":" + std::to_string(page_height);
  out += ",\"bandY\":" + std::to_string(band_y);
  out += ",\"unchanged\":";
  out += unchanged ? "true" : "false";
  out += '}';
  return out;
}

}  // namespace engine_bridge
