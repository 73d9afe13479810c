// Port blocking (Fetch §2.9 "bad port", §4.1 main fetch step 7): a load of
// an HTTP(S) or WebSocket URL to a port of another protocol that browsers
// keep pages away from fails as a network error before any connection is
// made, so a page cannot speak to a mail, FTP or IRC server through one.
#include <algorithm>
#include <array>

#include "js/page_fetch.h"
#include "url/url.h"

namespace js {

namespace {

// Fetch §2.9's table, in ascending order.
constexpr auto kBadPorts = std::to_array<uint16_t>({
    0,    1,    7,    9,    11,   13,   15,   17,   19,   20,   21,   22,   23,   25,   37,   42,   43,
    53,   69,   77,   79,   87,   95,   101,  102,  103,  104,  109,  110,  111,  113,  115,  117,  119,
    123,  135,  137,  139,  143,  161,  179,  389,  427,  465,  512,  513,  514,  515,  526,  530,  531,
    532,  540,  548,  554,  556,  563,  587,  601,  636,  989,  990,  993,  995,  1719, 1720, 1723, 2049,
    3659, 4045, 4190, 5060, 5061, 6000, 6566, 6665, 6666, 6667, 6668, 6669, 6679, 6697, 10080,
});
static_assert(std::is_sorted(kBadPorts.begin(), kBadPorts.end()));

}  // namespace

bool is_bad_port(uint16_t port) { return std::binary_search(kBadPorts.begin(), kBadPorts.end(), port); }

bool request_port_blocked(const url::Url& target) {
  // A WebSocket URL is fetched as its HTTP(S) counterpart (WebSockets §3.1).
  const std::string_view scheme = target.scheme;
  if (scheme != "http" && scheme != "https" && scheme != "ws" && scheme != "wss") return false;
  return target.port && is_bad_port(*target.port);
}

}  // namespace js
