// HSTS store (RFC 6797 §6.1 header syntax, §8.1 processing, §8.2 domain
// matching, §8.3 URL upgrade), with a built-in preload table.
#include "security/hsts.h"

#include <algorithm>
#include <limits>

#include "base/ascii.h"
#include "base/split.h"

namespace security {

namespace {

// Spaces go first so that the quotes become the outermost characters, and once more at the end for
// spaces inside them: " \"300 \" " yields 300.
std::string_view trim_quotes(std::string_view value) {
  value = base::trim_ascii_space(value);
  while (value.starts_with('"')) value.remove_prefix(1);
  while (value.ends_with('"')) value.remove_suffix(1);
  return base::trim_ascii_space(value);
}

// An optional "+" and one or more ASCII digits, without overflow.
std::optional<uint64_t> parse_max_age(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (!base::is_ascii_digit(c)) return std::nullopt;
    const uint64_t d = static_cast<uint64_t>(c - '0');
    // The test runs before the multiplication, since an unsigned wrap could not be seen
    // afterwards. At value 1844674407370955161 a next digit of 5 gives exactly the 64-bit maximum
    // and passes; a 6 is refused.
    if (value > (std::numeric_limits<uint64_t>::max() - d) / 10) return std::nullopt;
    value = value * 10 + d;
  }
  return value;
}

// The parent domains: "b.c", then "c" for "a.b.c".
template <class F>
bool any_parent(std::string_view key, F&& test) {
  // The key itself is not tested, only what follows each dot, so callers check the full name
  // separately. A name without a dot tests nothing and gives false.
  for (size_t dot = key.find('.'); dot != std::string_view::npos; dot = key.find('.')) {
    key.remove_prefix(dot + 1);
    if (test(key)) return true;
  }
  return false;
}

// The binary search relies on HSTS_PRELOAD being sorted in byte order; an entry out of place can
// be missed. The key must already be normalized.
bool preloaded(std::string_view key) { return std::binary_search(HSTS_PRELOAD.begin(), HSTS_PRELOAD.end(), key); }

// Takes the host as given as well as the key because normalizing strips the brackets that mark an
// IPv6 literal. "[::1]" has the key "::1", caught by its colon; other forms are left to the URL
// host parser.
bool is_ip_address(std::string_view host, const std::string& key) {
  if (key.find(':') != std::string::npos || base::trim_ascii_space(host).starts_with('[')) return true;
  std::optional<url::Host> parsed = url::parse_host(key, false);
  return parsed && parsed->is_ip();
}

}  // namespace

// Storing and looking up both build their key here, so "Example.COM." and "example.com" meet at
// one entry. A host of dots alone becomes empty, which both callers reject.
std::string normalize_hsts_host(std::string_view host) {
  host = base::trim_ascii_space(host);
  while (host.ends_with('.')) host.remove_suffix(1);
  while (host.starts_with('[') || host.starts_with(']')) host.remove_prefix(1);
  while (host.ends_with('[') || host.ends_with(']')) host.remove_suffix(1);
  return base::to_ascii_lower(host);
}

// Nothing is written until the whole value has been read, so a header that is refused leaves an
// earlier entry for the host as it was.
void HstsStore::store_header(std::string_view host, std::string_view value, bool secure_transport, uint64_t now) {
  if (!secure_transport) return;
  const std::string key = normalize_hsts_host(host);
  if (key.empty() || is_ip_address(host, key)) return;

  std::optional<uint64_t> max_age;
  bool include_subdomains = false;
  for (std::string_view piece : base::split_trimmed(value, ';')) {
    if (piece.empty()) continue;
    const size_t eq = piece.find('=');
    const std::string_view name = base::trim_ascii_space(piece.substr(0, eq));
    if (base::equals_ignore_ascii_case(name, "includesubdomains")) {
      include_subdomains = true;
    } else if (base::equals_ignore_ascii_case(name, "max-age") && !max_age) {
      // The first max-age wins: "max-age=5; max-age=x" stores 5, because the second is skipped
      // without being parsed.
      std::optional<uint64_t> parsed =
          eq == std::string_view::npos ? std::nullopt : parse_max_age(trim_quotes(piece.substr(eq + 1)));
      if (!parsed) return;  // a malformed max-age voids the whole header
      max_age = parsed;
    }
  }
  if (!max_age) return;
  if (*max_age == 0) {
    entries_.erase(key);
    return;
  }
  // Saturates instead of wrapping, since a wrapped sum would lie in the past and expire at once.
  // max-age counts seconds, so now must as well.
  const uint64_t expires =
      *max_age > std::numeric_limits<uint64_t>::max() - now ? std::numeric_limits<uint64_t>::max() : now + *max_age;
  entries_[key] = HstsEntry{expires, include_subdomains};
}

// Expired entries are returned too; known_in_store compares expires_at itself.
const HstsEntry* HstsStore::find(std::string_view host) const {
  auto it = entries_.find(host);
  return it == entries_.end() ? nullptr : &it->second;
}

// The host's own entry counts whatever its include_subdomains says, while a parent's needs that
// flag. An expired own entry does not end the search, and an entry whose expiry equals now has
// expired.
bool HstsStore::known_in_store(std::string_view key, uint64_t now) const {
  if (entries_.empty()) return false;
  if (const HstsEntry* own = find(key); own && own->expires_at > now) return true;
  return any_parent(key, [&](std::string_view parent) {
    const HstsEntry* e = find(parent);
    return e && e->include_subdomains && e->expires_at > now;
  });
}

bool HstsStore::is_known_host(std::string_view host, uint64_t now) const {
  const std::string key = normalize_hsts_host(host);
  if (key.empty()) return false;
  if (known_in_store(key, now)) return true;
  // A preloaded parent covers its subdomains with no flag to consult, unlike a stored one.
  return preloaded(key) || any_parent(key, preloaded);
}

std::optional<url::Url> HstsStore::upgrade(const url::Url& target, uint64_t now) const {
  const char* secure = target.scheme == "http" ? "https" : target.scheme == "ws" ? "wss" : nullptr;
  if (!secure || !target.host || !is_known_host(target.host_str(), now)) return std::nullopt;
  url::Url upgraded = target;
  upgraded.scheme = secure;
  // Port 80 gives way to the secure default; an explicit 443 is that default
  // and is dropped too, so the record stays as the parser would make it.
  if (upgraded.port == 80 || upgraded.port == 443) upgraded.port.reset();
  return upgraded;
}

}  // namespace security
