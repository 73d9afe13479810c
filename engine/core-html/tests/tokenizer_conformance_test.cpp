// The html5lib tokenizer tests, run on the tokenizer alone (no tracking).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "html/tokenizer.h"
#include "base/json.h"
#include "double_escape.h"

namespace {

using html_test::has_surrogate;
using html_test::unescape_u;
using base::JsonValue;

std::string read_text(const std::filesystem::path& p) {
  // Binary mode keeps line endings as they are in the data. A file that cannot be opened reads as
  // an empty string.
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// One token as comparable text; attributes sorted, as the tests compare them unordered.
std::string describe_start_tag(std::string name, std::vector<std::pair<std::string, std::string>> attrs,
                               bool self_closing) {
  std::sort(attrs.begin(), attrs.end());
  std::string out = "StartTag <" + name + ">";
  for (auto& [k, v] : attrs) out += " [" + k + "=" + v + "]";
  if (self_closing) out += " /";
  return out;
}

// Quotes keep an empty identifier ("") distinct from an absent one (null).
std::string opt(const std::optional<std::string>& s) { return s ? "\"" + *s + "\"" : "null"; }

// Gives one line per token in the same format as describe_expected, so that the two lists can be
// compared directly. An end-of-file token matches no branch and leaves no line. Neighbouring
// character tokens are not joined here, so the tokenizer itself has to deliver a run of text as
// one token.
std::vector<std::string> describe_tokens(const std::vector<html::HtmlToken>& tokens) {
  std::vector<std::string> out;
  for (const auto& token : tokens) {
    if (auto* d = std::get_if<html::DoctypeToken>(&token)) {
      out.push_back("DOCTYPE " + opt(d->name) + " " + opt(d->public_id) + " " + opt(d->system_id) +
                    (d->force_quirks ? " quirks" : " ok"));
    } else if (auto* s = std::get_if<html::StartTagToken>(&token)) {
      std::vector<std::pair<std::string, std::string>> attrs;
      for (auto& a : s->attributes) attrs.emplace_back(a.name, a.value);
      out.push_back(describe_start_tag(s->name, attrs, s->self_closing));
    } else if (auto* e = std::get_if<html::EndTagToken>(&token)) {
      out.push_back("EndTag </" + e->name + ">");
    } else if (auto* c = std::get_if<html::CommentToken>(&token)) {
      out.push_back("Comment \"" + c->data + "\"");
    } else if (auto* t = std::get_if<html::CharactersToken>(&token)) {
      out.push_back("Character \"" + t->text + "\"");
    }
  }
  return out;
}

// Turns the expected output of a case into the lines describe_tokens would give. With
// double_escaped set, names, values and text go through unescape_u first.
std::vector<std::string> describe_expected(const std::vector<JsonValue>& output, bool double_escaped) {
  auto text = [&](const JsonValue& v) { return double_escaped ? unescape_u(v.string) : v.string; };
  auto opt_text = [&](const JsonValue& v) -> std::optional<std::string> {
    if (v.is_null()) return std::nullopt;
    return text(v);
  };
  std::vector<std::string> out;
  std::string pending;
  bool has_pending = false;
  // The flag, not the length of the text, decides whether a line is written, so an empty character
  // entry would still show.
  auto flush = [&] {
    if (has_pending) out.push_back("Character \"" + pending + "\"");
    pending.clear();
    has_pending = false;
  };
  for (const JsonValue& tv : output) {
    const std::vector<JsonValue>& t = tv.array;
    const std::string& kind = t[0].string;
    if (kind == "Character") {
      // Consecutive character entries are joined: "a" followed by "b" gives the single line
      // Character "ab".
      pending += text(t[1]);
      has_pending = true;
      continue;
    }
    // Pending text must be written before any other kind of token, or it would end up behind a
    // token that follows it.
    flush();
    if (kind == "DOCTYPE") {
      // The fifth element has the opposite sense to force_quirks: true here corresponds to a token
      // whose flag is false.
      out.push_back("DOCTYPE " + opt(opt_text(t[1])) + " " + opt(opt_text(t[2])) + " " + opt(opt_text(t[3])) +
                    (t[4].boolean ? " ok" : " quirks"));
    } else if (kind == "StartTag") {
      std::vector<std::pair<std::string, std::string>> attrs;
      for (auto& [k, v] : t[2].object) attrs.emplace_back(double_escaped ? unescape_u(k) : k, text(v));
      // The self-closing element is optional, so the size is checked before it is read.
      out.push_back(describe_start_tag(text(t[1]), attrs, t.size() > 3 && t[3].boolean));
    } else if (kind == "EndTag") {
      out.push_back("EndTag </" + text(t[1]) + ">");
    } else if (kind == "Comment") {
      out.push_back("Comment \"" + text(t[1]) + "\"");
    }
  }
  // Writes text that ends the output, which no later token would flush.
  flush();
  return out;
}

TEST(TokenizerConformance, Html5libTokenizerSuite) {
  std::filesystem::path dir = std::filesystem::path(OMBRIX_TESTDATA_DIR) / "html5lib" / "tokenizer";
  // Missing data skips the test instead of failing it.
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no test data at " << dir;
  int passed = 0, failed = 0, skipped = 0;
  std::vector<std::filesystem::path> files;
  for (auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".test") files.push_back(entry.path());
  // Directory iteration has no specified order; sorting keeps the failure reports in a stable one.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    auto doc = base::parse_json(read_text(file));
    ASSERT_TRUE(doc && doc->is_object()) << file;
    const JsonValue* tests = doc->find("tests");
    if (!tests) continue;  // some files hold only XML-parser cases
    for (const JsonValue& test : tests->array) {
      // The field is optional, and its absence means false.
      bool double_escaped = test.find("doubleEscaped") && test.find("doubleEscaped")->boolean;
      std::string input = test.find("input")->string;
      if (double_escaped) input = unescape_u(input);
      // A lone surrogate cannot arrive through UTF-8 input.
      if (has_surrogate(input)) {
        // Counted once per case, whereas passes and failures are counted once per initial state.
        ++skipped;
        continue;
      }
      // Used when the case names no states of its own.
      std::vector<std::string> states = {"Data state"};
      if (const JsonValue* s = test.find("initialStates")) {
        states.clear();
        for (auto& v : s->array) states.push_back(v.string);
      }
      std::optional<std::string> last_start_tag;
      // An absent or non-string field leaves the optional empty, meaning no earlier start tag.
      if (const JsonValue* l = test.find("lastStartTag"); l && l->is_string()) last_start_tag = l->string;
      auto expected = describe_expected(test.find("output")->array, double_escaped);
      for (const std::string& state_name : states) {
        auto state = html::initial_state_named(state_name);
        // An unknown state name ends the whole test, unlike a mismatch below, which is recorded
        // while the loop goes on.
        ASSERT_TRUE(state) << state_name;
        // Tracking is off, so the starting state comes from the case and not from tags seen
        // before. Each state gets a fresh tokenizer, and all of them are held to the same expected
        // list.
        auto got = describe_tokens(html::HtmlTokenizer(input, *state, last_start_tag, false, true).run());
        if (got == expected) {
          ++passed;
        } else {
          ++failed;
          std::string g, e;
          for (auto& s : got) g += "  " + s + "\n";
          for (auto& s : expected) e += "  " + s + "\n";
          ADD_FAILURE() << file.filename() << ": " << test.find("description")->string << " (" << state_name
                        << ")\ngot:\n" << g << "expected:\n" << e;
        }
      }
    }
  }
  std::printf("tokenizer suite: %d passed, %d failed, %d skipped (lone surrogates)\n", passed, failed, skipped);
  // Guards against a run that finds few or no cases, which would otherwise succeed without having
  // tested much.
  EXPECT_GT(passed, 4000);
}

}  // namespace
