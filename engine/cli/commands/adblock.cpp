// Content blocking: `filter-match LIST [FILE]` decides request lines
// "URL<TAB>PAGE_URL<TAB>TYPE"; `filter-css LIST HOST [--classes a,b] [--ids x,y]
// [--tags t,u]` prints the hiding style sheet of a page.
#include <string>
#include <vector>

#include "adblock/cosmetic.h"
#include "adblock/engine.h"
#include "base/ascii.h"
#include "base/split.h"
#include "command.h"
#include "url/url.h"

namespace {

// The page's host as the network stack records it: the parsed URL's host, or
// the host part of the text when it does not parse.
std::string page_host_of(std::string_view page_url) {
  // An empty page URL gives an empty host without trying either parser.
  if (page_url.empty()) return {};
  if (std::optional<url::Url> u = url::parse(page_url)) return u->host_str();
  // The fallback works on raw text that no URL parser has normalised, so it is lowercased first.
  return adblock::request_host(base::to_ascii_lower(page_url));
}

int run_filter_match(cli::Args args) {
  if (args.empty() || args.size() > 2) return cli::fail("usage: filter-match LIST [FILE]");
  auto list = cli::read_input(&args[0]);
  if (!list) return cli::fail(list.error());
  // A null path makes read_input use standard input, so requests can be piped in when FILE is left
  // out.
  auto requests = cli::read_input(args.size() == 2 ? &args[1] : nullptr);
  if (!requests) return cli::fail(requests.error());
  const std::string texts[] = {std::move(*list)};
  const adblock::FilterEngine engine = adblock::FilterEngine::parse(texts);

  std::string out;
  const std::vector<std::string_view> lines = base::split_lines(*requests);
  for (size_t line_number = 1; line_number <= lines.size(); ++line_number) {
    const std::string_view line = lines[line_number - 1];
    // Blank lines give no output but still count, so the number in an error message matches the
    // line in the input.
    if (line.empty()) continue;
    const size_t tab1 = line.find('\t');
    // With no first tab the search must not go on, because npos + 1 wraps to 0. For
    // "u<TAB>p<TAB>script" tab1 is 1 and tab2 is 3, so the URL is substr(0, 1), the page is
    // substr(2, 1) and the type starts at 4.
    const size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
    std::optional<adblock::RequestType> type;
    if (tab2 != std::string_view::npos) type = adblock::request_type_for_option(line.substr(tab2 + 1));
    // Too few tabs and an unknown type both leave this empty. The decisions made so far are
    // written before the error, so the output stops just ahead of the bad line.
    if (!type) {
      cli::write_stdout(out);
      return cli::fail("line " + std::to_string(line_number) + ": expected URL<TAB>PAGE_URL<TAB>TYPE");
    }
    const adblock::MatchOutcome outcome = engine.match_request(
        line.substr(0, tab1), page_host_of(line.substr(tab1 + 1, tab2 - tab1 - 1)), *type);
    // The rule text is read only for the two outcomes that a rule decided; NoMatch prints the bare
    // word.
    switch (outcome.tag) {
      case adblock::MatchOutcome::Tag::Blocked: out += "BLOCK\t" + *outcome.rule_text + "\n"; break;
      case adblock::MatchOutcome::Tag::Allowed: out += "ALLOW\t" + *outcome.rule_text + "\n"; break;
      case adblock::MatchOutcome::Tag::NoMatch: out += "NOMATCH\n"; break;
    }
  }
  cli::write_stdout(out);
  return 0;
}

// A missing option gives an empty list. Empty pieces are dropped and the rest lowercased, so
// "Ad,,Box" gives "ad" and "box".
std::vector<std::string> comma_list(const std::string* text) {
  std::vector<std::string> out;
  if (text)
    for (std::string_view piece : base::split_trimmed(*text, ','))
      if (!piece.empty()) out.push_back(base::to_ascii_lower(piece));
  return out;
}

int run_filter_css(cli::Args args) {
  auto parsed = cli::parse_args(args, {"classes", "ids", "tags"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() != 2) return cli::fail("usage: filter-css LIST HOST [--classes a,b] [--ids x,y]");
  auto list = cli::read_input(&parsed->positional[0]);
  if (!list) return cli::fail(list.error());
  const std::string texts[] = {std::move(*list)};
  const adblock::CosmeticFilters filters = adblock::CosmeticFilters::parse(texts);
  // The host is passed on as typed, while classes, ids and tags go through comma_list.
  const std::vector<std::string> selectors =
      filters.hiding_selectors(parsed->positional[1], comma_list(parsed->option("classes")),
                               comma_list(parsed->option("ids")), comma_list(parsed->option("tags")));
  cli::write_stdout(adblock::CosmeticFilters::hiding_css(selectors));
  return 0;
}

}  // namespace

// The macro defines a static Registrar whose constructor adds the entry to the table, so no
// central list has to name this command.
OMBRIX_CLI_COMMAND("filter-match", "filter-match LIST [FILE]",
                   "decide request lines URL<TAB>PAGE_URL<TAB>TYPE against a filter list", run_filter_match);
OMBRIX_CLI_COMMAND("filter-css", "filter-css LIST HOST [--classes a,b] [--ids x,y] [--tags t,u]",
                   "print the element-hiding style sheet of a filter list for a page", run_filter_css);
