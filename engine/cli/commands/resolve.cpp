// resolve NAME --server ADDR:PORT | --doh HOST=ADDR:PORT [--ca FILE]: the CNAME
// chain of NAME from one UDP resolver, or its IPv4 addresses over DNS over HTTPS.
#include <charconv>

#include "base/json.h"
#include "command.h"
#include "net/dns.h"
#include "net/doh.h"
#include "net/seams.h"
#include "net_options.h"

namespace {

// Looks up one name in one of two ways and prints a single JSON object, with either its CNAME
// chain or its addresses. The server or endpoint from the command line is installed through
// net::seams before the lookup, since the lookup calls themselves are not given it. The object
// grows in one string that is written last, so a bad option leaves no partial JSON on the output.
constexpr const char* kResolveUsage =
    "resolve NAME (--server ADDR:PORT | --doh HOST=ADDR:PORT) [--ca FILE] [--resolve HOST=ADDR] [--timeout SECONDS]";

// "ADDR:PORT" with a bracketed or plain address.
std::optional<std::pair<std::string, uint16_t>> split_address_port(std::string_view text) {
  // Splits at the last colon, because the address may hold colons of its own.
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  std::string_view address = text.substr(0, colon);
  const std::string_view digits = text.substr(colon + 1);
  unsigned port = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  // The port is parsed into an unsigned, wider than its final type, so 70000 is seen and refused
  // here and the cast to uint16_t below loses nothing.
  if (error != std::errc() || end != digits.data() + digits.size() || port == 0 || port > 65535) return std::nullopt;
  if (address.starts_with('[') && address.ends_with(']')) address = address.substr(1, address.size() - 2);
  if (!net::sys::parse_address(address, 0)) return std::nullopt;
  return std::pair{std::string(address), static_cast<uint16_t>(port)};
}

int run_resolve(cli::Args args) {
  auto parsed = cli::parse_args(args, {"server", "doh", cli::kNetOptionCa, cli::kNetOptionResolve,
                                       cli::kNetOptionTimeout});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() != 1) return cli::fail(std::string("usage: ") + kResolveUsage);
  const std::string& name = parsed->positional[0];
  const std::string* server = parsed->option("server");
  const std::string* doh = parsed->option("doh");
  // The two tests are equal when both options are given and when neither is, so this lets exactly
  // one through.
  if ((server == nullptr) == (doh == nullptr)) return cli::fail("resolve takes one of --server and --doh");
  if (auto applied = cli::apply_net_options(*parsed); !applied) return cli::fail(applied.error());

  std::string line = "{\"name\":";
  base::append_json_string(line, name);
  if (server) {
    // The split only checks the form; the resolver list receives the text as it was typed,
    // brackets included.
    if (!split_address_port(*server)) return cli::fail("--server expects ADDR:PORT, got " + *server);
    net::seams::set_udp_resolvers({*server});
    line += ",\"cname\":[";
    bool first = true;
    for (const std::string& target : net::dns::cname_chain(name)) {
      if (!first) line += ',';
      first = false;
      base::append_json_string(line, target);
    }
    line += "]}\n";
  } else {
    const size_t equals = doh->find('=');
    // The missing '=' is handled first, since npos + 1 would wrap to 0 and the whole text would be
    // read as an address. An empty host (equals is 0) is refused on the next line.
    auto endpoint = equals == std::string::npos ? std::nullopt : split_address_port(doh->substr(equals + 1));
    if (equals == 0 || !endpoint) return cli::fail("--doh expects HOST=ADDR:PORT, got " + *doh);
    net::seams::set_doh_endpoint({doh->substr(0, equals), endpoint->first, endpoint->second});
    // The endpoint stands in for the provider; the provider only has to be on.
    net::doh::set_provider(net::doh::DohProvider::kQuad9);
    auto addresses = net::doh::resolve(name, 443);
    line += ",\"addresses\":";
    // A failed lookup prints null and still returns 0, which keeps it apart from an empty list.
    if (!addresses) {
      line += "null";
    } else {
      line += '[';
      for (size_t i = 0; i < addresses->size(); ++i) {
        if (i) line += ',';
        const std::string text = (*addresses)[i].text();
        // Cuts the text at its last colon, so A:443 is printed as A.
        base::append_json_string(line, std::string_view(text).substr(0, text.rfind(':')));
      }
      line += ']';
    }
    line += "}\n";
  }
  cli::write_stdout(line);
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("resolve", kResolveUsage, "CNAME chain over UDP, or addresses over DNS over HTTPS", run_resolve);
