// Parser: statements, expressions, functions and declarations; snippets that
// must parse, snippets that must fail with their error text, and tree shapes.
#include <gtest/gtest.h>

#include "parser_test_util.h"

namespace {

using js_test::ast;
using js_test::error_of;

// Acceptance only: error_of gives "ok" for a successful parse and the parser's own message
// otherwise, so no tree is examined here. It calls parse_program for each snippet, so the
// top-level await and the import() call are accepted as script code, not as a module's.
TEST(JsParser, SnippetsThatParse) {
  const char* cases[] = {
      "", "// only a comment", ";;;", "a\nb", "a = 1\nb = 2", "let;", "let {a} = v;", "let [a] = v;",
      "do x++; while (x < 3)", "try {} catch {}", "try {} finally {}", "with (o) f();",
      "debugger;", "for (;;) {}", "for (let i = 0, j = 1; i < j; i++) ;",
      "for (x in o) f(x)", "for (const x of a) f(x)", "for (var [k, v] of m) ;",
      "function f() { return 1; }", "await p;", "label: for (;;) { break label; continue label; }",
      "switch (x) { case 1: ; ; case 2: f(); default: g() }", "x => ({})", "async x => x",
      "async (x) => x", "async(x)", "(a, b) => { return a + b }", "(() => {})()", "() => {}\n(x)", "a\n++b",
      "var $ = function ($, window, undefined) { return undefined; }", "function async() {}", "(function async() {})", "(async function async() {})",
      "async function* g() { yield* h(); }", "function f(a,) {}", "f(...xs, y,)", "new A.b(1).c",
      "new A()()", "new f", "function f() { new.target }", "import('./m.js', {with: {}})",
      "class C { #x; m(o) { return #x in o; } }",
      "x = 0b101n + 0o17 + 0xFFFFFFFFFFFFFFFFFF", "class C { #p; m(o) { o.class + o.if + o.#p } }", "a?.b.c?.[0]?.(1)",
      "x = {async: 1, async() {}, async *f() {}, get: 1, set() {}, get [k]() {}, 'a-b': 2, 1e3: 3}",
      "tag`a${b}c${`nested${d}`}`", "y = /=/g.test(s) ? 1 : 2", "if (a) /x/.exec(b); else c",
      "var s = '\\uD83D\\uDE00'", "x = a ? b = 1 : c = 2", "a ?\?= b ||= c &&= d",
      "!function () {}()", "(function f() { return f })()", "function* g() { yield; yield 1, 2 }",
  };
  for (const char* src : cases) EXPECT_EQ(error_of(src), "ok") << src;
}

// Texts are compared whole, so rewording a message, or consuming one token more or less before
// reporting, breaks a case. Tokens left of ">>>" have been taken. In "let x = ;" the ";" was
// consumed before it was refused, while in "a ? b;" it was only looked at and stays on the right.
TEST(JsParser, SnippetsThatFail) {
  struct Case {
    const char* src;
    // The bare text from error_of. The "error: " prefix appears only in what ast returns, so it
    // must not be written here.
    const char* error;
  };
  // The context is abbreviated too. The 16-letter string is shown with its first 12 letters, and
  // "function f(...a, b) {}" stops four tokens after the position. The large bigint is 2 to the
  // 127th, one past the signed 128-bit maximum, and its token is shown as BigInt(0). For "`${a
  // +}`" the message comes from parsing the hole, but the context shows the enclosing template
  // token.
  const Case cases[] = {
      {"let x = ;", "unexpected ';' in expression (near: let x = ; >>> Eof)"},
      {"f() ||= 1", "invalid assignment target (near: f ( ) ||= 1 >>> Eof)"},
      {"[a] += 1", "invalid assignment target (near: [ a ] += 1 >>> Eof)"},
      {"a + b = c", "invalid assignment target (near: a + b = c >>> Eof)"},
      {"a ? b;", "expected ':', found Punctuator(\";\") (near: a ? b >>> ; Eof)"},
      {"o.(x)", "expected property name, got Punctuator(\"(\") (near: o . ( >>> x ) Eof)"},
      {"f(,)", "unexpected ',' in expression (near: f ( , >>> ) Eof)"},
      {"new A[1, 2]", "expected ']', found Punctuator(\",\") (near: new A [ 1 >>> , 2 ] Eof)"},
      {"a?.+", "expected property name after ?., got Punctuator(\"+\") (near: a ?. + >>> Eof)"},
      {"new.foo", "expected 'target' after new., got Identifier(\"foo\") (near: new . foo >>> Eof)"},
      {"in", "unexpected keyword 'in' in expression (near: in >>> Eof)"},
      {"async => 1", "Unexpected token Punctuator(\"=>\") after a statement (near: async >>> => 1 Eof)"},
      {"()", "unexpected ')' in expression (near: ( ) >>> Eof)"},
      {"x = ", "unexpected end of input (near: x = Eof)"},
      {"do x++;", "expected 'while' after do-body (near: do x ++ ; >>> Eof)"},
      {"try {}", "try must be followed by catch or finally (near: try { } >>> Eof)"},
      {"try {} catch (1) {}", "expected identifier, got Number(1.0) (near: try { } catch ( 1 >>> ) { } Eof)"},
      {"switch (x) { foo }",
       "expected 'case' or 'default' in switch, found Identifier(\"foo\") (near: switch ( x ) { >>> foo } Eof)"},
      {"for (o.k + 1 in x) {}", "expected ';', found Punctuator(\")\") (near: for ( o . k + 1 in x >>> ) { } Eof)"},
      {"{", "expected '}', found Eof (near: { >>> Eof)"},
      {"function () {}", "expected identifier, got Punctuator(\"(\") (near: function ( >>> ) { } Eof)"},
      // let is a name in sloppy code only (node agrees).
      {"\"use strict\"; var let = 1", "Unexpected strict mode reserved word (near: 'use strict' ; var let >>> = 1 Eof)"},
      {"let [a];", "expected '=', found Punctuator(\";\") (near: let [ a ] >>> ; Eof)"},
      {"function f(...a, b) {}", "expected ')', found Punctuator(\",\") (near: function f ( ... a >>> , b ) {)"},
      {"x = 1n << 170141183460469231731687303715884105728n",
       "bigint literal out of range (near: x = BigInt(1) << BigInt(0) >>> Eof)"},
      {"var x = 'abcdefghijklmnop' +;", "unexpected ';' in expression (near: var x = 'abcdefghijkl' + ; >>> Eof)"},
      {"1.5 +", "unexpected end of input (near: 1.5 + Eof)"},
      {"`${a +}`", "unexpected end of input (near: Template([\"\", \"\"], [\"\", \"\"], [\"a +\"]) >>> Eof)"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.src), c.error) << c.src;
}

TEST(JsParser, StrictCodeMayNotDeleteABareName) {
  // Compared as the complete text: unlike the syntax errors above, this one carries no "(near:
  // ...)" context.
  constexpr const char* kRefused = "Delete of an unqualified identifier in strict mode.";
  struct Case {
    const char* src;
    // True expects kRefused and false expects "ok", so the false rows guard against refusing too
    // much.
    bool refused;
  };
  // Strictness passes inward: the directive in the outer script reaches an arrow inside a
  // function, and a method body. It does not pass outward, so a "delete x" beside a strict
  // function is still accepted. Parentheses do not hide a bare name, as "delete (x)" shows.
  const Case cases[] = {
      {"'use strict'; delete x;", true},
      {"\"use strict\"; var x; delete (x);", true},
      {"'use strict'; function f() { return () => delete y; }", true},
      {"function f() { 'use strict'; if (a) { delete z; } }", true},
      {"'use strict'; var o = {m() { return delete q; }};", true},
      // Sloppy code, a member or element, and a prologue that is not first.
      {"delete x; function f() { 'use strict'; return 1; }", false},
      {"'use strict'; delete o.x; delete o[k]; delete 1;", false},
      {"var s = 'use strict'; delete x;", false},
      {"function f() { a(); 'use strict'; delete x; }", false},
      {"'use strict'; var t = 'delete x';", false},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.src), c.refused ? kRefused : "ok") << c.src;
}

// Fourteen distinct names precede the ")", so the context must drop a1 and a2 and keep a3 to a14,
// exactly twelve. The refused token itself stands after the marker and is not counted.
TEST(JsParser, ContextShowsTwelveTokensBeforeThePosition) {
  // One statement a line; the ")" after the last ends none, and the position is at it.
  EXPECT_EQ(error_of("a1\na2\na3\na4\na5\na6\na7\na8\na9\na10\na11\na12\na13\na14 )"),
            "Unexpected token Punctuator(\")\") after a statement (near: a3 a4 a5 a6 a7 a8 a9 a10 a11 a12 a13 a14 >>> ) Eof)");
}

TEST(JsParser, ProgramShape) {
  // Empty source is a successful parse with no statements; a failure would give text starting with
  // "error: ".
  EXPECT_EQ(ast(""), "");
  // The lone ";" between the two statements leaves no node in the list, whereas the same ";" as
  // the body of an if is dumped as Empty.
  EXPECT_EQ(ast("x = 1; ; y"), "Line 1\nExprStmt\n  Assign \"x\"\n    Number 1\nLine 1\nExprStmt\n  Ident \"y\"\n");
  EXPECT_EQ(ast("\n\nvar a = 1, b;"),
            "Line 3\nVarSeq\n  VarDecl var \"a\"\n    Number 1\n  VarDecl var \"b\"\n");
  EXPECT_EQ(ast("function f() { return\nx }"),
            "Line 1\nFunctionDecl \"f\" []\n  Line 1\n  Return\n  Line 2\n  ExprStmt\n    Ident \"x\"\n");
  EXPECT_EQ(ast("throw x"), "Line 1\nThrow\n  Ident \"x\"\n");
  // A throw needs a value, so the line break cannot simply end the statement as it does after
  // return; it is an error instead.
  EXPECT_EQ(error_of("throw\nx"), "Illegal newline after throw (near: throw >>> x Eof)");
  // The name on the next line must not be taken as the label of the break.
  EXPECT_EQ(ast("while (1) { break\nfoo }"),
            "Line 1\nWhile\n  Number 1\n  Block\n    Line 1\n    Break\n    Line 2\n    ExprStmt\n      Ident \"foo\"\n");
  EXPECT_EQ(ast("debugger == 1"),
            "error: Unexpected token Punctuator(\"==\") after a statement (near: debugger >>> == 1 Eof)");
  // A line break before ++ ends the statement: the ++ is the next one's prefix.
  EXPECT_EQ(ast("a\n++b"), "Line 1\nExprStmt\n  Ident \"a\"\nLine 2\nExprStmt\n  Update \"++\" prefix\n    Ident \"b\"\n");
}

TEST(JsParser, StatementForms) {
  struct Case {
    const char* src;
    const char* tree;
  };
  // With a line break before the brace and no "=" after the braces, let is an ordinary name and
  // {a} a block. Parts left out of a for still print their headings, so "test:" and "update:"
  // stand with nothing beneath them.
  const Case cases[] = {
      {"let\n{a}", "Line 1\nExprStmt\n  Ident \"let\"\nLine 2\nBlock\n  Line 2\n  ExprStmt\n    Ident \"a\"\n"},
      {"if (x);", "Line 1\nIf\n  Ident \"x\"\n  Empty\n"},
      {"for (let i = 0, j = 1; ; );",
       "Line 1\nFor\n  init:\n    VarSeq\n      VarDecl let \"i\"\n        Number 0\n      VarDecl let \"j\"\n"
       "        Number 1\n  test:\n  update:\n  body:\n    Empty\n"},
      {"try {} catch (e) { f() } finally {}",
       "Line 1\nTry\n  catch \"e\":\n    Line 1\n    ExprStmt\n      Call\n        Ident \"f\"\n  finally:\n"},
      {"a: b: c", "Line 1\nLabeled \"a\"\n  Labeled \"b\"\n    ExprStmt\n      Ident \"c\"\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(ast(c.src), c.tree) << c.src;
  // A tagged template calls its tag with the site's template object; the
  // site's number differs from parse to parse, the rest of the tree does not.
  std::string tagged = ast("tag`a${x}b`");
  const size_t number = tagged.find("Number ");
  // This must stop the test: with npos, number + 7 wraps round to 6 and the replace below would
  // overwrite the wrong part of the dump.
  ASSERT_NE(number, std::string::npos) << tagged;
  // Seven is the length of "Number ", so the digits up to the line's end are swapped for "N". The
  // first match is the site's number, since the template's pieces are dumped as Str.
  tagged.replace(number + 7, tagged.find('\n', number) - number - 7, "N");
  EXPECT_EQ(tagged,
            "Line 1\nExprStmt\n  Call\n    Ident \"tag\"\n    args:\n      Call\n        Ident \"__template_object\"\n"
            "        args:\n          Number N\n          Array\n            Str \"a\"\n            Str \"b\"\n"
            "          Array\n            Str \"a\"\n            Str \"b\"\n      Ident \"x\"\n");
}

TEST(JsParser, OperatorPrecedence) {
  struct Case {
    const char* src;
    const char* tree;
  };
  const Case cases[] = {
      {"1 + 2 * 3 - 4",
       "Binary \"-\"\n Binary \"+\"\n  Number 1\n  Binary \"*\"\n   Number 2\n   Number 3\n Number 4\n"},
      {"2 ** 3 ** 2", "Binary \"**\"\n Number 2\n Binary \"**\"\n  Number 3\n  Number 2\n"},
      {"(-2) ** 2", "Binary \"**\"\n Unary \"-\"\n  Number 2\n Number 2\n"},
      {"++a ** 2", "Binary \"**\"\n Update \"++\" prefix\n  Ident \"a\"\n Number 2\n"},
      {"(a ?? b) || c", "Logical \"||\"\n Logical \"??\"\n  Ident \"a\"\n  Ident \"b\"\n Ident \"c\"\n"},
      {"a & b | c ^ d",
       "Binary \"|\"\n Binary \"&\"\n  Ident \"a\"\n  Ident \"b\"\n Binary \"^\"\n  Ident \"c\"\n  Ident \"d\"\n"},
      {"a = b = c", "Assign \"a\"\n Assign \"b\"\n  Ident \"c\"\n"},
      {"x += 1", "Assign \"x\"\n Binary \"+\"\n  Ident \"x\"\n  Number 1\n"},
      {"a ?\?= b", "Logical \"??\"\n Ident \"a\"\n Assign \"a\"\n  Ident \"b\"\n"},
      {"a ? b : c ? d : e",
       "Conditional\n Ident \"a\"\n Ident \"b\"\n Conditional\n  Ident \"c\"\n  Ident \"d\"\n  Ident \"e\"\n"},
      {"typeof a.b", "Unary \"typeof\"\n Member \"b\"\n  Ident \"a\"\n"},
      {"a.b[c](d).e",
       "Member \"e\"\n Call\n  Index\n   Member \"b\"\n    Ident \"a\"\n   Ident \"c\"\n  args:\n   Ident \"d\"\n"},
      {"new A.b(1).c", "Member \"c\"\n New\n  Member \"b\"\n   Ident \"A\"\n  args:\n   Number 1\n"},
      {"a, b, c", "Seq\n Ident \"a\"\n Ident \"b\"\n Ident \"c\"\n"},
      {"`a${x}b`", "Binary \"+\"\n Binary \"+\"\n  Str \"a\"\n  Unary \"${}\"\n   Ident \"x\"\n Str \"b\"\n"},
      {"`${a, b}`",
       "Binary \"+\"\n Binary \"+\"\n  Str \"\"\n  Unary \"${}\"\n   Seq\n    Ident \"a\"\n    Ident \"b\"\n Str \"\"\n"},
      {"[1, , 3, ...r]", "Array\n Number 1\n Undefined\n Number 3\n Spread\n  Ident \"r\"\n"},
      {"undefined", "Ident \"undefined\"\n"},
      {"import(m)", "Call\n Ident \"__dynamic_import__\"\n args:\n  Ident \"m\"\n"},
  };
  for (const auto& c : cases) {
    // The expected trees are written with one space per level; the dump uses two.
    std::string expected;
    std::string_view t = c.tree;
    size_t start = 0;
    while (start < t.size()) {
      // Every expected tree must end in a newline and hold no blank line. Without the last
      // newline, end is npos, end + 1 wraps to 0 and the loop starts over.
      size_t end = t.find('\n', start);
      std::string_view line = t.substr(start, end - start);
      size_t spaces = line.find_first_not_of(' ');
      // The added two spaces place the expression under ExprStmt: a line with 0 spaces gets 2, and
      // one with 3 gets 8.
      expected += std::string(2 + spaces * 2, ' ') + std::string(line.substr(spaces)) + "\n";
      start = end + 1;
    }
    EXPECT_EQ(ast(c.src), "Line 1\nExprStmt\n" + expected) << c.src;
  }
}

TEST(JsParser, FunctionsAndParameters) {
  // A default value becomes a check at the start of the body: if b === undefined, assign 2. The
  // rest parameter stays in the same name list, told apart only by its marker prefix.
  EXPECT_EQ(ast("function f(a, b = 2, ...r) {}"),
            "Line 1\nFunctionDecl \"f\" [\"a\", \"b\", \"\\0rest:r\"]\n"
            "  If\n    Binary \"===\"\n      Ident \"b\"\n      Undefined\n"
            "    ExprStmt\n      Assign \"b\"\n        Number 2\n");
  // A function expression that uses its own name is wrapped in an outer function that declares f,
  // returns it and is called at once. The name is thus visible inside the body without being
  // declared in the surrounding scope.
  EXPECT_EQ(ast("(function f() { return f; })"),
            "Line 1\nExprStmt\n  Call\n    Function []\n      VarDecl var \"f\"\n        Function []\n"
            "          Line 1\n          Return\n            Ident \"f\"\n      Return\n        Ident \"f\"\n");
  // Here the parameter f hides the function's own name, so no wrapper is made.
  EXPECT_EQ(ast("(function f(f) { return f; })"),
            "Line 1\nExprStmt\n  Function [\"f\"]\n    Line 1\n    Return\n      Ident \"f\"\n");
  // An expression body is turned into a Return, which has no Line entry of its own.
  EXPECT_EQ(ast("(a, b) => a"), "Line 1\nExprStmt\n  Function [\"a\", \"b\"] arrow\n    Return\n      Ident \"a\"\n");
  EXPECT_EQ(ast("async function* g() {}"), "Line 1\nGeneratorDecl \"g\" [] async\n");
  // yield is an operator only inside generator bodies, not in functions nested in them.
  EXPECT_EQ(ast("yield"), "Line 1\nExprStmt\n  Ident \"yield\"\n");
  EXPECT_EQ(ast("function* g() { function h() { yield } }"),
            "Line 1\nGeneratorDecl \"g\" []\n  Line 1\n  FunctionDecl \"h\" []\n    Line 1\n    ExprStmt\n"
            "      Ident \"yield\"\n");
  EXPECT_EQ(ast("function* g() { (async function () { yield }) }"),
            "Line 1\nGeneratorDecl \"g\" []\n  Line 1\n  ExprStmt\n    Function [] async\n      Line 1\n"
            "      ExprStmt\n        Ident \"yield\"\n");
}

TEST(JsParser, SwitchKeepsClauseOrder) {
  // The default clause must stay between the two cases and not move to the end, because falling
  // through follows source order: entering at default continues into case 2.
  EXPECT_EQ(ast("switch (x) { case 1: a(); default: case 2: }"),
            "Line 1\nSwitch\n  Ident \"x\"\n  case:\n      Number 1\n    ExprStmt\n      Call\n        Ident \"a\"\n"
            "  default:\n  case:\n      Number 2\n");
}

TEST(JsParser, ObjectLiteralKeys) {
  // Accessors share the key list with plain properties, marked by a prefix on the key: the getter
  // x is stored as "__get_x". For a computed setter the name is known only at run time, so the key
  // is a call that receives "__set_" and y. The number 1.5 becomes the string key "1.5", and
  // entries keep their source order.
  EXPECT_EQ(ast("({a, b: 1, [k]: 2, ...o, get x() {}, set [y](v) {}, 1.5: z, __proto__: p})"),
            "Line 1\nExprStmt\n  Object\n"
            "    Static \"a\"\n      Ident \"a\"\n    Static \"b\"\n      Number 1\n"
            "    Computed\n        Ident \"k\"\n      Number 2\n    Spread\n      Ident \"o\"\n"
            "    Static \"__get_x\"\n      Function []\n"
            "    Computed\n        Call\n          Ident \"__accessor_key\"\n          args:\n            Str \"__set_\"\n"
            "            Ident \"y\"\n      Function [\"v\"]\n"
            "    Static \"1.5\"\n      Ident \"z\"\n    Static \"__proto__\"\n      Ident \"p\"\n");
}

}  // namespace
