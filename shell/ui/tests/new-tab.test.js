import { afterEach, describe, expect, it, vi } from 'vitest';
import { dateLine, greetingLine } from '../src/lib/greeting.js';
import { bookmarkSuggestions, startCounters, suspendedCount, tabSuggestions } from '../src/lib/new-tab.js';
import { speedDialTiles, folderBookmarks, shortcutInitial, shortcutUrl } from '../src/lib/speed-dial.js';

afterEach(() => vi.useRealTimers());

describe('the new-tab heading', () => {
  it.each([
    ['00:00', 'Up late.'],
    ['04:59', 'Up late.'],
    ['05:00', 'Good morning.'],
    ['11:59', 'Good morning.'],
    ['12:00', 'Good afternoon.'],
    ['17:59', 'Good afternoon.'],
    ['18:00', 'Good evening.'],
    ['23:59', 'Good evening.'],
  ])('greets at %s on the local clock with %s', (time, text) => {
    const [h, m] = time.split(':').map(Number);
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2026, 0, 5, h, m, 59));
    expect(greetingLine()).toBe(text);
  });

  it('writes the long weekday, month and day', () => {
    expect(dateLine(new Date(2026, 0, 5, 9), 'en-US')).toBe('Monday, January 5');
  });
});

describe('the new-tab counters and local suggestions', () => {
  it('shows MB saved only with suspended tabs', () => {
    expect(startCounters(null)).toEqual([]);
    expect(startCounters({ visitsToday: 1234, trackersBlocked: 5, memorySavedMb: 0 }, 'en-US')).toEqual([
      { label: 'pages today', value: '1,234' },
      { label: 'trackers blocked', value: '5' },
    ]);
    expect(startCounters({ visitsToday: 0, trackersBlocked: 0, memorySavedMb: 300 }, 'en-US').at(-1)).toEqual({ label: 'MB saved', value: '300' });
    expect(suspendedCount({ a: { suspended: true }, b: {}, c: { suspended: true } }, ['a', 'b', 'c', 'gone'])).toBe(2);
  });

  it('offers open tabs in strip order, never internal pages, and bookmarks with an address only', () => {
    const tabs = {
      a: { id: 'a', title: 'Docs home', url: 'https://docs.example/' },
      b: { id: 'b', title: 'History', url: 'ombrix://history' },
      c: { id: 'c', title: 'Other', url: 'https://x.example/docs' },
      d: { id: 'd', title: 'DOCS again', url: 'https://y.example/' },
      e: { id: 'e', title: 'docs four', url: 'https://z.example/' },
    };
    expect(tabSuggestions(tabs, ['c', 'b', 'a', 'missing', 'd', 'e'], 'docs').map((t) => t.id)).toEqual(['c', 'a', 'd']);
    expect(tabSuggestions({ h: { id: 'h', title: 'docs', url: 'ombrix://newtab' } }, ['h'], 'docs')).toEqual([]);
    const items = [
      { id: 'f', url: null, title: 'Docs folder' },
      { id: 'g', url: 'https://docs.example/a', title: 'A' },
      { id: 'h', url: 'https://q.example/', title: 'My Docs' },
    ];
    expect(bookmarkSuggestions(items, 'docs').map((b) => b.url)).toEqual(['https://docs.example/a', 'https://q.example/']);
  });
});

const bm = (id, url, parentId = null, title = id) => ({ id, parentId, idx: 0, url, title, favicon: null, createdAt: 1 });
const site = (n) => ({ url: `https://site${n}.example/`, title: `Site ${n}`, favicon: null, visitCount: 20 - n });
const sites = (n) => Array.from({ length: n }, (_, i) => site(i));

describe('the speed dial fill', () => {
  it.each([
    ['no top sites', [], sites(0), [0, 0, 0]],
    ['3 top sites beside 2 bookmarks', [bm('a', 'https://a/'), bm('b', 'https://b/')], sites(3), [0, 2, 3]],
    ['12 top sites cut to the room left', [bm('f', null), bm('a', 'https://a/'), bm('b', 'https://b/')], sites(12), [1, 2, 9]],
    ['12 top sites alone', [], sites(12), [0, 0, 12]],
    ['3 folders and 10 bookmarks leave no room', [bm('f1', null), bm('f2', null), bm('f3', null), ...Array.from({ length: 10 }, (_, i) => bm(`b${i}`, `https://b${i}/`))], sites(12), [3, 10, 0]],
  ])('%s', (_, items, top, [folders, bookmarks, frequent]) => {
    const t = speedDialTiles(items, top);
    expect([t.folders.length, t.bookmarks.length, t.frequent.length]).toEqual([folders, bookmarks, frequent]);
    expect(t.frequent.map((f) => f.url)).toEqual(top.slice(0, frequent).map((s) => s.url));
  });

  it('drops frequent sites that are top-level bookmarks, keeps ones bookmarked only in a folder, and names untitled ones by host', () => {
    const items = [bm('f', null), bm('top', 'https://site0.example/'), bm('inner', 'https://site1.example/', 'f')];
    const top = [...sites(3), { url: 'https://site2.example/', title: 'dup' }, { url: 'https://bare.example:8080/p', title: '' }];
    const t = speedDialTiles(items, top);
    expect(t.frequent.map((f) => [f.url, f.title])).toEqual([
      ['https://site1.example/', 'Site 1'],
      ['https://site2.example/', 'Site 2'],
      ['https://bare.example:8080/p', 'bare.example:8080'],
    ]);
    expect(t.bookmarks.map((b) => b.id)).toEqual(['top']);
    expect(folderBookmarks(items, 'f').map((b) => b.id)).toEqual(['inner']);
    expect(folderBookmarks(items, 'nothing')).toEqual([]);
  });

  it.each([
    ['  example.org  ', 'https://example.org'],
    ['ftp://files.example/x', 'ftp://files.example/x'],
    ['HTTP://Loud.example', 'HTTP://Loud.example'],
    ['   ', null],
  ])('a typed shortcut %j opens %j', (text, url) => expect(shortcutUrl(text)).toBe(url));

  it.each([
    ['docs', 'D'],
    ['https://news.example/today', 'N'],
    ['', '?'],
    ['élan', 'É'],
  ])('the badge of %j is %s', (title, letter) => expect(shortcutInitial(title)).toBe(letter));
});
