// ArrayBuffer, typed arrays and DataView through scripts and the engine
// helpers; the weak collections with their key identity and removal rules;
// registered symbols; the bounds on buffer sizes and the release of buffers
// whose last holder lets go.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dom/shared_document.h"
#include "js/buffers.h"
#include "js/object.h"
#include "js/typed_array_access.h"
#include "js/vm.h"
#include "script_outcome.h"

namespace buffers_test {

using js::Completion;
using js::Value;
using js_test::expect_outcomes;
using js_test::script_outcome;
using js_test::script_outcome_with;

TEST(TypedArrays, ElementConversionsAndShapes) {
  expect_outcomes({
      {"var u = new Uint8Array(4); [u.length, u.byteLength, u.byteOffset, u[0], u[3]].join()", "4,4,0,0,0"},
      // A length goes through ToIndex (results recorded from node).
      {"var t = f => { try { return String(f()); } catch (e) { return e.name; } }; [t(() => new Float64Array(-1).length), new Int8Array(NaN).length, new Int16Array(2.9).length,"
       " t(() => new Int8Array(Infinity).length), new Int8Array('2').length].join()",
       "RangeError,0,2,RangeError,2"},
      {"[...new Uint8Array([300, -1, 1.5, '7', NaN])].join()", "44,255,1,7,0"},
      // ToUint8Clamp rounds halves to even (recorded from node).
      {"[...new Uint8ClampedArray([300, -1, 1.5, 2.5, 0.49, NaN, 254.5, 0.5, 3.5])].join()", "255,0,2,2,0,0,254,0,4"},
      // ToInt8 .. ToUint32 take the value modulo 2^8 .. 2^32, however large.
      {"[new Int8Array([200])[0], new Int16Array([Infinity])[0], new Uint32Array([-1])[0],"
       " new Int32Array([2 ** 63 + 2 ** 12])[0], new Uint32Array([-(2 ** 70) - 2 ** 20])[0], new Int32Array([1e300])[0]].join()",
       "-56,0,4294967295,4096,4293918720,0"},
      {"new Float32Array([0.1])[0]", "0.10000000149011612"},
      {"var f = new Float64Array(1); f[0] = NaN; [f[0] !== f[0], f[0] + 1].join()", "true,NaN"},
      {"var b = new ArrayBuffer(10); [new Uint16Array(b).length, new Uint16Array(b, 4, 2).length, "
       "new Uint16Array(b, 4, undefined).length, new Uint8Array(b, 10).byteOffset, new Uint8Array(b, 10).length].join()",
       "5,2,3,10,0"},
      // A window that is misaligned or does not fit the buffer is refused.
      {"var b = new ArrayBuffer(10); var e = []; for (const f of [() => new Uint16Array(b, 3), () => new Uint8Array(b, 20),"
       " () => new Uint16Array(b, 4, 4)]) try { f(); } catch (x) { e.push(x.name); } e.join()",
       "RangeError,RangeError,RangeError"},
      {"var b = new ArrayBuffer(8); var w = new Uint32Array(b); var v = new Uint8Array(b); w[1] = 258; [v[4], v[5]].join()",
       "2,1"},
      // Another typed array gives its values, not its bytes (recorded from node).
      {"new Float32Array(new Uint8Array([0, 0, 128, 63])).length + ':' + new Float32Array(new Uint8Array([0, 0, 128, 63]))[0]",
       "4:0"},
      // BigInt elements wrap at 64 bits and read back signed or unsigned.
      {"var a = new BigInt64Array([-1n]); [a[0], new BigUint64Array(a.buffer)[0]].join()", "-1,18446744073709551615"},
      {"var t = f => { try { return String(f()); } catch (e) { return e.name; } }; var a = new BigInt64Array(1); var one = t(() => { a[0] = 1.9; }); a[0] = 2n ** 64n + 5n; [one, a[0]].join()",
       "TypeError,5"},
      {"typeof new BigUint64Array(1)[0]", "bigint"},
  });
}

TEST(TypedArrays, IndexKeys) {
  expect_outcomes({
      {"var t = new Uint8Array(4); t[4] = 1; t[10] = 1; [t[4], t[10], '4' in t, '10' in t].join()", ",,false,false"},
      {"var t = new Uint8Array(4); t[-1] = 9; t[1.5] = 8; [t[-1], t[1.5], t[0], t[1]].join()", ",,0,0"},
      {"var t = new Uint8Array(4); t['2'] = 5; [t[2], t['2.0'], t['02'], t[' 2'], t['-0']].join()", "5,,,,"},
      {"var t = new Uint8Array(4); t[' 2'] = 7; [t[' 2'], t[2]].join()", "7,0"},
      {"var t = new Uint8Array(2); t[-0] = 3; t[1e300] = 1; [t[0], t[1e300], t[Infinity]].join()", "3,,"},
      // `in` answers for a canonical numeric key by the current length
      // alone; other keys are ordinary ones.
      {"var t = new Float64Array(3); t.x = 1; [0 in t, 2 in t, 3 in t, '1' in t, -0 in t, '-0' in t, 1.5 in t, -1 in t,"
       " '01' in t, 'x' in t, 'length' in t, NaN in t].join()",
       "true,true,false,true,true,false,false,false,false,true,true,false"},
  });
}

TEST(TypedArrays, Methods) {
  expect_outcomes({
      {"var u = new Uint8Array([1, 2, 3, 4]); var s = u.subarray(1, 3); s[0] = 9; [u[1], s.length, s.byteOffset].join()",
       "9,2,1"},
      {"var u = new Uint8Array([1, 2, 3, 4]); [u.subarray(-1)[0], u.subarray(3, 1).length, u.subarray(undefined).length].join()",
       "4,0,4"},
      {"var u = new Uint8Array([1, 2, 3, 4]); var s = u.slice(1, 3); s[0] = 7; [s.length, s[0], s[1], u[1], ...u.slice(-2)].join()",
       "2,7,3,2,3,4"},
      {"var u = new Uint8Array([1, 2, 3, 4]); var c = u.slice(); c[0] = 9; [c.length, u[0], c.buffer !== u.buffer].join()",
       "4,1,true"},
      {"var u = new Uint8Array([1, 2, 3, 4]); u.set([7], 3); var e; try { u.set([7, 8], 3); } catch (x) { e = x.name; }"
       " [...u, e].join()",
       "1,2,3,7,RangeError"},
      {"var u = new Uint8Array([1, 2, 3, 4]); u.set(u.subarray(0, 2), 1); [...u].join()", "1,1,2,4"},
      {"var u = new Uint8Array([1, 2, 3, 4]); var r = u.fill(5, 1, 3); [r === u, ...u].join()", "true,1,5,5,4"},
      {"var u = new Uint8Array([1, 2, 3, 4]); u.fill(5, -1); [...u].join()", "1,2,3,5"},
      {"[ArrayBuffer.isView(new Uint8Array(1)), ArrayBuffer.isView(new DataView(new ArrayBuffer(1))), "
       "ArrayBuffer.isView({})].join()",
       "true,true,false"},
      // The methods live on %TypedArray%.prototype, not on each array.
      {"var u = new Uint8Array(2); [typeof u.map, u.hasOwnProperty('map'), u.hasOwnProperty('subarray')].join()",
       "function,false,false"},
      {"[new Uint8Array(1) instanceof Uint8Array, new Uint8Array(1) instanceof Int8Array, "
       "new ArrayBuffer(1) instanceof ArrayBuffer, new Uint8Array(1).buffer instanceof ArrayBuffer].join()",
       "true,false,true,true"},
  });
}

// ECMA-262 §25.1.6.7 slice: positions through ToIntegerOrInfinity (valueOf
// runs, start before end), the species constructor asked, and its result
// checked before any byte is copied.
TEST(ArrayBuffers, SliceConversionsAndSpecies) {
  expect_outcomes({
      {"var b = new Uint8Array([1, 2, 3, 4]).buffer; var log = [];"
       " var c = b.slice({ valueOf() { log.push('start'); return 1; } }, { valueOf() { log.push('end'); return 3; } });"
       " [log.join('-'), c.byteLength, new Uint8Array(c)[0], b.slice(NaN, 2).byteLength, b.slice(-Infinity, Infinity).byteLength,"
       " b.slice(1, -Infinity).byteLength].join()",
       "start-end,2,2,2,4,0"},
      {"class Big extends ArrayBuffer { static get [Symbol.species]() { return function (n) { return new ArrayBuffer(n + 2); }; } }"
       " var b = new Big(8); new Uint8Array(b)[1] = 7; var c = b.slice(1, 5); [c.byteLength, new Uint8Array(c)[0]].join()",
       "6,7"},
      {"var r = []; var b = new ArrayBuffer(8); for (var s of [function () { return b; }, function () { return new ArrayBuffer(1); },"
       " function () { return {}; }, function () { var x = new ArrayBuffer(8); x.transfer(); return x; }]) {"
       " b.constructor = { [Symbol.species]: s }; try { b.slice(0, 4); r.push('no'); } catch (e) { r.push(e.name); } }"
       " for (var c of [true, { [Symbol.species]: 1 }]) { b.constructor = c; try { b.slice(); r.push('no'); } catch (e) { r.push(e.name); } }"
       " b.constructor = { [Symbol.species]: null }; r.push(b.slice(2).byteLength); r.join()",
       "TypeError,TypeError,TypeError,TypeError,TypeError,TypeError,6"},
      // A species constructor that detaches the source leaves nothing to copy.
      {"var b = new ArrayBuffer(8); b.constructor = { [Symbol.species]: function (n) { b.transfer(); return new ArrayBuffer(n); } };"
       " try { b.slice(); 'no' } catch (e) { e.name }",
       "TypeError"},
      {"var r = []; for (var f of [() => ArrayBuffer(1), () => new ArrayBuffer({ valueOf() { throw 'len'; } })])"
       " { try { f(); r.push('no'); } catch (e) { r.push(e.name || e); } } r.join()",
       "TypeError,len"},
  });
}

namespace {

Completion detach_native(const Value&, const Value* args, size_t argc) {
  return js::detach_array_buffer(js::arg_at(args, argc, 0));
}

}  // namespace

// The host's DetachArrayBuffer: the bytes go, every view sees the detached
// state, and only ArrayBuffers can be detached.
TEST(ArrayBuffers, DetachByTheHost) {
  EXPECT_EQ(script_outcome_with("var b = new ArrayBuffer(8); var t = new Uint8Array(b); var d = new DataView(b);"
                                " detach(b); var r = [b.byteLength, b.detached, t.length, t[0]];"
                                " try { d.getUint8(0); } catch (e) { r.push(e.name); }"
                                " for (var v of [t, {}, 1]) try { detach(v); r.push('no'); } catch (e) { r.push(e.name); }"
                                " r.join()",
                                {{"detach", detach_native}}),
            "0,true,0,,TypeError,TypeError,TypeError,TypeError");
}

// Offsets and lengths from script values: truncated toward zero, NaN and
// negatives as 0, at and above 2^64 the largest count.
TEST(ArrayBuffers, SaturatingSizeOfAValue) {
  using js::Value;
  struct Case {
    Value v;
    uint64_t want;
  };
  const Case cases[] = {
      {Value::number(3.9), 3},
      {Value::number(-1), 0},
      {Value::number(NAN), 0},
      {Value::number(-0.0), 0},
      {Value::number(1e300), UINT64_MAX},
      {Value::number(18446744073709551616.0), UINT64_MAX},
      {Value::number(INFINITY), UINT64_MAX},
      {Value::number(9007199254740993.0), 9007199254740992u},
      {Value::from_str("12.7"), 12},
      {Value(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(js::value_to_size(c.v), c.want) << c.v.debug_listing();
}

TEST(ArrayBuffers, ConstructAndSlice) {
  expect_outcomes({
      {"[new ArrayBuffer(3.7).byteLength, new ArrayBuffer(-5).byteLength, new ArrayBuffer(NaN).byteLength, "
       "new ArrayBuffer().byteLength].join()",
       "3,0,0,0"},
      {"var b = new Uint8Array([0, 1, 2, 3, 4, 5, 6, 7]).buffer; var n = s => Array.from(new Uint8Array(s)).join('');"
       "[n(b.slice()), n(b.slice(-2)), n(b.slice(6, 2)), n(b.slice(2, -2)), n(b.slice(undefined)), n(b.slice('x')), "
       "n(b.slice(0, undefined))].join()",
       "01234567,67,,2345,01234567,01234567,01234567"},
  });
}

TEST(DataViews, EndianRoundTripsAndLimits) {
  expect_outcomes({
      {"var dv = new DataView(new ArrayBuffer(4)); dv.setUint16(0, 4660); var b = new Uint8Array(dv.buffer);"
       "var out = [b[0], b[1], dv.getUint16(0), dv.getUint16(0, true)]; dv.setUint16(0, 4660, true); "
       "out.push(b[0], b[1]); out.join()",
       "18,52,4660,13330,52,18"},
      {"var dv = new DataView(new ArrayBuffer(4)); dv.setInt8(0, 200); var a = [dv.getInt8(0), dv.getUint8(0)];"
       "dv.setUint8(0, -1); a.push(dv.getUint8(0)); a.join()",
       "-56,200,255"},
      // NaN and the infinities store 0 into the integer kinds.
      {"var dv = new DataView(new ArrayBuffer(4)); dv.setInt32(0, -1); var a = [dv.getUint32(0)];"
       "dv.setInt32(0, Infinity); a.push(dv.getInt32(0)); dv.setInt32(0, -1); dv.setInt32(0, NaN); a.push(dv.getInt32(0));"
       "dv.setInt16(0, -Infinity); a.push(dv.getInt16(0)); dv.setInt32(0, 2 ** 32 + 5); a.push(dv.getInt32(0));"
       "dv.setInt32(0, -2.7); a.push(dv.getInt32(0), dv.getInt16(0), dv.getInt8(3)); a.join()",
       "4294967295,0,0,0,5,-2,-1,-2"},
      {"var dv = new DataView(new ArrayBuffer(8)); dv.setFloat32(0, 1.5); var a = [dv.getFloat32(0)];"
       "dv.setFloat32(0, 0.1); a.push(dv.getFloat32(0)); dv.setFloat64(0, NaN); a.push(dv.getFloat64(0));"
       "dv.setFloat64(0, -2.5, true); a.push(dv.getFloat64(0, true), dv.getFloat64(0) === -2.5); a.join()",
       "1.5,0.10000000149011612,NaN,-2.5,false"},
      // Positions go through ToIndex and an access leaving the view throws
      // RangeError (results recorded from node).
      {"var t = f => { try { return String(f()); } catch (e) { return e.name; } };"
       "var dv = new DataView(new ArrayBuffer(4)); [t(() => dv.setInt32(1, 7)), t(() => dv.setInt32(0, 7)),"
       " t(() => dv.getInt32(1)), t(() => dv.getInt8(4)), t(() => dv.getInt8(-3)), t(() => dv.getFloat64(0)),"
       " t(() => dv.getUint32(0)), t(() => dv.getInt8(3.9)), t(() => dv.getInt8(NaN)), t(() => dv.getInt8(Infinity))].join()",
       "RangeError,undefined,RangeError,RangeError,RangeError,RangeError,7,7,0,RangeError"},
      {"var dv = new DataView(new ArrayBuffer(2)); dv.setUint16(0, 258); [dv.getUint16(0, 1), dv.getUint16(0, 'x'), "
       "dv.getUint16(0, 0), dv.getUint16(0, '')].join()",
       "513,513,258,258"},
      {"var t = f => { try { return String(f()); } catch (e) { return e.name; } }; var ab = new ArrayBuffer(4);"
       "var d = (o, l) => t(() => { var v = new DataView(ab, o, l); return v.byteOffset + '/' + v.byteLength; });"
       "[d(1), d(10), d(1, 100), d(1, undefined), d(-2), d(4), d(4, 0), d(1, 3), d(1, 4)].join()",
       "1/3,RangeError,RangeError,1/3,RangeError,4/0,4/0,1/3,RangeError"},
      {"var ab = new ArrayBuffer(4); var dv = new DataView(ab); var u = new Uint8Array(ab); dv.setUint8(2, 9); u[3] = 4;"
       "[u[2], dv.getUint8(3)].join()",
       "9,4"},
  });
}

// DataView.prototype as ECMA-262 §25.3.4 lays it out: the window getters,
// the get and set pairs with their lengths, the tag; views carry no own keys
// and take a subclass's or newTarget's prototype.
TEST(DataViews, PrototypeAndConstructor) {
  expect_outcomes({
      {"var p = DataView.prototype; var g = k => Object.getOwnPropertyDescriptor(p, k).get;"
       "[g('buffer').name, g('byteLength').name, g('byteOffset').name, p.getBigInt64.length, p.setFloat16.length,"
       " p[Symbol.toStringTag], p.constructor === DataView, DataView.length, DataView.name,"
       " Object.keys(p).length].join()",
       "get buffer,get byteLength,get byteOffset,1,2,DataView,true,1,DataView,0"},
      {"var b = new ArrayBuffer(4); var d = new DataView(b, 1); [Object.getOwnPropertyNames(d).length,"
       " Object.getPrototypeOf(d) === DataView.prototype, d instanceof DataView, d.buffer === b,"
       " Object.prototype.toString.call(d)].join()",
       "0,true,true,true,[object DataView]"},
      {"class V extends DataView { twice() { return this.getUint8(0) * 2; } } var v = new V(new ArrayBuffer(2));"
       " v.setUint8(0, 21); function F() {} F.prototype = Array.prototype;"
       " var r = Reflect.construct(DataView, [new ArrayBuffer(1)], F);"
       " [v.twice(), v instanceof V, ArrayBuffer.isView(v), Object.getPrototypeOf(r) === Array.prototype].join()",
       "42,true,true,true"},
      // The constructor's refusals (§25.3.2.1): a call, anything but an
      // ArrayBuffer (a view too), a detached buffer.
      {"var r = []; var dead = new ArrayBuffer(1); dead.transfer(); for (var f of [() => DataView(new ArrayBuffer(1)),"
       " () => new DataView(), () => new DataView({}), () => new DataView(new Uint8Array(4)),"
       " () => new DataView(new DataView(new ArrayBuffer(1))), () => new DataView(dead)]) {"
       " try { f(); r.push('no'); } catch (e) { r.push(e.name); } } r.join()",
       "TypeError,TypeError,TypeError,TypeError,TypeError,TypeError"},
      // The offset's conversion runs script and its throw goes out; a length
      // conversion that detaches the buffer is seen before the view is made.
      {"var b = new ArrayBuffer(4); var r = [];"
       " try { new DataView(b, { valueOf() { throw 'offset'; } }); } catch (e) { r.push(e); }"
       " try { new DataView(b, 0, { valueOf() { b.transfer(); return 1; } }); } catch (e) { r.push(e.name); }"
       " r.join()",
       "offset,TypeError"},
      // Methods and getters refuse a receiver that is no DataView.
      {"var p = DataView.prototype; var r = []; for (var f of [() => p.byteLength, () => p.getInt8.call({}, 0),"
       " () => p.setUint16.call(new Uint8Array(4), 0, 1), () => Object.getOwnPropertyDescriptor(p, 'buffer').get.call(new ArrayBuffer(1)),"
       " () => p.getFloat64.call(undefined, 0)]) { try { f(); r.push('no'); } catch (e) { r.push(e.name); } } r.join()",
       "TypeError,TypeError,TypeError,TypeError,TypeError"},
  });
}

// The 64-bit integer and binary16 accessors: BigInt values wrap to 64 bits
// and only BigInt-convertible values are stored; binary16 rounds once, ties
// to even, from the double.
TEST(DataViews, BigIntAndFloat16Accessors) {
  expect_outcomes({
      {"var d = new DataView(new ArrayBuffer(8)); d.setBigInt64(0, -1n); var r = [d.getBigUint64(0), d.getBigInt64(0)];"
       " d.setBigUint64(0, 2n ** 64n + 5n); r.push(d.getBigInt64(0)); d.setBigInt64(0, 2n ** 63n); r.push(d.getBigInt64(0));"
       " d.setBigInt64(0, 258n, true); r.push(d.getUint8(0), d.getUint8(1), d.getBigInt64(0, true));"
       " d.setBigInt64(0, '7'); r.push(d.getBigInt64(0)); d.setBigUint64(0, true); r.push(d.getBigUint64(0)); r.join()",
       "18446744073709551615,-1,5,-9223372036854775808,2,1,258,7,1"},
      {"var d = new DataView(new ArrayBuffer(8)); var r = []; for (var v of [1, undefined, null, Symbol(), 1.5])"
       " { try { d.setBigInt64(0, v); r.push('no'); } catch (e) { r.push(e.name); } }"
       " try { d.setBigUint64(0, 'x'); } catch (e) { r.push(e.name); } r.join()",
       "TypeError,TypeError,TypeError,TypeError,TypeError,SyntaxError"},
      // 65520 ties to infinity; 3 * 2^-25 ties up to 2^-23, 2^-25 down to 0;
      // 1 + 2^-11 + 2^-30 is above the tie (through binary32 it would read 1).
      {"var d = new DataView(new ArrayBuffer(2)); var r = []; for (var v of [1.337, 65504, 65519.99, 65520, -65520,"
       " 2 ** -24, 2 ** -25, 3 * 2 ** -25, 1 + 2 ** -11 + 2 ** -30, 1 + 2 ** -11, NaN]) { d.setFloat16(0, v);"
       " var x = d.getFloat16(0); r.push(x > 0 && x < 1e-6 ? x / 2 ** -24 + ' steps' : x); } d.setFloat16(0, -0); r.push(1 / d.getFloat16(0)); d.setFloat16(0, 1);"
       " r.push(d.getUint16(0).toString(16), d.getFloat16(0, true)); r.join()",
       "1.3369140625,65504,65504,Infinity,-Infinity,1 steps,0,2 steps,1.0009765625,1,NaN,"
       "-Infinity,3c00,0.0000035762786865234375"},
      {"[Math.f16round(1.337), Math.f16round(1 + 2 ** -11 + 2 ** -30), Math.f16round(-70000), Math.f16round('0.5'),"
       " Math.f16round.length].join()",
       "1.3369140625,1.0009765625,-Infinity,0.5,1"},
  });
}

// ECMA-262 §25.3.1.5-6: the position converts first, then the value, then
// the byte order; only then is the buffer's state looked at, so a
// conversion that detaches it makes the access throw.
TEST(DataViews, ConversionOrderAndDetachedBuffers) {
  expect_outcomes({
      {"var d = new DataView(new ArrayBuffer(4)); var log = [];"
       " var o = n => ({ valueOf() { log.push(n); return 0; } });"
       " d.setInt16(o('index'), o('value'), { valueOf() { log.push('never'); } }); d.getInt8(o('read')); log.join()",
       "index,value,read"},
      {"var d = new DataView(new ArrayBuffer(8)); var r = []; try { d.setUint8(0, { valueOf() { throw 'value'; } }); }"
       " catch (e) { r.push(e); } try { d.getBigInt64({ valueOf() { throw 'index'; } }); } catch (e) { r.push(e); }"
       " try { d.setBigInt64(0, { valueOf() { return 1; } }); } catch (e) { r.push(e.name); } r.join()",
       "value,index,TypeError"},
      {"var b = new ArrayBuffer(4); var d = new DataView(b); var r = [];"
       " try { d.getUint8({ valueOf() { b.transfer(); return 0; } }); } catch (e) { r.push(e.name); }"
       " var c = new ArrayBuffer(4); var e = new DataView(c);"
       " try { e.setUint8(0, { valueOf() { c.transfer(); return 1; } }); } catch (x) { r.push(x.name); } r.join()",
       "TypeError,TypeError"},
      // Positions go through ToIndex: negative ones and those past the view
      // throw RangeError, however large; NaN reads at 0 (recorded from node).
      {"var t = f => { try { return String(f()); } catch (e) { return e.name; } }; var d = new DataView(new ArrayBuffer(4)); d.setUint8(0, 9); [t(() => d.getUint8(-1)), d.getUint8(NaN),"
       " t(() => d.getUint8(4)), t(() => d.getUint8(Infinity)), t(() => d.getInt32(2 ** 53 - 1)), t(() => d.getBigInt64(0)),"
       " t(() => d.setInt8(2 ** 64, 1)), d.getUint8(0)].join()",
       "RangeError,9,RangeError,RangeError,RangeError,RangeError,RangeError,9"},
      // A view over a fixed buffer that was transferred reads the buffer's
      // state, not the numbers it was made with.
      {"var b = new ArrayBuffer(8); var d = new DataView(b, 2, 4); var before = [d.byteOffset, d.byteLength];"
       " b.transfer(16); var r = before; try { d.byteLength; } catch (e) { r.push(e.name); } r.join()",
       "2,4,TypeError"},
  });
}

TEST(RegisteredSymbols, ForAndKeyFor) {
  expect_outcomes({
      {"[Symbol.for('a') === Symbol.for('a'), Symbol.for(1) === Symbol.for('1'), Symbol.for('a') === Symbol('a')].join()",
       "true,true,false"},
      {"[Symbol.keyFor(Symbol.for('a')), Symbol.keyFor(Symbol.for('')) === '', Symbol.keyFor(Symbol.iterator), "
       "Symbol.keyFor(Symbol('a')), Symbol.keyFor(Symbol.for())].join()",
       "a,true,,,undefined"},
      // Symbol.keyFor of a value that is no symbol is a TypeError (ECMA-262 §20.4.2.6).
      {"try { Symbol.keyFor('a'); 'no' } catch (e) { e.name + ': ' + e.message }", "TypeError: a is not a symbol"},
  });
}

TEST(WeakCollections, KeysAndMethods) {
  expect_outcomes({
      {"var m = new WeakMap(); var bad = ['s', 1, 2n, Symbol.for('r'), null, undefined]; var thrown = bad.map(k => {"
       " try { m.set(k, 1); return 'no'; } catch (e) { return e.name + ': ' + e.message; } });"
       "[thrown[0], thrown.every(t => t === thrown[0]), m.get('s'), m.has(1), m.delete(1)].join()",
       "TypeError: Invalid value used as weak map key,true,,false,false"},
      // Any object and a symbol outside the registry may be a key (ECMA-262 §9.13).
      {"var m = new WeakMap(); var s = Symbol('s'); m.set(Math.max, 1).set(s, 2).set(Symbol.iterator, 3);"
       "[m.get(Math.max), m.get(s), m.get(Symbol('s')), m.get(Symbol.iterator), new WeakSet([s]).has(s)].join()",
       "1,2,,3,true"},
      {"var m = new WeakMap(); var a = {}, b = {}, c = a; m.set(a, 1).set(b, 2).set(c, 3); [m.get(a), m.get(b), m.get({})].join()",
       "3,2,"},
      // Entries go in through set: a later one for the same key wins (ECMA-262 §24.1.1.2).
      {"var k = {}; var m = new WeakMap([[k, 1], [k, 2]]); var first = m.get(k); [first, m.delete(k), m.has(k), m.delete(k)].join()",
       "2,true,false,false"},
      {"try { new WeakMap([5]); 'no' } catch (e) { e.name }", "TypeError"},
      {"try { new WeakSet([{}, 1]); 'no' } catch (e) { e.message }", "Invalid value used as weak set key"},
      {"var s = new WeakSet(); var k = []; s.add(k).add(k); [s.has(k), s.has([]), s.delete(k), s.has(k)].join()",
       "true,false,true,false"},
      {"try { new WeakSet().add(2); 'no' } catch (e) { e.name }", "TypeError"},
      {"var f = function () {}; var m = new WeakMap(); m.set(f, 1); m.set(/x/, 2); [m.get(f), m.get(/x/)].join()", "1,"},
      {"var o = {}; [new WeakRef(o).deref() === o, new FinalizationRegistry(() => {}).register({}, 1), "
       "new FinalizationRegistry(() => {}).unregister({})].join()",
       "true,,false"},
      // What cannot be held weakly is refused (as node refuses it).
      {"[() => new WeakRef(5), () => new FinalizationRegistry(), () => new FinalizationRegistry(() => {}).register(1),"
       " () => new FinalizationRegistry(() => {}).unregister(1), () => WeakRef({})].map(function (f) {"
       " try { f(); return 'no'; } catch (e) { return e.name; } }).join()",
       "TypeError,TypeError,TypeError,TypeError,TypeError"},
      {"[new WeakMap() instanceof WeakMap, new WeakSet() instanceof WeakSet, new WeakMap() instanceof WeakSet].join()",
       "true,true,false"},
      // Methods called on anything but their own collection throw.
      {"var m = new WeakMap(), o = {}; [m.set, m.get, m.has, new WeakSet().add, new Map().get].map(f => {"
       " try { f.call(o, o, 1); return 'no'; } catch (e) { return e.name; } }).join()",
       "TypeError,TypeError,TypeError,TypeError,TypeError"},
      // The methods live on the prototypes, with their names and lengths (ECMA-262 §24.3.3, §24.4.3).
      {"var P = WeakMap.prototype, m = new WeakMap(); var d = Object.getOwnPropertyDescriptor(P, 'set');"
       "[Object.getPrototypeOf(m) === P, P.constructor === WeakMap, Object.keys(m).length, d.enumerable, d.writable,"
       " P.set.name, P.set.length, P.getOrInsert.length, WeakSet.prototype.add.name, Map.prototype.get.length,"
       " Object.prototype.toString.call(m), String(new WeakSet()), WeakMap.length].join()",
       "true,true,0,false,true,set,2,2,add,1,[object WeakMap],[object WeakSet],0"},
      {"try { WeakMap(); 'no' } catch (e) { e.message }", "Constructor WeakMap requires 'new'"},
      // A subclass inherits the store, filled from any iterable.
      {"class W extends WeakMap {} var k = {}; var w = new W(new Set([[k, 1]])); [w.get(k), w instanceof WeakMap].join()",
       "1,true"},
      {"var m = new WeakMap(), k = {}; [m.getOrInsert(k, 1), m.getOrInsert(k, 2), "
       "m.getOrInsertComputed({}, () => 3), m.getOrInsertComputed(k, () => 4)].join()",
       "1,1,3,1"},
      // Many keys: each read finds its key by its identity.
      {"var m = new WeakMap(), keys = []; for (var i = 0; i < 5000; i++) { keys.push({}); m.set(keys[i], i); }"
       "for (var i = 0; i < 5000; i += 2) m.delete(keys[i]); var s = 0; for (var i = 0; i < 5000; i++) s += m.get(keys[i]) || 0;"
       "[s, m.has(keys[0]), m.has(keys[1])].join()",
       "6250000,false,true"},
  });
}

// Two wrappers of one element are made separately; the document bindings
// are not needed for the key identity.
Completion element_wrapper(const Value&, const Value*, size_t) {
  thread_local dom::SharedDocument doc = [] {
    dom::SharedDocument d = dom::make_shared_document();
    d->borrow_mut()->create_element("div");
    return d;
  }();
  return Completion::normal(Value::new_dom_node(doc, 1));
}

TEST(WeakCollections, DomNodeIdentityThroughTwoWrappers) {
  EXPECT_EQ(script_outcome_with("var m = new WeakMap(); var a = el(), b = el(); m.set(a, 'x');"
                                "[a === b, m.get(b), m.has(el()), new WeakSet([a]).has(b)].join()",
                                {{"el", element_wrapper}}),
            "true,x,true,true");
}

TEST(RemovalRules, KeepOrderAndReleaseOnce) {
  // Index names: "+3", "007" and digits past n go; the rest stay in order.
  Value o = Value::object_from_pairs({{"0", Value()}, {"2", Value()}, {"-1", Value()}, {"10", Value()}, {"1.5", Value()},
                                      {"abc", Value()}, {"007", Value()}, {"+3", Value()}, {"", Value()},
                                      {"+", Value()}, {"99999999999999999999", Value()}, {"1", Value()}});
  js::drop_index_properties_from(*o.props(), 2);
  std::string kept;
  for (const auto& [key, v] : o.props()->entries) kept += key + "|";
  EXPECT_EQ(kept, "0|-1|1.5|abc||+|99999999999999999999|1|");

  struct Record {
    size_t node;
    std::string type;
    Value listener;
    bool capture;
  };
  Value f = Value::new_object(), g = Value::new_object();
  std::vector<Record> registry{{1, "click", f, false}, {1, "click", g, false}, {2, "click", f, false},
                               {1, "click", f, true},  {1, "key", f, false}};
  EXPECT_EQ(js::remove_listener_records(registry, {1, "click", &f, false}), 1u);
  ASSERT_EQ(registry.size(), 4u);
  EXPECT_TRUE(js::strict_equals(registry[0].listener, g));
  EXPECT_EQ(js::remove_listener_records(registry, {1, "click", nullptr, false}), 2u);
  ASSERT_EQ(registry.size(), 2u);
  EXPECT_EQ(registry[0].node, 2u);
  EXPECT_EQ(registry[1].type, "key");
}

TEST(ArrayLikes, WriteBack) {
  Value o = Value::object_from_pairs({{"0", Value::from_str("a")}, {"1", Value::from_str("b")},
                                      {"length", Value::number(2)}, {"x", Value::number(1)}});
  Value items = Value::new_array({Value::from_str("a")});
  js::array_like_write_back(items, &o);
  std::string shape;
  for (const auto& [key, v] : o.props()->entries) shape += key + "=" + v.to_string() + " ";
  EXPECT_EQ(shape, "0=a length=1 x=1 ");
}

TEST(BufferSources, CopiesAndWrites) {
  Value bytes = js::array_buffer_from_bytes({0, 1, 2, 3, 4, 5, 6, 7});
  auto view = [&](std::vector<std::pair<std::string, Value>> more) {
    more.insert(more.begin(), {"buffer", bytes});
    return Value::object_from_pairs(std::move(more));
  };
  auto from_array = js::buffer_source_bytes(
      Value::new_array({Value::number(256), Value::number(-1), Value::number(3.9), Value::number(NAN), Value::from_str("7")}));
  EXPECT_EQ(from_array, (std::vector<uint8_t>{0, 255, 3, 0, 7}));
  EXPECT_EQ(js::buffer_source_bytes(view({{"byteOffset", Value::number(2)}})), (std::vector<uint8_t>{2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(js::buffer_source_bytes(view({{"byteOffset", Value::number(2)}, {"byteLength", Value::number(100)}})),
            (std::vector<uint8_t>{2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(js::buffer_source_bytes(view({{"byteOffset", Value::number(20)}})), std::vector<uint8_t>());
  EXPECT_FALSE(js::buffer_source_bytes(Value::from_str("x")));
  EXPECT_FALSE(js::buffer_source_bytes(Value::number(1)));
  EXPECT_FALSE(js::buffer_source_bytes(js::make_array_buffer(123456, 8)));  // an id never issued

  EXPECT_EQ(js::write_into_buffer_source(bytes, 6, {9, 9, 9, 9}), 0u);
  EXPECT_EQ(js::write_into_buffer_source(bytes, 4, {9, 9, 9, 9}), 4u);
  Value window = view({{"byteOffset", Value::number(4)}, {"byteLength", Value::number(2)}});
  EXPECT_EQ(js::write_into_buffer_source(window, 0, {1, 2, 3, 4}), 2u);
  EXPECT_EQ(js::buffer_source_bytes(bytes), (std::vector<uint8_t>{0, 1, 2, 3, 1, 2, 9, 9}));

  Value ta = js::make_typed_array(js::TypedArrayKind::Uint8, *js::array_buffer_id(bytes), 2, 3);
  EXPECT_EQ(js::typed_array_bytes(ta), (std::vector<uint8_t>{2, 3, 1}));
  EXPECT_EQ(js::typed_array_bytes(bytes)->size(), 8u);
  js::TypedArrayBuffer b = js::typed_array_view_buffer(ta);
  ASSERT_TRUE(b.buffer);
  EXPECT_EQ(b.byte_offset, 2u);
  EXPECT_EQ(b.length, 3u);
  EXPECT_EQ(js::typed_array_info(js::new_float32_array({1.5f, 2})).length, 2u);
}

// The handle in "__bytes_id" is out of script's reach: not listed, not
// copied, not readable or writable by name.
TEST(ByteBuffers, HandlesStayHidden) {
  expect_outcomes({
      {"var ab = new ArrayBuffer(4); var seen = []; for (var k in ab) seen.push(k);"
       "[Object.keys(ab), seen, Object.getOwnPropertyNames(ab), Object.keys({...ab}), Object.keys(Object.assign({}, ab)),"
       " Object.values(ab).length].join('|')",
       "byteLength,slice|byteLength,slice|byteLength,slice|byteLength,slice|byteLength,slice|2"},
      {"var ab = new ArrayBuffer(4); ab.__bytes_id = 1; delete ab.__bytes_id; var fake = {__bytes_id: ab.__bytes_id};"
       "[typeof ab.__bytes_id, new Uint8Array(ab).length, new Uint8Array(fake).length, fake instanceof ArrayBuffer].join()",
       "undefined,4,0,false"},
      {"Object.keys(new Uint8Array(1)).indexOf('__ta') + ',' + Object.keys(new DataView(new ArrayBuffer(1))).indexOf('__dv')",
       "-1,-1"},
  });
}

TEST(ByteBuffers, IdsStartAgainAfterReset) {
  js::bytes_table_reset();
  EXPECT_EQ(js::bytes_table_insert({1}), 0u);
  EXPECT_EQ(js::bytes_table_insert({2}), 1u);
  ASSERT_TRUE(js::bytes_table_get(1));
  js::bytes_table_reset();
  EXPECT_FALSE(js::bytes_table_get(1));  // nothing named it: gone with the page
  EXPECT_EQ(js::bytes_table_insert({3}), 0u);
  js::bytes_table_reset();
}

// Buffers go with their last holder, and sizes are bounded.
Completion live_buffer_mib(const Value&, const Value*, size_t) {
  return Completion::normal(Value::number(static_cast<double>(js::live_buffer_bytes()) / (1 << 20)));
}

TEST(ByteBuffers, DroppedBuffersAreFreed) {
  js::bytes_table_reset();
  uint64_t before = js::live_buffer_bytes();
  // 10^5 buffers of 1 MiB each, each touched through a view, with the live
  // total read every 10^4.
  EXPECT_EQ(script_outcome_with("var peak = 0; for (var i = 0; i < 100000; i++) {"
                                "  var b = new ArrayBuffer(1 << 20); var v = new Uint8Array(b); v[i % 1000] = 1;"
                                "  if (i % 10000 == 0) peak = Math.max(peak, liveMiB()); }"
                                "b = v = null; [peak <= 3, liveMiB()].join()",
                                {{"liveMiB", live_buffer_mib}}),
            "true,0");
  EXPECT_EQ(js::live_buffer_bytes(), before);
  EXPECT_EQ(script_outcome("var keep = []; for (var i = 0; i < 4; i++) keep.push(new Float64Array(1000).subarray(1));"
                           "keep[3].buffer.byteLength"),
            "8000");
  EXPECT_EQ(js::live_buffer_bytes(), before);
  js::bytes_table_reset();
}

TEST(ByteBuffers, SizesAreBounded) {
  expect_outcomes({
      {"try { new ArrayBuffer(1e15); 'no' } catch (e) { e.name + ': ' + e.message }",
       "RangeError: Array buffer allocation failed"},
      {"try { new ArrayBuffer(2 ** 31 + 1); 'no' } catch (e) { e instanceof RangeError }", "true"},
      {"try { new Float64Array(2 ** 28 + 1); 'no' } catch (e) { e.message }", "Array buffer allocation failed"},
      {"try { new Uint8Array(1e300); 'no' } catch (e) { e.message }", "Invalid typed array length: 1e+300"},
      {"var u = new Uint8Array([7]); u.length = 2 ** 40; var s = u.slice(); [s.length, s[0], s[1], s.buffer.byteLength].join()",
       "1,7,,1"},
  });
  // Two buffers at the one-buffer bound fill the thread's budget.
  js::Rc<js::ByteBuffer> a = js::allocate_byte_buffer(js::kMaxBufferBytes);
  js::Rc<js::ByteBuffer> b = js::allocate_byte_buffer(js::kMaxBufferBytes);
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(js::allocate_byte_buffer(1));
  a = {};
  EXPECT_TRUE(js::allocate_byte_buffer(1));
}

// Reflect.set on a typed array with another receiver (ECMA-262 §10.4.5.5):
// a key naming no element changes nothing and converts nothing, one naming
// an element sets on the receiver as an ordinary object (answers from
// Debian's chromium).
TEST(TypedArrays, ReflectSetWithAnotherReceiver) {
  expect_outcomes({
      {"var r = []; var t = new Uint8Array([5]); var calls = 0; var v = { valueOf() { calls++; return 9; } };"
       " var recv = Object.defineProperty({}, '0', { set() { r.push('setter'); }, get() { return 1; }, configurable: true });"
       " r.push(Reflect.set(t, '-0', v, recv), Reflect.set(t, '1.5', v, {}), Reflect.set(t, 1, v, new Uint8Array([1, 1])),"
       " Reflect.set(t, 0, v, recv), calls);"
       " var plain = {}; r.push(Reflect.set(t, 0, 7, plain), plain[0], t[0], Reflect.set(t, 0, v), t[0], calls); r.join()",
       "true,true,true,false,0,true,7,5,true,9,1"},
  });
}

TEST(TypedArrays, RewrittenDescriptionsReadNothingOutOfBounds) {
  // A typed array's buffer, offset and length are its prototype's getters:
  // writing them changes nothing (results recorded from node).
  expect_outcomes({
      {"var t = new Uint8Array([1, 2, 3]); t.length = 2; var a = [t[2]]; t[2] = 9; t.length = 3; a.push(t[2]); a.join()",
       "3,9"},
      {"var t = new Uint8Array([1, 2, 3]); t[0]; t.byteOffset = 1; var a = t[0]; t.byteOffset = 2 ** 53; [a, t[0], t[2]].join()",
       "1,1,3"},
      {"var t = new Uint16Array(2); t.length = 2 ** 53; [t[0], t[1], t[2], t[2 ** 52]].join()", "0,0,,"},
      {"var t = new Uint8Array([5]); t[0]; t.buffer = new Uint8Array([7]).buffer; var a = t[0]; t.buffer = null; "
       "[a, t[0]].join()",
       "5,5"},
      {"(function () { 'use strict'; var t = new Uint8Array(1); try { t.length = 5; } catch (e) { return e.name + t.length; } })()",
       "TypeError1"},
      // A property a script defines under one of those names is its own
      // ordinary property; the methods keep the view's length (from node).
      {"var t = new Uint8Array([1, 2, 3]); var calls = 0;"
       " Object.defineProperty(t, 'length', { get() { calls++; return 0; } });"
       " [t.length, calls, t.every(() => true), [].slice.call(t).length, t.reduce((a, b) => a + b), t.join('-'),"
       " Object.keys(t).join(), Object.getOwnPropertyNames(t).join()].join(' | ')",
       "0 | 1 | true | 0 | 6 | 1-2-3 | 0,1,2 | 0,1,2,length"},
      {"var u = new Uint8Array(2); Object.defineProperty(u, 'length', { value: 4000 }); var r = [u.length, u[1],"
       " JSON.stringify(Object.getOwnPropertyDescriptor(u, 'length'))]; u.buffer.transfer(); r.push(u.length, u[0]);"
       " var w = new Uint8Array(2); Object.defineProperty(w, 'buffer', { value: 7 }); r.push(w.buffer, w[1], w.byteLength);"
       " r.join(' | ')",
       "4000 | 0 | {\"value\":4000,\"writable\":false,\"enumerable\":false,\"configurable\":false} | 4000 |  | 7 | 0 | 2"},
      // Its "length" is no own property to delete: the elements stay.
      {"var t = new Uint8Array([5]); t[0]; delete t.length; [t[0], t.length].join()", "5,1"},
      {"var a = new Uint8Array(1), b = new Uint8Array(1); a.buffer = b; b.buffer = a; a[0] = 4; [a[0], b[0]].join()", "4,0"},
      // A DataView's window lives in hidden slots: assigning its accessors
      // changes nothing.
      {"var d = new DataView(new ArrayBuffer(4)); d.byteOffset = 2 ** 53; d.byteLength = 2 ** 64; d.buffer = null;"
       "var t = f => { try { return String(f()); } catch (e) { return e.name; } }; [d.getInt8(0), t(() => d.getFloat64(2 ** 53)), d.byteOffset, d.byteLength].join()",
       "0,RangeError,0,4"},
      {"var t = new BigInt64Array(1); t.byteOffset = 4; var e; try { new Uint8Array(new ArrayBuffer(2), -5, -3); }"
       " catch (x) { e = x.name; } [t[0], e].join()",
       "0,RangeError"},
      {"var t = new Float32Array(2); var s = t.subarray(2 ** 53); [s.length, s[0], s.byteOffset > 0].join()", "0,,true"},
  });
}

// A typed array is an integer-indexed exotic object: a numeric key ("-0",
// "1.5", -1, past the length) never becomes an ordinary property, reads
// undefined and takes no write or define, while "01" is an ordinary key; its
// elements are its own enumerable, configurable data properties, listed
// first, and its buffer, offset and lengths are not own (results recorded
// from node).
TEST(TypedArrays, NumericKeysNameOnlyElements) {
  expect_outcomes({
      {R"((function(){ var t = new Uint8Array(4); t[10] = 5; t["-0"] = 1; t["1.5"] = 2; t[-1] = 3; t["01"] = 9; t.foo = 1; return [t[10], t["-0"], t["1.5"], t[-1], t["01"], Object.keys(t).join(" "), 10 in t, "1.5" in t, "01" in t, t[0]].join(); })())",
       ",,,,9,0 1 2 3 01 foo,false,false,true,0"},
      {R"((function(){ var t = new Int16Array([7, 8]); var d = Object.getOwnPropertyDescriptor(t, "1"); return [JSON.stringify(d), Object.getOwnPropertyDescriptor(t, "2"), Object.getOwnPropertyDescriptor(t, "length"), t.hasOwnProperty("0"), t.hasOwnProperty("length"), Object.getOwnPropertyNames(t).join(" "), Reflect.ownKeys(t).join(" ")].join("|"); })())",
       R"({"value":8,"writable":true,"enumerable":true,"configurable":true}|||true|false|0 1|0 1)"},
      {R"((function(){ var t = new Uint8Array(2); return [Reflect.defineProperty(t, "5", {value: 1}), Reflect.defineProperty(t, "-0", {value: 1}), Reflect.defineProperty(t, "0", {value: 7}), t[0], Reflect.defineProperty(t, "1", {value: 3, writable: false}), Reflect.defineProperty(t, "1", {get: function(){ return 1; }}), t[1], delete t[0], delete t[5], delete t["-0"], delete t.length, t.length].join(); })())",
       "false,false,true,7,false,false,0,false,true,true,true,2"},
      {R"((function(){ var t = new Float32Array([1.5, 2.5]), seen = []; for (var k in t) seen.push(k); t.extra = 1; for (var k in t) seen.push(k); return seen.join(" ") + "|" + JSON.stringify(Object.assign({}, t)); })())",
       R"(0 1 0 1 extra|{"0":1.5,"1":2.5,"extra":1})"},
  });
}

// A view made over a buffer checks its window (ToIndex of the offset and
// length, the alignment, the fit), and set checks its offset and the fit
// of its source, refuses a source of the other content type, reads an
// array-like's elements one by one and a typed array's all before writing
// (results recorded from node).
TEST(TypedArrays, WindowsAndSetAreChecked) {
  expect_outcomes({
      {R"(function t(f) { try { var r = f(); return r.length + ":" + r.byteOffset; } catch (e) { return e.constructor.name; } } var b = new ArrayBuffer(8), odd = new ArrayBuffer(7); [t(() => new Int16Array(b, -1)), t(() => new Int16Array(b, 1)), t(() => new Int16Array(b, 0, -1)), t(() => new Int16Array(b, 2, 4)), t(() => new Int16Array(b, 10)), t(() => new Int16Array(odd)), t(() => new Int16Array(odd, 2, 2)), t(() => new Int16Array(b, 8)), t(() => new Int16Array(b, 2)), t(() => new Uint8Array(b, "3", "2")), t(() => new Int16Array(b, {valueOf() { throw new SyntaxError(); }}))].join(" "))",
       "RangeError RangeError RangeError RangeError RangeError RangeError 2:2 0:8 3:2 2:3 SyntaxError"},
      {R"(function t(f) { try { var r = f(); return String(r); } catch (e) { return e.constructor.name; } } var a = new Uint8Array(4); [t(() => (a.set([1,2,3,4,5]), a)), t(() => (a.set([9], -1), a)), t(() => (a.set([7, 8], 2), a)), t(() => (a.set({length: 2, 0: 5, 1: "6"}), a)), t(() => (a.set(new Uint8Array([1,2,3]), 2), a)), t(() => (a.set(new Int16Array([300, -1]), 1), a)), t(() => a.set(new BigInt64Array(1))), t(() => Uint8Array.prototype.set.call([], [1])), t(() => a.set(null)), t(() => (a.set("12"), a)), t(() => (a.set([1], Infinity), a)), t(() => { var b = new Uint8Array([1,2,3,4]); b.set(b.subarray(0, 3), 1); return b; }), t(() => { var c = new BigInt64Array(2); c.set([1n, 2n]); return c; }), t(() => { var c = new BigInt64Array(2); c.set([1]); return c; })].join(" | "))",
       "RangeError | RangeError | 0,0,7,8 | 5,6,7,8 | RangeError | 5,44,255,8 | TypeError | TypeError | TypeError | 1,2,255,8 | RangeError | 1,1,2,3 | 1,2 | TypeError"},
  });
}

// Indexed reads and writes inside loops, where the interpreter's in-place
// element paths serve them: wrapping and clamping, keys past int32 and keys
// that are no index, a length rewritten mid-loop, values that are no number,
// BigInt kinds, views sharing one buffer. Checked with node where the
// engine's own rules agree with it.
TEST(TypedArrays, ElementsInLoops) {
  expect_outcomes({
      {"var t = new Int16Array(3); for (var i = 0; i < 5; i++) t[i] = 40000 + i; var a = [];"
       " for (var i = 0; i < 5; i++) a.push(t[i]); a.join()",
       "-25536,-25535,-25534,,"},
      {"var t = new Uint8Array(2); for (var i = 0; i < 2; i++) t[2147483647 + i] = 1; t[4294967296] = 1;"
       " [t[2147483647], t[2147483648], t[4294967296], '2147483648' in t, t[1]].join()",
       ",,,false,0"},
      {"var t = new Float64Array(2); var k = [0.5, -1, NaN, -0]; for (var i = 0; i < 4; i++) t[k[i]] = i + 1;"
       " [t[0.5], t[-1], t[NaN], t[0], t[1]].join()",
       ",,,4,0"},
      {"var t = new Uint8Array([1, 2, 3, 4]); var s = 0;"
       " for (var i = 0; i < 4; i++) { s += t[i] === undefined ? 100 : t[i]; if (i == 1) t.length = 2; } s",
       "10"},
      {"var t = new Float64Array(4); var v = ['2.5', true, null, undefined]; for (var i = 0; i < 4; i++) t[i] = v[i];"
       " [t[0], t[1], t[2], t[3]].join()",
       "2.5,1,0,NaN"},
      // A Number into a BigInt element is a TypeError (recorded from node).
      {"var t = f => { try { return String(f()); } catch (e) { return e.name; } }; var b = new BigUint64Array(3); for (var i = 0; i < 2; i++) b[i] = -1n; var r = t(() => { b[2] = -1; });"
       " [b[0] + b[1], typeof b[1], b[2], r].join()",
       "36893488147419103230,bigint,0,TypeError"},
      {"var t = new Uint8ClampedArray(4); var v = [-5, 0.5, 1.5, 300]; for (var i = 0; i < 4; i++) t[i] = v[i];"
       " [t[0], t[1], t[2], t[3]].join()",
       "0,0,2,255"},
      {"var t = new Uint8Array(1); var r = (t[0] = 300); [r, t[0]].join()", "300,44"},
      {"var b = new ArrayBuffer(8); var f = new Float32Array(b); var u = new Uint32Array(b);"
       " for (var i = 0; i < 2; i++) f[i] = 1; [u[0], u[1]].join()",
       "1065353216,1065353216"},
      // Writing "buffer" changes nothing: the view keeps its own bytes.
      {"var t = new Uint8Array(2); t[0]; t.buffer = new Uint8Array([6, 7]); var a = [];"
       " for (var i = 0; i < 3; i++) a.push(t[i]); a.join()",
       "0,0,"},
  });
}

// A typed array's own view record goes with its object: how many cells are
// live after a run does not depend on how many arrays the run made and read.
TEST(TypedArrays, ViewRecordsGoWithTheirObjects) {
  auto cells_after = [](int count) {
    EXPECT_EQ(script_outcome("var s = 0; for (var i = 0; i < " + std::to_string(count) +
                             "; i++) { var t = new Float32Array(4); t[i % 4] = 1; s += t[i % 4]; } s"),
              std::to_string(count));
    js::typed_array_cache_clear();
    return js::live_heap_cells();
  };
  size_t few = cells_after(10);
  EXPECT_EQ(cells_after(3000), few);
}

// The cached view of an object must not survive its object: objects made and
// dropped at the same addresses read their own bytes.
TEST(TypedArrays, CachedViewsFollowTheirObjects) {
  EXPECT_EQ(script_outcome("var s = 0; for (var i = 0; i < 2000; i++) { var t = i % 2 ? new Uint8Array([i & 255]) : "
                           "new Float64Array([i]); s += t[0]; } s"),
            std::to_string([] {
              long s = 0;
              for (int i = 0; i < 2000; i++) s += i % 2 ? (i & 255) : i;
              return s;
            }()));
  js::typed_array_cache_clear();
}

// Resizable buffers and the views over them (ECMA-262 §25.1.3.1, §10.4.5):
// length-tracking and fixed windows as the buffer grows and shrinks, bytes
// let go of reading zero when it grows again, the range checks of resize
// and of the constructor's maxByteLength. Answers are node's.
TEST(ResizableBuffers, ViewsFollowTheirBuffer) {
  expect_outcomes({
      {"var b = new ArrayBuffer(4, { maxByteLength: 16 }); [b.byteLength, b.maxByteLength, b.resizable].join()",
       "4,16,true"},
      {"var b = new ArrayBuffer(4); [b.byteLength, b.maxByteLength, b.resizable, b.detached].join()",
       "4,4,false,false"},
      {"var b = new ArrayBuffer(2, { maxByteLength: 8 }); var t = new Uint8Array(b); t[1] = 5; b.resize(6);"
       " var a = [t.length, t.byteLength, t[1], t[5]]; b.resize(1); a.push(t.length, t[1], t[0]); a.join()",
       "6,6,5,0,1,,0"},
      // A fixed window past the buffer's end reads nothing and reports 0
      // until the buffer grows back over it.
      {"var b = new ArrayBuffer(8, { maxByteLength: 16 }); var t = new Uint16Array(b, 2, 2); t[1] = 7; b.resize(5);"
       " var a = [t.length, t.byteLength, t.byteOffset, t[0]]; b.resize(6); a.push(t.length, t.byteOffset, t[1]);"
       " a.join()",
       "0,0,0,,2,2,7"},
      {"var b = new ArrayBuffer(8, { maxByteLength: 8 }); var t = new Uint8Array(b); t.fill(9); b.resize(2);"
       " b.resize(8); Array.prototype.join.call(t)",
       "9,9,0,0,0,0,0,0"},
      {"var b = new ArrayBuffer(8, { maxByteLength: 16 }); var t = new Uint32Array(b, 4); b.resize(3);"
       " var a = [t.length, t.byteOffset, t[0]]; b.resize(13); a.push(t.length, t.byteOffset); a.join()",
       "0,0,,2,4"},
      {"var b = new ArrayBuffer(4, { maxByteLength: 8 }); var r = []; for (var n of [-1, 9, 2 ** 53, NaN, 8.9]) {"
       " try { b.resize(n); r.push(b.byteLength); } catch (e) { r.push(e.name); } } r.join()",
       "RangeError,RangeError,RangeError,0,8"},
      {"try { new ArrayBuffer(5, { maxByteLength: 4 }); 'no' } catch (e) { e.name }", "RangeError"},
      {"var b = new ArrayBuffer(4); try { b.resize(2); 'no' } catch (e) { e.name }", "TypeError"},
      {"var b = new ArrayBuffer(4, { maxByteLength: 8 }); var d = new DataView(b); var e = new DataView(b, 2, 2);"
       " b.resize(8); var a = [d.byteLength, e.byteLength]; d.setUint8(7, 1); a.push(d.getUint8(7)); b.resize(3);"
       " a.push(d.byteLength); try { e.byteLength; } catch (x) { a.push(x.name); } b.resize(4); a.push(e.byteLength);"
       " a.join()",
       "8,2,1,3,TypeError,2"},
      {"var b = new ArrayBuffer(4, { maxByteLength: 8 }); var t = new Uint8Array(b); var s = t.subarray(1);"
       " var f = t.subarray(1, 3); b.resize(8); [s.length, f.length, s.byteOffset].join()",
       "7,2,1"},
      {"var b = new ArrayBuffer(2, { maxByteLength: 4 }); var t = new Uint8Array(b);"
       " [t.buffer === b, Object.getPrototypeOf(b) === ArrayBuffer.prototype, ArrayBuffer.prototype.constructor === ArrayBuffer].join()",
       "true,true,true"},
      // Writes in a loop while the buffer grows under the view.
      {"var b = new ArrayBuffer(0, { maxByteLength: 4 }); var t = new Uint8Array(b); for (var i = 0; i < 4; i++) {"
       " b.resize(i + 1); t[i] = i + 1; } var s = 0; for (var i = 0; i < 6; i++) s += t[i] === undefined ? 100 : t[i]; s",
       "210"},
      {"var b = new ArrayBuffer(4, { maxByteLength: 8 }); var t = new Uint8Array(b); t.set([1, 2, 3, 4]); b.resize(2);"
       " var c = t.slice(); [c.length, c[0], c[1]].join()",
       "2,1,2"},
      {"var o = { get maxByteLength() { return 6; } }; new ArrayBuffer(1, o).maxByteLength", "6"},
  });
}

// transfer and transferToFixedLength (ECMA-262 §25.1.6.8, §25.1.6.9): the
// bytes that fit move to a new buffer, the old one is detached, and every
// use of a detached buffer is refused or reads nothing.
TEST(ResizableBuffers, TransferDetachesTheSource) {
  expect_outcomes({
      {"var b = new ArrayBuffer(4); var t = new Uint8Array(b); t[0] = 3; var c = b.transfer(6); var u = new Uint8Array(c);"
       " [b.byteLength, b.detached, c.byteLength, c.resizable, u[0], u[5], t[0]].join()",
       "0,true,6,false,3,0,"},
      // Fixed views over the detached buffer report an empty window.
      {"var b = new ArrayBuffer(8); var t = new Uint16Array(b, 2, 2); var s = t.subarray(1); var k = new Uint8Array(4);"
       " b.transfer(); [t.length, t.byteLength, t.byteOffset, s.length, s.byteOffset, t[0], k.length].join()",
       "0,0,0,0,0,,4"},
      {"var b = new ArrayBuffer(4); var t = new Uint8Array(b); delete t.length; t.byteOffset = 2; var u = new Uint8Array(b);"
       " u = null; b.transfer(); [t.length, t.byteOffset].join()",
       "0,0"},
      {"var b = new ArrayBuffer(4, { maxByteLength: 12 }); var c = b.transfer(); var d = c.transferToFixedLength(2);"
       " [c.detached, d.resizable, d.byteLength, d.maxByteLength, b.maxByteLength, b.byteLength].join()",
       "true,false,2,2,0,0"},
      {"var b = new ArrayBuffer(4, { maxByteLength: 12 }); var t = new Uint8Array(b); var c = b.transfer(10);"
       " [c.resizable, c.maxByteLength, t.length, t[0]].join()",
       "true,12,0,"},
      {"var b = new ArrayBuffer(4, { maxByteLength: 12 }); try { b.transfer(13); 'no' } catch (e) { e.name }",
       "RangeError"},
      {"var b = new ArrayBuffer(4); b.transfer(); var r = []; for (var f of [function () { b.slice(); },"
       " function () { b.transfer(); }, function () { b.resize(1); }, function () { new Uint8Array(b); },"
       " function () { new DataView(b); }]) { try { f(); r.push('no'); } catch (e) { r.push(e.name); } } r.join()",
       "TypeError,TypeError,TypeError,TypeError,TypeError"},
      {"var r = []; for (var f of [function () { ArrayBuffer.prototype.transfer.call({}); },"
       " function () { Object.getOwnPropertyDescriptor(ArrayBuffer.prototype, 'detached').get.call(new Int8Array(1)); },"
       " function () { new ArrayBuffer(0).transfer(2 ** 53); }]) { try { f(); r.push('no'); } catch (e) { r.push(e.name); } }"
       " r.join()",
       "TypeError,TypeError,RangeError"},
      // A DataView over a detached buffer refuses every access and its window
      // getters; "buffer" still answers (ECMA-262 §25.3.4.1).
      {"var b = new ArrayBuffer(8); var d = new DataView(b, 2, 4); b.transfer(); var r = [d.buffer === b];"
       " for (var f of [() => d.setUint8(0, 1), () => d.getUint8(0), () => d.byteLength, () => d.byteOffset])"
       " { try { f(); r.push('no'); } catch (e) { r.push(e.name); } } r.join()",
       "true,TypeError,TypeError,TypeError,TypeError"},
  });
}

// The reservation of a resizable buffer counts toward the bounds, and views
// over a buffer that shrank or went away read and write nothing outside it.
TEST(ResizableBuffers, ReservationsAreBoundedAndShrunkViewsStayInside) {
  expect_outcomes({
      {"try { new ArrayBuffer(0, { maxByteLength: 2 ** 31 + 1 }); 'no' } catch (e) { e.message }",
       "Array buffer allocation failed"},
      {"try { new ArrayBuffer(0, { maxByteLength: -1 }); 'no' } catch (e) { e.name }", "RangeError"},
      {"var b = new ArrayBuffer(64, { maxByteLength: 64 }); var t = new Float64Array(b, 8); var d = new DataView(b, 60);"
       " b.resize(0); t[0] = 1; var r = [t[0], t[7], t.length];"
       " for (var f of [() => d.setFloat64(0, 1), () => d.getFloat64(0)]) try { f(); r.push('no'); } catch (e) { r.push(e.name); }"
       " b.resize(64); r.push(t[0], d.getUint8(0)); try { d.getFloat64(0); } catch (e) { r.push(e.name); } r.join()",
       ",,0,TypeError,TypeError,0,0,RangeError"},
  });
  size_t before = js::live_buffer_bytes();
  {
    js::Rc<js::ByteBuffer> reserved = js::allocate_resizable_byte_buffer(0, js::kMaxBufferBytes);
    ASSERT_TRUE(reserved);
    EXPECT_EQ(js::live_buffer_bytes(), before + js::kMaxBufferBytes);
    reserved->resize(16);
    EXPECT_EQ(reserved->size(), 16u);
    reserved->detach();
    EXPECT_EQ(js::live_buffer_bytes(), before);
    EXPECT_EQ(reserved->size(), 0u);
  }
  EXPECT_EQ(js::live_buffer_bytes(), before);
  EXPECT_FALSE(js::allocate_resizable_byte_buffer(2, 1));
}

// %TypedArray% (ECMA-262 §23.2.1-§23.2.3): the abstract constructor the
// eleven inherit from, its prototype's getters and the attributes of
// BYTES_PER_ELEMENT. Answers are node's.
TEST(TypedArrayIntrinsic, ChainGettersAndAttributes) {
  expect_outcomes({
      {"var T = Object.getPrototypeOf(Int8Array); [T === Object.getPrototypeOf(Float64Array), T.name,"
       " T.length, Object.getPrototypeOf(Uint8Array.prototype) === T.prototype, T.prototype.constructor"
       " === T, new Uint8Array(1).constructor === Uint8Array, Object.getPrototypeOf(new Uint16Array(1))"
       " === Uint16Array.prototype].join()",
       "true,TypedArray,0,true,true,true,true"},
      {"var T = Object.getPrototypeOf(Int8Array); var r = []; for (var f of [function () { T(); },"
       " function () { new T(); }, function () { Uint8Array(2); }]) { try { f(); r.push('no'); } catch"
       " (e) { r.push(e.name); } } r.join()",
       "TypeError,TypeError,TypeError"},
      {"var d = Object.getOwnPropertyDescriptor(Uint8Array, 'BYTES_PER_ELEMENT'); var p ="
       " Object.getOwnPropertyDescriptor(Float64Array.prototype, 'BYTES_PER_ELEMENT'); [d.value,"
       " d.enumerable, d.writable, d.configurable, p.value, p.enumerable, new"
       " Int32Array(1).BYTES_PER_ELEMENT, new Int32Array(1).hasOwnProperty('BYTES_PER_ELEMENT')].join()",
       "1,false,false,false,8,false,4,false"},
      {"var T = Object.getPrototypeOf(Int8Array); [T.prototype.toString === Array.prototype.toString,"
       " T.prototype[Symbol.iterator] === T.prototype.values, Object.prototype.toString.call(new"
       " BigInt64Array(1)), T.prototype[Symbol.toStringTag], T[Symbol.species] === T,"
       " Uint8Array[Symbol.species] === Uint8Array, Object.keys(T.prototype).length].join()",
       "true,true,[object BigInt64Array],,true,true,0"},
      {"var T = Object.getPrototypeOf(Int8Array); var g = Object.getOwnPropertyDescriptor(T.prototype,"
       " 'length').get; var r = [g.call(new Uint16Array(3))]; try { g.call({}); } catch (e) {"
       " r.push(e.name); } r.push(Object.getOwnPropertyDescriptor(T.prototype,"
       " 'byteLength').get.call(new Uint16Array(3))); r.join()",
       "3,TypeError,6"},
      {"String(new Uint8Array([1, 2, 3])) + '|' + new Float64Array([1.5, -0, NaN]).join(';') + '|' + new"
       " BigInt64Array([1n, -2n]).toString()",
       "1,2,3|1.5;0;NaN|1,-2"},
  });
}

// The prototype's methods on ordinary arrays: callbacks with their
// arguments and this, searches with SameValueZero and strict equality,
// in-place and copying reorders, iterators and texts. Answers are node's.
TEST(TypedArrayMethods, CallbacksSearchesAndReorders) {
  expect_outcomes({
      {"var u = new Int16Array([3, -1, 4, 1, 5]); var m = u.map(function (v, i) { return v * i; });"
       " [m.constructor.name, ...m].join()",
       "Int16Array,0,-1,8,3,20"},
      {"var u = new Int16Array([3, -1, 4, 1, 5]); var f = u.filter(function (v) { return v > 2; });"
       " [f.constructor.name, f.length, ...f].join()",
       "Int16Array,3,3,4,5"},
      {"var u = new Uint8Array([3, 1, 4, 1, 5]); [u.every(function (v) { return v > 0; }),"
       " u.some(function (v) { return v > 4; }), u.find(function (v) { return v < 3; }),"
       " u.findIndex(function (v) { return v === 4; }), u.findLast(function (v) { return v === 1; }),"
       " u.findLastIndex(function (v) { return v === 1; }), u.findIndex(function () { return false;"
       " })].join()",
       "true,true,1,2,1,3,-1"},
      {"var u = new Float32Array([1, 2, 3]); var s = []; u.forEach(function (v, i, a) { s.push(v + ':' +"
       " i + ':' + (a === u) + ':' + this.k); }, { k: 'x' }); s.join()",
       "1:0:true:x,2:1:true:x,3:2:true:x"},
      {"var u = new Uint8Array([1, 2, 3, 4]); [u.reduce(function (a, v) { return a + v; }),"
       " u.reduceRight(function (a, v) { return a + '' + v; }, ''), u.reduce(function (a, v, i) { return"
       " a + i; }, 10)].join()",
       "10,4321,16"},
      {"try { new Uint8Array(0).reduce(function () {}); 'no' } catch (e) { e.name }",
       "TypeError"},
      {"try { new Uint8Array(2).map(1); 'no' } catch (e) { e.name }",
       "TypeError"},
      {"var u = new Float64Array([1, NaN, -0, 3, 1]); [u.indexOf(1), u.indexOf(1, 1), u.lastIndexOf(1),"
       " u.lastIndexOf(1, -2), u.indexOf(NaN), u.includes(NaN), u.includes(0), u.indexOf(0),"
       " u.includes(1, 5), u.indexOf(3, -2), u.at(-1), u.at(5), u.includes(undefined)].join()",
       "0,4,4,0,-1,true,true,2,false,3,1,,false"},
      {"var b = new BigUint64Array([1n, 2n]); [b.indexOf(2n), b.indexOf(2), b.includes(1n),"
       " b.at(0)].join()",
       "1,-1,true,1"},
      {"var u = new Uint8Array([5, 1, 4, 2, 3]); var r = u.reverse(); [r === u, ...u].join()",
       "true,3,2,4,1,5"},
      {"var f = new Float64Array([3, NaN, -0, 0, -Infinity, 1]); f.sort(); Array.from(f, function (v) {"
       " return Object.is(v, -0) ? '-0' : v; }).join()",
       "-Infinity,-0,0,1,3,NaN"},
      {"var u = new Int8Array([1, 5, 2, 4]); u.sort(function (a, b) { return b - a; }); var s ="
       " u.toSorted(); [...u, '|', ...s, s.constructor.name].join()",
       "5,4,2,1,|,1,2,4,5,Int8Array"},
      {"var u = new Uint8Array([1, 2, 3]); var r = u.toReversed(); var w = u.with(-1, 9); [...u, '|',"
       " ...r, '|', ...w, w.constructor.name].join()",
       "1,2,3,|,3,2,1,|,1,2,9,Uint8Array"},
      {"var u = new Uint8Array(3); var r = []; for (var i of [3, -4]) { try { u.with(i, 1);"
       " r.push('no'); } catch (e) { r.push(e.name); } } try { u.sort(1); } catch (e) { r.push(e.name);"
       " } r.join()",
       "RangeError,RangeError,TypeError"},
      {"var u = new Uint8Array([1, 2, 3, 4, 5]); u.copyWithin(0, 3); var v = new Uint16Array([1, 2, 3,"
       " 4, 5]); v.copyWithin(2, 0, 3); var w = new Uint8Array([1, 2, 3, 4, 5]); w.copyWithin(-2, -4,"
       " -3); [...u, '|', ...v, '|', ...w].join()",
       "4,5,3,4,5,|,1,2,1,2,3,|,1,2,3,2,5"},
      {"var u = new Uint8Array([7, 8]); [[...u.keys()].join(), [...u.values()].join(),"
       " [...u.entries()].join(';'), [...u[Symbol.iterator]()].join()].join('|')",
       "0,1|7,8|0,7;1,8|7,8"},
      {"var u = new Float64Array([1.5, 2]); u.toLocaleString() + '|' + new Uint8Array(0).join() + '|' +"
       " new Uint8Array([1, 2]).join(undefined) + '|' + new Uint8Array([1, 2]).join('')",
       "1.5,2||1,2|12"},
  });
}

// from, of and the species results (ECMA-262 §23.2.2, §23.2.4.1): a
// subclass gets its own kind back; a species of the other content type, a
// too-short result or a constructor that is no object is a TypeError; a
// receiver that is no typed array, or one over a detached buffer, is
// refused by every method.
TEST(TypedArrayMethods, StaticsSpeciesAndValidation) {
  expect_outcomes({
      {"var T = Object.getPrototypeOf(Int8Array); var a = Uint8Array.from([1, 2, 300]); var b ="
       " Int16Array.from({ length: 2, 0: 7, 1: 8 }, function (v, k) { return v * 10 + k; }); var c ="
       " Float32Array.of(1, 2.5); var d = Uint8Array.from(new Set([4, 5])); [a.constructor.name, ...a,"
       " '|', ...b, '|', c.constructor.name, ...c, '|', ...d].join()",
       "Uint8Array,1,2,44,|,70,81,|,Float32Array,1,2.5,|,4,5"},
      {"var T = Object.getPrototypeOf(Int8Array); var r = []; for (var f of [function () { T.from([]);"
       " }, function () { T.of(); }, function () { Uint8Array.from.call({}, []); }, function () {"
       " Uint8Array.of.call(function () { return {}; }, 1); }, function () { Uint8Array.from([], 1); }])"
       " { try { f(); r.push('no'); } catch (e) { r.push(e.name); } } r.join()",
       "TypeError,TypeError,TypeError,TypeError,TypeError"},
      {"class Mine extends Uint8Array {} var m = new Mine([1, 2, 3]); var s = m.map(function (v) {"
       " return v + 1; }); var f = m.filter(function (v) { return v > 1; }); [m instanceof Uint8Array, s"
       " instanceof Mine, f instanceof Mine, ...s, f.length].join()",
       "true,true,true,2,3,4,2"},
      {"var u = new Uint8Array([1, 2]); u.constructor = {}; u.constructor[Symbol.species] ="
       " BigInt64Array; try { u.map(function (v) { return v; }); 'no' } catch (e) { e.name }",
       "TypeError"},
      {"var u = new Uint8Array([1, 2]); u.constructor = {}; u.constructor[Symbol.species] = function (n)"
       " { return new Uint8Array(1); }; try { u.map(function (v) { return v; }); 'no' } catch (e) {"
       " e.name }",
       "TypeError"},
      {"var u = new Uint8Array([1, 2]); u.constructor = 1; try { u.filter(function () { return true; });"
       " 'no' } catch (e) { e.name }",
       "TypeError"},
      {"var T = Object.getPrototypeOf(Int8Array); var r = []; for (var m of ['at', 'map', 'join',"
       " 'values', 'sort']) { try { T.prototype[m].call([1, 2], function () {}); r.push('no'); } catch"
       " (e) { r.push(e.name); } } r.join()",
       "TypeError,TypeError,TypeError,TypeError,TypeError"},
      {"var b = new ArrayBuffer(4); var u = new Uint8Array(b); b.transfer(); var r = []; for (var m of ['at', 'every',"
       " 'includes', 'indexOf', 'join', 'keys', 'map', 'reverse', 'sort', 'toSorted', 'with', 'copyWithin', 'forEach'])"
       " { try { u[m](function () {}); r.push('no'); } catch (e) { r.push(e.name); } } r.join()",
       "TypeError,TypeError,TypeError,TypeError,TypeError,TypeError,TypeError,TypeError,TypeError,TypeError,TypeError,"
       "TypeError,TypeError"},
  });
}

// A callback or a conversion that shrinks the buffer mid-method: later reads
// are undefined, writes past the window are dropped, and a view already out
// of bounds is refused. Answers are node's.
TEST(TypedArrayMethods, ShrinkingMidMethodReadsNothingOutside) {
  expect_outcomes({
      {"var b = new ArrayBuffer(8, { maxByteLength: 8 }); var u = new Uint8Array(b); u.set([1, 2, 3, 4,"
       " 5, 6, 7, 8]); var seen = []; u.forEach(function (v, i) { if (i === 1) b.resize(3);"
       " seen.push(v); }); [seen.join(), u.length].join('|')",
       "1,2,3,,,,,|3"},
      {"var b = new ArrayBuffer(8, { maxByteLength: 8 }); var u = new Uint8Array(b); u.set([1, 2, 3, 4,"
       " 5, 6, 7, 8]); var m = u.map(function (v, i) { if (i === 0) b.resize(2); return v === undefined"
       " ? 99 : v; }); [...m].join()",
       "1,2,99,99,99,99,99,99"},
      {"var b = new ArrayBuffer(8, { maxByteLength: 8 }); var u = new Uint8Array(b); u.set([8, 7, 6, 5,"
       " 4, 3, 2, 1]); u.sort(function (x, y) { b.resize(4); return x - y; }); [u.length, ...u].join()",
       "4,1,2,3,4"},
      {"var b = new ArrayBuffer(8, { maxByteLength: 8 }); var u = new Uint8Array(b); u.set([1, 2, 3, 4,"
       " 5, 6, 7, 8]); u.copyWithin(0, { valueOf: function () { b.resize(4); return 2; } }); [u.length,"
       " ...u].join()",
       "4,3,4,3,4"},
      {"var b = new ArrayBuffer(8, { maxByteLength: 8 }); var u = new Uint8Array(b, 4); b.resize(2); var"
       " r = []; for (var m of ['map', 'join', 'at']) { try { u[m](function () {}); r.push('no'); }"
       " catch (e) { r.push(e.name); } } [r.join(), u.length].join('|')",
       "TypeError,TypeError,TypeError|0"},
      {"var b = new ArrayBuffer(8, { maxByteLength: 8 }); var u = new Uint8Array(b); u.set([1, 2, 3, 4,"
       " 5, 6, 7, 8]); [u.indexOf(0, { valueOf: function () { b.resize(2); return 0; } }),"
       " u.includes(undefined), u.lastIndexOf(8, { valueOf: function () { b.resize(8); return 7; }"
       " })].join()",
       "-1,false,-1"},
      {"var b = new ArrayBuffer(4, { maxByteLength: 4 }); var u = new Uint8Array(b); u.set([1, 2, 3,"
       " 4]); var s = u.filter(function (v, i) { if (i === 1) b.resize(1); return true; });"
       " [...s].join()",
       "1,2,0,0"},
  });
}

}  // namespace buffers_test
