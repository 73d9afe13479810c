// Typed arrays and DataView: packing a small binary record and reading it back.
const buf = new ArrayBuffer(16);
const view = new DataView(buf);
view.setUint16(0, 0xCAFE);
view.setUint16(2, 0xCAFE, true);
view.setInt32(4, -123456, true);
view.setFloat32(8, Math.PI);
view.setFloat32(12, 1.5, true);
const bytes = new Uint8Array(buf);
console.log(Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join(" "));
console.log(view.getUint16(0), view.getUint16(2), view.getInt32(4, true), view.getFloat32(8).toFixed(5), view.getFloat32(12, true));
const u8 = Uint8Array.from([250, 5, 300, -1]);
const clamped = new Uint8ClampedArray([250, 5, 300, -1, 1.5, 2.5]);
console.log(u8, clamped, new Int8Array([128, 255, -129]));
const f64 = new Float64Array([3, 1, 2]);
f64.sort();
console.log(f64, f64.map((x) => x * 1.5), f64.subarray(1).length, f64.buffer.byteLength, f64.BYTES_PER_ELEMENT);
const shared = new Uint16Array(buf, 4, 2);
console.log(shared, shared.byteOffset, new Uint32Array(buf, 4, 1)[0]);
console.log(new TextEncoder().encode("héllo €"), new TextDecoder().decode(new Uint8Array([0xe2, 0x82, 0xac, 0x21])));
const joined = new Uint8Array([...new Uint8Array([1, 2]), ...new Uint8Array([3])]);
console.log(joined, joined.indexOf(3), joined.includes(9), joined.join("-"), Array.isArray(joined), joined.at(-1));
let checksum = 0; for (const b of bytes) checksum = (checksum * 31 + b) >>> 0;
console.log(checksum, (0xFFFFFFFF | 0), (-1 >>> 0), (1 << 31), (2 ** 32 + 5) | 0);
try { new Uint8Array(-1); } catch (e) { console.log(e.constructor.name); }
console.log(Object.prototype.toString.call(bytes), bytes.constructor.name, ArrayBuffer.isView(view), bytes.slice(2, 4));
