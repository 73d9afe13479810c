// tls-probe HOST:PORT [--name NAME] [--config pool|doh|ws]: one TLS handshake
// with one of the network stack's configurations; prints the negotiated ALPN
// protocol, version and cipher suite as JSON.
#include <charconv>

#include "base/json.h"
#include "command.h"
#include "net/pool.h"
#include "net/seams.h"
#include "net/tls.h"
#include "net/transport.h"
#include "net_options.h"

namespace {

// Makes one connection, runs a TLS handshake over it with the chosen configuration and prints what
// was negotiated. The network options must be applied before anything else touches the network,
// because the later calls take them from shared state and not as arguments. Each step returns an
// error that ends the command, so the JSON line appears only after a completed handshake.
constexpr const char* kTlsProbeUsage =
    "tls-probe HOST:PORT [--name NAME] [--config pool|doh|ws] [--ca FILE] [--resolve HOST=ADDR] [--timeout SECONDS]";

// An unknown name is an error, not a fall back to the default; the caller supplies "pool" when the
// option is missing.
base::Result<net::TlsConfigRef> tls_probe_config(std::string_view which) {
  if (which == "pool") return net::pool::tls_config();
  if (which == "doh") {
    auto config = net::doh::tls_config();
    // This configuration can come back empty, so it is turned into an error here, before the
    // caller dereferences it.
    if (!config) return base::fail("tls provider: the resolver's configuration did not build");
    return config;
  }
  if (which == "ws") return net::websocket_tls_config();
  return base::fail("--config expects pool, doh or ws");
}

int run_tls_probe(cli::Args args) {
  auto parsed = cli::parse_args(args, {"name", "config", cli::kNetOptionCa, cli::kNetOptionResolve,
                                       cli::kNetOptionTimeout});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() != 1) return cli::fail(std::string("usage: ") + kTlsProbeUsage);
  if (auto applied = cli::apply_net_options(*parsed); !applied) return cli::fail(applied.error());

  // HOST:PORT, the host possibly a bracketed IPv6 address.
  const std::string& target = parsed->positional[0];
  // The last colon is the separator because a bracketed IPv6 host has colons of its own; the
  // brackets stay part of host.
  const size_t colon = target.rfind(':');
  uint16_t port = 0;
  // Parsing must stop exactly at the end of the text, so "host:443x" is refused. An empty port
  // needs its own test: with no characters to read, from_chars also stops at the end.
  if (colon == std::string::npos || colon == 0 ||
      std::from_chars(target.data() + colon + 1, target.data() + target.size(), port).ptr !=
          target.data() + target.size() ||
      colon + 1 == target.size()) {
    return cli::fail("expected HOST:PORT, got " + target);
  }
  const std::string host = target.substr(0, colon);
  const std::string* name = parsed->option("name");
  const std::string* which = parsed->option("config");

  auto config = tls_probe_config(which ? *which : "pool");
  if (!config) return cli::fail(config.error());
  auto socket = net::pool::connect_origin(host, port);
  if (!socket) return cli::fail(socket.error());
  // The socket is moved into the transport. The TLS name may differ from the host connected to, so
  // a server can be reached at one place and asked for under another name.
  auto transport = net::tls_transport(std::move(*socket), **config, name ? *name : host, net::timeouts().io);
  if (!transport) return cli::fail(transport.error());

  const auto info = net::tls_session_info(**transport);
  std::string line = "{\"alpn\":";
  base::append_json_string(line, info.alpn);
  line += ",\"version\":";
  base::append_json_string(line, info.version);
  line += ",\"cipher\":";
  base::append_json_string(line, info.cipher);
  line += "}\n";
  cli::write_stdout(line);
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("tls-probe", kTlsProbeUsage,
                   "run one TLS handshake with a network configuration; print ALPN, version and cipher as JSON",
                   run_tls_probe);
