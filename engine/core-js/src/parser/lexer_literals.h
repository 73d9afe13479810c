#pragma once
// Literal readers of the lexer: numbers, strings, templates and the scanner of
// template substitutions. Each reads from `p` (the literal's first character)
// in the source's units and leaves `p` after the literal.
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "js/token.h"
#include "parser/source_units.h"

namespace js::lex {

bool is_line_break(char32_t c);
// Value of a hexadecimal digit, or -1.
int hex_value(char32_t c);
// ECMA-262 §12.7: the ASCII members of IdentifierStart and IdentifierPart
// (ID_Start and ID_Continue restricted to ASCII, with "$" and "_").
constexpr bool is_ascii_ident_start(char32_t c) { return base::is_ascii_alpha(c) || c == '_' || c == '$'; }
constexpr bool is_ascii_ident_part(char32_t c) { return base::is_ascii_alnum(c) || c == '_' || c == '$'; }
bool is_ident_start(char32_t c);
bool is_ident_part(char32_t c);

// `S` is Utf8Units or WideUnits (see parser/source_units.h).
template <class S>
void read_number(const S& s, size_t& p, Token& out);
template <class S>
void read_string(const S& s, size_t& p, Token& out);
template <class S>
void read_template(const S& s, size_t& p, Token& out);
// Copies a regular-expression body starting at the opening "/" into `out`
// (as UTF-8): up to and including the closing "/" outside a class, or up to a
// line feed. Gives false (leaving `p`) when no closing "/" is found on the line.
template <class S>
bool scan_regex_body(const S& s, size_t& p, std::string* out);

}  // namespace js::lex
