import { describe, expect, it } from 'vitest';
import { formatOpenFor, hoverCardHeader, hoverCardPlacement, hoverCardRows, memoryFigure } from '../src/components/tabs/hover-card.js';

const MIN = 60_000;
const page = (extra = {}) => ({ id: 'a', title: 'A', url: 'https://a.test/x', hasWebview: true, zoom: 1, ...extra });

describe('formatOpenFor', () => {
  it.each([
    [30_000, 'just now'],
    [5 * MIN, '5m'],
    [90 * MIN, '1h 30m'],
    [50 * 60 * MIN, '2d 2h'],
    [-5, 'just now'],
  ])('%d ms -> %s', (ms, text) => expect(formatOpenFor(ms)).toBe(text));
});

describe('memoryFigure', () => {
  const tabs = { a: { hasWebview: true }, b: { hasWebview: true }, c: { hasWebview: true }, d: { hasWebview: true }, e: { hasWebview: false } };
  const stats = { totalMb: 900, rendererCount: 2, processes: [{ kind: 'Page renderer', memoryMb: 400 }, { kind: 'Page renderer', memoryMb: 200 }, { kind: 'Network', memoryMb: 300 }] };

  it('takes the tab own figure when the per-tab answer has it', async () => {
    const m = await memoryFigure('a', tabs, { tabMemory: async () => [{ tabId: 'a', pid: 1, memoryMb: 123.4 }], memoryStats: async () => stats });
    expect(m).toEqual({ mb: 123.4, exact: true });
  });

  it('shares the renderers out over the tabs with a web view otherwise, and gives up when both fail', async () => {
    const m = await memoryFigure('a', tabs, { tabMemory: async () => [{ tabId: 'z', memoryMb: 1 }], memoryStats: async () => stats });
    expect(m).toEqual({ mb: 150, exact: false });
    expect(hoverCardRows(page(), { memory: m })[0]).toEqual({ label: 'Memory', value: '~150 MB' });
    const fail = async () => {
      throw new Error('down');
    };
    expect(await memoryFigure('a', tabs, { tabMemory: fail, memoryStats: fail })).toBe(null);
    expect(await memoryFigure('a', {}, { tabMemory: fail, memoryStats: async () => stats })).toEqual({ mb: 0, exact: false });
  });
});

describe('hoverCardRows', () => {
  const rows = (tab, o) => hoverCardRows(tab, { now: 10 * MIN, ...o }).map((r) => `${r.label}: ${r.value}${r.tone ? ` (${r.tone})` : ''}`);

  it('lists what is known of the tab, in order', () => {
    const tab = page({ createdAt: 10 * MIN - 30_000, muted: true, pageChanges: { addedWords: 12, removedWords: 3 }, zoom: 1.25, incognito: true });
    expect(rows(tab, { memory: { mb: 80.6, exact: true }, childCount: 2 })).toEqual([
      'Memory: 81 MB',
      'Open for: just now',
      'Media: Muted',
      'Since you read it: +12 / -3 words (warn)',
      'Opened from here: 2 tabs',
      'Zoom: 125%',
      'Private: Yes',
    ]);
    expect(rows(page({ audible: true }), { childCount: 1 })).toEqual(['Memory: …', 'Media: Playing (good)', 'Opened from here: 1 tab']);
  });

  it('shows a suspended tab as such, without memory, and an internal page with neither', () => {
    expect(rows(page({ suspended: true }))).toEqual(['State: Suspended (0 MB) (good)']);
    expect(rows(page({ url: 'ombrix://history', hasWebview: false }))).toEqual([]);
    expect(hoverCardHeader(page({ url: 'ombrix://history', title: '' }))).toEqual({ title: 'Untitled', address: 'ombrix://history' });
    expect(hoverCardHeader(page())).toEqual({ title: 'A', address: 'a.test' });
  });
});

describe('hoverCardPlacement', () => {
  it('sits below a strip tab or beside a list tab, never past the right edge', () => {
    const anchor = { left: 100, top: 2, right: 300, bottom: 40 };
    expect(hoverCardPlacement(anchor, 'below', 1280)).toEqual({ left: 100, top: 46 });
    expect(hoverCardPlacement(anchor, 'right', 1280)).toEqual({ left: 308, top: 8 });
    expect(hoverCardPlacement({ left: 1200, top: 2, right: 1270, bottom: 40 }, 'below', 1280)).toEqual({ left: 1012, top: 46 });
  });
});
