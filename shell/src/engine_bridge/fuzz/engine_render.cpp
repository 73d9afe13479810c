// Any HTML, with any CSS after the first NUL byte, through the static render
// at width 320: a report that serialises to JSON, counts at least the
// document node and never reports the "#document" root.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/json.h"
#include "engine_bridge/static_render.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string_view html = input.substr(0, nul);
  const std::string_view css = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
  const engine_bridge::RenderReport report = engine_bridge::engine_render(html, css, 320);
  if (report.node_count < 1) std::abort();
  for (const engine_bridge::RenderBox& b : report.boxes)
    if (b.tag && *b.tag == "#document") std::abort();
  if (!base::parse_json(report.serialize())) std::abort();
  return 0;
}
