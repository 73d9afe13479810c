#pragma once
// A DNS responder on loopback UDP in a thread of the test: each query it
// receives is handed to `answer`, whose bytes (when not empty) go back.
#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/sys.h"

namespace loopback {

using DnsBytes = std::vector<uint8_t>;

class DnsResponder {
 public:
  using Answer = std::function<DnsBytes(const DnsBytes& query)>;
  explicit DnsResponder(Answer answer);
  ~DnsResponder();
  uint16_t port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  int queries() const { return queries_.load(); }

 private:
  net::sys::Socket socket_;
  uint16_t port_ = 0;
  Answer answer_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> queries_{0};
  std::thread thread_;
};

// Reply building for the tests: names as labels, records with a TTL.
struct DnsRecord {
  std::string owner;
  uint16_t type = 5;
  DnsBytes data;  // for CNAME: dns_name(target)
  uint32_t ttl = 300;
};
DnsBytes dns_name(const std::string& dotted);
// A reply to `query`: its identifier, QR set, its question, then the records.
DnsBytes dns_reply(const DnsBytes& query, const std::vector<DnsRecord>& records);

}  // namespace loopback
