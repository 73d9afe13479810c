# ombrix-cli js makes the streams and WebAssembly objects when a script first
# reaches for them: whatever the first reach is, the script sees what a realm
# that ran them at its start shows (the --test262 realm still does).
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
own='ByteLengthQueuingStrategy,CountQueuingStrategy,WritableStream,TransformStream,TextEncoderStream,TextDecoderStream'
# name | expected output | script
while IFS='|' read -r name want script; do
  [ -z "$name" ] && continue
  expect_run "$name" "$want" "" 0 -e "$script"
  expect_run "$name, made at the start" "$want" "" 0 --test262 -e "$script"
done <<CASES
own names of globalThis, in order|$own|print(Object.getOwnPropertyNames(globalThis).join())
top-level this|$own|print(Object.keys(this).join())
a sloppy call's this|6|(function () { print(Object.keys(this).length) })()
Function's this|true 6|print(Function("return this")() === globalThis, Object.keys(Function("return this")()).length)
indirect eval's this|6|print((0, eval)("Object.keys(this).length"))
a timer's this|6|setTimeout(function () { print(Object.keys(this).length) })
typeof first|function object function|print(typeof WritableStream, typeof WebAssembly, typeof TextDecoderStream)
attributes|{"writable":true,"enumerable":true,"configurable":true} {"writable":true,"enumerable":false,"configurable":true}|print(JSON.stringify(Object.getOwnPropertyDescriptor(globalThis, "TransformStream"), ["writable", "enumerable", "configurable"]), JSON.stringify(Object.getOwnPropertyDescriptor(globalThis, "WebAssembly"), ["writable", "enumerable", "configurable"]))
assignment first|5 function|WebAssembly = 5; print(WebAssembly, typeof TransformStream)
assignment in strict code|1|"use strict"; WebAssembly = 1; print(WebAssembly)
assignment to an own name first|5 $own|WritableStream = 5; print(WritableStream, Object.getOwnPropertyNames(globalThis).join())
var first|object|var WebAssembly; print(typeof WebAssembly)
let first|1 function|let TransformStream = 1; print(TransformStream, typeof globalThis.TransformStream)
a stream used|x|const s = new TransformStream(); s.writable.getWriter().write("x"); s.readable.getReader().read().then(r => print(r.value))
a module checked|true|print(WebAssembly.validate(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0])))
a name nobody makes|undefined|print(typeof nosuch)
CASES
# The preludes' own steps are not the script's.
expect_run "a low step limit" "1 object function" "" 0 --step-limit 60 \
  -e 'print(1, typeof WebAssembly, typeof WritableStream)'
expect_run "the limit still holds after them" "" "Uncaught Error: execution step limit exceeded" 1 --step-limit 500 \
  -e 'typeof WritableStream; for (;;) {}'
finish
