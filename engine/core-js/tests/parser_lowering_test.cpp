// Lowerings of classes, destructuring patterns, for-in/of loops and module
// declarations: golden trees of small fixtures, and the error texts.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "parser_test_util.h"

namespace {

using js_test::ast;
using js_test::error_of;
using js_test::fixture_ast;
using js_test::fixture_error_of;

// Feeds short JavaScript sources to the parser and compares the text that comes back, either a
// dump of the lowered tree or an error message. The golden table pairs a source with its expected
// dump, and the tree test walks it after replacing the one kind of name that depends on earlier
// parses. The error table does the same for messages, with "ok" standing for a source that parses.
// The loop test searches a dump for two names instead of comparing it whole. The table comparisons
// are exact, so a changed lowering, dump layout or temporary name shows up here.
struct Golden {
  // Token positions, counted from 0, end up in the names of temporaries, so adding a token early
  // in a source renumbers them in its tree. In const {x, y: [z], ...r} = o the outer brace is
  // token 1 and the inner bracket token 6, which gives __destr1 and __ds6. Assignment patterns
  // take the position reached after the right side: in [a, [b], ...c] = v that is 12, hence
  // __das12. The suffix in __das12_3 is not a position; it matches the three assignments already
  // in the sequence when the nested pattern is reached.
  const char* src;
  const char* tree;
};

// Each fixture with the dump of the tree it lowers to.
const Golden kGoldens[] = {
    {R"~(class B extends A { constructor() { super(1), f(); this.y = 2; } m() { return super.m(1); } })~",
     R"~(Line 1
VarSeq
  FunctionDecl "B" []
    ExprStmt
      Logical "&&"
        Binary "==="
          Ident "__newtarget__"
          Undefined
        Call
          Ident "__class_call_error"
          args:
            Str "B"
    Line 1
    ExprStmt
      Assign "this"
        Call
          Ident "__super_construct"
          args:
            Member "__staticbase__"
              Ident "__clshome__"
            Ident "this"
            Array
              Number 1
            Ident "__newtarget__"
    ExprStmt
      AssignMember "__ctorchain__"
        Ident "this"
        Logical "||"
          Member "__ctorchain__"
            Ident "this"
          Array
    ExprStmt
      Call
        Member "push"
          Member "__ctorchain__"
            Ident "this"
        args:
          Member "__staticbase__"
            Ident "__clshome__"
    ExprStmt
      Call
        Ident "f"
    Line 1
    ExprStmt
      AssignMember "y"
        Ident "this"
        Number 2
    Return
      Ident "this"
  VarDecl let "__clshome__"
    Ident "B"
  ExprStmt
    AssignMember "__staticbase__"
      Ident "B"
      Call
        Ident "__class_heritage"
        args:
          Ident "A"
  ExprStmt
    AssignMember "__proto_override__"
      Member "prototype"
        Ident "B"
      Logical "&&"
        Member "__staticbase__"
          Ident "B"
        Member "prototype"
          Member "__staticbase__"
            Ident "B"
  ExprStmt
    Call
      Ident "__class_define"
      args:
        Ident "B"
        Object
          Static "m"
            Function []
              Line 1
              Return
                Call
                  Member "call"
                    Call
                      Ident "__super_get"
                      args:
                        Ident "this"
                        Member "prototype"
                          Ident "__clshome__"
                        Str "m"
                  args:
                    Ident "this"
                    Number 1
        Object
)~"},
    // A generator constructor is refused, as node refuses it.
    {R"~(class A { *constructor() {} static constructor(a) { g(a); } })~",
     "error: Class constructor may not be a special method (near: class A { * constructor ( >>> ) { } static)"},
    {R"~(class { })~",
     R"~(Line 1
VarSeq
  FunctionDecl "_class" []
    ExprStmt
      Logical "&&"
        Binary "==="
          Ident "__newtarget__"
          Undefined
        Call
          Ident "__class_call_error"
          args:
            Str ""
  VarDecl let "__clshome__"
    Ident "_class"
  ExprStmt
    Call
      Ident "__class_define"
      args:
        Ident "_class"
        Object
        Object
)~"},
    {R"~((class extends A { static s = super.x; }))~",
     R"~(Line 1
ExprStmt
  Call
    Function []
      VarDecl var "__clsx2"
        Function []
          ExprStmt
            Logical "&&"
              Binary "==="
                Ident "__newtarget__"
                Undefined
              Call
                Ident "__class_call_error"
                args:
                  Str ""
          ExprStmt
            Assign "this"
              Call
                Ident "__super_construct"
                args:
                  Member "__staticbase__"
                    Ident "__clshome__"
                  Ident "this"
                  Ident "arguments"
                  Ident "__newtarget__"
          ExprStmt
            AssignMember "__ctorchain__"
              Ident "this"
              Logical "||"
                Member "__ctorchain__"
                  Ident "this"
                Array
          ExprStmt
            Call
              Member "push"
                Member "__ctorchain__"
                  Ident "this"
              args:
                Member "__staticbase__"
                  Ident "__clshome__"
          Return
            Ident "this"
      VarDecl let "__clshome__"
        Ident "__clsx2"
      ExprStmt
        AssignMember "__staticbase__"
          Ident "__clsx2"
          Call
            Ident "__class_heritage"
            args:
              Ident "A"
      ExprStmt
        AssignMember "__proto_override__"
          Member "prototype"
            Ident "__clsx2"
          Logical "&&"
            Member "__staticbase__"
              Ident "__clsx2"
            Member "prototype"
              Member "__staticbase__"
                Ident "__clsx2"
      ExprStmt
        Call
          Ident "__class_define"
          args:
            Ident "__clsx2"
            Object
            Object
      ExprStmt
        Call
          Member "call"
            Function []
              ExprStmt
                Call
                  Ident "__define_fields"
                  args:
                    Ident "this"
                    Object
                      Static "s"
                        Call
                          Ident "__super_get"
                          args:
                            Ident "this"
                            Ident "__clshome__"
                            Str "x"
          args:
            Ident "__clsx2"
      Return
        Ident "__clsx2"
)~"},
    {R"~(let [a, , b = 1] = v)~",
     R"~(Line 1
VarSeq
  VarDecl let "__destr1"
    IterArr
      Ident "v"
  VarDecl let "a"
    Index
      Ident "__destr1"
      Number 0
  VarDecl let "b"
    Conditional
      Binary "==="
        Index
          Ident "__destr1"
          Number 2
        Undefined
      Number 1
      Index
        Ident "__destr1"
        Number 2
)~"},
    {R"~(const {x, y: [z], ...r} = o)~",
     R"~(Line 1
VarSeq
  VarDecl const "__destr1"
    Ident "o"
  VarDecl const "x"
    Member "x"
      Ident "__destr1"
  VarDecl const "__ds6"
    IterArr
      Member "y"
        Ident "__destr1"
  VarDecl const "z"
    Index
      Ident "__ds6"
      Number 0
  VarDecl const "r"
    Call
      Ident "__object_rest"
      args:
        Ident "__destr1"
        Array
          Str "x"
          Str "y"
)~"},
    {R"~([a, [b], ...c] = v)~",
     R"~(Line 1
ExprStmt
  Seq
    Assign "__das12"
      Ident "v"
    Assign "__das12_values"
      IterArr
        Ident "__das12"
    Assign "a"
      Index
        Ident "__das12_values"
        Number 0
    Assign "__das12_3"
      IterArr
        Index
          Ident "__das12_values"
          Number 1
    Assign "b"
      Index
        Ident "__das12_3"
        Number 0
    Assign "c"
      Call
        Member "slice"
          Ident "__das12_values"
        args:
          Number 2
    Ident "__das12"
)~"},
    {R"~(({a: b.c, d: e[0], [k]: f = 1, ...g} = o))~",
     R"~(Line 1
ExprStmt
  Seq
    Assign "__das28"
      Ident "o"
    AssignMember "c"
      Ident "b"
      Member "a"
        Ident "__das28"
    AssignIndex
      Ident "e"
      Number 0
      Member "d"
        Ident "__das28"
    Assign "__dak28_3"
      Call
        Ident "__to_key__"
        args:
          Ident "k"
    Assign "f"
      Conditional
        Binary "==="
          Index
            Ident "__das28"
            Ident "__dak28_3"
          Undefined
        Number 1
        Index
          Ident "__das28"
          Ident "__dak28_3"
    Assign "g"
      Call
        Ident "__object_rest"
        args:
          Ident "__das28"
          Array
            Str "a"
            Str "d"
            Ident "__dak28_3"
    Ident "__das28"
)~"},
    {R"~(function f({x} = {}, [y], ...[z]) {})~",
     R"~(Line 1
FunctionDecl "f" ["__param3", "__param10", "\0rest:__rest15"]
  If
    Binary "==="
      Ident "__param3"
      Undefined
    ExprStmt
      Assign "__param3"
        Object
  VarDecl var "x"
    Member "x"
      Ident "__param3"
  ExprStmt
    Assign "__param10"
      IterArr
        Ident "__param10"
  VarDecl var "y"
    Index
      Ident "__param10"
      Number 0
  VarDecl var "z"
    Index
      Ident "__rest15"
      Number 0
)~"},
    {R"~([[a], [b]] = v)~",
     R"~(Line 1
ExprStmt
  Seq
    Assign "__das11"
      Ident "v"
    Assign "__das11_values"
      IterArr
        Ident "__das11"
    Assign "__das11_2"
      IterArr
        Index
          Ident "__das11_values"
          Number 0
    Assign "a"
      Index
        Ident "__das11_2"
        Number 0
    Assign "__das11_4"
      IterArr
        Index
          Ident "__das11_values"
          Number 1
    Assign "b"
      Index
        Ident "__das11_4"
        Number 0
    Ident "__das11"
)~"},
    {R"~(for (x in o) f(x))~",
     R"~(Line 1
Block
  VarDecl var "__fe_piter6"
    Call
      Ident "__for_in_keys"
      args:
        Ident "o"
  For
    init:
      VarDecl var "__fe_pi6"
        Number 0
    test:
      Binary "<"
        Ident "__fe_pi6"
        Member "length"
          Ident "__fe_piter6"
    update:
      Update "++" postfix
        Ident "__fe_pi6"
    body:
      Block
        VarDecl var "__fe_el2"
          Index
            Ident "__fe_piter6"
            Ident "__fe_pi6"
        VarDecl var "__fe_el2"
          Assign "x"
            Ident "__fe_el2"
        ExprStmt
          Call
            Ident "f"
            args:
              Ident "x"
)~"},
    {R"~(for await (const v of list) g(v))~",
     R"~(Line 1
Block
  VarDecl var "__fa8_pair"
    Call
      Ident "__async_iter_open"
      args:
        Ident "list"
  VarDecl var "__fa8_it"
    Index
      Ident "__fa8_pair"
      Number 0
  VarDecl var "__fa8_async"
    Index
      Ident "__fa8_pair"
      Number 1
  VarDecl var "__fa8_result"
  VarDecl var "__fa8_value"
  VarDecl var "__fa8_done"
    Bool true
  Try
    For
      init:
      test:
      update:
        Assign "__fa8_done"
          Bool true
      body:
        Block
          ExprStmt
            Assign "__fa8_result"
              Conditional
                Ident "__fa8_async"
                Await
                  Call
                    Member "next"
                      Ident "__fa8_it"
                Call
                  Member "next"
                    Ident "__fa8_it"
          If
            Call
              Ident "__async_iter_done"
              args:
                Ident "__fa8_result"
            Break
          ExprStmt
            Assign "__fa8_value"
              Conditional
                Ident "__fa8_async"
                Member "value"
                  Ident "__fa8_result"
                Await
                  Member "value"
                    Ident "__fa8_result"
          ExprStmt
            Assign "__fa8_done"
              Bool false
          VarDecl const "v"
            Ident "__fa8_value"
          ExprStmt
            Call
              Ident "g"
              args:
                Ident "v"
    finally:
      If
        Logical "&&"
          Unary "!"
            Ident "__fa8_done"
          Binary "!="
            Member "return"
              Ident "__fa8_it"
            Null
        ExprStmt
          Await
            Call
              Member "return"
                Ident "__fa8_it"
)~"},
    {R"~(import d, * as ns from "m")~",
     R"~(Line 1
Import "m"
  "d" <- "default"
  "ns" <- *
)~"},
    {R"~(import {a, b as c, default as d, "x-y" as e} from "m" with { type: "json" })~",
     R"~(Line 1
Import "m"
  "a" <- "a"
  "c" <- "b"
  "d" <- "default"
  "e" <- "x-y"
)~"},
    {R"~(export {a as b, c}; export {a as d} from "m"; export * as ns from "m"; var a, c)~",
     R"~(Line 1
Export
  "b" <- "a"
  "c" <- "c"
Line 1
Export
  "d" <- "a"
  Import "m"
    "a" <- "a"
Line 1
ExportAll "m"
Line 1
VarSeq
  VarDecl var "a"
  VarDecl var "c"
)~"},
    {R"~(export default 1 + 2)~",
     R"~(Line 1
Export
  "default" <- "__default_export__"
  VarDecl const "__default_export__"
    Binary "+"
      Number 1
      Number 2
)~"},
    {R"~(export default class extends B { static x = 1 })~",
     R"~(Line 1
Export
  "default" <- "_class"
  VarSeq
    FunctionDecl "_class" []
      ExprStmt
        Logical "&&"
          Binary "==="
            Ident "__newtarget__"
            Undefined
          Call
            Ident "__class_call_error"
            args:
              Str ""
      ExprStmt
        Assign "this"
          Call
            Ident "__super_construct"
            args:
              Member "__staticbase__"
                Ident "__clshome__"
              Ident "this"
              Ident "arguments"
              Ident "__newtarget__"
      ExprStmt
        AssignMember "__ctorchain__"
          Ident "this"
          Logical "||"
            Member "__ctorchain__"
              Ident "this"
            Array
      ExprStmt
        Call
          Member "push"
            Member "__ctorchain__"
              Ident "this"
          args:
            Member "__staticbase__"
              Ident "__clshome__"
      Return
        Ident "this"
    VarDecl let "__clshome__"
      Ident "_class"
    ExprStmt
      AssignMember "__staticbase__"
        Ident "_class"
        Call
          Ident "__class_heritage"
          args:
            Ident "B"
    ExprStmt
      AssignMember "__proto_override__"
        Member "prototype"
          Ident "_class"
        Logical "&&"
          Member "__staticbase__"
            Ident "_class"
          Member "prototype"
            Member "__staticbase__"
              Ident "_class"
    ExprStmt
      Call
        Ident "__class_define"
        args:
          Ident "_class"
          Object
          Object
    ExprStmt
      Call
        Member "call"
          Function []
            ExprStmt
              Call
                Ident "__define_fields"
                args:
                  Ident "this"
                  Object
                    Static "x"
                      Number 1
        args:
          Ident "_class"
)~"},
    {R"~(export const a = 1, [b] = v)~",
     R"~(Line 1
Export
  "a" <- "a"
  "__destr6" <- "__destr6"
  "b" <- "b"
  VarSeq
    VarDecl const "a"
      Number 1
    VarDecl const "__destr6"
      IterArr
        Ident "v"
    VarDecl const "b"
      Index
        Ident "__destr6"
        Number 0
)~"},
    {R"~(export default async function f() {})~",
     R"~(Line 1
Export
  "default" <- "__default_export__"
  VarDecl const "__default_export__"
    Function [] async
)~"},
};

// The tree with the serial of each class's hidden home binding taken out:
// the serial counts the classes the process has read.
std::string without_class_serials(std::string tree) {
  // At least one digit is required, so __clshome12__ matches and a plain __clshome__ does not.
  // Being static, the pattern is compiled once and reused for each fixture.
  static const std::regex serial("__clshome[0-9]+__");
  // All occurrences are replaced, since one class can mention its home binding several times. Two
  // classes in one fixture would end up with the same name, so a golden cannot tell their home
  // bindings apart. Names such as __clsx2 stay as they are, because their number comes from the
  // source alone and does not change with the order of the tests.
  return std::regex_replace(tree, serial, "__clshome__");
}

// In the class goldens a derived constructor first checks __newtarget__, then assigns the result
// of __super_construct to this, and only then runs f() and this.y = 2, because the code after
// super() may use this. Without a written constructor the call forwards arguments instead of an
// array of values. super.m(1) in a method looks up through __clshome__.prototype, while super.x in
// a static field looks up through __clshome__ itself. A class statement becomes a VarSeq; a class
// expression is wrapped in a function called on the spot, which keeps its bindings out of the
// surrounding scope and returns the class.
TEST(JsLowering, GoldenTrees) {
  // Order matters in several of these trees. In the for await golden __fa8_done starts true, is
  // set true again before each further next(), and turns false only once the value has been read.
  // The finally block therefore calls return() when the body leaves early, but not when next()
  // throws or the list is done. In the pattern goldens a computed key is stored in __dak28_3
  // first, because the default test, the read and the rest exclusion all use it while k must be
  // evaluated once. An assignment pattern ends with its source value, such as __das28, as the
  // result of the expression.
  for (const auto& g : kGoldens) EXPECT_EQ(without_class_serials(fixture_ast(g.src)), g.tree) << g.src;
}

// One loop is the body of the other, so the temporaries of both are in use at the same time. With
// a shared name the inner loop would overwrite what the outer one needs for its next step.
TEST(JsLowering, LoopsGetTheirOwnTemporaries) {
  // The number in a name is the position of the token after the loop's closing parenthesis.
  // Counting from 0, the first ")" is token 5 and the inner for is token 6, which gives __fop6;
  // the second ")" is token 11 and f is token 12, which gives __fop12.
  std::string tree = ast("for (a of x) for (b of y) f(a, b);");
  EXPECT_NE(tree.find("__fop6_it"), std::string::npos) << tree;
  EXPECT_NE(tree.find("__fop12_it"), std::string::npos) << tree;
}

// The near part shows the tokens around the cursor, with >>> in front of the one to be read next.
// An offending token before the mark has been consumed, one after it has not: let {a: 1} has the 1
// before the mark, since expect_ident moves on even when it fails, while let [...r, a] has the
// comma after it. At most four tokens follow the mark in these texts, and Eof counts as one.
TEST(JsLowering, ErrorTexts) {
  struct Case {
    // The rows with get rely on it being an accessor prefix only when a property name follows: get
    // ; declares a field named get, and get () {} a method of that name.
    const char* src;
    // Holds the message without the "error: " prefix that the goldens carry. A token named in the
    // message is printed with its kind and value, so 1 appears as Number(1.0) there but as 1 in
    // the near part, where the string "m" appears as 'm'.
    const char* error;
  };
  // Invalid assignment targets are reported late: for [f()] = v the mark stands behind v, because
  // the right side has been read by the time the target is refused. Sources that are cut short
  // must name Eof as the token found.
  const Case cases[] = {
      // A BigInt names the key of its decimal digits.
      {"class A { 1n() {} }", "ok"},
      {"class A { get ; }", "ok"},
      {"class A { get () {} }", "ok"},
      {"class A { get 1n() {} }", "ok"},
      {"({ get 1n() {} })", "ok"},
      {"({ 1n: 2 })", "ok"},
      {"class A {", "expected '}', found Eof (near: class A { >>> Eof)"},
      {"class A extends B", "expected '{', found Eof (near: class A extends B >>> Eof)"},
      {"let [...r, a] = v", "expected ']', found Punctuator(\",\") (near: let [ ... r >>> , a ] =)"},
      {"let {(a)} = o", "expected property name in pattern, got Punctuator(\"(\") (near: let { ( >>> a ) } =)"},
      {"let {a: 1} = o", "expected identifier, got Number(1.0) (near: let { a : 1 >>> } = o Eof)"},
      {"[f()] = v", "invalid destructuring assignment target (near: [ f ( ) ] = v >>> Eof)"},
      {"({a: 1} = o)", "invalid destructuring assignment target (near: ( { a : 1 } = o >>> ) Eof)"},
      {"for (const [a] of) ;", "unexpected ')' in expression (near: for ( const [ a ] of ) >>> ; Eof)"},
      {"import {a} \"m\"", "expected 'from' in import declaration (near: import { a } >>> 'm' Eof)"},
      {"import {a} from m", "expected module specifier, found Identifier(\"m\") (near: import { a } from >>> m Eof)"},
      {"import * from \"m\"", "expected 'as' after '*' in import (near: import * >>> from 'm' Eof)"},
      {"import {a as 1} from \"m\"", "expected identifier, got Number(1.0) (near: import { a as 1 >>> } from 'm' Eof)"},
      {"import {a", "expected '}', found Eof (near: import { a >>> Eof)"},
      {"export * \"m\"", "expected 'from' after 'export *' (near: export * >>> 'm' Eof)"},
      {"export default function () {}", "ok"},
      {"export if (x) {}", "Unexpected Keyword(\"if\") after export (near: export >>> if ( x ))"},
      {"import x from \"m\" assert { type: \"json\" }; f()", "ok"},
  };
  // A mismatch does not end the loop, so one run lists all the texts that a change to the parser
  // has altered, each with its source.
  for (const auto& c : cases) EXPECT_EQ(fixture_error_of(c.src), c.error) << c.src;
}

}  // namespace
