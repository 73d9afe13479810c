// Draws the history page's 30-day chart in headless Chromium from a
// statistics record, as the window test compares it with the real app: the
// built chrome with the MockShell answering `history_stats` with the record,
// and `history_recent` with the store's visit list (the list's length decides
// whether the page scrolls, and a scroll bar narrows the chart), a viewport
// of the app's window size, ombrix://history opened as the address bar opens
// it, and the chart photographed once its bars have grown.
//   node test/e2e/history-chart-reference.mjs STATS.json RECENT.json WIDTH HEIGHT OUT.png
// prints the chart's rectangle in viewport pixels as `X Y W H`.
import fs from 'node:fs';
import { startPreview } from './server.js';

const [statsFile, recentFile, width, height, out] = process.argv.slice(2);
if (!out) {
  console.error('usage: history-chart-reference.mjs STATS.json RECENT.json WIDTH HEIGHT OUT.png');
  process.exit(2);
}
const CHROMIUM = process.env.OMBRIX_CHROMIUM || '/usr/bin/chromium';
if (!fs.existsSync(CHROMIUM)) {
  console.error('skipped: chromium is missing');
  process.exit(77);
}

const fixture = {
  windowLabel: 'main',
  answers: {
    setting_get: { default: { value: null } },
    session_bootstrap: { value: { data: null, orphan_count: 0 } },
    db_key_is_fallback: { value: false },
    history_stats: { value: JSON.parse(fs.readFileSync(statsFile, 'utf8')) },
    history_recent: { value: JSON.parse(fs.readFileSync(recentFile, 'utf8')) },
  },
  unknown: { value: null },
};

const { chromium } = await import('playwright-core');
const server = await startPreview();
// Headless Chromium hides scroll bars unless told not to; the chrome's own
// 5-pixel bar takes its width from the page in the app, and here too.
const browser = await chromium.launch({
  executablePath: CHROMIUM,
  headless: true,
  args: ['--no-sandbox'],
  ignoreDefaultArgs: ['--hide-scrollbars'],
});
try {
  const context = await browser.newContext({ viewport: { width: Number(width), height: Number(height) } });
  const page = await context.newPage();
  const source = fs.readFileSync(new URL('../mock-shell.js', import.meta.url), 'utf8');
  await page.addInitScript({ content: `window.__mockShellFixture = ${JSON.stringify(fixture)};\n${source}` });
  await page.goto(server.url);
  await page.waitForFunction(() => window.__mockShell?.commands().includes('db_key_is_fallback'));
  await page.evaluate(() => window.__mockShell.dispatch('open-url', 'ombrix://history'));
  const chart = '[data-role="chart-days"] [data-role="bar-chart"]';
  await page.waitForSelector(chart);
  // The page rises into place and the bars grow: wait until nothing moves.
  let last = '';
  for (let i = 0; i < 100; i += 1) {
    const now = await page.evaluate((sel) => {
      const el = document.querySelector(sel);
      const r = el.getBoundingClientRect();
      const bars = [...el.querySelectorAll('[data-role="bar"]')].map((b) => b.getBoundingClientRect().height);
      return JSON.stringify([r.x, r.y, r.width, r.height, bars]);
    }, chart);
    if (now === last) break;
    last = now;
    await page.waitForTimeout(150);
  }
  const r = await page.evaluate((sel) => {
    const b = document.querySelector(sel).getBoundingClientRect();
    return [b.x, b.y, b.width, b.height].map(Math.round);
  }, chart);
  await page.screenshot({ path: out, clip: { x: r[0], y: r[1], width: r[2], height: r[3] } });
  console.log(r.join(' '));
} finally {
  await browser.close();
  await server.close();
}
