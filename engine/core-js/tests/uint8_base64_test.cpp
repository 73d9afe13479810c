// Uint8Array's base64 and hex members: whitespace, padding and the three
// ways of ending on a partial chunk, both alphabets, the writes that stop
// at the array's end or at a bad character. Answers recorded from Debian's
// chromium.
#include <gtest/gtest.h>

#include "script_outcome.h"

namespace uint8_base64_test {

// Each case's value as JSON, or the name of what it threw; bytes as hex.
#define UINT8_CASE_PRELUDE                                                                \
  "var t = f => { try { return String(JSON.stringify(f())); } catch (e) { return e.name; } };" \
  "var hex = a => Array.from(a, b => b.toString(16).padStart(2, '0')).join('');"

// Every case is one script whose final string is compared with the text beside it. The prelude's
// `t` runs the expression in a closure, so a throw becomes the bare error name, while a returned
// string keeps its JSON quotes: SyntaxError without quotes was thrown, "666f6f" with them was
// returned. A result of undefined has no JSON form, and String turns it into the unquoted word
// undefined. `hex` pads each byte to two digits, so a leading zero byte still shows. A case that
// expects a throw and also inspects the array has to catch the error itself, because `t` would
// keep the name alone.
TEST(Uint8ArrayBase64, DecodesEncodesAndWritesAsChromium) {
  // Strict mode refuses 'Zm9vYmF=' because F is 000101 and its last two bits, which fall outside
  // the final byte, are not zero; E in 'YmE' is 000100 and leaves none. Writes go by whole chunks:
  // with four bytes of room, 'Zm9vYmFy' stores three, and the next three do not fit in the one
  // left, so read is 4 and written is 3. A two-byte subarray therefore takes nothing from 'AQID'.
  // For hex, read counts characters, so three bytes give 6. Chunks or pairs decoded before a bad
  // character stay in the array even though the call throws.
  js_test::expect_outcomes({
      {UINT8_CASE_PRELUDE "t(() => hex(Uint8Array.fromBase64(' Zm9v YmE= ')))",
       "\"666f6f6261\""},
      {UINT8_CASE_PRELUDE "t(() => hex(Uint8Array.fromBase64('Zm9vYmE')))",
       "\"666f6f6261\""},
      {UINT8_CASE_PRELUDE "t(() => hex(Uint8Array.fromBase64('Zm9vYmE', { lastChunkHandling: 'strict' })))",
       "SyntaxError"},
      {UINT8_CASE_PRELUDE "t(() => hex(Uint8Array.fromBase64('Zm9vYmF=', { lastChunkHandling: 'strict' })))",
       "SyntaxError"},
      {UINT8_CASE_PRELUDE "t(() => hex(Uint8Array.fromBase64('Zm9vYmE', { lastChunkHandling: 'stop-before-partial' })))",
       "\"666f6f\""},
      {UINT8_CASE_PRELUDE "t(() => hex(Uint8Array.fromBase64('Zg=', { lastChunkHandling: 'stop-before-partial' })))",
       "\"\""},
      {UINT8_CASE_PRELUDE "t(() => hex(Uint8Array.fromBase64('Z')))",
       "SyntaxError"},
      {UINT8_CASE_PRELUDE "t(() => hex(Uint8Array.fromBase64('-_8', { alphabet: 'base64url' })))",
       "\"fbff\""},
      {UINT8_CASE_PRELUDE "t(() => hex(Uint8Array.fromBase64('+/8', { alphabet: 'base64url' })))",
       "SyntaxError"},
      {UINT8_CASE_PRELUDE "t(() => hex(Uint8Array.fromBase64('Zm9v', { alphabet: 'other' })))",
       "TypeError"},
      {UINT8_CASE_PRELUDE "t(() => hex(Uint8Array.fromBase64(5)))",
       "TypeError"},
      {UINT8_CASE_PRELUDE "t(() => hex(Uint8Array.fromBase64('Zm9v==')))",
       "SyntaxError"},
      {UINT8_CASE_PRELUDE "t(() => hex(Uint8Array.fromBase64('Zg==Zg==')))",
       "SyntaxError"},
      {UINT8_CASE_PRELUDE "t(() => hex(Uint8Array.fromHex('00ffA0')))",
       "\"00ffa0\""},
      {UINT8_CASE_PRELUDE "t(() => hex(Uint8Array.fromHex('0g')))",
       "SyntaxError"},
      {UINT8_CASE_PRELUDE "t(() => hex(Uint8Array.fromHex('abc')))",
       "SyntaxError"},
      {UINT8_CASE_PRELUDE "t(() => new Uint8Array([251, 255, 0, 1]).toBase64())",
       "\"+/8AAQ==\""},
      {UINT8_CASE_PRELUDE "t(() => new Uint8Array([251, 255, 0, 1]).toBase64({ alphabet: 'base64url', omitPadding: true }))",
       "\"-_8AAQ\""},
      {UINT8_CASE_PRELUDE "t(() => new Uint8Array([222, 173, 190, 239]).toHex())",
       "\"deadbeef\""},
      {UINT8_CASE_PRELUDE "t(() => { var a = new Uint8Array(4); var r = a.setFromBase64('Zm9vYmFy'); return [r, hex(a)]; })",
       "[{\"read\":4,\"written\":3},\"666f6f00\"]"},
      {UINT8_CASE_PRELUDE "t(() => { var a = new Uint8Array(8); var r = a.setFromBase64('Zm9v!mFy'); return hex(a); })",
       "SyntaxError"},
      {UINT8_CASE_PRELUDE "t(() => { var a = new Uint8Array(8); try { a.setFromBase64('Zm9vYm!y'); } catch (e) { return [e.name, hex(a)]; } })",
       "[\"SyntaxError\",\"666f6f0000000000\"]"},
      {UINT8_CASE_PRELUDE "t(() => { var a = new Uint8Array(3); var r = a.setFromHex('aabbccdd'); return [r, hex(a)]; })",
       "[{\"read\":6,\"written\":3},\"aabbcc\"]"},
      {UINT8_CASE_PRELUDE "t(() => { var a = new Uint8Array(4); try { a.setFromHex('aabbzz'); } catch (e) { return [e.name, hex(a)]; } })",
       "[\"SyntaxError\",\"aabb0000\"]"},
      {UINT8_CASE_PRELUDE "t(() => { var a = new Uint8Array(5); var r = a.subarray(1, 3).setFromBase64('AQID'); return [r, hex(a)]; })",
       "[{\"read\":0,\"written\":0},\"0000000000\"]"},
      {UINT8_CASE_PRELUDE "t(() => Uint8ClampedArray.prototype.toHex)",
       "undefined"},
      {UINT8_CASE_PRELUDE "t(() => Uint8Array.prototype.toHex.call(new Uint8ClampedArray(1)))",
       "TypeError"},
  });
}

#undef UINT8_CASE_PRELUDE

}  // namespace uint8_base64_test
