// marker alpha|roman [--upper] N: the alphabetic or roman marker number.
#include <charconv>
#include <cstdint>
#include <string>

#include "command.h"
#include "paint/marker_numbers.h"

namespace {

int run_marker(cli::Args args) {
  const char* usage = "usage: marker alpha|roman [--upper] N";
  auto parsed = cli::parse_args(args, {}, {"upper"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() != 2) return cli::fail(usage);
  const std::string& style = parsed->positional[0];
  const std::string& number = parsed->positional[1];
  std::uint64_t n = 0;
  auto r = std::from_chars(number.data(), number.data() + number.size(), n);
  if (r.ec != std::errc() || r.ptr != number.data() + number.size()) return cli::fail(usage);
  const bool upper = parsed->has_flag("upper");
  if (style == "alpha") {
    cli::write_stdout(paint::alpha_marker(n, upper) + "\n");
  } else if (style == "roman") {
    cli::write_stdout(paint::roman_marker(n, upper) + "\n");
  } else {
    return cli::fail(usage);
  }
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("marker", "marker alpha|roman [--upper] N", "print an alphabetic or roman marker number",
                   run_marker);
