#pragma once
// Literal readers of the lexer: numbers, strings, templates and the scanner of
// template substitutions. Each reads from `p` (the literal's first character)
// in the decoded text and leaves `p` after the literal.
#include <string>
#include <string_view>

#include "js/token.h"

namespace js::lex {

bool is_line_break(char32_t c);
// Value of a hexadecimal digit, or -1.
int hex_value(char32_t c);
bool is_ident_start(char32_t c);
bool is_ident_part(char32_t c);

void read_number(std::u32string_view s, size_t& p, Token& out);
void read_string(std::u32string_view s, size_t& p, Token& out);
void read_template(std::u32string_view s, size_t& p, Token& out);
// Copies a regular-expression body starting at the opening "/" into `out`:
// up to and including the closing "/" outside a class, or up to a line feed.
// Gives false (leaving `p`) when no closing "/" is found on the line.
bool scan_regex_body(std::u32string_view s, size_t& p, std::u32string* out);

}  // namespace js::lex
