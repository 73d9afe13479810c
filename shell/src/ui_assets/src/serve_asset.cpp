/*
 * Answers a request path with a stored file, its content type and, for HTML, a policy header. The
 * path is reduced to a key, the key is tried under several names, and the chosen entry is decoded;
 * an absent or undecodable entry falls back to the chrome document. The policy is composed last,
 * because its hashes depend on the file served and not on the path asked for.
 */
#include "ui_assets/serve_asset.h"

#include <array>

#include "base/ascii.h"
#include "shell/log.h"

namespace ui_assets {

namespace {

// Gives -1 for a character that is no hex digit. Setting bit 0x20 lowers a letter's case, so "F"
// and "f" both give 15.
int hex_digit_value(char c) {
  if (!base::is_ascii_hex(c)) return -1;
  return base::is_ascii_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}

struct ContentTypeRow {
  std::string_view extension;
  std::string_view type;
};

// Each extension keeps its dot, so ".mjs" does not end with ".js", nor ".woff2" with ".woff", and
// the order of the rows does not matter.
constexpr std::array kContentTypeRows{
    ContentTypeRow{".html", "text/html"},     ContentTypeRow{".js", "text/javascript"},
    ContentTypeRow{".mjs", "text/javascript"}, ContentTypeRow{".css", "text/css"},
    ContentTypeRow{".png", "image/png"},      ContentTypeRow{".svg", "image/svg+xml"},
    ContentTypeRow{".ico", "image/x-icon"},   ContentTypeRow{".woff2", "font/woff2"},
    ContentTypeRow{".woff", "font/woff"},     ContentTypeRow{".ttf", "font/ttf"},
    ContentTypeRow{".json", "application/json"},
};

// What every request that names no file is answered with.
constexpr std::string_view kChromeDocument = "/index.html";

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Two more characters must exist: in "/a%2" the "%" has just one after it and is copied as it
    // is.
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex_digit_value(text[i + 1]);
      int lo = hex_digit_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        // Skips the two digits; the loop's own step passes the "%". Decoded bytes are not scanned
        // again, so "%2541" becomes "%41".
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string request_key(std::string_view request_path) {
  // Done before decoding, so an encoded slash at the end is not taken for the trailing one: "/%2F"
  // decodes to "//" and leaves "/".
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  std::string key = percent_decode(request_path);
  if (key.starts_with('/')) key.erase(0, 1);
  if (key.empty()) key = "index.html";
  return key;
}

// The extension is compared in lower case. The returned view points at constant text, not at the
// local copy.
std::string_view content_type_for(std::string_view path) {
  const std::string lower = base::to_ascii_lower(path);
  for (const ContentTypeRow& row : kContentTypeRows)
    if (std::string_view(lower).ends_with(row.extension)) return row.type;
  return "application/octet-stream";
}

std::string compose_content_security_policy(std::string_view policy, const std::vector<std::string>& script_hashes) {
  std::string out;
  bool saw_script_src = false;
  size_t start = 0;
  // Walks the directives between semicolons. At the last one end is the policy's size, so start
  // moves past it and the loop stops; an empty policy gives an empty result.
  while (start <= policy.size()) {
    size_t end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    std::string_view directive = base::trim_ascii_space(policy.substr(start, end - start));
    start = end + 1;
    // Drops empty directives, so ";;" leaves no trace in the output.
    if (directive.empty()) continue;
    std::string text(directive);
    size_t name_end = directive.find_first_of(" \t");
    std::string_view name = directive.substr(0, name_end);
    // Just the first script-src is extended, since browsers ignore a repeated directive. Without
    // one, no hashes are added.
    if (base::equals_ignore_ascii_case(name, "script-src") && !saw_script_src) {
      saw_script_src = true;
      bool has_self = false;
      for (std::string_view rest = directive.substr(name.size()); !rest.empty();) {
        rest = base::trim_ascii_space(rest);
        size_t sp = rest.find_first_of(" \t");
        std::string_view source = rest.substr(0, sp);
        // Keywords ignore case, so 'SELF' counts and no second 'self' is added.
        if (base::equals_ignore_ascii_case(source, "'self'")) has_self = true;
        rest = sp == std::string_view::npos ? std::string_view() : rest.substr(sp);
      }
      if (!has_self) text += " 'self'";
      for (const std::string& h : script_hashes) {
        text += ' ';
        text += h;
      }
    }
    if (!out.empty()) out += "; ";
    out += text;
  }
  return out;
}

base::Result<ServedAsset> serve_asset(const ChromeAssets& assets, std::string_view request_path) {
  const std::string key = "/" + request_key(request_path);
  std::string served;
  // For "/docs" this tries "/docs", "/docs.html" and "/docs/index.html"; the first one present
  // wins.
  for (const std::string& candidate : {key, key + ".html", key + "/index.html"}) {
    if (assets.contains(candidate)) {
      served = candidate;
      break;
    }
    shell::log(shell::LogLevel::Debug, kLogTarget, "asset " + candidate + " not found, trying the next fallback");
  }
  // Candidates start with "/", so an empty text can only mean that none was found.
  if (served.empty()) served = kChromeDocument;
  // contains tests presence alone, so decoding can still fail here.
  auto bytes = assets.get(served);
  // The look-ups in order: the key itself, KEY.html, KEY/index.html, then the document.
  if (!bytes && served != kChromeDocument) {
    shell::log(shell::LogLevel::Debug, kLogTarget, "asset " + served + " does not decode; serving the document");
    served = kChromeDocument;
    bytes = assets.get(served);
  }
  // Reached without bytes only when the document itself was the last thing tried.
  if (!bytes) {
    shell::log(shell::LogLevel::Error, kLogTarget, "asset not found: " + std::string(kChromeDocument));
    return base::fail("asset not found: " + std::string(kChromeDocument));
  }
  ServedAsset out;
  out.path = served;
  out.content_type = content_type_for(served);
  out.bytes = std::move(*bytes);
  if (served.ends_with(".html"))
    out.content_security_policy = compose_content_security_policy(kContentSecurityPolicy, assets.script_hashes(served));
  return out;
}

}  // namespace ui_assets
