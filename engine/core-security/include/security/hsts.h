#pragma once
// HTTP Strict Transport Security (RFC 6797): the in-memory host store with a
// built-in preload table, header recording (§6.1, §8.1) and URL upgrade (§8.3).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/hash.h"
#include "url/url.h"

namespace security {

struct HstsEntry {
  uint64_t expires_at = 0;  // seconds since the Unix epoch, saturated
  bool include_subdomains = false;
};

// Each name stands for itself and every subdomain; sorted by byte order.
inline constexpr std::array<std::string_view, 6> HSTS_PRELOAD = {
    "accounts.google.com", "github.com", "paypal.com", "twitter.com", "wikipedia.org", "www.facebook.com",
};

// Trims white space, drops trailing dots and surrounding brackets, lower-cases ASCII.
std::string normalize_hsts_host(std::string_view host);

class HstsStore {
 public:
  HstsStore() = default;
  // An empty store.
  static HstsStore create() { return HstsStore(); }

  // Records a Strict-Transport-Security value received for `host`. Ignored
  // unless it came over secure transport, and for IP-address hosts (RFC 6797 §8.1.1).
  void store_header(std::string_view host, std::string_view value, bool secure_transport, uint64_t now);
  bool is_known_host(std::string_view host, uint64_t now) const;
  // The https/wss form of an http/ws URL of a known host, or none.
  std::optional<url::Url> upgrade(const url::Url& target, uint64_t now) const;

  size_t size() const { return entries_.size(); }
  const HstsEntry* find(std::string_view host) const;

 private:
  bool known_in_store(std::string_view key, uint64_t now) const;

  std::unordered_map<std::string, HstsEntry, base::RandomHash, base::StringEq> entries_;
};

}  // namespace security
