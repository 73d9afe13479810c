#pragma once
// DNS over HTTPS (RFC 8484): the IPv4 addresses of a host from one of four
// public resolvers, asked by POST /dns-query, kept in a process-wide cache.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "net/sys.h"

namespace net::doh {

enum class DohProvider : uint8_t { kOff = 0, kQuad9 = 1, kMullvad = 2, kCloudflare = 3, kGoogle = 4 };

// The shell's setting text: the first provider whose name it contains.
DohProvider parse_provider(std::string_view name);
void set_provider(DohProvider provider);
// OMBRIX_DOH when set (whole value), else the stored setting.
DohProvider current_provider();

// The host's IPv4 addresses with `port`; nothing when off or on any failure.
std::optional<std::vector<sys::Address>> resolve(std::string_view host, uint16_t port);

// The body of an HTTP reply with status 200, cut to its Content-Length.
std::optional<std::vector<uint8_t>> reply_body(std::span<const uint8_t> reply);
// The A records of a DNS answer, whatever their owner.
std::optional<std::vector<std::array<uint8_t, 4>>> read_addresses(std::span<const uint8_t> message);

}  // namespace net::doh
