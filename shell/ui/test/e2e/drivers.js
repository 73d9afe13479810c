// The two engines the browser specs run in, behind one small interface:
//   open(fixture, {clock}) loads the chrome with the MockShell and that fixture;
//   reload(); evaluate(fn, arg); waitFor(fn, arg, ms); click(selector);
//   hasClock and tick(ms) (a fake clock, where the engine offers one);
//   canReduceMotion (open(..., {reducedMotion: true}) emulates the system's
//   reduced-motion preference); quit().
// Chromium runs through playwright-core (Debian's /usr/bin/chromium,
// headless); WebKitGTK through selenium-webdriver and WebKitWebDriver with
// Debian's MiniBrowser, under the X server the test was started in.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { freePort, loadFixture, mockShellScript } from './server.js';

const CHROMIUM = process.env.OMBRIX_CHROMIUM || '/usr/bin/chromium';
const WEBKIT_DRIVER = process.env.OMBRIX_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const MINIBROWSER_CANDIDATES = [
  process.env.OMBRIX_MINIBROWSER,
  '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
  '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.0/MiniBrowser',
].filter(Boolean);

export const SKIP = 77;

async function poll(check, ms, what) {
  const end = Date.now() + ms;
  let last;
  for (;;) {
    last = await check();
    if (last) return last;
    if (Date.now() > end) throw new Error(`timed out after ${ms} ms waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

export async function chromiumDriver(baseUrl) {
  if (!fs.existsSync(CHROMIUM)) return null;
  const { chromium } = await import('playwright-core');
  const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: ['--no-sandbox'] });
  let context = null;
  let page = null;
  const d = {
    engine: 'chromium',
    hasClock: true,
    canReduceMotion: true,
    async open(fixtureName, { clock = false, reducedMotion = false } = {}) {
      await context?.close();
      context = await browser.newContext({
        viewport: { width: 1280, height: 800 },
        reducedMotion: reducedMotion ? 'reduce' : 'no-preference',
      });
      page = await context.newPage();
      page.on('pageerror', (e) => console.error(`[chromium page error] ${e.message}`));
      if (clock) {
        // The page's time stands still until the test moves it.
        await page.clock.install({ time: new Date('2026-01-05T10:00:00Z') });
        await page.clock.pauseAt(new Date('2026-01-05T10:00:01Z'));
      }
      await page.addInitScript({ content: mockShellScript(loadFixture(fixtureName)) });
      await page.goto(baseUrl);
    },
    reload: () => page.reload(),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    waitFor: (fn, arg, ms = 10_000) => poll(() => page.evaluate(fn, arg), ms, fn.toString()),
    click: (selector) => page.click(selector),
    tick: (ms) => page.clock.runFor(ms),
    quit: async () => {
      await context?.close();
      await browser.close();
    },
  };
  return d;
}

function startWebKitDriverProcess(port) {
  const proc = spawn(WEBKIT_DRIVER, [`--port=${port}`, '--host=local'], { stdio: ['ignore', 'ignore', 'pipe'] });
  proc.stderr.on('data', () => {});
  return proc;
}

export async function webkitDriver(baseUrl) {
  const binary = MINIBROWSER_CANDIDATES.find((p) => fs.existsSync(p));
  if (!fs.existsSync(WEBKIT_DRIVER) || !binary || !process.env.DISPLAY) return null;
  const { Builder, By } = await import('selenium-webdriver');
  const port = await freePort();
  const proc = startWebKitDriverProcess(port);
  const server = `http://127.0.0.1:${port}`;
  await poll(
    () =>
      fetch(`${server}/status`)
        .then((r) => r.ok)
        .catch(() => false),
    15_000,
    'WebKitWebDriver',
  );
  let session = null;
  const newSession = () =>
    new Builder()
      .usingServer(server)
      .withCapabilities({
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': { binary, args: ['--automation'] },
      })
      .build();
  const run = (fn, arg) => session.executeScript(`return (${fn.toString()})(arguments[0]);`, arg === undefined ? null : arg);
  const d = {
    engine: 'webkit',
    hasClock: false,
    canReduceMotion: false,
    async open(fixtureName) {
      if (session) await session.quit().catch(() => {});
      session = await newSession();
      await session.get(`${baseUrl}?fixture=${encodeURIComponent(fixtureName)}`);
    },
    reload: () => session.navigate().refresh(),
    evaluate: run,
    waitFor: (fn, arg, ms = 10_000) => poll(() => run(fn, arg), ms, fn.toString()),
    click: async (selector) => (await session.findElement(By.css(selector))).click(),
    tick: () => {
      throw new Error('WebKitWebDriver has no fake clock');
    },
    quit: async () => {
      if (session) await session.quit().catch(() => {});
      proc.kill();
    },
  };
  return d;
}
