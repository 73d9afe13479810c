// ws URL [--send TEXT]... [--send-file FILE]... [--expect N] [--wait MS]: opens a
// WebSocket, sends each text in order, and prints the text messages that
// arrive until N have come, the connection closes, or MS milliseconds pass.
#include <charconv>
#include <chrono>

#include "base/file.h"
#include "base/json.h"
#include "command.h"
#include "net/websocket.h"
#include "net_options.h"
#include "url/url.h"

namespace {

// Runs one WebSocket exchange from start to finish and reports it as JSON lines. Options are
// checked and files read before anything connects, so a bad argument costs no network traffic. All
// texts are then sent before the first read, and answers are gathered in one string that is
// written at the end; a failed send returns early and prints none of it.
constexpr const char* kWsUsage =
    "ws URL [--send TEXT]... [--send-file FILE]... [--expect N] [--wait MS] [--ca FILE] [--resolve HOST=ADDR] "
    "[--timeout SECONDS]";

// Accepts a value only when from_chars consumes the whole text: "12" gives 12, while "", "-1",
// "12x" and a number past 64 bits give none.
std::optional<uint64_t> ws_count(const std::string& text) {
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int run_ws(cli::Args args) {
  auto parsed = cli::parse_args(args, {"send", "send-file", "expect", "wait", cli::kNetOptionCa,
                                       cli::kNetOptionResolve, cli::kNetOptionTimeout});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() != 1) return cli::fail(std::string("usage: ") + kWsUsage);
  auto target = url::parse(parsed->positional[0]);
  if (!target) return cli::fail("not a URL: " + parsed->positional[0]);
  // Both options feed one list in a single pass, so --send and --send-file texts keep their order
  // relative to each other.
  std::vector<std::string> texts;
  for (const auto& [name, value] : parsed->options) {
    if (name == "send") texts.push_back(value);
    if (name != "send-file") continue;
    auto text = base::read_file(value);
    if (!text) return cli::fail(value + ": " + text.error());
    texts.push_back(std::move(*text));
  }
  // Without --expect, one answer per sent text is awaited, as from an echo server: three texts
  // make it 3.
  uint64_t expect = texts.size();
  uint64_t wait_ms = 2000;
  if (const std::string* value = parsed->option("expect")) {
    auto n = ws_count(*value);
    if (!n) return cli::fail("--expect expects a count, got " + *value);
    expect = *n;
  }
  if (const std::string* value = parsed->option("wait")) {
    auto n = ws_count(*value);
    // The limit is one day, 24 * 60 * 60 * 1000 ms.
    if (!n || *n > 86400000) return cli::fail("--wait expects milliseconds, got " + *value);
    wait_ms = *n;
  }
  if (auto applied = cli::apply_net_options(*parsed); !applied) return cli::fail(applied.error());

  auto socket = net::WebSocket::connect(*target);
  if (!socket) return cli::fail(socket.error());
  // Short reads bring the loop back to its deadline check even when the server stays silent.
  socket->set_read_timeout(std::chrono::milliseconds(150));
  for (const std::string& text : texts) {
    if (auto sent = socket->send_text(text); !sent) return cli::fail(sent.error());
  }
  // The wait starts after the last send, so connecting and sending do not use it up.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  uint64_t received = 0;
  bool closed = false;
  std::string out;
  while (received < expect && std::chrono::steady_clock::now() < deadline) {
    const net::WsRead read = socket->read_message();
    if (read.kind == net::WsRead::Kind::Closed) {
      closed = true;
      break;
    }
    // Results that are neither text nor a close are not counted; the loop just checks its limits
    // again.
    if (read.kind != net::WsRead::Kind::Text) continue;
    ++received;
    out += "{\"text\":";
    base::append_json_string(out, read.text);
    out += "}\n";
  }
  out += closed ? "{\"end\":\"closed\"}\n" : "{\"end\":\"timeout\"}\n";
  cli::write_stdout(out);
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("ws", kWsUsage, "exchange text messages over a WebSocket", run_ws);
