import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from './fake-shell.js';
import { webTab } from './tab-records.js';
import { createBrowserStore } from '../src/state/browserStore/index.js';
import { layoutsFor } from '../src/lib/layout.js';
import { settingsStore } from '../src/state/settings-store.js';
import { uiStore } from '../src/state/ui-store.js';
import { AUDIBLE_SCRIPT } from '../src/state/browserStore/suspend-actions.js';

let calls;
let store;
const st = () => store.getState();
const cmds = (name) => calls.filter((c) => c.cmd === name).map((c) => c.args);
const flush = () => new Promise((r) => setTimeout(r, 0));
const MIN = 60_000;

// Tabs "a", "b", ... with web views on ordinary pages; `extra` overrides fields.
function seed(names, { active = names[0], extra = {}, groups = {} } = {}) {
  const tabs = Object.fromEntries(names.map((id) => [id, webTab(id, extra[id])]));
  store.setState({ tabs, tabOrder: [...names], groups, activeTabId: active });
}
const lastLayout = () => cmds('layout_webviews').at(-1)?.layouts;
const widths = (layouts) => layouts.map((l) => l.rect.width);

beforeEach(() => {
  calls = installFakeShell();
  store = createBrowserStore();
  uiStore.setState({ overlayCount: 0 });
  localStorage.clear();
});
afterEach(() => {
  delete window.webkit;
  vi.useRealTimers();
  settingsStore.setState({ suspendThresholdMin: 10, memoryCeilingMb: 1500, suspendPinned: false });
});

describe('laying out the panes', () => {
  const at = (width, height = 600) => ({ x: 10, y: 80, width, height });

  it.each([
    ['one pane fills the area', ['a'], null, [], at(1000), [[10, 80, 1000, 600]]],
    ['a split at 0.5 of 1030 px', ['a', 'b'], 'b', [], at(1030), [[10, 80, 500, 600], [540, 80, 500, 600]]],
    ['three columns of 1001 px: the last takes the rest', ['a', 'b', 'c'], 'b', ['c'], at(1001), [
      [10, 80, 313, 600], [353, 80, 313, 600], [696, 80, 315, 600],
    ]],
    ['four panes in two rows', ['a', 'b', 'c', 'd'], 'b', ['c', 'd'], at(1001, 601), [
      [10, 80, 485, 285], [525, 80, 486, 285], [10, 395, 485, 286], [525, 395, 486, 286],
    ]],
  ])('%s', (_, names, split, extras, rect, want) => {
    seed(names);
    store.setState({ contentRect: rect, splitTabId: split, extraPaneIds: extras });
    const got = layoutsFor(st());
    expect(got.map((l) => l.tabId)).toEqual(names);
    expect(got.map(({ rect: r }) => [r.x, r.y, r.width, r.height])).toEqual(want);
  });

  it('rounds the left share halves up and leaves internal and view-less panes out', () => {
    seed(['a', 'b', 'c'], { extra: { c: { url: 'ombrix://history' } } });
    store.setState({ contentRect: at(1031), splitTabId: 'b', extraPaneIds: ['c'], splitRatio: 0.5 });
    // (1031 − 30) × 0.5 = 500.5 → 501; the internal page makes it a split of two.
    expect(widths(layoutsFor(st()))).toEqual([501, 500]);
    store.setState({ tabs: { ...st().tabs, b: { ...st().tabs.b, hasWebview: false } } });
    expect(layoutsFor(st()).map((l) => l.tabId)).toEqual(['a']);
    // An internal active page fills the area itself: a lone split pane stays hidden.
    store.setState({ activeTabId: 'c', splitTabId: 'a', extraPaneIds: ['b'] });
    expect(layoutsFor(st())).toEqual([]);
  });

  it('sends a layout for a move of 0.5 px and none for 0.4 px', () => {
    seed(['a']);
    st().setContentRect({ x: 0, y: 80, width: 800, height: 600 });
    st().setContentRect({ x: 0.4, y: 80.4, width: 800.4, height: 599.6 });
    expect(cmds('layout_webviews')).toHaveLength(1);
    st().setContentRect({ x: 0.5, y: 80, width: 800, height: 600 });
    expect(cmds('layout_webviews')).toHaveLength(2);
    expect(lastLayout()[0].rect.x).toBe(0.5);
  });

  it('hides every view while an overlay is open', () => {
    seed(['a', 'b']);
    store.setState({ contentRect: at(1030) });
    st().setSplitTab('b');
    expect(lastLayout()).toHaveLength(2);
    uiStore.getState().pushOverlay();
    st().applyLayout();
    expect(lastLayout()).toEqual([]);
    uiStore.getState().popOverlay();
    st().applyLayout();
    expect(lastLayout().map((l) => l.tabId)).toEqual(['a', 'b']);
  });
});

describe('split state', () => {
  it('adds at most two extra panes and promotes the first when the split tab goes', () => {
    seed(['a', 'b', 'c', 'd', 'e']);
    st().addPane('a');
    expect(st().splitTabId).toBeNull();
    for (const id of ['b', 'c', 'd', 'e', 'c']) st().addPane(id);
    expect([st().splitTabId, st().extraPaneIds]).toEqual(['b', ['c', 'd']]);
    st().removePane('b');
    expect([st().splitTabId, st().extraPaneIds]).toEqual(['c', ['d']]);
    st().removePane('d');
    expect([st().splitTabId, st().extraPaneIds]).toEqual(['c', []]);
    st().setSplitTab('a');
    expect(st().splitTabId).toBe('c');
  });

  it('keeps the ratio within 0.2 … 0.8 and mirrors it on a swap', () => {
    seed(['a', 'b']);
    st().setSplitTab('b');
    st().setSplitRatio(0.95);
    expect(st().splitRatio).toBe(0.8);
    st().setSplitRatio(-3);
    expect(st().splitRatio).toBe(0.2);
    st().swapSplit();
    expect([st().activeTabId, st().splitTabId, st().splitRatio]).toEqual(['b', 'a', 0.8]);
  });

  it('wakes a suspended tab chosen for the split', () => {
    seed(['a', 'b'], { extra: { b: { hasWebview: false, suspended: true } } });
    st().setSplitTab('b');
    expect(st().tabs.b).toMatchObject({ hasWebview: true, suspended: false });
    expect(cmds('create_tab').map((c) => [c.tabId, c.visible])).toEqual([['b', false]]);
  });
});

describe('suspension', () => {
  const answers = (extra = {}) => ({ capture_tab_state: { scroll: 5 }, ...extra });

  it('closes the web view, keeps the snapshot and counts it; a refused close leaves the tab', async () => {
    seed(['a', 'b']);
    calls = installFakeShell(answers());
    await st().suspendTab('b');
    expect(st().tabs.b).toMatchObject({ suspended: true, hasWebview: false, loading: false, snapshot: { scroll: 5 } });
    expect(cmds('close_tab')).toEqual([{ tabId: 'b' }]);
    expect(JSON.parse(localStorage.getItem('ombrix-stat-counters')).tabsSuspended).toBe(1);
    await st().suspendTab('b');
    expect(cmds('close_tab')).toHaveLength(1);

    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    calls = installFakeShell(answers({ close_tab: new Error('no webview a') }));
    await st().suspendTab('a');
    expect(st().tabs.a).toMatchObject({ suspended: false, hasWebview: true });
    expect(log).toHaveBeenCalledWith('suspend close failed', expect.any(Error));
  });

  it.each([
    ['29 idle minutes: nothing', 29, false, []],
    ['31 idle minutes: the idle tabs but not the pinned one', 31, false, ['b', 'd']],
    ['31 idle minutes with suspendPinned', 31, true, ['b', 'c', 'd']],
  ])('%s', async (_, idleMin, suspendPinned, want) => {
    vi.useFakeTimers({ now: 100 * MIN, toFake: ['Date'] });
    const idle = 100 * MIN - idleMin * MIN;
    seed(['a', 'b', 'c', 'd', 'e', 'f', 'g'], {
      extra: {
        b: { lastActiveAt: idle },
        c: { lastActiveAt: idle, pinned: true },
        d: { lastActiveAt: idle },
        e: { lastActiveAt: idle, suspendExempt: true },
        f: { lastActiveAt: idle, groupId: 'g1' },
        g: { lastActiveAt: idle, url: 'ombrix://history' },
      },
      groups: { g1: { id: 'g1', name: 'G', color: 'indigo', collapsed: false, suspendExempt: true } },
    });
    settingsStore.setState({ suspendThresholdMin: 30, memoryCeilingMb: 0, suspendPinned });
    await st().autoSuspendSweep();
    expect(cmds('close_tab').map((c) => c.tabId)).toEqual(want);
    expect(cmds('memory_stats')).toEqual([]);
  });

  it.each([
    ['1,800 MB over 1,500: two tabs, least recently active first', 1800, ['d', 'b']],
    ['1,501 MB: at least one', 1501, ['d']],
    ['1,500 MB: none', 1500, []],
    ['a failing memory_stats: none', new Error('no process table'), []],
  ])('the memory ceiling, %s', async (_, total, want) => {
    vi.useFakeTimers({ now: 100 * MIN, toFake: ['Date'] });
    seed(['a', 'b', 'c', 'd'], { extra: { b: { lastActiveAt: 20 }, c: { lastActiveAt: 30 }, d: { lastActiveAt: 10 } } });
    calls = installFakeShell({ memory_stats: total instanceof Error ? total : { totalMb: total, rendererCount: 3, processes: [] } });
    settingsStore.setState({ suspendThresholdMin: 0, memoryCeilingMb: 1500 });
    await st().autoSuspendSweep();
    expect(cmds('close_tab').map((c) => c.tabId)).toEqual(want);
  });

  it('skips a tab that became active during the sweep', async () => {
    vi.useFakeTimers({ now: 100 * MIN, toFake: ['Date'] });
    seed(['a', 'b', 'c']);
    let release;
    calls = installFakeShell({ capture_tab_state: () => new Promise((r) => (release = r)) });
    settingsStore.setState({ suspendThresholdMin: 1, memoryCeilingMb: 0 });
    const sweep = st().autoSuspendSweep();
    await flush();
    store.setState({ activeTabId: 'c' });
    release(null);
    await sweep;
    expect(cmds('close_tab').map((c) => c.tabId)).toEqual(['b']);
  });

  it('suspends a pinned tab on request, and a group or all background tabs in strip order', async () => {
    seed(['a', 'b', 'c', 'd'], { extra: { b: { pinned: true }, c: { groupId: 'g' }, d: { groupId: 'g' } } });
    store.setState({ groups: { g: { id: 'g', name: 'G', color: 'indigo', collapsed: false } } });
    await st().suspendGroup('g');
    expect(cmds('close_tab').map((c) => c.tabId)).toEqual(['c', 'd']);
    await st().suspendAllBackground();
    expect(cmds('close_tab').map((c) => c.tabId)).toEqual(['c', 'd', 'b']);
    expect(st().tabs.a.hasWebview).toBe(true);
  });
});

describe('the audio poll', () => {
  it('asks every 2.5 s once per tab with a live web view and writes only changes', async () => {
    vi.useFakeTimers();
    window.__ombrixMetadata = { windowLabel: 'main' };
    seed(['a', 'b', 'c', 'd'], {
      extra: { c: { hasWebview: false, suspended: true, audible: true }, d: { url: 'ombrix://newtab', hasWebview: false } },
    });
    let playing = new Set(['b']);
    calls = installFakeShell({
      eval_in_tab_with_result: (a) => (a.tabId === 'a' ? Promise.reject(new Error('timed out evaluating in tab')) : playing.has(a.tabId)),
    });
    const timer = setInterval(() => st().pollAudible(), 2500);
    let updates = 0;
    store.subscribe(() => (updates += 1));
    await vi.advanceTimersByTimeAsync(2500);
    expect(cmds('eval_in_tab_with_result')).toEqual([
      { tabId: 'a', js: AUDIBLE_SCRIPT },
      { tabId: 'b', js: AUDIBLE_SCRIPT },
    ]);
    // A missing value counts as false and is left alone.
    expect(['a', 'b', 'c'].map((id) => st().tabs[id].audible)).toEqual([undefined, true, false]);
    expect(updates).toBe(1);
    await vi.advanceTimersByTimeAsync(2500);
    expect(cmds('eval_in_tab_with_result')).toHaveLength(4);
    expect(updates).toBe(1);
    playing = new Set();
    await vi.advanceTimersByTimeAsync(2500);
    expect(st().tabs.b.audible).toBe(false);
    expect(updates).toBe(2);
    clearInterval(timer);
    delete window.__ombrixMetadata;
  });
});
