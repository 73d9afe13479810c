// inflate, zlib, gunzip: decode a compressed stream to standard output.
#include <charconv>
#include <span>

#include "command.h"
#include "media/inflate.h"

namespace {

using Decoder = base::Result<std::vector<uint8_t>> (*)(std::span<const uint8_t>, std::size_t);

// Runs one of three decoders over an input and writes the decoded bytes to standard output
// unchanged. The commands differ only in the function they pass to run_decoder, which handles
// arguments, the output limit and errors for all of them.
int run_decoder(cli::Args args, Decoder decode) {
  auto parsed = cli::parse_args(args, {"limit"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() > 1) return cli::fail("expected at most one FILE");
  std::size_t limit = media::kDefaultInflateLimit;
  if (const std::string* text = parsed->option("limit")) {
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), limit);
    // The number must use up the whole text: "10k" stops at the k and is refused, as are an empty
    // value, a minus sign and a number too large for size_t.
    if (ec != std::errc() || end != text->data() + text->size()) return cli::fail("invalid --limit: " + *text);
  }
  auto input = cli::read_input(parsed->positional.empty() ? nullptr : &parsed->positional[0]);
  if (!input) return cli::fail(input.error());
  // The output is collected in full before anything is written, so a stream that fails midway
  // prints none of its bytes.
  auto out = decode(std::span(reinterpret_cast<const uint8_t*>(input->data()), input->size()), limit);
  if (!out) return cli::fail(out.error());
  cli::write_stdout(std::string_view(reinterpret_cast<const char*>(out->data()), out->size()));
  return 0;
}

int run_inflate(cli::Args args) { return run_decoder(args, media::inflate); }
int run_zlib(cli::Args args) { return run_decoder(args, media::zlib_decompress); }
int run_gunzip(cli::Args args) { return run_decoder(args, media::gunzip); }

}  // namespace

OMBRIX_CLI_COMMAND("inflate", "inflate [--limit N] [FILE]", "decode a raw DEFLATE stream", run_inflate);
OMBRIX_CLI_COMMAND("zlib", "zlib [--limit N] [FILE]", "decode a zlib stream", run_zlib);
OMBRIX_CLI_COMMAND("gunzip", "gunzip [--limit N] [FILE]", "decode a gzip file", run_gunzip);
