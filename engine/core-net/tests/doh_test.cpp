// DNS over HTTPS: provider choice, reply reading, and lookups against a
// python TLS server on loopback.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "dns_responder.h"
#include "loopback.h"
#include "net/doh.h"
#include "net/seams.h"

namespace {

using net::doh::DohProvider;
using Ipv4 = std::array<uint8_t, 4>;
using loopback::DnsBytes;

// A view, not a copy: the text must outlive the span.
std::span<const uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Restores OMBRIX_DOH as it was.
struct DohSwitch {
  // No value means the variable was unset, which the destructor restores by unsetting it. The text
  // is copied because setenv may invalidate the pointer getenv returned.
  std::optional<std::string> saved;
  DohSwitch() {
    if (const char* value = getenv("OMBRIX_DOH")) saved = value;
  }
  ~DohSwitch() {
    if (saved) setenv("OMBRIX_DOH", saved->c_str(), 1);
    else unsetenv("OMBRIX_DOH");
  }
};

// Provider names are found inside the text without regard to case, so a full URL works. "google
// quad9" gives Quad9, so the order in the text does not decide. The second half shows that the
// environment variable, when set, overrides set_provider.
TEST(DohProviderChoice, ParsesSettingsAndHonoursTheSwitch) {
  EXPECT_EQ(net::doh::parse_provider("Quad9"), DohProvider::kQuad9);
  EXPECT_EQ(net::doh::parse_provider("https://CloudFlare-dns.com/"), DohProvider::kCloudflare);
  EXPECT_EQ(net::doh::parse_provider("google quad9"), DohProvider::kQuad9);
  EXPECT_EQ(net::doh::parse_provider("mullvad"), DohProvider::kMullvad);
  EXPECT_EQ(net::doh::parse_provider("nothing"), DohProvider::kOff);

  DohSwitch keep;
  unsetenv("OMBRIX_DOH");
  net::doh::set_provider(DohProvider::kGoogle);
  EXPECT_EQ(net::doh::current_provider(), DohProvider::kGoogle);
  // The stored provider is Google throughout this table. "yes" therefore shows that an unknown
  // value switches the lookup off instead of falling back to the stored choice.
  const std::pair<const char*, DohProvider> cases[] = {{"CF", DohProvider::kCloudflare}, {"1", DohProvider::kQuad9},
                                                       {"On", DohProvider::kQuad9},      {"yes", DohProvider::kOff},
                                                       {"", DohProvider::kOff},          {"google", DohProvider::kGoogle}};
  for (const auto& [value, expected] : cases) {
    setenv("OMBRIX_DOH", value, 1);
    EXPECT_EQ(net::doh::current_provider(), expected) << value;
  }
  unsetenv("OMBRIX_DOH");
  net::doh::set_provider(DohProvider::kOff);
  // Off: nothing, at once, for any host; literals never.
  EXPECT_FALSE(net::doh::resolve("off.test", 443));
  // With a provider switched on, these refusals come from the host itself and not from the off
  // setting tested above.
  net::doh::set_provider(DohProvider::kQuad9);
  EXPECT_FALSE(net::doh::resolve("127.0.0.1", 443));
  EXPECT_FALSE(net::doh::resolve("::1", 443));
  EXPECT_FALSE(net::doh::resolve("", 443));
  net::doh::set_provider(DohProvider::kOff);
}

// Content-Length can only shorten the body: 3 cuts "abcdef" to "abc", while +9 exceeds the six
// bytes present and leaves them whole. A negative or overflowing length is ignored, not treated as
// an error. A status other than 200, or a head without its blank line, gives no body.
TEST(DohReply, TakesTheBodyOfA200CutToItsLength) {
  struct Case {
    std::string reply;
    std::optional<std::string> body;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef", "abc"},
      {"HTTP/1.1 200 OK\r\ncontent-LENGTH: +9\r\n\r\nabcdef", "abcdef"},
      {"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nabc", "abc"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\nabc", "abc"},
      {"HTTP/1.1 200\r\n\r\nxyz", "xyz"},
      {"HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nabc", std::nullopt},
      {"HTTP/1.1 20 OK\r\n\r\nabc", std::nullopt},
      {"HTTP/1.1\r\n\r\nabc", std::nullopt},
      {"HTTP/1.1 200 OK\r\n", std::nullopt},
      {"abc", std::nullopt},
  };
  for (const Case& c : cases) {
    auto body = net::doh::reply_body(bytes_of(c.reply));
    if (!c.body) {
      EXPECT_FALSE(body) << c.reply;
      continue;
    }
    ASSERT_TRUE(body) << c.reply;
    EXPECT_EQ(std::string(body->begin(), body->end()), *c.body);
  }
}

// Distinguishes a readable reply without usable addresses, which gives an empty list, from a
// damaged one, which gives no value. The CNAME and the A record with three data bytes are skipped,
// and the remaining addresses keep their order.
TEST(DohReply, ReadsEveryARecordAndRefusesCutOnes) {
  auto query = *net::dns::build_query("h.test", 0);
  const loopback::DnsRecord cname{"h.test", 5, loopback::dns_name("t.test")};
  const loopback::DnsRecord a1{"t.test", 1, {10, 1, 2, 3}};
  const loopback::DnsRecord a2{"t.test", 1, {10, 1, 2, 4}};
  const loopback::DnsRecord odd{"t.test", 1, {1, 2, 3}};
  const loopback::DnsRecord aaaa{"t.test", 28, DnsBytes(16, 1)};
  auto read = [&](const std::vector<loopback::DnsRecord>& records) {
    return net::doh::read_addresses(loopback::dns_reply(query, records));
  };
  EXPECT_EQ(read({cname, a1, odd, a2}), (std::vector<Ipv4>{{10, 1, 2, 3}, {10, 1, 2, 4}}));
  EXPECT_EQ(read({aaaa}), std::vector<Ipv4>{});
  DnsBytes cut = loopback::dns_reply(query, {a1});
  // The record still announces four data bytes but only three remain.
  cut.pop_back();
  EXPECT_FALSE(net::doh::read_addresses(cut));
  // Fewer records than counted: a record starting at the end is unreadable.
  DnsBytes missing = loopback::dns_reply(query, {a1});
  // Byte 7 is the low byte of the answer count, so the header now promises two records and holds
  // one.
  missing[7] = 2;
  EXPECT_FALSE(net::doh::read_addresses(missing));
  // One byte short of a DNS header.
  EXPECT_FALSE(net::doh::read_addresses(DnsBytes(11, 0)));
}

// Handles one connection at a time; a failed one, such as a bare TCP connect without a TLS
// handshake, is closed and the loop goes on. The part of the first label after its last dash picks
// the mode. "short" sends seven bytes beyond Content-Length, which the client must cut off, and
// "404" sends a valid answer under a failing status. The default answer is a CNAME to "cdn." plus
// a pointer to the question's name at offset 12, then an A record for that target. The raw string
// passes the backslash escapes to Python unchanged.
constexpr const char* kDohPeer = R"PY(
import socket, ssl, struct, sys
port, cert, key = int(sys.argv[1]), sys.argv[2], sys.argv[3]
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(cert, key)
srv = socket.socket()
srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(("127.0.0.1", port))
srv.listen(16)
def record(owner, rtype, data):
    return owner + struct.pack(">HHIH", rtype, 1, 60, len(data)) + data
while True:
    conn, _ = srv.accept()
    conn.settimeout(5)
    try:
        s = ctx.wrap_socket(conn, server_side=True)
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = s.recv(4096)
            if not chunk:
                raise EOFError()
            data += chunk
        head, body = data.split(b"\r\n\r\n", 1)
        length = [int(l.split(b":")[1]) for l in head.split(b"\r\n") if l.lower().startswith(b"content-length")][0]
        while len(body) < length:
            body += s.recv(4096)
        q = body[:length]
        end = 12
        while q[end] != 0:
            end += 1 + q[end]
        question = q[12:end + 5]
        mode = q[13:13 + q[12]].decode().split("-")[-1]  # doh-MODE.test
        if mode == "aaaa":
            records = [record(b"\xc0\x0c", 28, bytes(16))]
        else:
            records = [record(b"\xc0\x0c", 5, b"\x03cdn\xc0\x0c"), record(b"\x03cdn\xc0\x0c", 1, bytes([10, 1, 2, 3]))]
        answer = q[:2] + b"\x81\x80" + struct.pack(">HHHH", 1, len(records), 0, 0) + question + b"".join(records)
        status = b"404 Not Found" if mode == "404" else b"200 OK"
        extra = b"\x00" * 7 if mode == "short" else b""
        s.sendall(b"HTTP/1.1 " + status + b"\r\nContent-Type: application/dns-message\r\nContent-Length: " +
                  str(len(answer)).encode() + b"\r\nConnection: close\r\n\r\n" + answer + extra)
        with open(sys.argv[4], "a") as log:
            log.write(head.decode().split("\r\n")[1] + "\n")
        try:
            s.unwrap()
        except Exception:
            pass
        s.close()
    except Exception:
        conn.close()
)PY";

TEST(DohLookup, AsksTheEndpointOverTlsAndCachesAnswers) {
  // Must come before the first TLS use, because it adds the test CA to the trust roots.
  const loopback::TestPki& pki = loopback::test_pki();
  loopback::TempDir dir;
  {
    // The temporary stream is closed at the end of the statement, so the script is complete on
    // disk before Python opens it.
    std::ofstream(dir.file("peer.py")) << kDohPeer;
  }
  DohSwitch keep;
  unsetenv("OMBRIX_DOH");
  net::doh::set_provider(DohProvider::kCloudflare);
  struct Case {
    const char* mode;
    const char* host;
    bool answers;
  } cases[] = {{"ok", "DOH-ok.test", true}, {"short", "doh-short.test", true}, {"404", "doh-404.test", false},
               {"aaaa", "doh-aaaa.test", false}};
  const uint16_t port = loopback::free_port();
  // Declared after dir and so destroyed before it: the process is stopped before its script and
  // log are removed, even when an ASSERT returns early.
  loopback::Peer peer;
  ASSERT_TRUE(peer.start({"python3", dir.file("peer.py"), std::to_string(port), pki.server_cert, pki.server_key,
                          dir.file("log")},
                         port));
  // Connections go to loopback while the request names a.test, the name the server certificate was
  // made for.
  net::seams::set_doh_endpoint({"a.test", "127.0.0.1", port});
  for (const Case& c : cases) {
    auto found = net::doh::resolve(c.host, 8443);
    if (!c.answers) {
      // The 404 reply carries a good address, so only its status can cause the refusal; the aaaa
      // reply is well formed but has no A record.
      EXPECT_FALSE(found) << c.mode;
      continue;
    }
    ASSERT_TRUE(found) << c.mode;
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ((*found)[0].text(), "10.1.2.3:8443");
    // Cached, whatever the provider now is (but not while it is off).
    net::doh::set_provider(DohProvider::kGoogle);
    // The port comes from the caller and is not part of the cached answer: 8443 before, 80 now,
    // for the same address.
    auto again = net::doh::resolve(c.host, 80);
    ASSERT_TRUE(again) << c.mode;
    EXPECT_EQ((*again)[0].text(), "10.1.2.3:80");
    net::doh::set_provider(DohProvider::kCloudflare);
  }
  peer.stop();
  // With the peer gone, only the cache can answer. The first lookup used "DOH-ok.test", so this
  // also shows that the cache ignores case.
  auto cached = net::doh::resolve("doh-ok.test", 1);
  ASSERT_TRUE(cached);
  EXPECT_EQ((*cached)[0].text(), "10.1.2.3:1");
  // DohSwitch restores only the environment variable; the stored provider is process-wide and must
  // be reset here for later tests.
  net::doh::set_provider(DohProvider::kOff);
  std::ifstream log(dir.file("log"));
  std::string line;
  // The peer logs the first header after the request line, so this checks that Host is sent first
  // and carries the endpoint's name, not its address.
  std::getline(log, line);
  EXPECT_EQ(line, "Host: a.test");
}

}  // namespace
