import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from './fake-shell.js';
import { newsLayout, sortNewsItems } from '../src/lib/news.js';
import { createNewsStore } from '../src/state/news-store.js';

afterEach(() => {
  delete window.webkit;
  vi.useRealTimers();
});

const item = (title, published) => ({ title, url: `https://n.example/${title}`, summary: '', source: 'N', published, image: null });

describe('news order and layout', () => {
  it('sorts newest first, undated stories as time 0 in feed order, before stories dated before 1970', () => {
    const list = [item('u1', null), item('old', 1_000), item('pre', -5_000), item('new', 9_000), item('u2', undefined), item('tie-a', 1_000)];
    expect(sortNewsItems(list).map((i) => i.title)).toEqual(['new', 'old', 'tie-a', 'u1', 'u2', 'pre']);
    expect(sortNewsItems(null)).toEqual([]);
  });

  it.each([
    [1, [1, 0, 0]],
    [4, [1, 3, 0]],
    [7, [1, 4, 2]],
    [12, [1, 4, 2]],
  ])('%i stories give the lead, side and half cards %j', (n, counts) => {
    const l = newsLayout(Array.from({ length: n }, (_, i) => item(`s${i}`, i)));
    expect([l.lead ? 1 : 0, l.side.length, l.half.length]).toEqual(counts);
  });
});

describe('the news store', () => {
  it('starts from the stored feeds and cache, refreshes when stale, and keeps the items on a failed fetch', async () => {
    vi.useFakeTimers();
    vi.setSystemTime(10_000_000);
    let fetches = 0;
    const calls = installFakeShell({
      setting_get: ({ key }) =>
        key === 'news-feeds'
          ? JSON.stringify([{ url: 'https://f.example/rss', name: 'F' }])
          : JSON.stringify({ at: 10_000_000 - 60_000, items: [item('cached', 5)] }),
      fetch_feeds: () => {
        fetches += 1;
        if (fetches === 2) throw new Error('offline');
        return [item('a', 1), item('b', 2)];
      },
    });
    const store = createNewsStore();
    await store.getState().init();
    // The cache is a minute old: no fetch yet.
    expect(store.getState().items.map((i) => i.title)).toEqual(['cached']);
    expect(fetches).toBe(0);
    await store.getState().refresh(true);
    expect(calls.find((c) => c.cmd === 'fetch_feeds').args).toEqual({ urls: ['https://f.example/rss'] });
    expect(store.getState().items.map((i) => i.title)).toEqual(['b', 'a']);
    const written = calls.filter((c) => c.cmd === 'setting_set').at(-1).args;
    expect(written.key).toBe('news-cache');
    expect(JSON.parse(written.value).items.map((i) => i.title)).toEqual(['b', 'a']);
    window.webkit.messageHandlers.ombrix.postMessage = () => Promise.reject(new Error('offline'));
    await store.getState().refresh(true);
    expect(store.getState().error).toBe('offline');
    expect(store.getState().items.map((i) => i.title)).toEqual(['b', 'a']);
  });

  it('ignores unreadable stored JSON and does not add a feed twice', async () => {
    installFakeShell({ setting_get: () => '{not json', fetch_feeds: () => [] });
    const store = createNewsStore();
    await store.getState().init();
    expect(store.getState().feeds.map((f) => f.name)).toEqual(['Hacker News', 'The Verge', 'Ars Technica', '404 Media', 'BBC World', 'Quanta']);
    await store.getState().addFeed('https://news.ycombinator.com/rss', 'again');
    expect(store.getState().feeds).toHaveLength(6);
    await store.getState().addFeed('https://q.example/feed', '');
    expect(store.getState().feeds.at(-1)).toEqual({ url: 'https://q.example/feed', name: 'https://q.example/feed' });
  });
});
