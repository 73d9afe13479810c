#pragma once
// The capsule file of `fetch --capsule-capture FILE` and `--capsule-replay
// FILE`: one JSON object {"responses":[{"key":"GET https://…","status":200,
// "headers":[[name,value],…],"body_base64":"…"},…]}, sorted by key.
#include <string>
#include <string_view>

#include "base/result.h"
#include "net/capsule.h"

namespace cli {

std::string encode_capsule_file(const net::CapsuleMap& map);
// Appends the header pairs as a JSON array of [name, value] arrays, as the
// capsule file and the fetch lines write them.
void append_json_header_pairs(std::string& out, const net::HeaderList& headers);
// Errors: the JSON reader's texts and "capsule file: <what is wrong>".
base::Result<net::CapsuleMap> decode_capsule_file(std::string_view text);

}  // namespace cli
