. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf 'var a = 1, b;\nf(a);\n' > "$tmp/ok.js"
printf 'let x = ;' > "$tmp/bad.js"
printf 'import x from "m"; export default x;' > "$tmp/module.js"
expect_out "js-parse ok" "ok" "$CLI" js-parse "$tmp/ok.js"
expect_out "js-parse module" "ok" "$CLI" js-parse --module "$tmp/module.js"
expect_fail "js-parse module as a script" "$CLI" js-parse "$tmp/module.js"
expect_fail "js-parse error" "$CLI" js-parse "$tmp/bad.js"
expect_out "js-parse error text" "unexpected ';' in expression (near: let x = ; >>> Eof)" \
  sh -c "\"$CLI\" js-parse \"$tmp/bad.js\" 2>&1; true"
expect_out "js-parse stdin" "ok" sh -c "printf 'x' | \"$CLI\" js-parse -"
expect_out "js-ast" "$(printf 'Line 1\nVarSeq\n  VarDecl var "a"\n    Number 1\n  VarDecl var "b"\nLine 2\nExprStmt\n  Call\n    Ident "f"\n    args:\n      Ident "a"')" \
  "$CLI" js-ast "$tmp/ok.js"
expect_fail "js-ast error" "$CLI" js-ast "$tmp/bad.js"
head -c 20000 /dev/zero | tr '\0' '(' > "$tmp/deep.js"
expect_fail "js-parse deep nesting" "$CLI" js-parse "$tmp/deep.js"
finish
