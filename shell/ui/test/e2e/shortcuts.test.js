// Menus, keys and the command palette in a real engine against the MockShell:
// a tab menu opened at each window corner stays inside the window, the
// reopen key brings back the last closed tab, the shell's "menu-action"
// runs its action, and the palette opens with its key, filters as the user
// types and runs the chosen entry with Enter.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { ENGINE, useEngine } from './harness.js';

let d;
const skipUnlessEngine = useEngine((driver) => {
  d = driver;
});

const titles = () => [...document.querySelectorAll('[data-role="tab-strip"] [data-role="tab"]')].map((el) => el.getAttribute('title'));
const paletteTitles = () => [...document.querySelectorAll('[data-role="palette-entry"] [data-role="palette-title"]')].map((el) => el.textContent);

async function openPages(urls) {
  await d.open('tabs');
  await d.waitFor(() => window.__mockShell?.commands().includes('db_key_is_fallback'));
  for (const u of urls) await d.evaluate((url) => window.__mockShell.dispatch('open-url', url), u);
  const created = await d.waitFor((n) => {
    const c = window.__mockShell.callsOf('create_tab');
    return c.length === n ? c : null;
  }, urls.length);
  for (const [i, c] of created.entries())
    await d.evaluate((a) => window.__mockShell.dispatch('tab-event', { kind: 'titleChanged', tabId: a.id, title: a.title }), {
      id: c.tabId,
      title: `P${i + 1}`,
    });
  await d.waitFor((n) => document.querySelectorAll(`[data-role="tab"][title="P${n}"]`).length === 1, urls.length);
  return created;
}

describe(`menus, keys and the palette in ${ENGINE}`, () => {
  it('keeps a tab menu opened at each corner of the window inside it', async (t) => {
    if (skipUnlessEngine(t)) return;
    await openPages(['https://a.example/']);
    const view = await d.evaluate(() => ({ w: window.innerWidth, h: window.innerHeight }));
    for (const [x, y] of [
      [1, 1],
      [view.w - 1, 1],
      [1, view.h - 1],
      [view.w - 1, view.h - 1],
    ]) {
      // The menu opens at the pointer of the right click on the tab.
      await d.evaluate(
        ([cx, cy]) =>
          document
            .querySelector('[data-role="tab"][title="P1"]')
            .dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: cx, clientY: cy })),
        [x, y],
      );
      const box = await d.waitFor(() => {
        const el = document.querySelector('[data-role="context-menu"]');
        // Measured once its entering animation (a scale) has finished and its
        // style says so: under load WebKit can report the animation finished a
        // frame before the last scaled value leaves the computed style.
        if (!el || el.getAnimations().some((a) => a.playState !== 'finished')) return null;
        const t = getComputedStyle(el).transform;
        if (t !== 'none' && t !== 'matrix(1, 0, 0, 1, 0, 0)') return null;
        const r = el.getBoundingClientRect();
        return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
      });
      // A thousandth of a pixel of slack: WebKit reports the finished scale's
      // edges with float noise (722.00006 for 722).
      const e = 0.001;
      const inside = box.left >= 8 - e && box.top >= 8 - e && box.right <= view.w - 8 + e && box.bottom <= view.h - 8 + e;
      assert.ok(inside, `menu opened at ${x},${y} lies at ${JSON.stringify(box)} in ${view.w}x${view.h}`);
      await d.press('Escape');
      await d.waitFor(() => !document.querySelector('[data-role="context-menu"]'));
    }
  });

  it('shows a tab hover card after the pointer rests 550 ms on the tab, not at 500 ms, and hides it on leaving', async (t) => {
    if (skipUnlessEngine(t)) return;
    await openPages(['https://a.example/', 'https://b.example/']);
    // Times taken in the page: the pointer entering the tab, the card appearing.
    await d.evaluate(() => {
      window.__hover = { enter: null, card: null };
      document.querySelector('[data-role="tab"][title="P1"]').addEventListener('pointerenter', () => {
        window.__hover.enter = performance.now();
      });
      new MutationObserver(() => {
        if (window.__hover.card === null && document.querySelector('[data-role="tab-hover-card"]'))
          window.__hover.card = performance.now();
      }).observe(document.body, { childList: true, subtree: true });
    });
    const tab = await d.evaluate(() => {
      const r = document.querySelector('[data-role="tab"][title="P1"]').getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    await d.pointer([['move', tab.x, tab.y + 200], ['move', tab.x, tab.y], ['pause', 800]]);
    const { enter, card } = await d.waitFor(() => (window.__hover.card !== null ? window.__hover : null));
    const after = card - enter;
    // Never before the rest has lasted past 500 ms; a loaded machine runs the
    // 550 ms timer late (618 to 715 ms seen under load), so the upper bound
    // only says the card came while the pointer still rested.
    assert.ok(after > 500 && after < 2000, `the card appeared ${after} ms after the pointer entered`);
    const text = await d.evaluate(() => document.querySelector('[data-role="tab-hover-card"]').textContent);
    assert.match(text, /P1/);
    assert.match(text, /a\.example/);
    await d.pointer([['move', tab.x, tab.y + 300]]);
    await d.waitFor(() => !document.querySelector('[data-role="tab-hover-card"]'));
  });

  it('reopens the last closed tab with Ctrl+Shift+T and runs the shell menu actions', async (t) => {
    if (skipUnlessEngine(t)) return;
    const created = await openPages(['https://a.example/', 'https://b.example/']);
    await d.evaluate(() => window.__mockShell.dispatch('menu-action', 'close-tab'));
    await d.waitFor(() => !document.querySelector('[data-role="tab"][title="P2"]'));
    assert.deepEqual((await d.evaluate(() => window.__mockShell.callsOf('close_tab'))).map((c) => c.tabId), [created[1].tabId]);
    await d.click('[data-role="tab-strip"]');
    await d.press('Control+Shift+T');
    const reopened = await d.waitFor(() => {
      const c = window.__mockShell.callsOf('create_tab');
      return c.length === 3 ? c[2] : null;
    });
    assert.equal(reopened.url, 'https://b.example/');
    assert.equal((await d.evaluate(titles)).length, 3);
  });

  it('opens the palette with Ctrl+K, filters as the user types and runs the entry with Enter', async (t) => {
    if (skipUnlessEngine(t)) return;
    await openPages(['https://a.example/']);
    await d.click('[data-role="tab-strip"]');
    await d.press('Control+K');
    await d.waitFor(() => document.activeElement === document.querySelector('[data-role="palette-input"]'));
    await d.waitFor(() => document.querySelectorAll('[data-role="palette-entry"]').length > 5);
    assert.ok((await d.evaluate(paletteTitles)).includes('New private tab'));
    await d.type('hist');
    await d.waitFor(() => {
      const list = [...document.querySelectorAll('[data-role="palette-title"]')].map((e) => e.textContent);
      return list.length === 1 && list[0] === 'History & statistics';
    });
    await d.press('Enter');
    await d.waitFor(() => !document.querySelector('[data-role="command-palette"]'));
    await d.waitFor(() => document.querySelector('[data-role="tab"][title="History"]') !== null);
    // The key toggles: once more opens, once more closes.
    await d.press('Control+K');
    await d.waitFor(() => document.querySelector('[data-role="command-palette"]') !== null);
    await d.evaluate(() => window.dispatchEvent(new CustomEvent('ombrix:command-palette')));
    await d.waitFor(() => !document.querySelector('[data-role="command-palette"]'));
  });
});
