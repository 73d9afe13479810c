// Socket addresses and the system resolver.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cstring>

#include "net/sys.h"

namespace net::sys {

// Turns IP text and host names into socket addresses, and addresses back into text. resolve tries
// parse_address first, so an IP literal does not reach the system resolver; both set storage and
// length together, since socket calls take them as a pair. The accessors choose the layout of
// storage by its family, and port gives 0 for a family that is neither IPv4 nor IPv6.
uint16_t Address::port() const {
  if (family() == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(storage).sin_port);
  if (family() == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(storage).sin6_port);
  return 0;
}

std::string Address::text() const {
  char ip[INET6_ADDRSTRLEN] = {};
  if (family() == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(storage).sin_addr, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(port());
  }
  inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(storage).sin6_addr, ip, sizeof ip);
  // Brackets keep the port's colon apart from those of the address, as in [::1]:443.
  return "[" + std::string(ip) + "]:" + std::to_string(port());
}

std::optional<Address> parse_address(std::string_view ip, uint16_t port) {
  // inet_pton does not accept brackets, so "[::1]" is cut to "::1" first.
  if (ip.size() >= 2 && ip.front() == '[' && ip.back() == ']') ip = ip.substr(1, ip.size() - 2);
  // INET6_ADDRSTRLEN counts the terminating null, so at most 45 characters pass.
  if (ip.empty() || ip.size() >= INET6_ADDRSTRLEN) return std::nullopt;
  const std::string text(ip);
  Address address;
  auto& v4 = reinterpret_cast<sockaddr_in&>(address.storage);
  if (inet_pton(AF_INET, text.c_str(), &v4.sin_addr) == 1) {
    v4.sin_family = AF_INET;
    v4.sin_port = htons(port);
    address.length = sizeof(sockaddr_in);
    return address;
  }
  auto& v6 = reinterpret_cast<sockaddr_in6&>(address.storage);
  if (inet_pton(AF_INET6, text.c_str(), &v6.sin6_addr) == 1) {
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(port);
    address.length = sizeof(sockaddr_in6);
    return address;
  }
  return std::nullopt;
}

base::Result<std::vector<Address>> resolve(std::string_view host, uint16_t port) {
  if (auto literal = parse_address(host, port)) return std::vector<Address>{*literal};
  // A null byte inside the name would end it early in c_str(), and a different host would be
  // looked up.
  if (host.empty() || host.find('\0') != std::string_view::npos) return base::fail("empty host name");
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type, getaddrinfo would list the same address once per type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string name(host);
  const std::string service = std::to_string(port);
  if (int rc = getaddrinfo(name.c_str(), service.c_str(), &hints, &found); rc != 0) {
    // EAI_SYSTEM means the cause is in errno; other codes have their own texts.
    return base::fail(rc == EAI_SYSTEM ? error_text(errno) : gai_strerror(rc));
  }
  std::vector<Address> addresses;
  for (addrinfo* entry = found; entry; entry = entry->ai_next) {
    if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
    Address address;
    std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
    address.length = entry->ai_addrlen;
    addresses.push_back(address);
  }
  // The entries were copied by value above, so the list can go before the return.
  freeaddrinfo(found);
  return addresses;
}

std::string error_text(int error) {
  // The returned string copies the text before this buffer goes out of scope.
  char buffer[256];
  // The GNU strerror_r returns the text, which may not be `buffer`.
  return strerror_r(error, buffer, sizeof buffer);
}

}  // namespace net::sys
