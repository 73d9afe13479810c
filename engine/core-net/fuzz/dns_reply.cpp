// Any datagram is read by the UDP resolver's and the DNS-over-HTTPS client's
// readers without a crash or a read past its end; names stop after 64 steps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/dns.h"
#include "net/doh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const net::dns::Bytes message(data, size);
  for (size_t offset = 0; offset < size && offset < 64; ++offset) {
    if (auto name = net::dns::read_name(message, offset)) {
      // Each step adds at most one label of 63 bytes (191 when read as a plain length) and a dot,
      // each byte widened to at most 3 by U+FFFD.
      if (name->name.size() > 64 * (191 * 3 + 1)) std::abort();
    }
  }
  (void)net::dns::skip_questions(message);
  (void)net::dns::read_cname_records(message);
  (void)net::doh::read_addresses(message);
  (void)net::doh::reply_body(message);
  const uint8_t query[] = {0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 'a', 0, 0, 1, 0, 1};
  (void)net::dns::reply_answers(message, query);
  return 0;
}
