// The dist-lib build as Node imports it: the same answers as the sources for
// a few addresses. Run with node after the chrome's build.
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import * as src from '../src/lib/public-lib.js';

const ui = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const built = await import(pathToFileURL(path.join(ui, 'dist-lib', 'index.js')).href);
assert.deepEqual(Object.keys(built).sort(), Object.keys(src).sort());
for (const text of ['127.0.0.1:8000/red.html', 'example.com', 'http://example.com/', '!w ada', '@wp ada', 'two words'])
  assert.deepEqual(built.resolveOmniboxInput(text, 'brave', true), src.resolveOmniboxInput(text, 'brave', true), text);
for (const url of ['', 'https://paypa1.com/', 'http://192.168.0.1/', 'https://login.paypal.example.net/', 'file:///a/b.html'])
  assert.deepEqual(built.assessPageSecurity(url), src.assessPageSecurity(url), url);
console.log('dist-lib ok');
