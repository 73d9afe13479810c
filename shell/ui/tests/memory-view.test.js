import { describe, expect, it } from 'vitest';
import {
  MEMORY_SAMPLES,
  appendSample,
  kindSegments,
  memoryCards,
  perTabEstimate,
  perTabFigure,
  sparklineGeometry,
  tabMemoryMap,
  tabRow,
} from '../src/lib/memory-view.js';

// Three polls of `memory_stats` as the shell answers them.
const POLLS = [
  { totalMb: 600, rendererCount: 2, processes: [] },
  { totalMb: 900, rendererCount: 2, processes: [] },
  { totalMb: 1200, rendererCount: 3, processes: [] },
];

const tab = (id, extra = {}) => ({ id, url: `https://${id}.test/`, title: id.toUpperCase(), hasWebview: true, suspended: false, ...extra });
const browser = (tabs, activeTabId = null) => ({
  tabs: Object.fromEntries(tabs.map((t) => [t.id, t])),
  tabOrder: tabs.map((t) => t.id),
  activeTabId,
});
const report = (renderer, extra = {}) => ({
  totalMb: 900,
  rendererCount: 2,
  processes: [
    { pid: 1, kind: 'Browser UI', memoryMb: 300, cpuPercent: 1 },
    { pid: 2, kind: 'Page renderer', memoryMb: renderer / 2, cpuPercent: 0 },
    { pid: 3, kind: 'Page renderer', memoryMb: renderer / 2, cpuPercent: 0 },
  ],
  ...extra,
});

describe('the sparkline', () => {
  it('draws the polled totals on a scale of max(ceiling × 0.6, largest) × 1.1', () => {
    const samples = POLLS.reduce((s, r) => appendSample(s, r.totalMb), []);
    expect(samples).toEqual([600, 900, 1200]);
    // top = max(900, 1200) × 1.1 = 1320
    expect(sparklineGeometry(samples, 1500)).toEqual({
      line: '0.0,21.8 50.0,12.7 100.0,3.6',
      area: '0,40 0.0,21.8 50.0,12.7 100.0,3.6 100,40',
    });
    // Below 60 % of the ceiling the ceiling sets the scale: top = 990.
    expect(sparklineGeometry([0, 495], 1500).line).toBe('0.0,40.0 100.0,20.0');
  });

  it('needs two points, and keeps the last 40 samples', () => {
    expect(sparklineGeometry([], 1500)).toBeNull();
    expect(sparklineGeometry([700], 1500)).toBeNull();
    let s = [];
    for (let i = 0; i < 45; i++) s = appendSample(s, i);
    expect(s).toHaveLength(MEMORY_SAMPLES);
    expect([s[0], s.at(-1)]).toEqual([5, 44]);
  });
});

describe('the per-tab estimate', () => {
  it('gives the unreported tabs an equal share of what the exact figures leave of the renderers', () => {
    const s = browser([tab('a'), tab('b')]);
    const est = perTabEstimate(report(500), tabMemoryMap([{ tabId: 'a', pid: 9, memoryMb: 200 }]), s);
    expect(est.map((e) => [e.id, e.mb, e.exact, perTabFigure(e)])).toEqual([
      ['b', 300, false, '~300 MB'],
      ['a', 200, true, '200 MB'],
    ]);
    // Exact figures above the renderer total leave a share of 0, shown as ~1 MB.
    const over = perTabEstimate(report(100), tabMemoryMap([{ tabId: 'a', memoryMb: 400 }]), s);
    expect(over.map(perTabFigure)).toEqual(['400 MB', '~1 MB']);
  });

  it('leaves out internal tabs and tabs without a web view, and keeps the 8 heaviest', () => {
    const tabs = [tab('int', { url: 'ombrix://memory' }), tab('off', { hasWebview: false, suspended: true })];
    for (let i = 0; i < 10; i++) tabs.push(tab(`t${i}`));
    const rows = tabs.slice(2).map((t, i) => ({ tabId: t.id, memoryMb: 10 * i }));
    const est = perTabEstimate(report(0), tabMemoryMap(rows), browser(tabs));
    expect(est.map((e) => e.id)).toEqual(['t9', 't8', 't7', 't6', 't5', 't4', 't3', 't2']);
    expect(perTabEstimate(null, {}, browser([tab('x', { title: '' })]))[0]).toEqual({ id: 'x', title: 'x.test', mb: 0, exact: false });
  });
});

describe('the memory cards and rows', () => {
  it('fills the footprint bar red above 1500 MB and counts the saved memory of suspended tabs', () => {
    const s = browser([tab('a'), tab('b', { hasWebview: false, suspended: true }), tab('c', { hasWebview: false, suspended: true })]);
    expect(memoryCards({ ...report(500), totalMb: 1600.4 }, { a: 1 }, s)).toEqual({
      totalMb: 1600,
      barPct: 100,
      over: true,
      loaded: 1,
      renderers: '2',
      savedGb: '0.29',
      suspended: 2,
    });
    expect(memoryCards(null, {}, browser([]))).toMatchObject({ totalMb: 0, barPct: 0, over: false, renderers: '...', savedGb: '0.00' });
    // More tabs in the per-tab map than renderer processes reported.
    expect(memoryCards(report(0), { a: 1, b: 2, c: 3 }, s).renderers).toBe('3');
  });

  it('splits the bar by kind in display order, each as its share of the total', () => {
    const segs = kindSegments({ totalMb: 1000, processes: [{ kind: 'GPU', memoryMb: 100 }, ...report(600).processes] });
    expect(segs.map((x) => [x.kind, x.mb, x.widthPct])).toEqual([
      ['Browser UI', 300, 30],
      ['Page renderer', 600, 60],
      ['GPU', 100, 10],
    ]);
    expect(kindSegments(null)).toEqual([]);
  });

  it.each([
    ['the active tab, even suspended', tab('a', { suspended: true, hasWebview: false }), 'a', ['Active', false, true]],
    ['a background tab with a web view', tab('a'), 'z', ['Loaded', true, false]],
    ['a suspended background tab', tab('a', { suspended: true, hasWebview: false }), 'z', ['Suspended', false, true]],
    ['an internal tab', tab('a', { url: 'ombrix://history', hasWebview: false }), 'z', ['Internal', false, false]],
    ['a tab never loaded', tab('a', { hasWebview: false }), 'z', ['Idle', false, false]],
  ])('shows %s with its buttons', (_, t, active, [badge, canSuspend, canWake]) => {
    const row = tabRow(t, active);
    expect([row.badge, row.canSuspend, row.canWake]).toEqual([badge, canSuspend, canWake]);
  });

  it('addresses internal tabs by URL and others by host', () => {
    expect(tabRow(tab('a', { url: 'ombrix://memory', title: '' }), null)).toMatchObject({ title: 'Untitled', address: 'ombrix://memory', internal: true });
    expect(tabRow(tab('a', { url: 'https://x.test:81/p', suspendExempt: true }), null)).toMatchObject({ address: 'x.test:81', exempt: true });
  });
});
