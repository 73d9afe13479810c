// The CNAME chain lookup over UDP with its process-wide cache and counters.
#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <unordered_map>

#include "base/ascii.h"
#include "base/file.h"
#include "base/hash.h"
#include "base/utf8.h"
#include "net/dns.h"
#include "net/random.h"
#include "net/seams.h"
#include "net/sys.h"

namespace net {
namespace {

std::atomic<uint64_t> dns_lookup_count{0};
std::atomic<uint64_t> dns_lookup_nanos{0};

// A chain lives until its shortest CNAME TTL (at most a day); an empty one for a minute.
constexpr std::chrono::seconds kMaxChainLife{86400};
constexpr std::chrono::seconds kEmptyChainLife{60};

struct CachedChain {
  std::vector<std::string> chain;
  std::chrono::system_clock::time_point expires;
};

struct ChainCache {
  std::mutex lock;
  std::unordered_map<std::string, CachedChain, base::RandomHash, base::StringEq> entries;
};

ChainCache& chain_cache() {
  static ChainCache cache;
  return cache;
}

// Public resolvers asked when neither the test setting nor /etc/resolv.conf names one.
constexpr std::array<std::string_view, 2> kBuiltInResolvers = {"9.9.9.9", "149.112.112.112"};

std::optional<sys::Address> resolver_address(std::string_view text) {
  if (auto whole = sys::parse_address(text, 53)) return whole;
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view port_text = text.substr(colon + 1);
  if (port_text.empty() || port_text.size() > 5) return std::nullopt;
  uint32_t port = 0;
  for (char c : port_text) {
    if (!base::is_ascii_digit(c)) return std::nullopt;
    port = port * 10 + static_cast<uint32_t>(c - '0');
  }
  if (port == 0 || port > 65535) return std::nullopt;
  return sys::parse_address(text.substr(0, colon), static_cast<uint16_t>(port));
}

std::vector<sys::Address> resolv_conf_servers() {
  std::vector<sys::Address> found;
  auto text = base::read_file("/etc/resolv.conf");
  if (!text || !base::utf8_valid(*text)) return found;
  std::string_view rest = *text;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = base::trim_ascii_space(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.starts_with("nameserver")) continue;
    if (auto address = sys::parse_address(base::trim_ascii_space(line.substr(10)), 53)) found.push_back(*address);
  }
  return found;
}

std::vector<sys::Address> resolver_list() {
  std::vector<sys::Address> list;
  if (auto seam = seams::udp_resolvers()) {
    for (const std::string& text : *seam) {
      if (auto address = resolver_address(text)) list.push_back(*address);
    }
  } else {
    list = resolv_conf_servers();
    if (list.empty()) {
      for (std::string_view ip : kBuiltInResolvers) list.push_back(*sys::parse_address(ip, 53));
    }
  }
  if (list.size() > 2) list.resize(2);
  return list;
}

// One exchange; the records when the resolver gave a usable reply to this query.
std::optional<std::vector<dns::CnameRecord>> ask_resolver(const sys::Address& resolver, std::string_view key) {
  std::array<uint8_t, 2> id{};
  random_bytes(id);
  auto query = dns::build_query(key, static_cast<uint16_t>(id[0] << 8 | id[1]));
  if (!query) return std::nullopt;
  auto local = sys::parse_address(resolver.family() == AF_INET6 ? "::" : "0.0.0.0", 0);
  auto socket = sys::udp_bind(*local);
  if (!socket || !sys::udp_connect(*socket, resolver) || !sys::udp_send(*socket, *query)) return std::nullopt;
  std::array<uint8_t, 1500> buffer{};
  auto got = sys::udp_receive(*socket, buffer, timeouts().dns);
  if (!got) return std::nullopt;
  const dns::Bytes reply(buffer.data(), *got);
  // RFC 5452 §9.1: only a response to this identifier and this question counts.
  if (!dns::reply_answers(reply, *query)) return std::nullopt;
  return dns::read_cname_records(reply);
}

bool is_ip_literal(std::string_view host) { return sys::parse_address(host, 0).has_value(); }

std::vector<std::string> look_up_chain(const std::string& key, std::chrono::seconds& life) {
  life = kEmptyChainLife;
  if (key.empty() || is_ip_literal(key) || !dns::build_query(key, 0)) return {};
  for (const sys::Address& resolver : resolver_list()) {
    auto records = ask_resolver(resolver, key);
    if (!records) continue;
    uint32_t ttl = 0;
    auto chain = dns::follow_chain(key, *records, ttl);
    if (!chain.empty()) life = std::min<std::chrono::seconds>(std::chrono::seconds(ttl), kMaxChainLife);
    return chain;
  }
  return {};
}

}  // namespace

DnsStats dns_stats() { return {dns_lookup_count.load(), dns_lookup_nanos.load()}; }

namespace dns {

std::vector<std::string> cname_chain(std::string_view host) {
  const std::string key = base::to_ascii_lower(host);
  ChainCache& cache = chain_cache();
  {
    std::lock_guard guard(cache.lock);
    auto found = cache.entries.find(key);
    if (found != cache.entries.end() && wall_now() < found->second.expires) return found->second.chain;
  }
  const auto started = std::chrono::steady_clock::now();
  std::chrono::seconds life{};
  std::vector<std::string> chain = look_up_chain(key, life);
  const auto spent = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started);
  dns_lookup_count.fetch_add(1);
  dns_lookup_nanos.fetch_add(static_cast<uint64_t>(spent.count()));
  const auto expires = wall_now() + life;
  std::lock_guard guard(cache.lock);
  cache.entries.insert_or_assign(key, CachedChain{chain, expires});
  return chain;
}

}  // namespace dns
}  // namespace net
