// Typed arrays, DataView, weak collections and registered symbols on the
// cases where the engine's lenient dialect and the language agree: one line
// per case, the same under ombrix-cli js and node.
var out = function (name, values) { console.log(name + ": " + values.join(",")); };
out("uint8 wraps", [...new Uint8Array([300, -1, 1.5, "7", NaN])]);
out("clamped", [...new Uint8ClampedArray([300, -1, 1.5, 0.49, NaN, 254.4])]);
out("int8 int16 uint32", [new Int8Array([200])[0], new Int16Array([40000])[0], new Uint32Array([-1])[0]]);
out("float32", [new Float32Array([0.1])[0], new Float32Array([1e40])[0], new Float64Array([NaN])[0]]);
var b = new ArrayBuffer(10);
out("views", [new Uint16Array(b).length, new Uint16Array(b, 4).length, new Uint16Array(b, 4, 2).length,
              new Uint16Array(b, 4, undefined).length, new Uint8Array(b, 10).length, new Int32Array(b, 4, 1).byteOffset]);
var w = new Uint16Array(b); new Uint8Array(b)[2] = 1; out("shared bytes", [w[1], w.byteLength]);
var big = new BigInt64Array([-1n]); out("bigint", [big[0], new BigUint64Array(big.buffer)[0]]);
big[0] = 2n ** 64n + 5n; out("bigint wraps", [big[0], typeof big[0]]);
var u = new Uint8Array([1, 2, 3, 4]);
var sub = u.subarray(1, 3); sub[0] = 9;
out("subarray", [u[1], sub.length, sub.byteOffset, u.subarray(-1)[0], u.subarray(3, 1).length]);
var sl = u.slice(1, 3); sl[0] = 7; out("slice", [sl.length, sl[0], sl[1], u[1], ...u.slice(-2)]);
var s2 = new Uint8Array([1, 2, 3, 4]); s2.set(s2.subarray(0, 2), 1); out("overlapping set", [...s2]);
out("fill", [...new Uint8Array([1, 2, 3, 4]).fill(5, 1, 3), ...new Uint8Array([1, 2, 3, 4]).fill(5, -1)]);
out("index keys", [u[4], u["2"], u[-1], "4" in u]);
out("isView", [ArrayBuffer.isView(u), ArrayBuffer.isView({})]);
var bytes = new Uint8Array([0, 1, 2, 3, 4, 5, 6, 7]).buffer, n = x => [...new Uint8Array(x)].join("");
out("buffer slice", [n(bytes.slice()), n(bytes.slice(-2)), n(bytes.slice(6, 2)), n(bytes.slice(2, -2)),
                     n(bytes.slice(0, undefined)), bytes.slice(1).byteLength, new ArrayBuffer(3.7).byteLength]);
var dv = new DataView(new ArrayBuffer(8));
dv.setUint16(0, 4660); var r = [dv.getUint8(0), dv.getUint8(1), dv.getUint16(0), dv.getUint16(0, true)];
dv.setUint16(0, 4660, true); r.push(dv.getUint8(0), dv.getUint16(0, 1), dv.getUint16(0, ""));
out("dataview endian", r);
dv.setInt8(0, 200); r = [dv.getInt8(0), dv.getUint8(0)];
dv.setInt32(0, -1); r.push(dv.getUint32(0));
for (var v of [Infinity, -Infinity, NaN, 2 ** 32 + 5, -2.7]) { dv.setInt32(0, v); r.push(dv.getInt32(0)); }
dv.setFloat32(0, 0.1); r.push(dv.getFloat32(0)); dv.setFloat64(0, -2.5, true); r.push(dv.getFloat64(0, true));
out("dataview values", r);
var ab = new ArrayBuffer(4), d = new DataView(ab, 1), t = new Uint8Array(ab); d.setUint8(0, 9);
out("dataview window", [d.byteOffset, d.byteLength, new DataView(ab, 1, 2).byteLength, t[1], new DataView(ab).byteLength]);
out("symbols", [Symbol.for("a") === Symbol.for("a"), Symbol.for(1) === Symbol.for("1"), Symbol.keyFor(Symbol.for("a")),
                Symbol.keyFor(Symbol.for("")) === "", Symbol.keyFor(Symbol.iterator), Symbol.keyFor(Symbol("a"))]);
var m = new WeakMap(), k = {};
var chained = m.set(k, 1) === m; m.set(k, 2);
r = [chained, m.get(k), m.has({}), m.get({}), m.delete(k), m.delete(k), m.has(k)];
try { m.set(1, 1); } catch (e) { r.push(e.name + " " + e.message); }
out("weakmap", r);
var ws = new WeakSet(), o = [];
r = [ws.add(o) === ws, ws.has(o), ws.has([]), ws.delete(o), ws.has(o)];
try { ws.add("s"); } catch (e) { r.push(e.name); }
out("weakset", r);
var sum = 0; for (var x of new Int16Array([1, -2, 3])) sum += x; out("iteration", [sum, Array.from(new Uint8Array(2)).length]);
var rb = new ArrayBuffer(4, { maxByteLength: 12 }), track = new Uint16Array(rb), fixed = new Uint8Array(rb, 2, 2);
var rdv = new DataView(rb, 1);
track[1] = 513; rb.resize(10);
var grown = [rb.byteLength, rb.maxByteLength, rb.resizable, track.length, fixed.length, rdv.byteLength, track[1], track[4]];
rb.resize(3);
out("resizable buffer", grown.concat([track.length, track.byteLength, fixed.length, fixed.byteOffset, fixed[0],
                                      rdv.byteLength, track.buffer === rb]));
rb.resize(12);
out("grown back reads zeros", [track.length, fixed.length, fixed[0], fixed[1], track[5]]);
var rr = [];
for (var bad of [-1, 13, 2 ** 53]) { try { rb.resize(bad); rr.push("no"); } catch (e) { rr.push(e.name); } }
try { new ArrayBuffer(4).resize(1); rr.push("no"); } catch (e) { rr.push(e.name); }
try { new ArrayBuffer(5, { maxByteLength: 4 }); rr.push("no"); } catch (e) { rr.push(e.name); }
out("resize refusals", rr);
