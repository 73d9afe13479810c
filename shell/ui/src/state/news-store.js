// The user's news feeds and their latest stories. The shell fetches the feeds
// straight from the publishers; the list of feeds and the last stories are
// kept in the shell's settings ("news-feeds", "news-cache"). Outside the
// desktop shell nothing is fetched.
import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { isDesktopShell } from '../lib/shell-bridge.js';
import { feedCommands, storageCommands } from '../lib/storage.js';
import { withFallback } from '../lib/fallback.js';
import { sortNewsItems } from '../lib/news.js';

export const FEEDS_KEY = 'news-feeds';
export const CACHE_KEY = 'news-cache';
export const NEWS_STALE_MS = 1_200_000;
export const CACHED_ITEMS = 60;

export const DEFAULT_FEEDS = Object.freeze([
  { url: 'https://news.ycombinator.com/rss', name: 'Hacker News' },
  { url: 'https://www.theverge.com/rss/index.xml', name: 'The Verge' },
  { url: 'https://feeds.arstechnica.com/arstechnica/index', name: 'Ars Technica' },
  { url: 'https://www.404media.co/rss/', name: '404 Media' },
  { url: 'https://feeds.bbci.co.uk/news/world/rss.xml', name: 'BBC World' },
  { url: 'https://www.quantamagazine.org/feed/', name: 'Quanta' },
]);

function parseJson(text) {
  if (typeof text !== 'string') return null;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

const isFeed = (f) => f && typeof f.url === 'string' && typeof f.name === 'string';

export function createNewsStore() {
  return createStore((set, get) => ({
    loaded: false,
    loading: false,
    items: [],
    feeds: [...DEFAULT_FEEDS],
    lastFetched: null,
    error: null,

    init: async () => {
      if (get().loaded) return;
      let feeds = [...DEFAULT_FEEDS];
      const patch = {};
      if (isDesktopShell()) {
        const stored = parseJson(await withFallback(storageCommands.settingGet(FEEDS_KEY), null, 'news-feeds unreadable'));
        if (Array.isArray(stored)) feeds = stored.filter(isFeed);
        const cache = parseJson(await withFallback(storageCommands.settingGet(CACHE_KEY), null, 'news-cache unreadable'));
        if (cache && Array.isArray(cache.items)) {
          patch.items = sortNewsItems(cache.items);
          patch.lastFetched = Number.isFinite(cache.at) ? cache.at : null;
        }
      }
      set({ ...patch, feeds, loaded: true });
      await get().refresh();
    },

    refresh: async (force = false) => {
      if (!isDesktopShell()) {
        set({ loaded: true });
        return;
      }
      const s = get();
      if (s.loading) return;
      if (!force && s.items.length > 0 && s.lastFetched !== null && Date.now() - s.lastFetched < NEWS_STALE_MS) return;
      set({ loading: true, error: null });
      try {
        const answer = await feedCommands.fetchFeeds(get().feeds.map((f) => f.url));
        const items = sortNewsItems(answer);
        const at = Date.now();
        set({ items, lastFetched: at, loading: false });
        withFallback(
          storageCommands.settingSet(CACHE_KEY, JSON.stringify({ at, items: items.slice(0, CACHED_ITEMS) })),
          null,
          'news-cache not written',
        );
      } catch (e) {
        set({ loading: false, error: String(e?.message ?? e) });
      }
    },

    setFeeds: async (feeds) => {
      const list = (Array.isArray(feeds) ? feeds : []).filter(isFeed);
      set({ feeds: list });
      if (isDesktopShell())
        await withFallback(storageCommands.settingSet(FEEDS_KEY, JSON.stringify(list)), null, 'news-feeds not written');
      await get().refresh(true);
    },

    addFeed: async (url, name) => {
      if (get().feeds.some((f) => f.url === url)) return;
      await get().setFeeds([...get().feeds, { url, name: name || url }]);
    },

    removeFeed: async (url) => {
      await get().setFeeds(get().feeds.filter((f) => f.url !== url));
    },
  }));
}

export const newsStore = createNewsStore();

export function useNewsStore(selector) {
  return useStore(newsStore, selector);
}
