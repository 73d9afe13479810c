// read-response [--out FILE] [FILE]: reads one raw HTTP/1.1 response and
// prints its status, headers and the digest of the decoded body as JSON.
#include "base/file.h"
#include "base/json.h"
#include "command.h"
#include "net/response_reader.h"
#include "security/digest.h"

namespace {

int run_read_response(cli::Args args) {
  auto parsed = cli::parse_args(args, {"out"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() > 1) return cli::fail("usage: read-response [--out FILE] [FILE]");
  auto input = cli::read_input(parsed->positional.empty() ? nullptr : &parsed->positional[0]);
  if (!input) return cli::fail(input.error());
  // The reader only copies the URL into its answer; the command has none of its own.
  static const url::Url kNoUrl = *url::parse("http://localhost/");
  auto response = net::read_response(
      std::span(reinterpret_cast<const uint8_t*>(input->data()), input->size()), kNoUrl);
  if (!response) return cli::fail(response.error());

  const std::string_view body(reinterpret_cast<const char*>(response->body.data()), response->body.size());
  if (const std::string* out = parsed->option("out")) {
    if (auto written = base::write_file(*out, body); !written) return cli::fail(written.error());
  }
  std::string line = "{\"status\":" + std::to_string(response->status) + ",\"headers\":[";
  for (size_t i = 0; i < response->headers.size(); ++i) {
    if (i) line += ',';
    line += '[';
    base::append_json_string(line, response->headers[i].first);
    line += ',';
    base::append_json_string(line, response->headers[i].second);
    line += ']';
  }
  const auto digest = security::sha256(body);
  line += "],\"body_bytes\":" + std::to_string(body.size()) + ",\"body_sha256\":\"" +
          security::hex_encode(security::ByteView(digest.data(), digest.size())) + "\"}\n";
  cli::write_stdout(line);
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("read-response", "read-response [--out FILE] [FILE]",
                   "read a raw HTTP/1.1 response; print status, headers and body digest as JSON",
                   run_read_response);
