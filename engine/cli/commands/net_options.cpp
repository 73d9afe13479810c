// The network subcommands' shared options.
#include "net_options.h"

#include <charconv>
#include <cmath>

#include "net/seams.h"

namespace cli {

base::Result<void> apply_net_options(const ParsedArgs& parsed) {
  for (const auto& [name, value] : parsed.options) {
    if (name == kNetOptionCa) {
      auto pem = read_input(&value);
      if (!pem) return base::fail(pem.error());
      if (auto added = net::seams::add_trust_root_pem(*pem); !added) return base::fail("--ca " + value + ": " + added.error());
    } else if (name == kNetOptionResolve) {
      const size_t equals = value.find('=');
      if (equals == std::string::npos || equals == 0) return base::fail("--resolve expects HOST=ADDR, got " + value);
      net::seams::map_host(std::string_view(value).substr(0, equals), std::string_view(value).substr(equals + 1));
    } else if (name == kNetOptionTimeout) {
      double seconds = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
      if (error != std::errc() || end != value.data() + value.size() || !(seconds > 0) || seconds > 86400) {
        return base::fail("--timeout expects a positive number of seconds, got " + value);
      }
      const net::Millis limit(static_cast<int64_t>(std::ceil(seconds * 1000)));
      net::seams::set_timeouts({limit, limit, limit, limit, limit});
    }
  }
  return {};
}

}  // namespace cli
