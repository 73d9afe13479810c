// The in-process settings tests use to point the network stack at loopback peers.
#include "net/seams.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "base/ascii.h"

namespace net {
namespace {

// Keeps process-wide overrides that the rest of the network stack asks for. Trust roots, host
// addresses, resolvers and the DoH endpoint share one mutex, and their getters hand out copies, so
// callers work on the result without the lock. The time-outs and the clock sit outside that mutex
// as atomic pointers, where null means the built-in default.
struct SeamState {
  std::mutex lock;
  std::vector<std::vector<uint8_t>> roots;
  std::map<std::string, std::string, std::less<>> hosts;  // lower-case host -> address
  std::optional<std::vector<std::string>> resolvers;
  std::optional<DohEndpoint> doh;
};

SeamState& seam_state() {
  static SeamState state;
  return state;
}

// Read on every connection, so kept apart from the lock: set once, before use.
std::atomic<const Timeouts*> seam_timeouts{nullptr};
std::atomic<seams::WallClockFn> seam_clock{nullptr};

// Both map_host and mapped_address build their key here, so an address stored for "LocalHost" is
// found when "localhost" is asked for.
std::string seam_host_key(std::string_view host) { return base::to_ascii_lower(host); }

}  // namespace

const Timeouts& timeouts() {
  static const Timeouts defaults;
  // The acquire load pairs with the release store in set_timeouts: a reader that sees the pointer
  // also sees the finished Timeouts behind it.
  const Timeouts* set = seam_timeouts.load(std::memory_order_acquire);
  return set ? *set : defaults;
}

std::chrono::system_clock::time_point wall_now() {
  const auto clock = seam_clock.load(std::memory_order_acquire);
  return clock ? clock() : std::chrono::system_clock::now();
}

namespace seams {

base::Result<void> add_trust_root_pem(std::string_view pem) {
  std::unique_ptr<BIO, decltype(&BIO_free)> input(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                  BIO_free);
  if (!input) return base::fail("out of memory");
  // Certificates gather here first and reach the shared list only after the loop, so a conversion
  // that fails adds none of them.
  std::vector<std::vector<uint8_t>> found;
  while (X509* cert = PEM_read_bio_X509(input.get(), nullptr, nullptr, nullptr)) {
    unsigned char* der = nullptr;
    // With a null der, OpenSSL allocates the output buffer itself, which is why it is freed below
    // once its bytes are copied.
    const int length = i2d_X509(cert, &der);
    X509_free(cert);
    if (length <= 0) return base::fail("bad certificate");
    found.emplace_back(der, der + length);
    OPENSSL_free(der);
  }
  if (found.empty()) return base::fail("no certificate in PEM text");
  auto& state = seam_state();
  std::lock_guard guard(state.lock);
  for (auto& der : found) state.roots.push_back(std::move(der));
  return {};
}

std::vector<std::vector<uint8_t>> extra_trust_roots() {
  auto& state = seam_state();
  std::lock_guard guard(state.lock);
  return state.roots;
}

void map_host(std::string_view host, std::string_view address) {
  auto& state = seam_state();
  std::lock_guard guard(state.lock);
  state.hosts[seam_host_key(host)] = std::string(address);
}

std::optional<std::string> mapped_address(std::string_view host) {
  auto& state = seam_state();
  std::lock_guard guard(state.lock);
  if (state.hosts.empty()) return std::nullopt;
  auto found = state.hosts.find(seam_host_key(host));
  if (found == state.hosts.end()) return std::nullopt;
  return found->second;
}

// An empty list is still a set value: udp_resolvers then returns an empty vector, not nullopt.
void set_udp_resolvers(std::vector<std::string> resolvers) {
  auto& state = seam_state();
  std::lock_guard guard(state.lock);
  state.resolvers = std::move(resolvers);
}

std::optional<std::vector<std::string>> udp_resolvers() {
  auto& state = seam_state();
  std::lock_guard guard(state.lock);
  return state.resolvers;
}

void set_doh_endpoint(DohEndpoint endpoint) {
  auto& state = seam_state();
  std::lock_guard guard(state.lock);
  state.doh = std::move(endpoint);
}

std::optional<DohEndpoint> doh_endpoint() {
  auto& state = seam_state();
  std::lock_guard guard(state.lock);
  return state.doh;
}

void set_timeouts(const Timeouts& value) {
  // Every value set stays for the life of the process, so readers need no lock.
  static std::mutex kept_lock;
  static std::deque<Timeouts> kept;
  std::lock_guard guard(kept_lock);
  // A deque's push_back leaves existing elements where they are, so references handed out earlier
  // by timeouts() stay valid.
  kept.push_back(value);
  seam_timeouts.store(&kept.back(), std::memory_order_release);
}

void set_clock(WallClockFn clock) { seam_clock.store(clock, std::memory_order_release); }

}  // namespace seams
}  // namespace net
