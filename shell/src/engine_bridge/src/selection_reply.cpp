/*
 * Writes a text selection as one JSON object: the text, its context and its rectangles.
 */
#include "base/json.h"
#include "engine_bridge/engine_request.h"
#include "shell/json_record.h"

namespace engine_bridge {

std::string SelectionReply::serialize() const {
  std::string out = "{\"text\":";
  base::append_json_string(out, text);
  out += ",\"context\":";
  base::append_json_string(out, context);
  out += ",\"rects\":[";
  for (size_t i = 0; i < rects.size(); ++i) {
    if (i) out += ',';
    out += '[';
    // Each rectangle is a bare array in x, y, width, height order, without keys.
    for (size_t k = 0; k < 4; ++k) {
      if (k) out += ',';
      shell::append_json_f32(out, rects[i][k]);
    }
    out += ']';
  }
  out += "]}";
  return out;
}

}  // namespace engine_bridge
