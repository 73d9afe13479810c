. "$(dirname "$0")/lib.sh"
tok() { printf '%s' "$1" > "$tmp"; shift; "$CLI" html-tokens "$@" "$tmp"; }
tmp=$(mktemp); trap 'rm -f "$tmp"' EXIT
expect_out "tags and text" '[["DOCTYPE","html",null,null,true],["StartTag","p",{"class":"a"}],["Character","Hi & bye"],["EndTag","p"]]' \
  tok '<!DOCTYPE html><p class=a>Hi &amp; bye</p>'
expect_out "self-closing and comment" '[["StartTag","br",{},true],["Comment","c"],["Character","\"\\"]]' \
  tok '<br/><!--c-->"\'
printf 'a\0b' > "$tmp"
expect_out "nul in data" '[["Character","a\u0000b"]]' "$CLI" html-tokens "$tmp"
expect_out "rcdata state with last start tag" '[["Character","<b>"],["EndTag","title"]]' \
  tok '<b></title>' --state "RCDATA state" --last-start-tag title
expect_out "standard input" '[["Character","x"]]' sh -c "printf x | \"$CLI\" html-tokens"
expect_fail "unknown state" tok 'x' --state "Bogus state"
finish
