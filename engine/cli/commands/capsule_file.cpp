// The capsule file's JSON form, written after a capture and read for a replay.
#include "capsule_file.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/json.h"
#include "security/digest.h"

namespace cli {

// Writes a capsule map as one JSON object on a single line and reads such text back into a map.
// Encoding orders the entries by key, writes the headers as an array of pairs and carries the body
// as base64, so bytes that are not text survive. Decoding checks each field before using it and
// gives up at the first bad entry, so a caller gets either a whole map or an error text.
void append_json_header_pairs(std::string& out, const net::HeaderList& headers) {
  out += '[';
  for (size_t i = 0; i < headers.size(); ++i) {
    if (i) out += ',';
    out += '[';
    base::append_json_string(out, headers[i].first);
    out += ',';
    base::append_json_string(out, headers[i].second);
    out += ']';
  }
  out += ']';
}

std::string encode_capsule_file(const net::CapsuleMap& map) {
  // Only pointers are sorted, so no response body is copied; they stay valid because the map is
  // not changed here. The same map therefore gives the same text, whatever order it iterates in.
  std::vector<const net::CapsuleMap::value_type*> entries;
  entries.reserve(map.size());
  for (const auto& entry : map) entries.push_back(&entry);
  std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  std::string out = "{\"responses\":[";
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& [key, response] = *entries[i];
    if (i) out += ',';
    out += "{\"key\":";
    base::append_json_string(out, key);
    out += ",\"status\":" + std::to_string(response.status) + ",\"headers\":";
    append_json_header_pairs(out, response.headers);
    out += ",\"body_base64\":\"" +
           security::base64_encode(security::ByteView(response.body.data(), response.body.size())) + "\"}";
  }
  out += "]}\n";
  return out;
}

base::Result<net::CapsuleMap> decode_capsule_file(std::string_view text) {
  auto document = base::parse_json(text);
  if (!document) return base::fail(document.error());
  const base::JsonValue* responses = document->is_object() ? document->find("responses") : nullptr;
  if (!responses || !responses->is_array()) return base::fail("capsule file: no \"responses\" array");
  net::CapsuleMap map;
  for (const base::JsonValue& entry : responses->array) {
    const base::JsonValue* key = entry.is_object() ? entry.find("key") : nullptr;
    const base::JsonValue* status = entry.is_object() ? entry.find("status") : nullptr;
    const base::JsonValue* headers = entry.is_object() ? entry.find("headers") : nullptr;
    const base::JsonValue* body = entry.is_object() ? entry.find("body_base64") : nullptr;
    // The key is checked first because the later error texts quote it.
    if (!key || !key->is_string()) return base::fail("capsule file: a response has no key");
    // The range and whole-number tests make the cast to uint16_t below exact: 200 passes, while
    // 200.5, -1 and 1000 are refused.
    if (!status || status->kind != base::JsonValue::Kind::Number || status->number < 0 || status->number > 999 ||
        std::floor(status->number) != status->number) {
      return base::fail("capsule file: bad status for " + key->string);
    }
    if (!headers || !headers->is_array()) return base::fail("capsule file: bad headers for " + key->string);
    net::CapsuleResponse response;
    response.status = static_cast<uint16_t>(status->number);
    for (const base::JsonValue& pair : headers->array) {
      if (!pair.is_array() || pair.array.size() != 2 || !pair.array[0].is_string() || !pair.array[1].is_string())
        return base::fail("capsule file: bad headers for " + key->string);
      response.headers.emplace_back(pair.array[0].string, pair.array[1].string);
    }
    // A missing body, one that is not a string and one that does not decode all end as nullopt and
    // share one error.
    auto bytes = body && body->is_string() ? security::base64_decode(body->string) : std::nullopt;
    if (!bytes) return base::fail("capsule file: bad body for " + key->string);
    response.body.assign(bytes->begin(), bytes->end());
    // When a key occurs twice, the later entry replaces the earlier one.
    map.insert_or_assign(key->string, std::move(response));
  }
  return map;
}

}  // namespace cli
