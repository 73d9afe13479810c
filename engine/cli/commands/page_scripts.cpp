// page-scripts URL: the page's script list after its Content Security Policy
// and integrity checks, one JSON line per script in run order:
//   {"kind":"classic|module|defer","url":TEXT|null,"bytes":N,"sha256":HEX}
// The "[csp] blocked" and "[sri] REFUSED" lines go to standard error.
#include "base/json.h"
#include "command.h"
#include "security/digest.h"
#include "shot/load_page.h"

namespace {

int run_page_scripts(cli::Args args) {
  if (args.size() != 1) return cli::fail("usage: page-scripts URL");
  auto page = shot::load_page(args[0], 1280);
  if (!page) return cli::fail(page.error());
  std::string out;
  for (const shot::PageScript& script : page->scripts) {
    out += "{\"kind\":";
    base::append_json_string(out, shot::script_kind_name(script.kind));
    out += ",\"url\":";
    if (script.url) base::append_json_string(out, *script.url);
    else out += "null";
    out += ",\"bytes\":" + std::to_string(script.text.size()) + ",\"sha256\":\"";
    const auto digest = security::sha256(script.text);
    out += security::hex_encode(security::ByteView(digest.data(), digest.size()));
    out += "\"}\n";
  }
  cli::write_stdout(out);
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("page-scripts", "page-scripts URL",
                   "a page's scripts in run order after its CSP and integrity checks, as JSON lines",
                   run_page_scripts);
