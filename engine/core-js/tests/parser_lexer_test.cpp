// Lexer: token kinds and payloads, newline flags, line numbers, the
// regular-expression/division decision, literals and their escapes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "js/token.h"

namespace {

// Joins the debug forms of a token list with single spaces, so a table case can check kinds,
// payloads, order and the closing Eof in one string comparison. The result is an owned string:
// token texts may be views of src, and none of them leaves this function.
std::string forms(std::string_view src) {
  std::string out;
  for (const auto& t : js::lex_tokens(src)) {
    if (!out.empty()) out += ' ';
    out += js::token_debug_form(t);
  }
  return out;
}

TEST(JsLexer, EmptyTextHasOnlyEof) {
  auto ts = js::tokenize("");
  ASSERT_EQ(ts.tokens.size(), 1u);
  EXPECT_EQ(ts.tokens[0].kind, js::TokenKind::Eof);
  // newline_before and lines run parallel to tokens and have an entry for Eof too, so empty text
  // still gives one of each. Lines count from 1.
  EXPECT_EQ(ts.newline_before, std::vector<uint8_t>{0});
  EXPECT_EQ(ts.lines, std::vector<uint32_t>{1});
}

TEST(JsLexer, NewlineFlagsAndLines) {
  struct Case {
    const char* src;
    // One entry per token, Eof last: for "a\nb\n" the final 1 and 3 belong to Eof, which follows
    // the second break.
    std::vector<uint8_t> flags;
    std::vector<uint32_t> lines;
  };
  const Case cases[] = {
      {"a\nb", {0, 1, 0}, {1, 2, 2}},
      {"a\nb\n", {0, 1, 1}, {1, 2, 3}},
      {"a\r\nb", {0, 1, 0}, {1, 2, 2}},
      {"a\rb", {0, 1, 0}, {1, 2, 2}},
      // A comment that holds a line terminator counts as one (ECMA-262 §12.4).
      {"a /* x\r */ b", {0, 1, 0}, {1, 2, 2}},
      {"a /* x\n */ b", {0, 1, 0}, {1, 2, 2}},
      {"a // c\u2028b", {0, 1, 0}, {1, 2, 2}},  // a line comment ends at any line terminator
      {"`x\ny` z", {0, 0, 0}, {1, 2, 2}},
      // Line terminators of more than one byte, between and inside tokens.
      {"a\u2029\u00e9 /* \u2028 */ b", {0, 1, 0, 0}, {1, 2, 3, 3}},
      {"'\u00e9\\\u2028x' `\u2028` z", {0, 0, 0, 0}, {1, 2, 3, 3}},
      {"#!x \u00e9\u2028a", {1, 0}, {2, 2}},
  };
  for (const auto& c : cases) {
    auto ts = js::tokenize(c.src);
    EXPECT_EQ(ts.newline_before, c.flags) << c.src;
    EXPECT_EQ(ts.lines, c.lines) << c.src;
  }
}

// Most cases turn on whether "/" divides or opens a regular expression. After ")" the answer
// depends on what precedes the matching "(": "if (x) /re/" gives a Regex, "f(x) / 2" a division. A
// "/" inside a character class does not end the literal, and one with no closing "/" on its line
// falls back to the operator. Likewise "?." before a digit splits, so "a?.5:1" stays a
// conditional.
TEST(JsLexer, TokenForms) {
  struct Case {
    const char* src;
    // Raw strings need the ~ delimiter here, because a form such as Punctuator(")") contains the
    // two characters that would end a plain raw string.
    const char* tokens;
  };
  const Case cases[] = {
      {"x = a / b / c", R"~(Identifier("x") Punctuator("=") Identifier("a") Punctuator("/") Identifier("b") Punctuator("/") Identifier("c") Eof)~"},
      {"x = /a/g", R"~(Identifier("x") Punctuator("=") Regex("a", "g") Eof)~"},
      {"if (x) /re/.test(s)", R"~(Keyword("if") Punctuator("(") Identifier("x") Punctuator(")") Regex("re", "") Punctuator(".") Identifier("test") Punctuator("(") Identifier("s") Punctuator(")") Eof)~"},
      {"f(x) / 2", R"~(Identifier("f") Punctuator("(") Identifier("x") Punctuator(")") Punctuator("/") Number(2.0) Eof)~"},
      {"while ((a)) /b/", R"~(Keyword("while") Punctuator("(") Punctuator("(") Identifier("a") Punctuator(")") Punctuator(")") Regex("b", "") Eof)~"},
      {"this / 2", R"~(Keyword("this") Punctuator("/") Number(2.0) Eof)~"},
      {"null / 2/", R"~(Keyword("null") Regex(" 2", "") Eof)~"},
      {"a / b\n/ c", R"~(Identifier("a") Punctuator("/") Identifier("b") Punctuator("/") Identifier("c") Eof)~"},
      {"/[/]/", R"~(Regex("[/]", "") Eof)~"},
      {"/a\\/b/", R"~(Regex("a\\/b", "") Eof)~"},
      {"x = /abc\n", R"~(Identifier("x") Punctuator("=") Punctuator("/") Identifier("abc") Eof)~"},
      {"a?.b", R"~(Identifier("a") Punctuator("?.") Identifier("b") Eof)~"},
      {"a?.5:1", R"~(Identifier("a") Punctuator("?") Number(0.5) Punctuator(":") Number(1.0) Eof)~"},
      {"#x @dec", R"~(Identifier("#x") Identifier("dec") Eof)~"},
      {"with debugger async await undefined", R"~(Identifier("with") Identifier("debugger") Keyword("async") Keyword("await") Identifier("undefined") Eof)~"},
      {">>>= ... **", R"~(Punctuator(">>>=") Punctuator("...") Punctuator("**") Eof)~"},
      {"caf\u00e9 \u0661", R"~(Identifier("café") Eof)~"},
      {"#!/usr/bin/env node\nx", R"~(Identifier("x") Eof)~"},
      {"\\u0061b\\u{63} v\\u0061r \\u0031", R"~(Identifier("abc") Identifier("var") Identifier("u0031") Eof)~"},
      {"x #!y", R"~(Identifier("x") Punctuator("!") Identifier("y") Eof)~"},
  };
  // EXPECT lets the remaining cases run after a mismatch, and the streamed source tells which case
  // failed.
  for (const auto& c : cases) EXPECT_EQ(forms(c.src), c.tokens) << c.src;
}

// ECMAScript §B.1.1: "<!--" starts a line comment anywhere, "-->" only
// first on a line; elsewhere "--" and ">" stay operators.
TEST(JsLexer, HtmlLikeComments) {
  struct Case {
    const char* src;
    const char* tokens;
  };
  const Case cases[] = {
      {"<!-- x\ny", R"~(Identifier("y") Eof)~"},
      {"a <!-- b\nc", R"~(Identifier("a") Identifier("c") Eof)~"},
      {"a\n--> b\nc", R"~(Identifier("a") Identifier("c") Eof)~"},
      {"--> b\nc", R"~(Identifier("c") Eof)~"},
      {"a\n /* x */ --> b\nc", R"~(Identifier("a") Identifier("c") Eof)~"},
      {"a /*\n*/ --> b", R"~(Identifier("a") Eof)~"},
      {"a-->b", R"~(Identifier("a") Punctuator("--") Punctuator(">") Identifier("b") Eof)~"},
      {"a < !--b", R"~(Identifier("a") Punctuator("<") Punctuator("!") Punctuator("--") Identifier("b") Eof)~"},
      {"'<!--' `-->`", R"~(String("<!--") Template(["-->"], ["-->"], []) Eof)~"},
  };
  for (const auto& c : cases) EXPECT_EQ(forms(c.src), c.tokens) << c.src;
}

// Token texts are views of the source where it spells them, else copies:
// both must read the same beside multibyte characters, after bytes that are
// not UTF-8 (each read as U+FFFD), and where escapes change the text.
TEST(JsLexer, TextsBesideMultibyteAndInvalidBytes) {
  struct Case {
    const char* src;
    const char* tokens;
  };
  // Some literals are split in two because a C++ \x escape takes every hex digit after it: "\xff"
  // joined to "abc" would be read as one oversized escape. In the third case the broken lead byte
  // must not swallow the "(" behind it.
  const Case cases[] = {
      {"\xff" "abc d\xc3\xa9" "f 'str' x = /re/g",
       "Identifier(\"abc\") Identifier(\"d\xc3\xa9" "f\") String(\"str\") Identifier(\"x\") Punctuator(\"=\") "
       "Regex(\"re\", \"g\") Eof"},
      {"'\xc3\xa9t\xc3\xa9' \xe2\x82\xac" "1 caf\xc3\xa9 = /[\xc3\xa9]/u",
       "String(\"\xc3\xa9t\xc3\xa9\") Number(1.0) Identifier(\"caf\xc3\xa9\") Punctuator(\"=\") "
       "Regex(\"[\xc3\xa9]\", \"u\") Eof"},
      {"\xc3\x28 ab \xed\xa0\x80 cd 'x\\ny' 'caf\\u00e9' `a${b}c`",
       "Punctuator(\"(\") Identifier(\"ab\") Identifier(\"cd\") String(\"x\\ny\") String(\"caf\xc3\xa9\") "
       "Template([\"a\", \"c\"], [\"a\", \"c\"], [\"b\"]) Eof"},
      // No-break and ideographic spaces separate words; a character that
      // starts no token is skipped whole.
      {"a\xc2\xa0" "b\xe3\x80\x80" "c \xe2\x82\xac d", "Identifier(\"a\") Identifier(\"b\") Identifier(\"c\") "
       "Identifier(\"d\") Eof"},
      {"`\xc3\xa9${ '\xc3\xa9' }\\\xc3\xa9`",
       "Template([\"\xc3\xa9\", \"\xc3\xa9\"], [\"\xc3\xa9\", \"\\\\\xc3\xa9\"], [\" '\xc3\xa9' \"]) Eof"},
      // A literal cut off by the end of the text.
      {"x = \"", "Identifier(\"x\") Punctuator(\"=\") String(\"\") Eof"},
      {"'caf\xc3\xa9", "String(\"caf\xc3\xa9\") Eof"},
  };
  for (const auto& c : cases) EXPECT_EQ(forms(c.src), c.tokens) << c.src;
  // A text dense with multibyte characters, before and after ASCII words.
  std::string dense, expected;
  // Each round adds two three-byte characters that yield no token, so byte offsets run ahead of
  // character offsets by 4 per round, 1200 by the end. Mixing the two up would shift the words.
  for (int i = 0; i < 300; ++i) {
    dense += "\xe2\x82\xac\xe2\x82\xac w" + std::to_string(i) + " ";
    expected += "Identifier(\"w" + std::to_string(i) + "\") ";
  }
  EXPECT_EQ(forms(dense + "'\xc3\xa9' end"), expected + "String(\"\xc3\xa9\") Identifier(\"end\") Eof");
}

TEST(JsLexer, Numbers) {
  struct Case {
    const char* src;
    const char* tokens;
  };
  // The last two hexadecimal cases are ties between neighbouring doubles, settled towards the even
  // one: 2^53+1 goes down to 2^53, while 2^53+3 goes up to 2^53+4.
  const Case cases[] = {
      {"0x10", "Number(16.0) Eof"},
      {"0x1fn", "BigInt(31) Eof"},
      {"1_000 1e3 .5 1.5e-7", "Number(1000.0) Number(1000.0) Number(0.5) Number(1.5e-7) Eof"},
      {"1.5n", R"~(Number(1.5) Identifier("n") Eof)~"},
      // Legacy octal (sloppy code only): 017 is octal, 019 decimal, as node reads them.
      {"017 019 08.5", "Number(15.0) Number(19.0) Number(8.5) Eof"},
      {"0b101 0B11n 0o17 0O7n", "Number(5.0) BigInt(3) Number(15.0) BigInt(7) Eof"},
      {"1e16 1e400", "Number(1e16) Number(inf) Eof"},
      {"170141183460469231731687303715884105727n", "BigInt(170141183460469231731687303715884105727) Eof"},
      // Above 2^63-1 a hexadecimal literal is the correctly rounded double.
      {"0xFFFFFFFFFFFFFFFF", "Number(1.8446744073709552e19) Eof"},
      {"0x20000000000001", "Number(9007199254740992.0) Eof"},
      {"0x20000000000003", "Number(9007199254740996.0) Eof"},
  };
  for (const auto& c : cases) EXPECT_EQ(forms(c.src), c.tokens) << c.src;

  // One more than the largest signed 128-bit value, which the table above still reads exactly. The
  // token stays a BigInt and carries the overflow flag.
  auto big = js::lex_tokens("170141183460469231731687303715884105728n");  // 2^127
  EXPECT_EQ(big[0].kind, js::TokenKind::BigInt);
  EXPECT_TRUE(big[0].bigint_overflow);
  EXPECT_FALSE(js::lex_tokens("5n")[0].bigint_overflow);
}

TEST(JsLexer, StringEscapes) {
  struct Case {
    const char* src;
    // A std::string with explicit lengths, since some expected values hold NUL bytes that would
    // cut a C string short.
    std::string value;
  };
  // An octal escape stops before its value would pass 255. In "\101\0a\400\8", \101 is A, \0 is a
  // NUL before the a, \400 is read as \40 (a space) and then 0, and \8 is just 8. Surrogate
  // escapes join when they form a pair; a lone one becomes U+FFFD.
  const Case cases[] = {
      {R"~("\x41\u0042\u{43}")~", "ABC"},
      {R"~("\u{110000}")~", ""},
      {R"~("\uD83D\uDE00")~", "\xF0\x9F\x98\x80"},
      {R"~("\u{D83D}\u{DE00}")~", "\xF0\x9F\x98\x80"},
      {R"~("\uD800x")~", "\xEF\xBF\xBDx"},
      {R"~("\uDE00")~", "\xEF\xBF\xBD"},
      // Legacy octal escapes, as node cooks them.
      {R"~("\01")~", "\x01"},
      {R"~("\101\0a\400\8")~", std::string("A\0a", 3) + " 08"},
      {R"~("\q\'\"")~", "q'\""},
      {R"~("\b\f\n\r\t\v\0")~", std::string("\b\f\n\r\t\v\0", 7)},
      {R"~("\xZ1")~", "Z1"},
      {R"~("\uZZZZ")~", "ZZZZ"},
      {"'a\\\nb'", "ab"},
      {"'a\\\r\nb'", "ab"},
      {"'open", "open"},
      {"'tail\\", "tail\\"},
  };
  for (const auto& c : cases) {
    auto t = js::lex_tokens(c.src);
    ASSERT_EQ(t[0].kind, js::TokenKind::String) << c.src;
    // Compared directly and not through forms, whose output escapes characters such as newlines.
    EXPECT_EQ(t[0].text, c.value) << c.src;
  }
}

// The form lists cooked strings, raw strings, then the source text of the substitutions, spaces
// included. There is one more string than substitutions, so "${a / 2}${/}/.x}" has three empty
// strings around two. Finding the closing "}" means passing over braces in objects, strings,
// nested templates and regular expressions.
TEST(JsLexer, Templates) {
  struct Case {
    const char* src;
    const char* tokens;
  };
  const Case cases[] = {
      {"`a${b}c`", R"~(Template(["a", "c"], ["a", "c"], ["b"]) Eof)~"},
      {"`${ {a:1}.a }`", R"~(Template(["", ""], ["", ""], [" {a:1}.a "]) Eof)~"},
      {"`${'}'}`", R"~(Template(["", ""], ["", ""], ["'}'"]) Eof)~"},
      {"`x${`in${y}`}z`", R"~(Template(["x", "z"], ["x", "z"], ["`in${y}`"]) Eof)~"},
      {"`${a / 2}${/}/.x}`", R"~(Template(["", "", ""], ["", "", ""], ["a / 2", "/}/.x"]) Eof)~"},
      // Template escapes cook with the string rules; raw keeps them as written.
      {R"~(`\u0041\x42\0\n\``)~", R"~(Template(["AB\0\n`"], ["\\u0041\\x42\\0\\n\\`"], []) Eof)~"},
      {"`open", R"~(Template(["open"], ["open"], []) Eof)~"},
  };
  for (const auto& c : cases) EXPECT_EQ(forms(c.src), c.tokens) << c.src;
}

// Every level is left open, so the scan must go 20000 deep before the text ends. A scanner that
// called itself per level could exhaust the stack.
TEST(JsLexer, DeeplyNestedTemplatesScanWithoutRecursion) {
  std::string src;
  for (int i = 0; i < 20000; ++i) src += "`${";
  auto tokens = js::lex_tokens(src);
  EXPECT_EQ(tokens.front().kind, js::TokenKind::Template);
}

TEST(JsLexer, ParenMatchingForSlashStaysLinear) {
  // Each "/" after ")" looks up the matching "(" at once.
  std::string src;
  for (int i = 0; i < 20000; ++i) src += "(";
  src += "a";
  for (int i = 0; i < 20000; ++i) src += ")/1";
  auto tokens = js::lex_tokens(src);
  // The 20000 "(", the a, three tokens for every ")/1" and Eof make 80002. The count holds only if
  // every "/" divides, as a regular expression would swallow the tokens up to the next "/".
  EXPECT_EQ(tokens.size(), 20000u + 1 + 20000u * 3 + 1);
}

}  // namespace
