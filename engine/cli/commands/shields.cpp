// shields --filters FILE... --page URL [--accept TEXT] [--dns ADDR:PORT] URL...:
// installs the filter lists, starts a document at the page URL, and checks each
// URL with its guessed request type; then the counts and the log.
#include "base/file.h"
#include "base/json.h"
#include "command.h"
#include "net/seams.h"
#include "net/shields.h"
#include "url/url.h"

namespace {

// Reads all filter lists and parses all URLs first, so a bad file or address ends the command
// before the filter engine is installed. The engine and then the page document are set in the net
// layer's shared state, which the checks read and the closing counts and log come from. Results
// gather in one string, a JSON line per URL and then a summary line, and are written once at the
// end.
constexpr const char* kShieldsUsage = "shields --filters FILE --page URL [--accept TEXT] [--dns ADDR:PORT] URL...";

// A missing text becomes a bare null, so it stays distinct from a text that is present but empty,
// which prints as "".
void append_optional_json(std::string& line, const std::optional<std::string>& text) {
  if (text) base::append_json_string(line, *text);
  else line += "null";
}

int run_shields(cli::Args args) {
  auto parsed = cli::parse_args(args, {"filters", "page", "accept", "dns"});
  if (!parsed) return cli::fail(parsed.error());
  const std::string* page = parsed->option("page");
  if (!page || !parsed->option("filters")) return cli::fail(std::string("usage: ") + kShieldsUsage);
  std::vector<std::string> lists;
  // The name and value pairs are walked directly because --filters may be repeated; the lists keep
  // their command-line order.
  for (const auto& [name, value] : parsed->options) {
    if (name == "dns") net::seams::set_udp_resolvers({value});
    if (name != "filters") continue;
    auto text = base::read_file(value);
    if (!text) return cli::fail(value + ": " + text.error());
    lists.push_back(std::move(*text));
  }
  auto page_url = url::parse(*page);
  if (!page_url) return cli::fail("--page: not a URL: " + *page);
  std::vector<url::Url> urls;
  for (const std::string& text : parsed->positional) {
    auto request = url::parse(text);
    if (!request) return cli::fail("not a URL: " + text);
    urls.push_back(std::move(*request));
  }
  // The views point into the strings held by lists, so lists must be complete before this line and
  // must stay unchanged while the views are in use.
  const std::vector<std::string_view> views(lists.begin(), lists.end());
  net::install_filter_engine(views);
  net::shields_set_document(*page_url);
  const std::string* accept = parsed->option("accept");
  std::string out;
  for (const url::Url& request : urls) {
    const net::RequestType type = net::guess_request_type(request, accept ? *accept : "");
    const auto blocked = net::shields_check(request, type);
    out += "{\"url\":";
    base::append_json_string(out, request.serialize());
    out += ",\"type\":";
    base::append_json_string(out, net::request_type_name(type));
    out += ",\"blocked\":";
    append_optional_json(out, blocked);
    out += "}\n";
  }
  // Read after the loop so that the checks above are included; one blocked and two allowed print
  // as [1,2].
  const net::ShieldsCounts counts = net::shields_counts();
  out += "{\"counts\":[" + std::to_string(counts.blocked) + "," + std::to_string(counts.allowed) + "],\"log\":[";
  bool first = true;
  for (const net::BlockedRequest& entry : net::shields_recent_blocks()) {
    if (!first) out += ',';
    first = false;
    out += "{\"url\":";
    base::append_json_string(out, entry.url);
    out += ",\"rule\":";
    base::append_json_string(out, entry.rule);
    out += ",\"type\":";
    base::append_json_string(out, entry.type);
    out += '}';
  }
  out += "]}\n";
  cli::write_stdout(out);
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("shields", kShieldsUsage, "check URLs against filter lists, with CNAME uncloaking", run_shields);
