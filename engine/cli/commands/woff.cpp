// woff FILE OUT: converts a WOFF 1.0 or WOFF 2.0 web font to the sfnt font it
// wraps and writes it to OUT (an sfnt font is written unchanged).
#include "base/file.h"
#include "command.h"
#include "media/woff.h"

namespace {

int run_woff(cli::Args args) {
  if (args.size() != 2) return cli::fail("usage: woff FILE OUT");
  auto input = cli::read_input(&args[0]);
  if (!input) return cli::fail(input.error());
  auto bytes = std::span(reinterpret_cast<const uint8_t*>(input->data()), input->size());
  auto kind = media::sniff_font_container(bytes);
  if (!kind) return cli::fail("not a font container");
  base::Result<std::vector<uint8_t>> sfnt;
  if (*kind == "woff")
    sfnt = media::woff1_to_sfnt(bytes);
  else if (*kind == "woff2")
    sfnt = media::woff2_to_sfnt(bytes);
  else
    sfnt = std::vector<uint8_t>(bytes.begin(), bytes.end());
  if (!sfnt) return cli::fail(sfnt.error());
  auto written = base::write_file(args[1], std::string_view(reinterpret_cast<const char*>(sfnt->data()), sfnt->size()));
  if (!written) return cli::fail(written.error());
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("woff", "woff FILE OUT", "convert a WOFF or WOFF2 web font to an sfnt font", run_woff);
