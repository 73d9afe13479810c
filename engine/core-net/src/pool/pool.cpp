// The pool of idle HTTP/1.1 connections and sending one request through it.
#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "base/env.h"
#include "base/hash.h"
#include "net/pool.h"

namespace net::pool {
namespace {

struct OriginKeyHash {
  size_t operator()(const OriginKey& key) const {
    // Randomly keyed, so hosts a page names cannot aim at one bucket.
    std::string text = key.host;
    text.push_back('\0');
    text += std::to_string(key.port);
    text.push_back(key.tls ? 's' : 'p');
    return static_cast<size_t>(base::keyed_hash_bytes(text));
  }
};

struct IdlePool {
  std::mutex lock;
  std::unordered_map<OriginKey, std::vector<TransportPtr>, OriginKeyHash> idle;
};

IdlePool& idle_pool() {
  static IdlePool pool;
  return pool;
}

TransportPtr take_idle(const OriginKey& key) {
  IdlePool& pool = idle_pool();
  std::lock_guard guard(pool.lock);
  auto found = pool.idle.find(key);
  if (found == pool.idle.end() || found->second.empty()) return nullptr;
  TransportPtr transport = std::move(found->second.back());
  found->second.pop_back();
  return transport;
}

// The request line's method is HEAD: its response has no body (RFC 9110 §9.3.2).
bool is_head_request(std::span<const uint8_t> request) {
  constexpr std::string_view kHead = "HEAD ";
  return request.size() >= kHead.size() &&
         std::equal(kHead.begin(), kHead.end(), reinterpret_cast<const char*>(request.data()));
}

base::Result<Bytes> finish_exchange(const OriginKey& key, TransportPtr transport, RawResponse response) {
  if (response.keep_alive) {
    give_back(key, std::move(transport));
  } else {
    transport->close();
  }
  return std::move(response.bytes);
}

}  // namespace

void give_back(const OriginKey& key, TransportPtr transport) {
  IdlePool& pool = idle_pool();
  {
    std::lock_guard guard(pool.lock);
    auto& list = pool.idle[key];
    if (list.size() < kIdlePerOrigin) {
      list.push_back(std::move(transport));
      return;
    }
  }
  transport->close();  // outside the lock
}

size_t idle_count(const OriginKey& key) {
  IdlePool& pool = idle_pool();
  std::lock_guard guard(pool.lock);
  auto found = pool.idle.find(key);
  return found == pool.idle.end() ? 0 : found->second.size();
}

base::Result<Bytes> send(std::string_view host, uint16_t port, bool tls, std::span<const uint8_t> request) {
  const OriginKey key{std::string(host), port, tls};
  const bool head = is_head_request(request);

  // A kept connection first; one that turns out dead is dropped for a new one.
  if (TransportPtr reused = take_idle(key)) {
    if (reused->write_all(request)) {
      auto response = read_raw_response(*reused, true, head);
      if (!response) {
        reused->close();
        return base::fail(response.error());
      }
      if (*response) return finish_exchange(key, std::move(reused), std::move(**response));
    }
    reused->close();
  }

  auto transport = open_transport(host, port, tls);
  if (!transport) return base::fail(transport.error());
  if (base::env_value_now("OMBRIX_H2_TRACE")) {
    std::fprintf(stderr, "[h2] %.*s:%u negotiated http/1.1\n", static_cast<int>(host.size()), host.data(), port);
  }
  if (auto written = (*transport)->write_all(request); !written) {
    (*transport)->close();
    return base::fail("write: " + written.error());
  }
  auto response = read_raw_response(**transport, false, head);
  if (!response) {
    (*transport)->close();
    return base::fail(response.error());
  }
  return finish_exchange(key, std::move(*transport), std::move(**response));
}

}  // namespace net::pool
