// Informative figures for the tab strip in Chromium with the MockShell: the
// time from a change to the end of React's commit (render, DOM and layout
// effects; read by a mutation observer, whose callback runs right after the
// commit's task) for a title change among 200 tabs and for one drag step that
// moves the drop target. Run after `npm run build`: node bench/tab-strip-commit.js
import { startPreview } from '../test/e2e/server.js';
import { chromiumDriver } from '../test/e2e/drivers.js';

const TABS = 200;
const ROUNDS = 60;
const GOAL_MS = 4;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const p90 = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length * 0.9)];

const server = await startPreview();
const d = await chromiumDriver(server.url);
if (!d) {
  console.log('skipped: chromium is missing');
  process.exit(0);
}
try {
  await d.open('tabs');
  await d.waitFor(() => window.__mockShell?.commands().includes('db_key_is_fallback'));
  await d.evaluate((n) => {
    for (let i = 0; i < n; i++) window.__mockShell.dispatch('open-url', `https://t${i}.example/`);
  }, TABS - 1);
  await d.waitFor((n) => document.querySelectorAll('[data-role="tab"]').length === n, TABS);
  await new Promise((r) => setTimeout(r, 1500));

  // Resolves with the time from `change()` to the first DOM mutation's callback.
  const timeTitles = await d.evaluate(async (rounds) => {
    const ids = window.__mockShell.callsOf('create_tab').map((c) => c.tabId);
    const out = [];
    for (let i = 0; i < rounds; i++) {
      const id = ids[(i * 37) % ids.length];
      const ms = await new Promise((resolve) => {
        const mo = new MutationObserver(() => {
          mo.disconnect();
          resolve(performance.now() - t0);
        });
        mo.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
        const t0 = performance.now();
        window.__mockShell.dispatch('tab-event', { kind: 'titleChanged', tabId: id, title: `Title ${i}` });
      });
      out.push(ms);
      await new Promise((r) => setTimeout(r, 20));
    }
    return out;
  }, ROUNDS);

  // A drag under way across the first tabs: each step crosses into the next tab.
  const tabs = await d.evaluate(() =>
    [...document.querySelectorAll('[data-role="tab"]')].slice(0, 6).map((el) => {
      const r = el.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2, w: r.width };
    }),
  );
  const [first] = tabs;
  await d.pointer([['move', first.x, first.y], ['down', 'left'], ['move', first.x + 20, first.y]]);
  const timeSteps = await d.evaluate(
    async ({ rounds, points }) => {
      const out = [];
      for (let i = 0; i < rounds; i++) {
        const p = points[i % points.length];
        const ms = await new Promise((resolve) => {
          const mo = new MutationObserver(() => {
            mo.disconnect();
            resolve(performance.now() - t0);
          });
          mo.observe(document.body, { subtree: true, childList: true, attributes: true });
          const t0 = performance.now();
          window.dispatchEvent(new PointerEvent('pointermove', { clientX: p.x, clientY: p.y, bubbles: true, cancelable: true }));
        });
        out.push(ms);
        await new Promise((r) => setTimeout(r, 20));
      }
      return out;
    },
    { rounds: ROUNDS, points: tabs.slice(1).map((t, i) => ({ x: t.x + (i % 2 ? -t.w / 4 : t.w / 4), y: t.y })) },
  );
  await d.pointer([['up', 'left']]);

  for (const [name, xs] of [
    [`title change, ${TABS} tabs`, timeTitles],
    ['drag step', timeSteps],
  ])
    console.log(
      `${name}: median ${median(xs).toFixed(2)} ms, p90 ${p90(xs).toFixed(2)} ms (goal under ${GOAL_MS} ms: ${median(xs) < GOAL_MS ? 'met' : 'missed'})`,
    );
} finally {
  await d.quit();
  await server.close();
}
