// fetch URL... [--method M] [--header 'K: V']... [--body FILE] [--out FILE]
// [--netlog] [--parallel N] [--capsule-capture FILE] [--capsule-replay FILE]:
// fetches each URL through the network stack and prints one JSON line per
// response (status, URL, headers, body length and SHA-256), in URL order. A
// capture writes every response the network gave to FILE; a replay answers
// every request from FILE and sends nothing.
#include <atomic>
#include <charconv>
#include <mutex>
#include <optional>
#include <thread>

#include "base/file.h"
#include "base/float_text.h"
#include "base/json.h"
#include "capsule_file.h"
#include "command.h"
#include "net/capsule.h"
#include "net/fetch_pipeline.h"
#include "net/netlog.h"
#include "net_options.h"
#include "security/digest.h"

namespace {

// Fetches a list of URLs and prints one JSON line for each response, in argument order. Options
// are first turned into network settings, an optional script request and optional capture or
// replay state, all before the first request. One loop then takes responses either from a direct
// fetch or from a batch that worker threads filled. The first failure ends the loop, and the body
// file and the capture are written only when nothing failed. The network log is printed last, on
// failure too.
constexpr const char* kFetchUsage =
    "fetch URL... [--method M] [--header 'K: V']... [--body FILE] [--out FILE] [--netlog] [--parallel N] "
    "[--capsule-capture FILE] [--capsule-replay FILE] [--ca FILE] [--resolve HOST=ADDR] [--timeout SECONDS]";

// Upper bound on threads, since every requested worker is started even when there are fewer URLs
// than workers.
constexpr int kMaxParallel = 256;

std::string fetch_response_line(const net::FetchResponse& response) {
  std::string line = "{\"status\":" + std::to_string(response.status) + ",\"url\":";
  base::append_json_string(line, response.url.serialize());
  line += ",\"headers\":";
  cli::append_json_header_pairs(line, response.headers);
  // A view over the body bytes, not a copy; the length and the digest are both taken from it, so
  // binary bodies with zero bytes count in full.
  const std::string_view body(reinterpret_cast<const char*>(response.body.data()), response.body.size());
  const auto digest = security::sha256(body);
  line += ",\"body_bytes\":" + std::to_string(body.size()) + ",\"body_sha256\":\"" +
          security::hex_encode(security::ByteView(digest.data(), digest.size())) + "\"}\n";
  return line;
}

// Prints the whole log as one JSON line. Strings go through the JSON escaper, a missing error
// becomes null, and dropped tells the reader how many events the list lacks.
void print_fetch_netlog(const std::vector<net::netlog::NetlogEvent>& events, uint64_t dropped) {
  std::string line = "{\"netlog\":[";
  bool first = true;
  for (const net::netlog::NetlogEvent& event : events) {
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
  line += "],\"dropped\":" + std::to_string(dropped) + "}\n";
  cli::write_stdout(line);
}

// One URL's fetch: a script request with a fresh jar, else a document load
// with the given jar and cache.
base::Result<net::FetchResponse> fetch_one(const std::string& text, const net::FetchRequest* scripted,
                                           net::CookieJar& jar, net::HttpCache& cache) {
  auto url = url::parse(text);
  if (!url) return base::fail("bad url " + text);
  // A null pointer selects the document load. A script request gets an empty jar and ignores the
  // caller's jar and cache, so cookies do not carry from one URL to the next.
  if (scripted) {
    net::CookieJar fresh;
    return net::script_fetch(*url, *scripted, fresh);
  }
  return net::fetch_document(*url, jar, cache);
}

// One URL's outcome from a worker. The response is empty until a worker stores it, and slot 0
// stays empty because the caller fetches the first URL itself; the events are filled only when the
// log is on.
struct ParallelFetch {
  std::optional<base::Result<net::FetchResponse>> response;
  std::vector<net::netlog::NetlogEvent> events;
  uint64_t dropped = 0;
};

// URLs from index 1 on, on `threads` threads sharing the pool; each fetch
// starts from the jar the first fetch left, with a cache of its own.
std::vector<ParallelFetch> fetch_in_parallel(const std::vector<std::string>& urls, int threads,
                                             const net::FetchRequest* scripted, const net::CookieJar& jar,
                                             bool with_netlog) {
  // Sized once before any thread starts and never resized, so workers write to separate slots
  // without a lock.
  std::vector<ParallelFetch> results(urls.size());
  std::atomic<size_t> next{1};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      if (with_netlog) net::netlog::set_enabled(true);
      // The atomic increment hands out each index once. With 4 URLs and 2 threads the workers
      // share indexes 1, 2 and 3, then each draws a number of 4 or more and stops.
      for (size_t index; (index = next++) < urls.size();) {
        // A private copy, so cookies set by one parallel fetch cannot change another's jar.
        net::CookieJar own_jar = jar;
        net::HttpCache own_cache;
        results[index].response = fetch_one(urls[index], scripted, own_jar, own_cache);
        if (with_netlog) {
          // Events are saved and then cleared after each fetch, so the next URL this worker takes
          // does not report them again.
          results[index].events = net::netlog::events();
          results[index].dropped = net::netlog::dropped();
          net::netlog::clear();
        }
      }
    });
  }
  // The workers hold references to locals of this function, so all must be joined before it
  // returns.
  for (auto& worker : workers) worker.join();
  return results;
}

int run_fetch(cli::Args args) {
  auto parsed = cli::parse_args(args,
                                {"method", "header", "body", "out", "parallel", "capsule-capture", "capsule-replay",
                                 cli::kNetOptionCa, cli::kNetOptionResolve, cli::kNetOptionTimeout},
                                {"netlog"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.empty()) return cli::fail(std::string("usage: ") + kFetchUsage);
  if (auto applied = cli::apply_net_options(*parsed); !applied) return cli::fail(applied.error());
  int parallel = 0;
  if (const std::string* value = parsed->option("parallel")) {
    const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), parallel);
    // The parse must reach the end of the text, so "8x" is refused along with 0 and 257. Zero is
    // kept to mean that the option was not given.
    if (error != std::errc() || end != value->data() + value->size() || parallel < 1 || parallel > kMaxParallel) {
      return cli::fail("--parallel expects a number of threads from 1 to " + std::to_string(kMaxParallel) + ", got " +
                       *value);
    }
  }

  net::FetchRequest request;
  bool scripted = false;
  // Walks the options in sequence instead of looking them up by name, because --header may be
  // repeated. Any of the three names here turns every URL's fetch into a script request.
  for (const auto& [name, value] : parsed->options) {
    if (name == "method") {
      request.method = value;
      scripted = true;
    } else if (name == "header") {
      // Splits at the first colon only: "X-A: b:c" gives the name "X-A" and the value "b:c".
      // Blanks are stripped from the front of the value, and the name is taken as written.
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
  if (const std::string* file = parsed->option("capsule-replay")) {
    auto text = base::read_file(*file);
    if (!text) return cli::fail(text.error());
    auto map = cli::decode_capsule_file(*text);
    if (!map) return cli::fail(map.error());
    // Replay and capture both start before the first fetch, so no request runs ahead of them.
    net::capsule_replay_start(std::move(*map));
  }
  const std::string* capture = parsed->option("capsule-capture");
  if (capture) net::capsule_record_start();

  const std::vector<std::string>& urls = parsed->positional;
  net::CookieJar shared_jar;
  net::HttpCache cache;
  net::Bytes last_body;
  int status = 0;
  std::vector<ParallelFetch> later;
  // With --parallel the first URL goes alone, so that its connection exists
  // before the others share it.
  const size_t alone = parallel > 0 ? 1 : urls.size();
  for (size_t index = 0; index < urls.size(); ++index) {
    // A placeholder, since the result is declared before its source is known; both branches
    // replace it.
    base::Result<net::FetchResponse> response = base::fail("");
    if (index < alone) {
      response = fetch_one(urls[index], scripted ? &request : nullptr, shared_jar, cache);
    } else {
      // Runs once, at index 1, and fetches all remaining URLs before any of them is printed. If
      // the first URL fails, the loop has already ended and no thread is started. Later turns just
      // pick up their slot, which keeps the output in argument order.
      if (later.empty()) later = fetch_in_parallel(urls, parallel, scripted ? &request : nullptr, shared_jar, with_netlog);
      response = std::move(*later[index].response);
    }
    if (!response) {
      status = cli::fail(response.error());
      break;
    }
    cli::write_stdout(fetch_response_line(*response));
    // Overwritten on each turn, so --out receives the body of the last URL alone.
    last_body = std::move(response->body);
  }
  if (status == 0) {
    if (const std::string* out = parsed->option("out")) {
      const std::string_view body(reinterpret_cast<const char*>(last_body.data()), last_body.size());
      if (auto written = base::write_file(*out, body); !written) status = cli::fail(written.error());
    }
  }
  if (capture) {
    // The recording is taken even after a failure, but the file is written only if every fetch and
    // the --out write succeeded.
    const std::string file = cli::encode_capsule_file(net::capsule_record_take());
    if (status == 0)
      if (auto written = base::write_file(*capture, file); !written) status = cli::fail(written.error());
  }
  if (with_netlog) {
    // This thread's events come first, followed by those of the workers in URL order rather than
    // in order of time.
    auto events = net::netlog::events();
    uint64_t dropped = net::netlog::dropped();
    for (auto& fetched : later) {
      events.insert(events.end(), fetched.events.begin(), fetched.events.end());
      dropped += fetched.dropped;
    }
    print_fetch_netlog(events, dropped);
  }
  return status;
}

}  // namespace

// The same usage text serves the command table and the usage error, so a new option needs to be
// added there once.
OMBRIX_CLI_COMMAND("fetch", kFetchUsage,
                   "fetch URLs through the network stack; print status, URL, headers and body digest as JSON",
                   run_fetch);
