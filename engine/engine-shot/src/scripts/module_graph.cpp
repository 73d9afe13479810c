// The module shim: the graph loader, the module wrapper and the prelude.
#include "shot/module_graph.h"

#include <cstdio>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "base/json.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "js/token.h"
#include "net/cookie.h"
#include "net/fetch_pipeline.h"
#include "net/http_cache.h"
#include "shot/fetch_image.h"
#include "page/stderr_line.h"

namespace shot {

namespace {

// One walk over the import graph, shared by all roots. A module is in visiting while its imports
// are being followed and in done once it is settled. Because a module is recorded only after its
// imports, order lists dependencies before the modules that need them, except where a cycle makes
// that impossible.
struct GraphWalk {
  const ModuleSource& source;
  const ModuleAllowed& allowed;
  std::unordered_map<std::string, std::string> texts;
  // Also holds modules whose source could not be had, so that a failed address is not requested
  // again by the next importer.
  std::unordered_set<std::string> done;
  std::unordered_set<std::string> visiting;
  std::vector<url::Url> order;
  bool rejected = false;
  bool limit_noted = false;

  void note_limit(const std::string& key) {
    if (limit_noted) return;
    limit_noted = true;
    write_stderr_line("[modules] " + key + " -> module graph limit reached (" + std::to_string(kMaxModuleDepth) +
                     " levels, " + std::to_string(kMaxGraphModules) + " modules); not loaded\n");
  }

  // Depth first; the recursion is bounded by kMaxModuleDepth.
  void visit(const url::Url& u, size_t depth) {
    if (rejected) return;
    std::string key = u.serialize();
    // This ends import cycles: if a imports b and b imports a, the second visit to a returns at
    // once, b is recorded first and a after it.
    if (done.contains(key) || visiting.contains(key)) return;
    // Failed modules and those still open count toward the limit as well. The refused module is
    // not marked done, so one that lies too deep on this path can still be loaded through a
    // shorter one.
    if (depth > kMaxModuleDepth || done.size() + visiting.size() >= kMaxGraphModules) {
      note_limit(key);
      return;
    }
    // Roots, at depth zero, are not put to the check, and an empty callback permits everything.
    // One refused import rejects the whole graph instead of leaving out that module alone.
    if (depth > 0 && allowed && !allowed(u)) {
      rejected = true;
      return;
    }
    visiting.insert(key);
    std::optional<std::string> text = source(u);
    // A missing dependency does not stop its importer, which is still recorded.
    if (!text) {
      visiting.erase(key);
      done.insert(std::move(key));
      return;
    }
    for (const std::string& specifier : scan_module_specifiers(*text)) {
      if (is_bare_specifier(specifier)) {
        write_stderr_line("[modules] bare specifier " + base::json_string(specifier) + " in " + key +
                         " needs an import map; skipped\n");
        continue;
      }
      // Relative specifiers resolve against the importing module, not the page: "./b.js" inside
      // /lib/a.js means /lib/b.js.
      if (std::optional<url::Url> next = url::parse(specifier, &u)) visit(*next, depth + 1);
    }
    visiting.erase(key);
    done.insert(key);
    // The key is moved from only here, after its last other use.
    texts.insert_or_assign(std::move(key), std::move(*text));
    order.push_back(u);
  }
};

bool is_word(const js::Token& t, std::string_view word) {
  return (t.kind == js::TokenKind::Keyword || t.kind == js::TokenKind::Identifier) && t.text == word;
}

}  // namespace

// Returns the modules in the order they should run. A rejected graph comes back with no modules at
// all, even if some had already been loaded.
ModuleGraph load_module_graph(std::span<const url::Url> roots, const ModuleSource& source,
                              const ModuleAllowed& allowed) {
  GraphWalk walk{source, allowed, {}, {}, {}, {}};
  for (const url::Url& root : roots) walk.visit(root, 0);
  ModuleGraph graph;
  graph.rejected = walk.rejected;
  if (graph.rejected) return graph;
  for (url::Url& u : walk.order) {
    auto it = walk.texts.find(u.serialize());
    if (it == walk.texts.end()) continue;
    std::string text = std::move(it->second);
    walk.texts.erase(it);
    graph.modules.emplace_back(std::move(u), std::move(text));
  }
  return graph;
}

// Builds the loader that the graph walk calls for each module. The served flag sits behind a
// shared pointer because the callback may be copied, and all copies must agree on whether the root
// was handed out.
ModuleSource page_module_source(url::Url root_url, std::optional<std::string> root_source, bool local_files) {
  auto served = std::make_shared<bool>(false);
  return [root_url = std::move(root_url), root_source = std::move(root_source), served,
          local_files](const url::Url& u) -> std::optional<std::string> {
    const std::string key = u.serialize();
    if (!*served && key == root_url.serialize()) {
      *served = true;
      // The given root text is used for the first request only; a later request for that address
      // loads it like any other. Without a given text the root is loaded right away.
      if (root_source) return *root_source;
    }
    if (u.scheme == "data" || u.scheme == "file") {
      std::optional<std::vector<uint8_t>> bytes = fetch_image(u, std::nullopt, local_files);
      if (!bytes) {
        write_stderr_line("[modules] " + key + " -> not loaded\n");
        return std::nullopt;
      }
      return base::utf8_lossy(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    }
    // A new jar and cache for every request, so neither cookies nor cached responses carry over
    // from one module to the next.
    net::CookieJar jar;
    net::HttpCache cache;
    base::Result<net::FetchResponse> response = net::fetch_document(u, jar, cache);
    if (!response) {
      write_stderr_line("[modules] " + key + " -> " + response.error() + "\n");
      return std::nullopt;
    }
    // An error page has a body too, and it must not be taken for module source.
    if (response->status >= 400) {
      write_stderr_line("[modules] " + key + " -> HTTP " + std::to_string(response->status) + "\n");
      return std::nullopt;
    }
    return response->text();
  };
}

// Works on tokens, not on raw text, so the word import inside a string is not mistaken for a
// statement. Specifiers are returned in source order, repeats included; the walk drops the
// repeats.
std::vector<std::string> scan_module_specifiers(std::string_view text) {
  const std::vector<js::Token> tokens = js::lex_tokens(text);
  std::vector<std::string> out;
  const size_t n = tokens.size();
  for (size_t i = 0; i < n; ++i) {
    const js::Token& t = tokens[i];
    if (t.kind != js::TokenKind::Keyword || (t.text != "import" && t.text != "export")) continue;
    if (t.text == "import" && i + 1 < n) {
      const js::Token& next = tokens[i + 1];
      // The form import "./a.js", which has no from clause.
      if (next.kind == js::TokenKind::String) {
        out.push_back(next.text);
        ++i;
        continue;
      }
      // import(...) and import.meta are expressions and name no static dependency.
      if (next.kind == js::TokenKind::Punctuator && (next.text == "(" || next.text == ".")) continue;
    }
    // Looks for from within the next 63 tokens, up to a semicolon. In import { a, b } from
    // "./m.js" it is the sixth token after import, and the string behind it is the specifier.
    // export const x = 1; stops at the semicolon and yields nothing.
    for (size_t j = i + 1; j < n && j <= i + 63; ++j) {
      const js::Token& look = tokens[j];
      if (look.kind == js::TokenKind::Punctuator && look.text == ";") break;
      if (is_word(look, "from")) {
        if (j + 1 < n && tokens[j + 1].kind == js::TokenKind::String) out.push_back(tokens[j + 1].text);
        break;
      }
    }
  }
  return out;
}

// "widgets" is bare; "./widgets.js" and any text containing "://" are not. data: needs its own
// test because such addresses have no "://".
bool is_bare_specifier(std::string_view specifier) {
  const std::string_view s = base::trim_white_space(specifier);
  if (s.starts_with("/") || s.starts_with("./") || s.starts_with("../") || s.starts_with("data:")) return false;
  return s.find("://") == std::string_view::npos;
}

// The page realm's global names are made by assignment (sloppy mode): the
// window object is the document's wrapper, not the global scope.
const std::string_view kModulePrelude = R"JS(
if (typeof __modules__ === "undefined") (function () {
  var modules = Object.create(null);
  var stack = [];
  __modules__ = modules;
  __module_stack__ = stack;
  function namespaceOf(url) {
    var ns = modules[url];
    if (!ns) { ns = Object.create(null); modules[url] = ns; }
    return ns;
  }
  __module_begin__ = function (url) { stack.push(url); namespaceOf(url); };
  __module_end__ = function () { stack.pop(); };
  __module_here__ = function () {
    if (stack.length > 0) return stack[stack.length - 1];
    return document.baseURI || location.href;
  };
  __module_url__ = function (specifier) {
    try { return new URL(specifier, __module_here__()).href; } catch (e) { return specifier; }
  };
  __module_get__ = function (specifier, name) {
    var ns = modules[__module_url__(specifier)];
    if (!ns) return undefined;
    if (name === null || name === undefined) return ns;
    return ns[name];
  };
  __module_set__ = function (name, value) { namespaceOf(__module_here__())[name] = value; };
  __module_star__ = function (specifier) {
    var from = modules[__module_url__(specifier)];
    if (!from) return;
    var to = namespaceOf(__module_here__());
    for (var key in from) if (key !== "default") to[key] = from[key];
  };
  __dynamic_import__ = function (specifier) {
    var ns = modules[__module_url__(specifier)];
    if (ns) return Promise.resolve(ns);
    return Promise.reject(new TypeError("module not loaded: " + specifier));
  };
  __import_meta__ = { url: "" };
})();
)JS";

}  // namespace shot
