// The pool of idle HTTP/1.1 connections and sending one request through it.
#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "base/env.h"
#include "base/hash.h"
#include "net/h2_bridge.h"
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

// One shared HTTP/2 connection per origin; each request holds its own reference.
struct H2Pool {
  std::mutex lock;
  std::unordered_map<OriginKey, h2::H2ConnectionRef, OriginKeyHash> open;
};

H2Pool& h2_pool() {
  static H2Pool pool;
  return pool;
}

h2::H2ConnectionRef find_h2(const OriginKey& key) {
  H2Pool& pool = h2_pool();
  std::lock_guard guard(pool.lock);
  auto found = pool.open.find(key);
  return found == pool.open.end() ? nullptr : found->second;
}

void forget_h2(const OriginKey& key, const h2::H2ConnectionRef& connection) {
  H2Pool& pool = h2_pool();
  h2::H2ConnectionRef dropped;  // released outside the lock: it may join the reader thread
  {
    std::lock_guard guard(pool.lock);
    auto found = pool.open.find(key);
    if (found != pool.open.end() && found->second == connection) {
      dropped = std::move(found->second);
      pool.open.erase(found);
    }
  }
}

// The first connection stored for the origin wins; a later one is released.
void keep_h2(const OriginKey& key, const h2::H2ConnectionRef& connection) {
  H2Pool& pool = h2_pool();
  std::lock_guard guard(pool.lock);
  pool.open.try_emplace(key, connection);
}

void trace_negotiated(std::string_view host, uint16_t port, bool h2) {
  if (!base::env_value_now("OMBRIX_H2_TRACE")) return;
  std::fprintf(stderr, "[h2] %.*s:%u negotiated %s\n", static_cast<int>(host.size()), host.data(), port,
               h2 ? "h2" : "http/1.1");
}

// A new connection whose server chose HTTP/2 by ALPN.
std::expected<Bytes, h2::H2Failure> send_on_new_h2(const OriginKey& key, TransportPtr transport,
                                                   std::span<const uint8_t> request) {
  // The reader thread waits on the socket and its wake-up handle; the short
  // time-out only bounds a read of a TLS record that arrives in pieces.
  if (auto set = transport->set_read_timeout(sys::Millis(2)); !set) {
    transport->close();
    return std::unexpected(h2::H2Failure{"h2 set timeout: " + set.error()});
  }
  auto connection = h2::start_h2_connection(std::move(transport));
  if (!connection) return std::unexpected(h2::H2Failure{"h2 mux start: " + connection.error()});
  auto response = send_h2(**connection, true, request);
  if (!response) return response;
  keep_h2(key, *connection);
  return response;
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

std::expected<Bytes, h2::H2Failure> send_h2(h2::H2Connection& connection, bool scheme_is_https,
                                            std::span<const uint8_t> request) {
  auto bridged = h2::bridge_request(request);
  if (!bridged) return std::unexpected(h2::H2Failure{bridged.error()});
  h2::H2Request h2_request{std::move(bridged->method), scheme_is_https ? "https" : "http",
                           std::move(bridged->authority), std::move(bridged->path), std::move(bridged->headers),
                           std::move(bridged->body)};
  auto response = h2::exchange_request(connection, h2_request);
  if (!response) return std::unexpected(std::move(response.error()));
  return h2::bridge_response(*response);
}

base::Result<Bytes> send(std::string_view host, uint16_t port, bool tls, std::span<const uint8_t> request) {
  const OriginKey key{std::string(host), port, tls};
  const bool head = is_head_request(request);

  // The origin's shared HTTP/2 connection; one that fails a request is dropped.
  // A request its server never processed goes on as if there had been none
  // (RFC 9113 §8.7); any other failure is the request's.
  bool unprocessed_once = false;
  if (tls) {
    if (h2::H2ConnectionRef shared = find_h2(key)) {
      auto response = send_h2(*shared, true, request);
      if (response) return std::move(*response);
      forget_h2(key, shared);
      if (!response.error().unprocessed && !response.error().unanswered) return base::fail(response.error().text);
      unprocessed_once = true;
    }
  }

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
  // Only the two bytes "h2" select HTTP/2; it is never spoken without TLS.
  const bool h2 = tls && (*transport)->alpn() == "h2";
  trace_negotiated(host, port, h2);
  if (h2) {
    auto response = send_on_new_h2(key, std::move(*transport), request);
    if (response) return std::move(*response);
    // Sent again once on one more new connection, never twice in all.
    if (!response.error().unprocessed || unprocessed_once) return base::fail(response.error().text);
    auto again = open_transport(host, port, tls);
    if (!again) return base::fail(again.error());
    if ((*again)->alpn() != "h2") {
      (*again)->close();
      return base::fail(response.error().text);
    }
    auto retried = send_on_new_h2(key, std::move(*again), request);
    if (!retried) return base::fail(retried.error().text);
    return std::move(*retried);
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
