import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { MotionGlobalConfig } from 'motion/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from './fake-shell.js';
import { browserStore } from '../src/state/browserStore/index.js';
import { settingsStore } from '../src/state/settings-store.js';
import NewTabPage from '../src/pages/NewTabPage.jsx';

globalThis.IS_REACT_ACT_ENVIRONMENT = true;
// happy-dom's animations reject when cut short; what is under test is the drawn state.
MotionGlobalConfig.skipAnimations = true;

let root;
let container;
let calls;
const cmds = (name) => calls.filter((c) => c.cmd === name).map((c) => c.args);
const wait = (ms) => act(async () => new Promise((r) => setTimeout(r, ms)));

beforeEach(async () => {
  calls = installFakeShell({
    history_stats: { visitsToday: 12 },
    blocked_tracker_count: 7,
    rewind_search: [{ url: 'https://read.example/a', title: 'Read ‹docs›', favicon: null, snippet: 'the ‹docs› here', visitedAt: 1 }],
    history_search: [{ url: 'https://hist.example/', title: '', favicon: null, visitCount: 2 }],
  });
  settingsStore.setState({ startShowSpeedDial: false, startShowNews: false, searchEngine: 'duckduckgo', httpsOnly: true });
  browserStore.setState({ tabs: {}, tabOrder: [], activeTabId: null });
  browserStore.getState().openTab();
  container = document.createElement('div');
  document.body.appendChild(container);
  root = createRoot(container);
  await act(async () => root.render(<NewTabPage />));
  await wait(0);
});
afterEach(async () => {
  await act(async () => root.unmount());
  container.remove();
  delete window.webkit;
});

async function typeInto(text) {
  const input = container.querySelector('[data-role="ntp-search"]');
  await act(async () => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
  return input;
}
const press = (input, key) => act(async () => input.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true })));

describe('the new-tab page', () => {
  it('shows the day’s counters without MB saved while no tab is suspended', () => {
    const counters = [...container.querySelectorAll('[data-role="ntp-counter"]')].map((c) => c.textContent);
    expect(counters).toEqual(['12pages today', '7trackers blocked']);
  });

  it('suggests from two characters on, 140 ms after the last change', async () => {
    // The page's clock is the test's: on a busy machine the typing itself can
    // take longer than the wait under test.
    vi.useFakeTimers();
    const advance = (ms) => act(async () => vi.advanceTimersByTimeAsync(ms));
    try {
      await typeInto('d');
      await advance(200);
      expect(cmds('rewind_search')).toEqual([]);
      await typeInto('docs');
      await advance(60);
      expect(cmds('rewind_search')).toEqual([]);
      await advance(150);
    } finally {
      vi.useRealTimers();
    }
    await wait(0);
    expect(cmds('rewind_search')).toEqual([{ query: 'docs', limit: 3 }]);
    expect(cmds('history_search')).toEqual([{ query: 'docs', limit: 4 }]);
    const rows = [...container.querySelectorAll('[data-role="ntp-suggestion"]')].map((r) => [r.dataset.kind, r.querySelector('[data-role="ntp-suggestion-title"]').textContent]);
    expect(rows).toEqual([
      ['rewind', 'Read ‹docs›'],
      ['history', 'hist.example'],
    ]);
    expect(container.querySelector('[data-role="ntp-search-web"]').textContent).toBe('Search the web for “docs” ↵');
  });

  it('reports a typed address with history_mark_typed and a search without it', async () => {
    const tab = browserStore.getState().activeTabId;
    let input = await typeInto('hello world');
    await press(input, 'Enter');
    expect(browserStore.getState().tabs[tab].url).toMatch(/^https:\/\/duckduckgo\.com\/\?q=hello/);
    expect(cmds('history_mark_typed')).toEqual([]);
    input = await typeInto('example.org/a');
    await press(input, 'Enter');
    expect(cmds('history_mark_typed')).toEqual([{ url: 'https://example.org/a' }]);
    await press(input, 'Escape');
    expect(input.value).toBe('');
  });
});
