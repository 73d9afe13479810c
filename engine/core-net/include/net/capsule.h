#pragma once
// The process-wide capsule store: while recording it keeps the first response
// for each method and URL; while replaying it answers requests from a map and
// refuses every request the map does not hold.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/hash.h"
#include "base/result.h"
#include "net/fetch.h"

namespace net {

struct CapsuleResponse {
  uint16_t status = 0;
  HeaderList headers;  // as delivered to the caller, without Set-Cookie
  Bytes body;          // after content decoding
  bool operator==(const CapsuleResponse&) const = default;
};

using CapsuleMap = std::unordered_map<std::string, CapsuleResponse, base::RandomHash, base::StringEq>;

// "GET https://…": the method with a-z upper-cased, a space, the URL text.
std::string capsule_key(std::string_view method, std::string_view url);

void capsule_record_start();
// The recorded map (empty when nothing was recorded); recording stops.
CapsuleMap capsule_record_take();
void capsule_replay_start(CapsuleMap map);
void capsule_replay_stop();

// Keeps a copy of the response unless one is already held for the key. The
// copy leaves out every Set-Cookie header: a capsule never carries a site's
// login secrets.
void capsule_record(std::string_view method, std::string_view url, uint16_t status, const HeaderList& headers,
                    const Bytes& body);
// Nothing when no replay is under way; otherwise the stored response or
// "capsule miss: METHOD URL".
std::optional<base::Result<CapsuleResponse>> capsule_replay_lookup(std::string_view method, std::string_view url);

}  // namespace net
