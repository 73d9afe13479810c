// `word-diff OLD_FILE NEW_FILE [--max-snippets N] [--script]`: the word diff
// of two texts as one JSON line, after the coalesced edit script with --script.
#include <charconv>

#include "base/file.h"
#include "base/float_text.h"
#include "base/json.h"
#include "command.h"
#include "diff/word_diff.h"

namespace {

// Reads both files whole, compares them word by word and gathers all output in one string before
// writing it, so a bad option or a failed read returns before any diff text is written. The edit
// script and the JSON summary come from separate calls into the diff library on the same two
// texts, and only the summary is bounded by the snippet limit.
constexpr const char* kUsage = "usage: word-diff OLD_FILE NEW_FILE [--max-snippets N] [--script]";

std::string script_lines(std::string_view old_text, std::string_view new_text) {
  std::string out;
  // A delete has no place in the new text and an insert none in the old, so their lines carry two
  // numbers where an equal line carries three: a delete with old_start 4 and length 2 gives
  // "delete 4 2".
  for (const diff::DiffEdit& e : diff::edit_script(diff::split_words(old_text), diff::split_words(new_text))) {
    switch (e.kind) {
      case diff::DiffEdit::Kind::Equal:
        out += "equal " + std::to_string(e.old_start) + " " + std::to_string(e.new_start) + " " +
               std::to_string(e.length) + "\n";
        break;
      case diff::DiffEdit::Kind::Delete:
        out += "delete " + std::to_string(e.old_start) + " " + std::to_string(e.length) + "\n";
        break;
      case diff::DiffEdit::Kind::Insert:
        out += "insert " + std::to_string(e.new_start) + " " + std::to_string(e.length) + "\n";
        break;
    }
  }
  return out;
}

std::string diff_json(const diff::WordDiff& d) {
  std::string out = "{\"added\":" + std::to_string(d.added) + ",\"removed\":" + std::to_string(d.removed) +
                    ",\"changedRatio\":" + base::format_f32(d.changed_ratio) + ",\"snippets\":[";
  for (size_t i = 0; i < d.snippets.size(); ++i) {
    const diff::DiffSnippet& s = d.snippets[i];
    // The comma goes before each object but the first, so an empty list closes as [].
    out += i ? ",{" : "{";
    out += "\"removed\":" + base::json_string(s.removed) + ",\"added\":" + base::json_string(s.added) +
           ",\"contextBefore\":" + base::json_string(s.context_before) +
           ",\"contextAfter\":" + base::json_string(s.context_after) + "}";
  }
  return out + "]}";
}

int run_word_diff(cli::Args args) {
  auto parsed = cli::parse_args(args, {"max-snippets"}, {"script"});
  if (!parsed || parsed->positional.size() != 2) return cli::fail(kUsage);
  size_t max_snippets = 6;
  if (const std::string* n = parsed->option("max-snippets")) {
    // from_chars skips no spaces and takes no sign for an unsigned type, and the end test refuses
    // trailing text, so "", " 6", "-1" and "6x" all fail, as does a number too large for size_t.
    const auto [end, ec] = std::from_chars(n->data(), n->data() + n->size(), max_snippets);
    if (ec != std::errc() || end != n->data() + n->size()) return cli::fail("word-diff: bad --max-snippets " + *n);
  }
  auto old_text = base::read_file(parsed->positional[0]);
  if (!old_text) return cli::fail(old_text.error());
  auto new_text = base::read_file(parsed->positional[1]);
  if (!new_text) return cli::fail(new_text.error());
  std::string out;
  if (parsed->has_flag("script")) out = script_lines(*old_text, *new_text);
  out += diff_json(diff::word_diff(*old_text, *new_text, max_snippets)) + "\n";
  cli::write_stdout(out);
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("word-diff", "word-diff OLD_FILE NEW_FILE [--max-snippets N] [--script]",
                   "print the word diff of two texts as JSON", run_word_diff);
