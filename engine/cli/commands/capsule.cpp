// capture, replay, receipt and capsule-dump: a page rendered into a capsule
// with a sealed receipt, the capsule rendered again from its own responses,
// and the capsule's receipt text and decoded fields. Capture and replay draw
// exactly as `render` does (its font set, its GPU blur), so that the PNG of
// `render` at the same width holds the pixels the receipt seals.
#if __has_include("shot/capsule_capture.h")
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/json.h"
#include "command.h"
#include "commands/capsule_file.h"
#include "commands/net_options.h"
#include "commands/page_target.h"
#include "commands/pixel_output.h"
#include "security/digest.h"
#include "shot/capsule.h"
#include "shot/capsule_capture.h"
#include "shot/font_set.h"

namespace {

constexpr const char* kCaptureUsage =
    "usage: capture URL --width W [--chain PREV.bin] [--ca FILE] [--resolve HOST=ADDR] [--timeout S] -o C.bin";

// Pads to 16 hex digits, so the text has a fixed width: 0x1a gives "000000000000001a". The 17th
// byte holds the ending null.
std::string fingerprint_hex(uint64_t fingerprint) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(fingerprint));
  return text;
}

// A file that cannot be read and bytes that do not decode both come back as an error, so callers
// need one check.
base::Result<shot::Capsule> read_capsule_argument(const std::string& path) {
  auto bytes = shot::read_capsule_file(path);
  if (!bytes) return base::fail(bytes.error());
  return shot::decode_capsule(*bytes);
}

// The link after the capsule's receipt.
base::Result<shot::ChainLink> chain_after(const std::string& path) {
  auto previous = read_capsule_argument(path);
  if (!previous) return base::fail(path + ": " + previous.error());
  if (!previous->receipt) return base::fail(path + ": capsule has no receipt");
  // The new link names the previous receipt by its id and counts one further: after a receipt with
  // seq 4 comes seq 5.
  return shot::ChainLink{previous->receipt->seq + 1, previous->receipt->id};
}

// Checks the arguments, the width and the previous capsule before the page is rendered, and writes
// the output file only after a receipt is found in the result.
int run_capture(cli::Args raw) {
  const auto args = cli::spell_output_option(raw);
  auto parsed = cli::parse_args(
      args, {"width", "o", "chain", cli::kNetOptionCa, cli::kNetOptionResolve, cli::kNetOptionTimeout});
  if (!parsed) return cli::fail(parsed.error());
  const std::string* width_text = parsed->option("width");
  const std::string* out = parsed->option("o");
  // --width and -o are written as options but are required.
  if (parsed->positional.size() != 1 || !width_text || !out) return cli::fail(kCaptureUsage);
  uint32_t width = 0;
  if (!cli::read_page_dimension(*width_text, cli::kMaxPageWidth, width))
    return cli::fail("capture: bad width: " + *width_text);
  // Applied ahead of the capture so that the settings are in place when the page's requests go
  // out.
  if (auto applied = cli::apply_net_options(*parsed); !applied) return cli::fail(applied.error());
  // Without --chain this default link is passed on unchanged.
  shot::ChainLink chain;
  if (const std::string* previous = parsed->option("chain")) {
    auto link = chain_after(*previous);
    if (!link) return cli::fail(link.error());
    chain = *link;
  }
  auto url = cli::page_url_of_target(parsed->positional[0], "capture");
  if (!url) return cli::fail(url.error());
  // Holds an error until the callback assigns the real result, so a callback that did not run
  // would be reported as a failure.
  base::Result<shot::CaptureResult> captured = base::fail("capture: not run");
  cli::draw_in_window(0, [&] { captured = shot::capture_capsule(*url, width, shot::load_render_font_set(), chain); });
  if (!captured) return cli::fail(captured.error());
  const std::vector<uint8_t>& bytes = captured->capsule_bytes;
  // The new bytes are decoded again, which confirms that they can be read and hold a receipt, and
  // supplies the fields printed below.
  auto capsule = shot::decode_capsule(bytes);
  if (!capsule || !capsule->receipt) return cli::fail("capture did not seal a receipt");
  // A view into captured, which must stay alive until the write is done.
  const std::string_view file(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Written before the JSON line, so that the line appears only when the file could be written.
  if (auto written = base::write_file(*out, file); !written) return cli::fail(written.error());
  cli::write_stdout("{\"fingerprint\":\"" + fingerprint_hex(capsule->fingerprint) + "\",\"receipt\":\"" +
                    capsule->receipt->id_hex() + "\",\"resources\":" + std::to_string(capsule->resources.size()) +
                    ",\"bytes\":" + std::to_string(bytes.size()) + "}\n");
  return 0;
}

// Renders from the capsule's bytes and reports how the result compares. A fingerprint or receipt
// that does not agree still exits with 0; a caller has to read the JSON fields to notice it.
int run_replay(cli::Args args) {
  if (args.size() != 1) return cli::fail("usage: replay C.bin");
  auto bytes = shot::read_capsule_file(args[0]);
  if (!bytes) return cli::fail(bytes.error());
  base::Result<shot::ReplayResult> replayed = base::fail("replay: not run");
  cli::draw_in_window(0, [&] { replayed = shot::replay_capsule(*bytes, shot::load_render_font_set()); });
  if (!replayed) return cli::fail(replayed.error());
  // receipt_ok has three states: true, false, or null when the replay gives no verdict on a
  // receipt.
  std::string line = std::string("{\"fingerprint_ok\":") + (replayed->fingerprint_ok ? "true" : "false") +
                     ",\"receipt_ok\":" +
                     (replayed->receipt_ok ? (*replayed->receipt_ok ? "true" : "false") : "null") + ",\"misses\":[";
  for (size_t i = 0; i < replayed->misses.size(); ++i) {
    if (i) line += ',';
    // Misses are free text, so they go through the JSON escaper, unlike the fixed words above.
    base::append_json_string(line, replayed->misses[i]);
  }
  cli::write_stdout(line + "]}\n");
  return 0;
}

int run_receipt(cli::Args args) {
  if (args.size() != 1) return cli::fail("usage: receipt C.bin");
  auto capsule = read_capsule_argument(args[0]);
  if (!capsule) return cli::fail(capsule.error());
  // A capsule may decode well and still carry no receipt, so this is checked before the
  // dereference below.
  if (!capsule->receipt) return cli::fail("receipt: capsule has no receipt");
  cli::write_stdout(shot::format_receipt_text(*capsule->receipt));
  return 0;
}

// The strings here are hex text, which needs no JSON escaping, so they are joined in directly.
void append_receipt_json(std::string& out, const shot::Receipt& r) {
  out += "{\"version\":" + std::to_string(r.version) + ",\"width\":" + std::to_string(r.width) +
         ",\"height\":" + std::to_string(r.height) + ",\"sealed_at\":" + std::to_string(r.sealed_at) +
         ",\"seq\":" + std::to_string(r.seq) + ",\"prev\":\"" + shot::hex_lower(r.prev) + "\",\"input\":\"" +
         shot::hex_lower(r.input) + "\",\"raster\":\"" + shot::hex_lower(r.raster) + "\",\"id\":\"" + r.id_hex() +
         "\"}";
}

int run_capsule_dump(cli::Args args) {
  if (args.size() != 1) return cli::fail("usage: capsule-dump C.bin");
  auto capsule = read_capsule_argument(args[0]);
  if (!capsule) return cli::fail(capsule.error());
  // Sorting by key makes the dump independent of the map's own order. Only pointers are sorted,
  // which avoids copying response bodies, so capsule->resources must not change while entries is
  // in use.
  std::vector<const net::CapsuleMap::value_type*> entries;
  for (const auto& entry : capsule->resources) entries.push_back(&entry);
  std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  std::string out = "{\"entry_url\":";
  base::append_json_string(out, capsule->entry_url);
  out += ",\"width\":" + std::to_string(capsule->width) + ",\"fingerprint\":\"" +
         fingerprint_hex(capsule->fingerprint) + "\",\"resources\":[";
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& [key, r] = *entries[i];
    if (i) out += ',';
    out += "{\"key\":";
    base::append_json_string(out, key);
    out += ",\"status\":" + std::to_string(r.status) + ",\"headers\":";
    cli::append_json_header_pairs(out, r.headers);
    // The digest and length stand in for the body, which keeps the dump small and lets two dumps
    // be compared as text.
    const auto digest = security::sha256(security::ByteView(r.body.data(), r.body.size()));
    out += ",\"body_bytes\":" + std::to_string(r.body.size()) + ",\"body_sha256\":\"" +
           security::hex_encode(security::ByteView(digest.data(), digest.size())) + "\"}";
  }
  out += "],\"receipt\":";
  // Unlike the receipt command, a dump accepts a capsule without a receipt and prints null.
  if (capsule->receipt) append_receipt_json(out, *capsule->receipt);
  else out += "null";
  cli::write_stdout(out + "}\n");
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("capture",
                   "capture URL --width W [--chain PREV.bin] [--ca FILE] [--resolve HOST=ADDR] [--timeout S] -o C.bin",
                   "render a page while recording its responses into a capsule with a sealed receipt (--chain: the "
                   "next link after PREV.bin's receipt); print its fingerprint, receipt id, resources and bytes",
                   run_capture);
OMBRIX_CLI_COMMAND("replay", "replay C.bin",
                   "render a capsule's page from its own responses; print whether the fingerprint and the receipt "
                   "agree and the requests it did not hold",
                   run_replay);
OMBRIX_CLI_COMMAND("receipt", "receipt C.bin", "print a capsule's sealed receipt as text", run_receipt);
OMBRIX_CLI_COMMAND("capsule-dump", "capsule-dump C.bin",
                   "print a decoded capsule as JSON (bodies as their length and SHA-256)", run_capsule_dump);
#endif
