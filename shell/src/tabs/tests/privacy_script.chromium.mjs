// The privacy script in Chromium (Debian's /usr/bin/chromium, headless, through
// playwright-core) on pages from a loopback server this test starts. Every
// request to anything but that server is aborted by the browser context, so
// nothing leaves the machine even where blocking failed.
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import assert from 'node:assert/strict';

const CHROMIUM = process.env.OMBRIX_CHROMIUM || '/usr/bin/chromium';
if (!fs.existsSync(CHROMIUM)) {
  console.log('skipped: chromium is missing');
  process.exit(77);
}
// playwright-core is one of the chrome front end's own packages.
let chromium;
try {
  ({ chromium } = createRequire(new URL('../../../ui/package.json', import.meta.url))('playwright-core'));
} catch (e) {
  console.log('skipped: shell/ui has no node_modules with playwright-core (npm ci there installs it)');
  process.exit(77);
}

const tool = process.env.OMBRIX_PRINT_PRIVACY_SCRIPT;
const scriptFor = (config) => execFileSync(tool, [JSON.stringify(config)], { encoding: 'utf8' });

const seen = [];
// Pages with icon links for the favicon probe, by path; any other path is a plain page.
const iconPages = {
  '/apple-then-icon.html': '<link rel="apple-touch-icon" href="/apple.png"><link rel="icon" href="/icon.png">',
  '/apple-only.html': '<link rel="apple-touch-icon" href="/apple.png">',
  '/shortcut.html': '<link rel="stylesheet" href="/s.css"><link rel="Shortcut Icon" href="/sc.ico"><link rel="icon" href="">',
  '/none.html': '<link rel="stylesheet" href="/s.css">',
};
const server = http.createServer((req, res) => {
  seen.push(req.url);
  res.writeHead(200, { 'content-type': 'text/html' });
  res.end(`<!doctype html><title>t</title>${iconPages[req.url] ?? ''}<body><p>page</p></body>`);
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const origin = `http://127.0.0.1:${server.address().port}`;

const home = fs.mkdtempSync(path.join(os.tmpdir(), 'ombrix-chromium-'));
const browser = await chromium.launch({
  executablePath: CHROMIUM,
  headless: true,
  args: ['--no-sandbox', '--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream',
    '--enable-unsafe-swiftshader', '--use-angle=swiftshader'],
  env: { ...process.env, HOME: home },
});

async function pageWith(config) {
  const context = await browser.newContext();
  await context.route((url) => !url.href.startsWith(origin + '/'), (route) => route.abort());
  await context.grantPermissions(['camera', 'microphone'], { origin });
  await context.addInitScript({ content: scriptFor(config) });
  const page = await context.newPage();
  await page.goto(origin + '/page.html');
  return { page, context };
}

const base = { blockTrackers: true, fingerprintResistance: true, httpsOnly: false, seed: 1 };
let failed = 0;
async function check(name, fn) {
  try {
    await fn();
    console.log(`ok - ${name}`);
  } catch (e) {
    failed++;
    console.log(`not ok - ${name}\n${e.stack}`);
  }
}

// The noise draws of the Park-Miller generator for a seed, as the script makes them.
function offsets(seed, n) {
  let state = Math.trunc((seed || 0.5) * 2147483647) | 0;
  const out = [];
  for (let i = 0; i < n; i++) {
    state = (state * 16807) % 2147483647;
    out.push(Math.trunc(((state & 255) / 255 - 0.5) * 2) + 0);  // -0 reads back as 0
  }
  return out;
}

try {
  await check('requests and inserted elements of trackers are blocked', async () => {
    const { page, context } = await pageWith(base);
    const r = await page.evaluate(async () => {
      const out = {};
      const f = await fetch('https://stats.g.doubleclick.net/collect?v=1');
      out.fetch = [f.status, f.statusText, await f.text()];
      const local = await fetch('/facebook.com/tr?id=1');
      out.local = local.status;
      const own = await fetch('/plain');
      out.own = own.status;
      const xhr = new XMLHttpRequest();
      let settled = false;
      xhr.onloadend = () => { settled = true; };
      xhr.open('GET', '/facebook.com/tr?xhr=1');
      xhr.send();
      const img = document.createElement('img');
      img.src = '/facebook.com/tr?img=1';
      document.body.appendChild(img);
      const box = document.createElement('div');
      const inner = document.createElement('img');
      inner.setAttribute('src', 'data:,inner-doubleclick.net');
      inner.dataset.src = 'https://doubleclick.net/x';
      box.appendChild(inner);
      document.body.appendChild(box);
      await new Promise((r) => setTimeout(r, 300));
      out.xhrSettled = settled;
      out.imgSrc = img.hasAttribute('src');
      out.innerSrc = inner.hasAttribute('src');
      out.beacon = navigator.sendBeacon('/facebook.com/tr?beacon=1', 'x');
      return out;
    });
    assert.deepEqual(r.fetch, [204, 'Blocked by Ombrix', '']);
    assert.equal(r.local, 204);
    assert.equal(r.own, 200);
    assert.equal(r.xhrSettled, false);
    assert.equal(r.imgSrc, false);
    assert.equal(r.innerSrc, true, 'a descendant of an inserted node is not examined');
    assert.equal(r.beacon, true);
    await new Promise((r) => setTimeout(r, 200));
    assert.deepEqual(seen.filter((u) => u.includes('facebook.com/tr')), []);
    await context.close();
  });

  await check('the settings stay out of the page', async () => {
    const { page, context } = await pageWith({ ...base, seed: 0.123456789 });
    const r = await page.evaluate(() => {
      const names = Object.getOwnPropertyNames(window).filter((k) => k.startsWith('__ombrix'));
      const values = Object.getOwnPropertyNames(window).map((k) => { try { return window[k]; } catch (e) { return null; } });
      return { cfg: '__ombrixCfg' in window, names, seedVisible: values.includes(0.123456789),
        hook: typeof window.__ombrixIsTracker };
    });
    assert.deepEqual(r, { cfg: false, names: ['__ombrixPrivacyInstalled'], seedVisible: false, hook: 'undefined' });
    await context.close();
  });

  await check('the test hook shows the script tracker test', async () => {
    const { page, context } = await pageWith({ ...base, testHooks: true });
    const r = await page.evaluate(() => [
      'https://ads.doubleclick.net/x', 'https://notdoubleclick.net/', 'https://doubleclick.net:443/',
      'HTTPS://WWW.FACEBOOK.COM/TR?x', 'https://a.test/?u=https://facebook.com/tr', 'https://a.test/r?u=http://x.test/y',
    ].map((u) => window.__ombrixIsTracker(u)));
    // The script cuts at a second "://": the path after it is not looked at.
    assert.deepEqual(r, [true, false, false, true, false, false]);
    await context.close();
  });

  await check('a blocked camera gives NotAllowedError, audio still goes', async () => {
    const { page, context } = await pageWith({ ...base, permissions: { [origin]: { camera: 'block' } } });
    const r = await page.evaluate(async () => {
      const out = {};
      try {
        await navigator.mediaDevices.getUserMedia({ video: true });
        out.video = 'granted';
      } catch (e) {
        out.video = `${e.name}: ${e.message}`;
      }
      try {
        const s = await navigator.mediaDevices.getUserMedia({ audio: true });
        s.getTracks().forEach((t) => t.stop());
        out.audio = 'granted';
      } catch (e) {
        out.audio = `${e.name}: ${e.message}`;
      }
      return out;
    });
    assert.deepEqual(r, { video: 'NotAllowedError: Blocked by Ombrix', audio: 'granted' });
    await context.close();
  });

  await check('seed 1 draws -0.5 every time; another seed follows the generator', async () => {
    for (const seed of [1, 0.3, 0]) {
      const { page, context } = await pageWith({ ...base, seed });
      const r = await page.evaluate(() => {
        const c = document.createElement('canvas');
        c.width = 8;
        c.height = 8;
        const ctx = c.getContext('2d');
        ctx.fillStyle = 'rgb(100, 50, 25)';
        ctx.fillRect(0, 0, 8, 8);
        const reds = [...ctx.getImageData(0, 0, 8, 8).data].filter((_, i) => i % 4 === 0).map((v) => v - 100);
        const ac = new OfflineAudioContext(1, 4, 44100);
        const samples = [...ac.createBuffer(1, 4, 44100).getChannelData(0)];
        return { reds, samples };
      });
      const expected = offsets(seed, 68);
      assert.deepEqual(r.reds, expected.slice(0, 64), `seed ${seed}`);
      const draws = [];
      let state = Math.trunc((seed || 0.5) * 2147483647) | 0;
      for (let i = 0; i < 68; i++) {
        state = (state * 16807) % 2147483647;
        draws.push((state & 255) / 255 - 0.5);
      }
      r.samples.forEach((s, i) => assert.ok(Math.abs(s - Math.fround(draws[64 + i] * 1e-7)) < 1e-12, `sample ${i}`));
      if (seed === 1) assert.ok(r.reds.every((d) => d === -1));
      await context.close();
    }
  });

  await check('WebGL hides the renderer only with fingerprint resistance', async () => {
    for (const fingerprintResistance of [true, false]) {
      const { page, context } = await pageWith({ ...base, fingerprintResistance });
      const r = await page.evaluate(() => {
        const gl = document.createElement('canvas').getContext('webgl');
        if (!gl) return null;
        return [gl.getParameter(37445), gl.getParameter(37446), gl.getParameter(gl.MAX_TEXTURE_SIZE) > 0];
      });
      assert.notEqual(r, null, 'WebGL is available');
      if (fingerprintResistance) assert.deepEqual(r, ['Ombrix', 'Ombrix Renderer', true]);
      else assert.notEqual(r[0], 'Ombrix');
      await context.close();
    }
  });

  await check('a second run in the same document changes nothing', async () => {
    const { page, context } = await pageWith(base);
    await page.evaluate(scriptFor({ ...base, blockTrackers: false, fingerprintResistance: false }));
    const r = await page.evaluate(async () => {
      const c = document.createElement('canvas');
      c.width = 1;
      c.height = 1;
      const ctx = c.getContext('2d');
      ctx.fillStyle = 'rgb(100, 0, 0)';
      ctx.fillRect(0, 0, 1, 1);
      return [ctx.getImageData(0, 0, 1, 1).data[0], (await fetch('/facebook.com/tr')).status];
    });
    assert.deepEqual(r, [99, 204]);
    await context.close();
  });

  await check('the favicon probe takes the first plain icon, else the last icon-like link, else /favicon.ico', async () => {
    const probe = execFileSync(tool, ['--favicon-probe'], { encoding: 'utf8' });
    const context = await browser.newContext();
    await context.route((url) => !url.href.startsWith(origin + '/'), (route) => route.abort());
    const page = await context.newPage();
    const expected = {
      '/apple-then-icon.html': '/icon.png',
      '/apple-only.html': '/apple.png',
      '/shortcut.html': '/sc.ico',
      '/none.html': '/favicon.ico',
    };
    for (const [path, icon] of Object.entries(expected)) {
      await page.goto(origin + path);
      assert.equal(await page.evaluate(probe), origin + icon, path);
    }
    await context.close();
  });

  await check('with blockTrackers off requests go to the network', async () => {
    const { page, context } = await pageWith({ ...base, blockTrackers: false });
    const status = await page.evaluate(async () => (await fetch('/facebook.com/tr?open=1')).status);
    assert.equal(status, 200);
    assert.ok(seen.includes('/facebook.com/tr?open=1'));
    await context.close();
  });
} finally {
  await browser.close();
  server.close();
  fs.rmSync(home, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
