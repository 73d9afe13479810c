// Informative figures for the engine view's band images: the time to have a
// 1280 × 2400 band decoded, as a data-URL <img> (what the view shows) against
// createImageBitmap of a Blob of the same PNG, in Chromium and in WebKitGTK
// (under an X server: xvfb-run node bench/band-image-decode.js). The band is
// written as the engine thread writes its live frames: stored, undeflated
// rows. Run after `npm run build`.
import zlib from 'node:zlib';
import { startPreview } from '../test/e2e/server.js';
import { chromiumDriver, webkitDriver } from '../test/e2e/drivers.js';

const W = 1280;
const H = 2400;
const ROUNDS = 12;

function crc32(buf) {
  let c = ~0;
  for (const b of buf) {
    c ^= b;
    for (let k = 0; k < 8; k += 1) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return ~c >>> 0;
}

function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

// Stripes of colour, 300 rows each, RGBA, rows stored without deflate.
function bandPng() {
  const row = W * 4 + 1;
  const raw = Buffer.alloc(row * H);
  for (let y = 0; y < H; y += 1) {
    const v = (Math.floor(y / 300) * 37) % 256;
    for (let x = 0; x < W; x += 1) raw.set([v, 255 - v, (x * 255) / W, 255], y * row + 1 + x * 4);
  }
  const head = Buffer.alloc(13);
  head.writeUInt32BE(W, 0);
  head.writeUInt32BE(H, 4);
  head.set([8, 6, 0, 0, 0], 8);
  const png = Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', head),
    chunk('IDAT', zlib.deflateSync(raw, { level: 0 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
  return png.toString('base64');
}

// Run in the page: the median milliseconds of each way over `rounds`; the
// Blob's way includes taking the base64 text of the reply apart.
async function measure([b64, rounds]) {
  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const img = [];
  const bitmap = [];
  for (let i = 0; i < rounds; i += 1) {
    let t = performance.now();
    const el = new Image();
    el.src = `data:image/png;base64,${b64}`;
    await el.decode();
    img.push(performance.now() - t);
    t = performance.now();
    const text = atob(b64);
    const bytes = new Uint8Array(text.length);
    for (let k = 0; k < text.length; k += 1) bytes[k] = text.charCodeAt(k);
    const bmp = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    bitmap.push(performance.now() - t);
    bmp.close();
  }
  return { img: median(img), bitmap: median(bitmap) };
}

const b64 = bandPng();
const server = await startPreview();
try {
  for (const [name, make] of [
    ['chromium', chromiumDriver],
    ['webkit', webkitDriver],
  ]) {
    const d = await make(server.url);
    if (!d) {
      console.log(`${name}: skipped (not installed, or no X server)`);
      continue;
    }
    try {
      await d.open('engine-view');
      const r = await d.evaluate(measure, [b64, ROUNDS]);
      console.log(
        `${name}: ${W}x${H} band (${(b64.length / 1e6).toFixed(1)} MB of base64): data-URL <img> ${r.img.toFixed(1)} ms, createImageBitmap(Blob) ${r.bitmap.toFixed(1)} ms (medians of ${ROUNDS})`,
      );
    } finally {
      await d.quit();
    }
  }
} finally {
  await server.close();
}
