// Module import and export declarations.
#include <algorithm>

#include "parser/parser_state.h"

namespace js {
namespace {

// Checks the token kind before consuming it, so on failure the parser still stands at the
// offending token and the error names it. The result is an owned string.
Res<std::string> module_specifier(Parser& p) {
  const Lexeme t = p.current();
  if (t.kind != TokenKind::String) return base::fail("expected module specifier, found " + token_debug_form(t));
  return next_token(p).text_copy();
}

// `from "m"` with its attribute clause and optional ";".
Res<std::string> from_clause_tail(Parser& p) {
  // Callers have already eaten the word `from`, since each reports its absence with its own
  // message; reading starts at the string.
  auto source = module_specifier(p);
  if (!source) return source;
  skip_import_attributes(p);
  eat_punct(p, ";");
  return source;
}

using NamePairs = std::vector<std::pair<std::string, std::string>>;

// Whether a name of an import or export list may stand for a binding: an
// identifier, not a string or a reserved word (ECMA-262 §16.2.2.1, §16.2.3.1).
bool names_binding(const Lexeme& t) {
  // A Keyword token is accepted when is_reserved_word does not list its text, so contextual words
  // still count as binding names.
  return t.kind == TokenKind::Identifier || (t.kind == TokenKind::Keyword && !is_reserved_word(t.text()));
}

// The list "{ a, b as c, ... }" after its "{", through the "}": each name with
// the name after "as" (read by `alias`), or itself. `all_binding` tells
// whether every first name could be a binding's.
Res<NamePairs> parse_brace_names(Parser& p, Res<std::string> (*alias)(Parser&), bool& all_binding) {
  NamePairs out;
  all_binding = true;
  // Testing for "}" at the top lets both an empty list `{}` and a trailing comma as in `{ a, }`
  // end the loop without reading a name.
  while (!p.current().is_punct("}")) {
    // Must be taken before parse_module_export_name consumes the token, because the returned
    // string no longer tells a string or reserved word from an identifier.
    const bool binding = names_binding(p.current());
    all_binding = all_binding && binding;
    auto name = parse_module_export_name(p);
    if (!name) return base::fail(name.error());
    std::string second = *name;
    if (eat_word(p, "as")) {
      auto a = alias(p);
      if (!a) return base::fail(a.error());
      second = std::move(*a);
    } else if (alias == expect_ident && !binding) {
      // Passing expect_ident as `alias` marks an import list, where a name without "as" becomes
      // the local binding. So `import { default }` fails here while `import { default as d }`
      // passes. An export list gets no such check here and relies on `all_binding`.
      return base::fail("Unexpected '" + *name + "' imported without 'as'");
    }
    out.emplace_back(std::move(*name), std::move(second));
    // Without a comma the list has to be over; anything other than "}" is then reported by
    // expect_punct below.
    if (!eat_punct(p, ",")) break;
  }
  if (auto r = expect_punct(p, "}"); !r) return base::fail(r.error());
  return out;
}

}  // namespace

// Consumes the token only on a match, so callers can test one alternative after another from the
// same position.
bool eat_word(Parser& p, std::string_view word) {
  if (!p.current().is_word(word)) return false;
  skip_token(p);
  return true;
}

// Keywords and strings are taken as they stand, which is what lets `default` serve as an export
// name; every other token goes to expect_ident, which also supplies the error.
Res<std::string> parse_module_export_name(Parser& p) {
  const Lexeme t = p.current();
  if (t.kind == TokenKind::Keyword || t.kind == TokenKind::String) return next_token(p).text_copy();
  return expect_ident(p);
}

void skip_import_attributes(Parser& p) {
  const Lexeme t = p.current();
  if (!t.is(TokenKind::Identifier, "with") && !t.is(TokenKind::Identifier, "assert")) return;
  skip_token(p);
  if (!p.current().is_punct("{")) return;
  // Jumps over the whole clause by its matching bracket, so the attributes are neither checked nor
  // stored. A negative partner means the "{" is never closed, and the position moves to the end of
  // the tokens.
  int32_t close = p.partner(p.pos);
  p.pos = close >= 0 ? static_cast<size_t>(close) + 1 : p.token_count();
}

// Recurses through VarSeq, so `const a = 1, b = 2` held as a sequence gives a, b in source order.
// Statement kinds not tested here give an empty list.
std::vector<std::string> declared_names(const Stmt& s) {
  std::vector<std::string> out;
  if (s.is<stmt::VarDecl>()) out.push_back(s.as<stmt::VarDecl>().name);
  if (s.is<stmt::FunctionDecl>()) out.push_back(s.as<stmt::FunctionDecl>().name);
  if (s.is<stmt::GeneratorDecl>()) out.push_back(s.as<stmt::GeneratorDecl>().name);
  if (s.is<stmt::VarSeq>()) {
    for (const auto& item : s.as<stmt::VarSeq>().items) {
      auto inner = declared_names(item);
      out.insert(out.end(), inner.begin(), inner.end());
    }
  }
  return out;
}

// Has to run once the whole module is parsed: `export { a }; const a = 1;` is valid, although `a`
// is unknown when the export is read.
Res<void> check_module_exports(const Parser& p) {
  // Sorting a copy brings equal names side by side for adjacent_find and leaves the parser's own
  // list in source order.
  std::vector<std::string> names = p.export_names;
  std::sort(names.begin(), names.end());
  if (auto twice = std::adjacent_find(names.begin(), names.end()); twice != names.end())
    return base::fail("Duplicate export of '" + *twice + "'");
  const DeclaredNames& top = p.scopes.front();
  for (const std::string& local : p.exported_locals) {
    if (!top.lexical.count(local) && !top.vars.count(local) && !top.functions.count(local))
      return base::fail("Export '" + local + "' is not defined in module");
  }
  return {};
}

// An imported binding is a const of the module's top level.
Res<void> declare_import(Parser& p, const std::string& local) { return declare_name(p, "const", local); }

// Expects the current token to be `import` and skips it unchecked. Each spec holds the local name
// first, then the imported one: "default" for a default import, nullopt for a whole namespace.
Res<Stmt> parse_import(Parser& p) {
  skip_token(p);
  if (p.current().kind == TokenKind::String) {
    std::string source = next_token(p).text_copy();
    skip_import_attributes(p);
    eat_punct(p, ";");
    // A bare `import "m"` binds nothing, so its spec list is empty.
    return Stmt(stmt::Import{{}, std::move(source)});
  }
  stmt::Import imp;
  if (p.current().kind == TokenKind::Identifier) {
    auto local = expect_ident(p);
    if (!local) return base::fail(local.error());
    // The name is declared before the next step moves it into the spec.
    if (auto r = declare_import(p, *local); !r) return base::fail(r.error());
    imp.specs.push_back({std::move(*local), "default"});
    // `from` is only looked at here and stays for the shared check below, while a comma is
    // consumed to make way for `*` or `{`.
    if (!p.current().is_word("from") && !eat_punct(p, ",")) return base::fail("expected ',' or 'from' in import");
  }
  if (eat_punct(p, "*")) {
    if (!eat_word(p, "as")) return base::fail("expected 'as' after '*' in import");
    auto local = expect_ident(p);
    if (!local) return base::fail(local.error());
    if (auto r = declare_import(p, *local); !r) return base::fail(r.error());
    imp.specs.push_back({std::move(*local), std::nullopt});
  } else if (eat_punct(p, "{")) {
    bool all_binding = true;
    auto names = parse_brace_names(p, expect_ident, all_binding);
    if (!names) return base::fail(names.error());
    for (auto& [imported, local] : *names) {
      if (auto r = declare_import(p, local); !r) return base::fail(r.error());
      // Swaps the order: `{ a as b }` arrives as (a, b) and is stored as local b, imported a.
      imp.specs.push_back({std::move(local), std::move(imported)});
    }
  }
  if (!eat_word(p, "from")) return base::fail("expected 'from' in import declaration");
  auto source = from_clause_tail(p);
  if (!source) return base::fail(source.error());
  imp.source = std::move(*source);
  return Stmt(std::move(imp));
}

// Expects the current token to be `export`. Exported names are collected in p.export_names, and
// locals named by a plain list in p.exported_locals, for check_module_exports to verify later.
Res<Stmt> parse_export(Parser& p) {
  skip_token(p);
  if (eat_punct(p, "*")) {
    if (eat_word(p, "as")) {
      auto name = parse_module_export_name(p);
      if (!name) return base::fail(name.error());
      p.export_names.push_back(std::move(*name));
    }
    if (!eat_word(p, "from")) return base::fail("expected 'from' after 'export *'");
    auto source = from_clause_tail(p);
    if (!source) return base::fail(source.error());
    return Stmt(stmt::ExportAll{std::move(*source)});
  }
  if (eat_punct(p, "{")) {
    bool all_binding = true;
    auto listed = parse_brace_names(p, parse_module_export_name, all_binding);
    if (!listed) return base::fail(listed.error());
    std::vector<std::pair<std::string, std::string>> names;
    for (auto& [local, exported] : *listed) {
      p.export_names.push_back(exported);
      // Pairs turn round to (exported, local): `export { a as b }` gives (b, a). The exported name
      // was copied into export_names first, as this line moves it away.
      names.emplace_back(std::move(exported), std::move(local));
    }
    if (eat_word(p, "from")) {
      auto source = from_clause_tail(p);
      if (!source) return base::fail(source.error());
      stmt::Import imp{{}, std::move(*source)};
      // A re-export imports each source name under itself, so `export { a as b } from "m"` has the
      // spec (a, a) and the pair (b, a). Nothing is declared in the module's scope, and
      // `all_binding` is not consulted, so `export { default } from "m"` is accepted.
      for (const auto& [exported, local] : names) imp.specs.push_back({local, local});
      return Stmt(stmt::Export{Stmt(std::move(imp)), std::move(names)});
    }
    // Without a from, the list names local bindings.
    if (!all_binding) return base::fail("Unexpected string or reserved word as a local name in an export list");
    eat_punct(p, ";");
    // Only recorded here, because the declaration may come later in the module.
    for (const auto& [exported, local] : names) p.exported_locals.push_back(local);
    return Stmt(stmt::Export{{}, std::move(names)});
  }
  if (at_keyword(p, "default")) {
    skip_token(p);
    p.export_names.push_back("default");
    // `export default function () {}` has no name: it is a value.
    const bool anonymous = at_keyword(p, "function") && (p.at(p.pos + 1).is_punct("(") ||
                                                         (p.at(p.pos + 1).is_punct("*") && p.at(p.pos + 2).is_punct("(")));
    if (!anonymous && (at_keyword(p, "class") || at_keyword(p, "function"))) {
      auto decl = parse_statement(p);
      if (!decl) return decl;
      std::string name;
      // When the declaration comes as a sequence, its first item supplies the local name.
      if (decl->is<stmt::VarSeq>() && !decl->as<stmt::VarSeq>().items.empty()) {
        auto names = declared_names(decl->as<stmt::VarSeq>().items[0]);
        if (!names.empty()) name = names[0];
      } else {
        auto names = declared_names(*decl);
        if (!names.empty()) name = names[0];
      }
      std::vector<std::pair<std::string, std::string>> names;
      names.emplace_back("default", std::move(name));
      return Stmt(stmt::Export{std::move(*decl), std::move(names)});
    }
    // Anonymous functions arrive here too, along with every other default value that does not
    // start with `class` or `function`.
    auto value = parse_binary_expr(p, 0);
    if (!value) return base::fail(value.error());
    eat_punct(p, ";");
    std::vector<std::pair<std::string, std::string>> names;
    names.emplace_back("default", "__default_export__");
    // The value is wrapped in a const with a made-up name, so a default expression has a local
    // binding to point at just as a named declaration does.
    return Stmt(stmt::Export{var_decl("const", "__default_export__", std::move(*value)), std::move(names)});
  }
  // Else a declaration (ECMA-262 §16.2.3: export VariableStatement, Declaration).
  const Lexeme& t = p.current();
  // `async` counts only with `function` after it on the same line; a line break between them makes
  // `async` a plain identifier by the language's rules.
  const bool declaration = t.is_keyword("var") || t.is_keyword("let") || t.is_keyword("const") ||
                           t.is_keyword("function") || t.is_keyword("class") ||
                           (t.is_keyword("async") && p.at(p.pos + 1).is_keyword("function") &&
                            !p.at(p.pos + 1).newline_before());
  if (!declaration) return base::fail("Unexpected " + token_debug_form(t) + " after export");
  auto decl = parse_statement(p);
  if (!decl) return decl;
  std::vector<std::pair<std::string, std::string>> names;
  // Each declared name is exported under itself, so `export const a = 1, b = 2` gives (a, a) and
  // (b, b). They skip exported_locals, as the declaration is right here.
  for (auto& n : declared_names(*decl)) {
    p.export_names.push_back(n);
    names.emplace_back(n, n);
  }
  return Stmt(stmt::Export{std::move(*decl), std::move(names)});
}

}  // namespace js
