import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { MotionGlobalConfig } from 'motion/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeShell } from './fake-shell.js';

globalThis.IS_REACT_ACT_ENVIRONMENT = true;
// happy-dom's animations reject when cut short, as the new-tab page's entrance is on unmount.
MotionGlobalConfig.skipAnimations = true;

let root;
let calls;
let container;
const flush = () => act(async () => new Promise((r) => setTimeout(r, 0)));

beforeEach(async () => {
  calls = installFakeShell({
    engine_session_load: (args) => ({
      pngBase64: 'iVBORw0KGgo=',
      width: args.width,
      height: 64,
      engine: 'Ombrix',
      pageHeight: 64,
      bandY: 0,
      unchanged: false,
    }),
  });
  window.__ombrixMetadata = { windowLabel: 'main' };
  container = document.createElement('div');
  document.body.appendChild(container);
  const { default: ChromeRoot } = await import('../src/main/ChromeRoot.jsx');
  root = createRoot(container);
  await act(async () => root.render(<ChromeRoot />));
  await flush();
});

afterEach(async () => {
  await act(async () => root.unmount());
  container.remove();
  delete window.webkit;
});


describe('the chrome', () => {
  it('announces itself ready once mounted', () => {
    const ready = calls.find((c) => c.cmd === 'plugin:event|emit' && c.args.event === 'chrome-ready');
    expect(ready.args.payload).toEqual({ window: 'main' });
  });

  it('focuses and selects the address with Ctrl+L and loads it with Enter', async () => {
    const input = container.querySelector('[data-role="address"]');
    await act(async () => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'l', ctrlKey: true, bubbles: true }));
    });
    expect(document.activeElement).toBe(input);
    expect([input.selectionStart, input.selectionEnd]).toEqual([0, input.value.length]);
    // Typed as the field hears it: its value set through the element's own setter, then an input event.
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, 'https://example.test/page');
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await act(async () => {
      input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    });
    await flush();
    const created = calls.find((c) => c.cmd === 'create_tab');
    expect(created).toBeDefined();
    expect(created.args.url).toBe('https://example.test/page');
    expect(created.args.tabId).toMatch(/^tab-/);
    expect(Object.keys(created.args.rect).sort()).toEqual(['height', 'width', 'x', 'y']);
    expect(created.args.privacy).toEqual({
      blockTrackers: true,
      fingerprintResistance: true,
      httpsOnly: true,
      permissions: null,
      seed: expect.any(Number),
      testHooks: false,
    });
  });

  it('opens an engine-view address from the shell as a live engine page', async () => {
    const target = 'data:text/html,%3Cp%3Ehi%3C/p%3E';
    await act(async () => {
      window.__ombrixBridge.dispatch('open-url', `ombrix://engine-view?url=${encodeURIComponent(target)}`);
    });
    await flush();
    // A data: page is decoded by the chrome and loaded whole.
    const load = calls.find((c) => c.cmd === 'engine_session_load');
    expect(load.args).toEqual({ html: '<p>hi</p>', css: '', width: expect.any(Number) });
    expect(calls.some((c) => c.cmd === 'create_tab')).toBe(false);
    const img = container.querySelector('[data-role="engine-view-band"]');
    expect(img.getAttribute('src')).toBe('data:image/png;base64,iVBORw0KGgo=');
    expect(img.style.height).toBe('64px');
  });

  it('loads what is in the field when Enter comes before the suggestions have caught up', async () => {
    const input = container.querySelector('[data-role="address"]');
    const type = (text) =>
      act(async () => {
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, text);
        input.dispatchEvent(new Event('input', { bubbles: true }));
      });
    await act(async () => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'l', ctrlKey: true, bubbles: true }));
    });
    // The list is made for the first letters, then the rest is typed and Enter pressed at once.
    await type('http://example.test/pa');
    const list = () => document.querySelector('[data-role="suggestions"]');
    for (let waited = 0; list() === null && waited < 10000; waited += 50) {
      await act(async () => new Promise((r) => setTimeout(r, 50)));
    }
    expect(list()).not.toBeNull();
    await type('http://example.test/page?q=1');
    await act(async () => {
      input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    });
    await flush();
    // The tab's web view is made, or sent on when an earlier test made it.
    const loads = calls.filter((c) => c.cmd === 'create_tab' || c.cmd === 'navigate_tab');
    expect(loads.at(-1)?.args.url).toBe('https://example.test/page?q=1');
  });
});
