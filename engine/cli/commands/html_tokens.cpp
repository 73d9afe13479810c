// html-tokens: the tokenizer's output as one JSON array, in the form of the
// html5lib tokenizer tests.
#include <optional>
#include <string>
#include <type_traits>

#include "base/json.h"
#include "command.h"
#include "html/tokenizer.h"

namespace {

// Keeps a missing value apart from an empty one: the first prints null, the second "". For a
// doctype the two mean different things.
void append_json_optional(std::string& out, const std::optional<std::string>& s) {
  if (s)
    base::append_json_string(out, *s);
  else
    out += "null";
}

// Builds the array by hand. The separating comma is written before the token's type is looked at,
// so a token type without a branch below would leave a comma with nothing after it; a new type
// needs its own branch.
std::string tokens_to_json(const std::vector<html::HtmlToken>& tokens) {
  std::string out = "[";
  bool first = true;
  for (const html::HtmlToken& token : tokens) {
    // The end-of-file token has no counterpart in the test form. It is skipped before the comma is
    // written, and for the same reason a flag, not the index, tells whether an entry came before.
    if (std::holds_alternative<html::EofToken>(token)) continue;
    if (!first) out += ",";
    first = false;
    std::visit(
        [&](const auto& t) {
          using T = std::decay_t<decltype(t)>;
          if constexpr (std::is_same_v<T, html::DoctypeToken>) {
            out += "[\"DOCTYPE\",";
            append_json_optional(out, t.name);
            out += ",";
            append_json_optional(out, t.public_id);
            out += ",";
            append_json_optional(out, t.system_id);
            // The last field states that the doctype is correct, which is the opposite of
            // force_quirks: a token with the flag set prints false.
            out += t.force_quirks ? ",false]" : ",true]";
          } else if constexpr (std::is_same_v<T, html::StartTagToken>) {
            out += "[\"StartTag\",";
            base::append_json_string(out, t.name);
            out += ",{";
            for (size_t i = 0; i < t.attributes.size(); ++i) {
              if (i) out += ",";
              base::append_json_string(out, t.attributes[i].name);
              out += ":";
              base::append_json_string(out, t.attributes[i].value);
            }
            // Only a self-closing tag gets a fourth element: <br/> gives
            // ["StartTag","br",{},true], while <br> gives ["StartTag","br",{}].
            out += t.self_closing ? "},true]" : "}]";
          } else if constexpr (std::is_same_v<T, html::EndTagToken>) {
            out += "[\"EndTag\",";
            base::append_json_string(out, t.name);
            out += "]";
          } else if constexpr (std::is_same_v<T, html::CommentToken>) {
            out += "[\"Comment\",";
            base::append_json_string(out, t.data);
            out += "]";
          } else if constexpr (std::is_same_v<T, html::CharactersToken>) {
            out += "[\"Character\",";
            base::append_json_string(out, t.text);
            out += "]";
          }
        },
        token);
  }
  out += "]\n";
  return out;
}

// The two options set up the tokenizer as if it had already read part of a page: --state picks the
// state it starts in, Data by default, and an unknown name is refused before any input is read.
int run_html_tokens(cli::Args args) {
  auto parsed = cli::parse_args(args, {"state", "last-start-tag"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() > 1) return cli::fail("too many arguments");
  html::TokenizerState state = html::TokenizerState::Data;
  if (const std::string* s = parsed->option("state")) {
    auto named = html::initial_state_named(*s);
    if (!named) return cli::fail("unknown tokenizer state: " + *s);
    state = *named;
  }
  std::optional<std::string> last_start_tag;
  // In states such as RCDATA, "</title>" ends the element only if the last start tag was title,
  // and is plain text otherwise. A run that starts in such a state has seen no start tag, so the
  // name has to be given from outside.
  if (const std::string* t = parsed->option("last-start-tag")) last_start_tag = *t;
  auto text = cli::read_input(parsed->positional.empty() ? nullptr : &parsed->positional[0]);
  if (!text) return cli::fail(text.error());
  // The tokenizer alone, as the public tests run it: no tree builder deciding
  // raw-text states or foreign content.
  auto tokens = html::HtmlTokenizer(*text, state, last_start_tag, false, true).run();
  cli::write_stdout(tokens_to_json(tokens));
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("html-tokens", "html-tokens [--state STATE] [--last-start-tag TAG] [FILE]",
                   "print the HTML tokens of a file as a JSON array (html5lib tokenizer test form)",
                   run_html_tokens);
