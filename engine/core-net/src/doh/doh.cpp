// DNS over HTTPS: provider choice, the exchange and its cache.
#include "net/doh.h"

#include <arpa/inet.h>

#include <array>
#include <chrono>
#include <mutex>
#include <unordered_map>

#include "base/ascii.h"
#include "base/env.h"
#include "base/hash.h"
#include "base/utf8.h"
#include "net/dns.h"
#include "net/seams.h"
#include "net/tls.h"
#include "net/transport.h"

namespace net::doh {
namespace {

using Ipv4 = std::array<uint8_t, 4>;

struct ProviderName {
  std::string_view contained;
  DohProvider provider;
};
constexpr ProviderName kProviderNames[] = {{"quad9", DohProvider::kQuad9},
                                           {"mullvad", DohProvider::kMullvad},
                                           {"cloudflare", DohProvider::kCloudflare},
                                           {"google", DohProvider::kGoogle}};

struct SwitchValue {
  std::string_view value;
  DohProvider provider;
};
constexpr SwitchValue kSwitchValues[] = {
    {"1", DohProvider::kQuad9},          {"on", DohProvider::kQuad9},         {"quad9", DohProvider::kQuad9},
    {"mullvad", DohProvider::kMullvad},  {"cf", DohProvider::kCloudflare},    {"cloudflare", DohProvider::kCloudflare},
    {"google", DohProvider::kGoogle},
};

DohEndpoint provider_endpoint(DohProvider provider) {
  switch (provider) {
    case DohProvider::kQuad9: return {"dns.quad9.net", "9.9.9.9", 443};
    case DohProvider::kMullvad: return {"dns.mullvad.net", "194.242.2.2", 443};
    case DohProvider::kCloudflare: return {"cloudflare-dns.com", "1.1.1.1", 443};
    case DohProvider::kGoogle: return {"dns.google", "8.8.8.8", 443};
    case DohProvider::kOff: break;
  }
  return {};
}

std::mutex doh_provider_lock;
DohProvider doh_provider_setting = DohProvider::kOff;

struct AddressCache {
  std::mutex lock;
  std::unordered_map<std::string, std::vector<Ipv4>, base::RandomHash, base::StringEq> entries;
};
AddressCache& address_cache() {
  static AddressCache cache;
  return cache;
}

constexpr sys::Millis kDohStepLimit{1500};
// A DNS message is at most 65,535 bytes; a longer reply is not an answer.
constexpr size_t kMaxReplyBytes = 65535 + 16384;

std::vector<sys::Address> with_port(const std::vector<Ipv4>& list, uint16_t port) {
  std::vector<sys::Address> out;
  for (const Ipv4& ip : list) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, ip.data(), text, sizeof text);
    if (auto address = sys::parse_address(text, port)) out.push_back(*address);
  }
  return out;
}

std::optional<std::vector<uint8_t>> ask_doh_server(const DohEndpoint& endpoint, std::span<const uint8_t> query) {
  TlsConfigRef config = tls_config();
  if (!config) return std::nullopt;
  auto address = sys::parse_address(endpoint.address, endpoint.port);
  if (!address) return std::nullopt;
  auto socket = sys::connect_tcp(*address, kDohStepLimit);
  if (!socket || !sys::set_read_timeout(*socket, kDohStepLimit) || !sys::set_write_timeout(*socket, kDohStepLimit)) {
    return std::nullopt;
  }
  auto transport = tls_transport(std::move(*socket), *config, endpoint.name, kDohStepLimit * 2);
  if (!transport) return std::nullopt;
  std::string head = "POST /dns-query HTTP/1.1\r\nHost: " + endpoint.name +
                     "\r\nAccept: application/dns-message\r\nContent-Type: application/dns-message\r\n"
                     "Content-Length: " + std::to_string(query.size()) + "\r\nConnection: close\r\n\r\n";
  std::vector<uint8_t> request(head.begin(), head.end());
  request.insert(request.end(), query.begin(), query.end());
  if (!(*transport)->write_all(request) || !(*transport)->flush()) return std::nullopt;
  std::vector<uint8_t> reply;
  std::array<uint8_t, 4096> buffer{};
  for (;;) {
    auto got = (*transport)->read(buffer);
    if (!got) return std::nullopt;
    if (*got == 0) break;
    if (reply.size() + *got > kMaxReplyBytes) return std::nullopt;
    reply.insert(reply.end(), buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(*got));
  }
  (*transport)->close();
  return reply;
}

std::optional<uint64_t> content_length_value(std::string_view text) {
  text = base::trim_ascii_space(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (!base::is_ascii_digit(c)) return std::nullopt;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

uint16_t doh_u16(std::span<const uint8_t> m, size_t at) { return static_cast<uint16_t>(m[at] << 8 | m[at + 1]); }

}  // namespace

DohProvider parse_provider(std::string_view name) {
  const std::string lower = base::to_ascii_lower(name);
  for (const auto& entry : kProviderNames) {
    if (lower.find(entry.contained) != std::string::npos) return entry.provider;
  }
  return DohProvider::kOff;
}

void set_provider(DohProvider provider) {
  std::lock_guard guard(doh_provider_lock);
  doh_provider_setting = provider;
}

DohProvider current_provider() {
  if (auto value = base::env_value_now("OMBRIX_DOH")) {
    const std::string lower = base::to_ascii_lower(*value);
    for (const auto& entry : kSwitchValues) {
      if (lower == entry.value) return entry.provider;
    }
    return DohProvider::kOff;
  }
  std::lock_guard guard(doh_provider_lock);
  return doh_provider_setting;
}

std::optional<std::vector<uint8_t>> reply_body(std::span<const uint8_t> reply) {
  const std::string_view text(reinterpret_cast<const char*>(reply.data()), reply.size());
  if (reply.size() <= 3) return std::nullopt;
  const size_t end = text.find("\r\n\r\n");
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view head = text.substr(0, end);
  const size_t space = head.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const size_t status_end = head.find(' ', space + 1);
  const std::string_view status = head.substr(space + 1, status_end == std::string_view::npos
                                                             ? std::string_view::npos
                                                             : status_end - space - 1);
  if (status.size() < 3 || !status.starts_with("200")) return std::nullopt;
  std::vector<uint8_t> body(reply.begin() + static_cast<ptrdiff_t>(end + 4), reply.end());
  const std::string lower = base::to_ascii_lower(base::utf8_lossy(head));
  if (const size_t at = lower.find("content-length:"); at != std::string::npos) {
    const size_t value_start = at + 15;
    const size_t value_end = lower.find_first_of("\r\n", value_start);
    auto length = content_length_value(std::string_view(lower).substr(value_start, value_end - value_start));
    if (length && *length < body.size()) body.resize(*length);
  }
  return body;
}

std::optional<std::vector<Ipv4>> read_addresses(std::span<const uint8_t> message) {
  auto pos = dns::skip_questions(message);
  if (!pos) return std::nullopt;
  std::vector<Ipv4> found;
  for (uint16_t i = 0, count = doh_u16(message, 6); i < count; ++i) {
    if (*pos >= message.size()) return std::nullopt;
    auto fixed = dns::skip_name(message, *pos);
    if (!fixed) return std::nullopt;
    if (*fixed > message.size() || message.size() - *fixed < 10) break;
    const uint16_t type = doh_u16(message, *fixed);
    const uint16_t length = doh_u16(message, *fixed + 8);
    const size_t data = *fixed + 10;
    if (type == 1 && length == 4) {
      if (message.size() - data < 4) return std::nullopt;
      found.push_back({message[data], message[data + 1], message[data + 2], message[data + 3]});
    }
    *pos = data + length;
  }
  return found;
}

std::optional<std::vector<sys::Address>> resolve(std::string_view host, uint16_t port) {
  if (host.empty() || sys::parse_address(host, 0)) return std::nullopt;
  const DohProvider provider = current_provider();
  if (provider == DohProvider::kOff) return std::nullopt;
  const std::string key = base::to_ascii_lower(host);
  AddressCache& cache = address_cache();
  {
    std::lock_guard guard(cache.lock);
    if (auto found = cache.entries.find(key); found != cache.entries.end()) return with_port(found->second, port);
  }
  auto query = dns::build_query(key, 0);
  if (!query) return std::nullopt;
  const DohEndpoint endpoint = seams::doh_endpoint().value_or(provider_endpoint(provider));
  auto reply = ask_doh_server(endpoint, *query);
  if (!reply) return std::nullopt;
  auto body = reply_body(*reply);
  if (!body) return std::nullopt;
  auto list = read_addresses(*body);
  if (!list || list->empty()) return std::nullopt;
  {
    std::lock_guard guard(cache.lock);
    cache.entries.insert_or_assign(key, *list);
  }
  return with_port(*list, port);
}

}  // namespace net::doh
