// A linked sheet made self-contained: url() rewriting and @import inlining.
#include "shot/style_sheets.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "shot/fetch_all.h"

namespace shot {

namespace {

std::string_view trim(std::string_view s) { return base::trim_white_space(s); }

// The text with every leading and trailing ' and " removed, trimmed again.
std::string_view strip_quotes(std::string_view s) {
  while (!s.empty() && (s.front() == '"' || s.front() == '\'')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == '"' || s.back() == '\'')) s.remove_suffix(1);
  return trim(s);
}

// These targets are not resolved against the sheet. A "#id" target names an element of the
// document, and resolving it would turn it into a reference to the sheet's own URL.
bool kept_as_written(std::string_view inner) {
  if (inner.empty() || inner.starts_with("//") || inner.starts_with("#")) return true;
  for (std::string_view scheme : {"http:", "https:", "data:"})
    if (base::starts_with_ignore_ascii_case(inner, scheme)) return true;
  return false;
}

// The index just past the string that opens at `at` (a quote): up to and
// including the next unescaped quote of the same kind, or the text's end.
size_t string_end(std::string_view text, size_t at) {
  const char quote = text[at];
  for (size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      // Steps over the character after a backslash, so an escaped quote inside a string does not
      // end it.
      ++i;
    } else if (text[i] == quote) {
      return i + 1;
    }
  }
  return text.size();
}

// The index of the ";" that ends the import prelude starting at `from`, or
// none when a "{" at parenthesis depth 0 or the end of the text comes first.
std::optional<size_t> import_statement_end(std::string_view text, size_t from) {
  int parens = 0;
  for (size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      // string_end gives the index after the string and the loop adds one more, so one is taken
      // off here to avoid skipping a character.
      i = string_end(text, i) - 1;
    } else if (c == '(') {
      ++parens;
    } else if (c == ')') {
      --parens;
    } else if (parens == 0 && c == ';') {
      // A semicolon inside parentheses is part of the target, as in url(data:text/css;base64,...),
      // and must not cut the statement short.
      return i;
    } else if (parens == 0 && c == '{') {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// The index of the ")" that closes the "(" at `open`, or none.
std::optional<size_t> closing_paren(std::string_view text, size_t open) {
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == '"' || text[i] == '\'') {
      i = string_end(text, i) - 1;
    } else if (text[i] == '(') {
      ++depth;
    } else if (text[i] == ')' && --depth == 0) {
      // For "(a(b)c)" the depth runs 1, 2, 1, 0, so the result is index 6 and not the inner
      // parenthesis at 4.
      return i;
    }
  }
  return std::nullopt;
}

// What an import's text is wrapped in (CSS Cascade 5 §2.1: an optional
// layer, an optional supports() condition, then a media query list).
struct ImportConditions {
  std::optional<std::string> layer;  // empty: an anonymous layer
  std::optional<std::string> supports;
  std::string media;
};

// Each part is cut from the front of rest, and what remains is the media list. "layer(base)
// supports(display: grid) screen" gives the layer "base", the condition "display: grid" and the
// media "screen". A part whose parenthesis never closes is not cut off and ends up in the media
// text.
ImportConditions import_conditions(std::string_view rest) {
  ImportConditions out;
  rest = trim(rest);
  if (base::starts_with_ignore_ascii_case(rest, "layer(")) {
    if (auto close = closing_paren(rest, 5)) {
      out.layer = std::string(trim(rest.substr(6, *close - 6)));
      rest = trim(rest.substr(*close + 1));
    }
  } else if (base::starts_with_ignore_ascii_case(rest, "layer") &&
             (rest.size() == 5 || base::is_ascii_space(static_cast<unsigned char>(rest[5])))) {
    // The bare keyword needs a space or the end of the text after it, so a word such as "layered"
    // is not taken for it. The empty string marks an anonymous layer, which differs from having no
    // layer at all.
    out.layer = std::string();
    rest = trim(rest.substr(5));
  }
  if (base::starts_with_ignore_ascii_case(rest, "supports(")) {
    if (auto close = closing_paren(rest, 8)) {
      out.supports = std::string(trim(rest.substr(9, *close - 9)));
      rest = trim(rest.substr(*close + 1));
    }
  }
  out.media = std::string(rest);
  return out;
}

// The target and the rest of an import prelude, or none for a statement
// that is dropped.
std::optional<std::pair<std::string_view, std::string_view>> import_target(std::string_view prelude) {
  prelude = trim(prelude);
  std::string_view target, rest;
  if (prelude.starts_with("url(")) {
    const size_t close = prelude.find(')', 4);
    if (close == std::string_view::npos) return std::nullopt;
    target = strip_quotes(trim(prelude.substr(4, close - 4)));
    rest = trim(prelude.substr(close + 1));
  } else if (!prelude.empty() && (prelude.front() == '"' || prelude.front() == '\'')) {
    const size_t close = prelude.find(prelude.front(), 1);
    if (close == std::string_view::npos) return std::nullopt;
    target = prelude.substr(1, close - 1);
    rest = trim(prelude.substr(close + 1));
  } else {
    return std::nullopt;
  }
  if (target.empty() || target.starts_with("#")) return std::nullopt;
  return std::pair{target, rest};
}

std::string text_of(std::span<const uint8_t> bytes) {
  return base::utf8_lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The replacement of one complete import statement.
void inline_one_import(std::string_view prelude, const url::Url& sheet_url, const ImportFetcher& fetch,
                       uint8_t depth, std::vector<std::string>& seen, std::string& out) {
  const auto target = import_target(prelude);
  if (!target) return;
  std::optional<url::Url> u = url::parse(target->first, &sheet_url);
  if (!u) return;
  std::string key = u->serialize();
  // A URL is inlined once per seen list, which also ends import cycles: if a.css imports b.css and
  // b.css imports a.css again, the repeat adds nothing. The URL is recorded before the fetch, so
  // failed imports count towards the limit as well.
  if (std::find(seen.begin(), seen.end(), key) != seen.end() || seen.size() >= kMaxImportsPerSheet) return;
  seen.push_back(std::move(key));
  const std::optional<std::vector<uint8_t>> body = fetch(*u);
  if (!body) return;
  // The imported text is rewritten against its own URL before it is merged, since relative targets
  // would otherwise be resolved from the importing sheet's place. The depth cannot wrap below
  // zero, because inline_imports returns early at 0.
  const std::string inner =
      inline_imports(rewrite_css_urls(text_of(*body), *u), *u, fetch, static_cast<uint8_t>(depth - 1), seen);
  const ImportConditions conditions = import_conditions(target->second);
  int blocks = 0;
  if (conditions.layer) {
    out += conditions.layer->empty() ? "@layer{\n" : "@layer " + *conditions.layer + "{\n";
    ++blocks;
  }
  if (conditions.supports) {
    // import_conditions removed the outer parentheses, so they are put back: "display: grid"
    // becomes "@supports (display: grid){".
    out += "@supports (" + *conditions.supports + "){\n";
    ++blocks;
  }
  if (!conditions.media.empty()) {
    out += "@media " + conditions.media + "{\n";
    ++blocks;
  }
  out += inner;
  if (blocks > 0) out += '\n';
  // Closes as many blocks as were opened, which keeps the braces balanced for the text that
  // follows.
  for (int i = 0; i < blocks; ++i) out += "}\n";
}

}  // namespace

std::string rewrite_css_urls(std::string_view text, const url::Url& base) {
  std::string out;
  out.reserve(text.size());
  while (true) {
    const size_t open = text.find("url(");
    if (open == std::string_view::npos) {
      out += text;
      return out;
    }
    out += text.substr(0, open + 4);
    text.remove_prefix(open + 4);
    const size_t close = text.find(')');
    if (close == std::string_view::npos) {
      out += text;
      return out;
    }
    const std::string_view raw = trim(text.substr(0, close));
    const std::string_view inner = strip_quotes(raw);
    std::optional<url::Url> absolute;
    // In a sheet at /css/site.css, "../img/a.png" becomes the full URL of /img/a.png on that host.
    // A target that does not parse is written back as it was, quotes included.
    if (!kept_as_written(inner)) absolute = url::parse(inner, &base);
    if (absolute) out += absolute->serialize();
    else out += raw;
    // The closing parenthesis stays at the front of the remaining text and is copied with the next
    // piece.
    text.remove_prefix(close);
  }
}

std::string inline_imports(std::string_view text, const url::Url& sheet_url, const ImportFetcher& fetch,
                           uint8_t depth, std::vector<std::string>& seen) {
  // At depth 0 the text comes back unchanged, so import statements below the limit stay in it
  // without being fetched.
  if (depth == 0 || text.find("@import") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size() + 256);
  int braces = 0;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    // Strings, like the comments below, are copied whole, so a brace or "@import" inside them
    // neither changes the brace count nor starts an import.
    if (c == '"' || c == '\'') {
      const size_t end = string_end(text, i);
      out += text.substr(i, end - i);
      i = end;
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const size_t close = text.find("*/", i + 2);
      const size_t end = close == std::string_view::npos ? text.size() : close + 2;
      out += text.substr(i, end - i);
      i = end;
      continue;
    }
    if (c == '{') ++braces;
    if (c == '}') --braces;
    // Only an import outside every block is inlined; within braces the text is copied as it
    // stands.
    if (c == '@' && braces == 0 && text.substr(i).starts_with("@import") && i + 7 < text.size()) {
      // Without a proper end the "@" is copied like any other character and the scan goes on
      // behind it.
      if (const auto end = import_statement_end(text, i + 7)) {
        inline_one_import(text.substr(i + 7, *end - i - 7), sheet_url, fetch, depth, seen, out);
        i = *end + 1;
        continue;
      }
    }
    out += c;
    ++i;
  }
  return out;
}

std::string inline_imports(std::string_view text, const url::Url& sheet_url, net::CookieJar& jar,
                           net::HttpCache& cache, uint8_t depth, std::vector<std::string>& seen, bool local_files) {
  const ImportFetcher fetch = [&](const url::Url& u) { return fetch_image(u, jar, cache, std::nullopt, local_files); };
  return inline_imports(text, sheet_url, fetch, depth, seen);
}

// The seen list starts empty for each linked sheet, so two linked sheets can each inline the same
// import and each has the full import limit.
std::string process_sheet(std::span<const uint8_t> body, const url::Url& sheet_url, const ImportFetcher& fetch) {
  std::vector<std::string> seen;
  return inline_imports(rewrite_css_urls(text_of(body), sheet_url), sheet_url, fetch, kImportDepth, seen);
}

}  // namespace shot
