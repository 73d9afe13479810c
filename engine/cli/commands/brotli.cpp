// brotli [--limit N] [FILE]: decodes a Brotli stream to standard output.
#include <charconv>
#include <string_view>

#include "command.h"
#include "media/brotli.h"

namespace {

// Output bound when no --limit is given: the one the network stack uses for
// "br" response bodies.
constexpr size_t kDefaultLimit = 0x20000000;

int run_brotli(cli::Args args) {
  auto parsed = cli::parse_args(args, {"limit"});
  if (!parsed) return cli::fail(parsed.error());
  size_t limit = kDefaultLimit;
  if (const std::string* text = parsed->option("limit")) {
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), limit);
    if (ec != std::errc() || end != text->data() + text->size()) return cli::fail("bad --limit value");
  }
  if (parsed->positional.size() > 1) return cli::fail("usage: brotli [--limit N] [FILE]");
  auto input = cli::read_input(parsed->positional.empty() ? nullptr : &parsed->positional[0]);
  if (!input) return cli::fail(input.error());
  auto bytes = std::span(reinterpret_cast<const uint8_t*>(input->data()), input->size());
  auto output = media::brotli_decompress(bytes, limit);
  if (!output) return cli::fail(output.error());
  cli::write_stdout(std::string_view(reinterpret_cast<const char*>(output->data()), output->size()));
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("brotli", "brotli [--limit N] [FILE]", "decode a Brotli stream to standard output",
                   run_brotli);
