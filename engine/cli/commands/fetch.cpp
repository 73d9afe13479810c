// fetch URL... [--method M] [--header 'K: V']... [--body FILE] [--out FILE]
// [--netlog]: fetches each URL through the network stack and prints one JSON
// line per response (status, URL, headers, body length and SHA-256).
#include "base/file.h"
#include "base/float_text.h"
#include "base/json.h"
#include "command.h"
#include "net/fetch_pipeline.h"
#include "net/netlog.h"
#include "net_options.h"
#include "security/digest.h"

namespace {

constexpr const char* kFetchUsage =
    "fetch URL... [--method M] [--header 'K: V']... [--body FILE] [--out FILE] [--netlog] [--ca FILE] "
    "[--resolve HOST=ADDR] [--timeout SECONDS]";

std::string fetch_response_line(const net::FetchResponse& response) {
  std::string line = "{\"status\":" + std::to_string(response.status) + ",\"url\":";
  base::append_json_string(line, response.url.serialize());
  line += ",\"headers\":[";
  for (size_t i = 0; i < response.headers.size(); ++i) {
    if (i) line += ',';
    line += '[';
    base::append_json_string(line, response.headers[i].first);
    line += ',';
    base::append_json_string(line, response.headers[i].second);
    line += ']';
  }
  const std::string_view body(reinterpret_cast<const char*>(response.body.data()), response.body.size());
  const auto digest = security::sha256(body);
  line += "],\"body_bytes\":" + std::to_string(body.size()) + ",\"body_sha256\":\"" +
          security::hex_encode(security::ByteView(digest.data(), digest.size())) + "\"}\n";
  return line;
}

void print_fetch_netlog() {
  std::string line = "{\"netlog\":[";
  bool first = true;
  for (const net::netlog::NetlogEvent& event : net::netlog::events()) {
    if (!first) line += ',';
    first = false;
    line += "{\"method\":";
    base::append_json_string(line, event.method);
    line += ",\"url\":";
    base::append_json_string(line, event.url);
    line += ",\"status\":" + std::to_string(event.status) + ",\"bytes\":" + std::to_string(event.bytes) +
            ",\"type\":";
    base::append_json_string(line, event.content_type);
    line += ",\"ms\":" + base::format_f64(event.ms) + ",\"cached\":" + (event.cached ? "true" : "false") +
            ",\"error\":";
    if (event.error) {
      base::append_json_string(line, *event.error);
    } else {
      line += "null";
    }
    line += ",\"seq\":" + std::to_string(event.seq) + "}";
  }
  line += "],\"dropped\":" + std::to_string(net::netlog::dropped()) + "}\n";
  cli::write_stdout(line);
}

int run_fetch(cli::Args args) {
  auto parsed = cli::parse_args(args,
                                {"method", "header", "body", "out", cli::kNetOptionCa, cli::kNetOptionResolve,
                                 cli::kNetOptionTimeout},
                                {"netlog"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.empty()) return cli::fail(std::string("usage: ") + kFetchUsage);
  if (auto applied = cli::apply_net_options(*parsed); !applied) return cli::fail(applied.error());

  net::FetchRequest request;
  bool scripted = false;
  for (const auto& [name, value] : parsed->options) {
    if (name == "method") {
      request.method = value;
      scripted = true;
    } else if (name == "header") {
      const size_t colon = value.find(':');
      if (colon == std::string::npos) return cli::fail("--header expects 'K: V', got " + value);
      std::string_view header_value = std::string_view(value).substr(colon + 1);
      while (!header_value.empty() && (header_value.front() == ' ' || header_value.front() == '\t')) {
        header_value.remove_prefix(1);
      }
      request.headers.emplace_back(value.substr(0, colon), std::string(header_value));
      scripted = true;
    } else if (name == "body") {
      auto body = cli::read_input(&value);
      if (!body) return cli::fail(body.error());
      request.body = net::Bytes(body->begin(), body->end());
      scripted = true;
    }
  }
  const bool with_netlog = parsed->has_flag("netlog");
  if (with_netlog) net::netlog::set_enabled(true);

  net::CookieJar shared_jar;
  net::HttpCache cache;
  net::Bytes last_body;
  int status = 0;
  for (const std::string& text : parsed->positional) {
    auto url = url::parse(text);
    if (!url) {
      status = cli::fail("bad url " + text);
      break;
    }
    base::Result<net::FetchResponse> response = base::fail("");
    if (scripted) {
      net::CookieJar fresh;
      response = net::script_fetch(*url, request, fresh);
    } else {
      response = net::fetch_document(*url, shared_jar, cache);
    }
    if (!response) {
      status = cli::fail(response.error());
      break;
    }
    cli::write_stdout(fetch_response_line(*response));
    last_body = std::move(response->body);
  }
  if (status == 0) {
    if (const std::string* out = parsed->option("out")) {
      const std::string_view body(reinterpret_cast<const char*>(last_body.data()), last_body.size());
      if (auto written = base::write_file(*out, body); !written) status = cli::fail(written.error());
    }
  }
  if (with_netlog) print_fetch_netlog();
  return status;
}

}  // namespace

OMBRIX_CLI_COMMAND("fetch", kFetchUsage,
                   "fetch URLs through the network stack; print status, URL, headers and body digest as JSON",
                   run_fetch);
