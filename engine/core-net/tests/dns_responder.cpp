/*
 * Serves a loopback UDP socket from one background thread that polls in short slices, so the
 * destructor's stop flag is soon noticed. The callback runs on that thread, so state it shares
 * with the test needs a lock or must stay unchanged while a query is in flight. dns_name and
 * dns_reply produce the wire bytes a callback can return, by patching a copy of the query and
 * appending records.
 */
#include "dns_responder.h"

#include <poll.h>

namespace loopback {

DnsResponder::DnsResponder(Answer answer) : answer_(std::move(answer)) {
  auto bound = net::sys::udp_bind(*net::sys::parse_address("127.0.0.1", 0));
  if (!bound) throw std::runtime_error(bound.error());
  socket_ = std::move(*bound);
  net::sys::Address local;
  local.length = sizeof local.storage;
  // Port 0 let the kernel choose, so the real port is read back before the thread starts.
  getsockname(socket_.fd(), reinterpret_cast<sockaddr*>(&local.storage), &local.length);
  port_ = local.port();
  thread_ = std::thread([this] {
    while (!stopping_) {
      pollfd waiter{socket_.fd(), POLLIN, 0};
      // A timeout and an error both lead back to the stop check.
      if (poll(&waiter, 1, 20) <= 0) continue;
      uint8_t buffer[1500];
      sockaddr_storage from{};
      socklen_t from_length = sizeof from;
      const ssize_t n =
          recvfrom(socket_.fd(), buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &from_length);
      if (n <= 0) continue;
      // Counted before answering, so queries left without a reply count too.
      ++queries_;
      const DnsBytes reply = answer_(DnsBytes(buffer, buffer + n));
      if (!reply.empty()) {
        sendto(socket_.fd(), reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), from_length);
      }
    }
  });
}

DnsResponder::~DnsResponder() {
  stopping_ = true;
  thread_.join();
}

// "a.b" becomes 1 'a' 1 'b' 0. Labels must stay within 63 bytes, since larger length bytes have
// another meaning in DNS.
DnsBytes dns_name(const std::string& dotted) {
  DnsBytes out;
  size_t start = 0;
  while (start < dotted.size()) {
    size_t dot = dotted.find('.', start);
    if (dot == std::string::npos) dot = dotted.size();
    out.push_back(static_cast<uint8_t>(dot - start));
    out.insert(out.end(), dotted.begin() + static_cast<ptrdiff_t>(start), dotted.begin() + static_cast<ptrdiff_t>(dot));
    start = dot + 1;
  }
  out.push_back(0);
  return out;
}

DnsBytes dns_reply(const DnsBytes& query, const std::vector<DnsRecord>& records) {
  // Copying the query keeps its identifier and leaves the question at offset 12, where compression
  // pointers can refer to it. The query must hold at least the 12 header bytes.
  DnsBytes out(query.begin(), query.end());
  out[2] = 0x81;
  out[3] = 0x80;
  out[6] = static_cast<uint8_t>(records.size() >> 8);
  out[7] = static_cast<uint8_t>(records.size());
  for (const DnsRecord& record : records) {
    const DnsBytes owner = dns_name(record.owner);
    out.insert(out.end(), owner.begin(), owner.end());
    const uint32_t ttl = record.ttl;
    // Type, class IN, TTL and data length, high byte first: a TTL of 300 is written as 0, 0, 1,
    // 44.
    out.insert(out.end(), {static_cast<uint8_t>(record.type >> 8), static_cast<uint8_t>(record.type), 0, 1,
                           static_cast<uint8_t>(ttl >> 24), static_cast<uint8_t>(ttl >> 16),
                           static_cast<uint8_t>(ttl >> 8), static_cast<uint8_t>(ttl),
                           static_cast<uint8_t>(record.data.size() >> 8), static_cast<uint8_t>(record.data.size())});
    out.insert(out.end(), record.data.begin(), record.data.end());
  }
  return out;
}

}  // namespace loopback
