// The new-tab page's pure parts: the local suggestion groups and the
// start counters.
import { isInternalUrl } from '../state/browserStore/internal-pages.js';

export const SUGGEST_DEBOUNCE_MS = 140;
export const SUGGEST_MIN_CHARS = 2;
export const MB_PER_SUSPENDED_TAB = 150;

const contains = (q, ...texts) => texts.some((t) => String(t ?? '').toLowerCase().includes(q));

// Open tabs in strip order, not on an internal page, whose title or address
// contains q (lower case); the first 3.
export function tabSuggestions(tabs, tabOrder, q) {
  const out = [];
  for (const id of Array.isArray(tabOrder) ? tabOrder : []) {
    const t = tabs?.[id];
    if (!t || isInternalUrl(t.url) || !contains(q, t.title, t.url)) continue;
    out.push({ id: t.id, title: t.title, url: t.url, favicon: t.favicon ?? null });
    if (out.length === 3) break;
  }
  return out;
}

// Bookmarks with an address whose title or address contains q; the first 3.
export function bookmarkSuggestions(items, q) {
  return (Array.isArray(items) ? items : [])
    .filter((b) => typeof b?.url === 'string' && contains(q, b.title, b.url))
    .slice(0, 3)
    .map((b) => ({ title: b.title, url: b.url, favicon: b.favicon ?? null }));
}

export function suspendedCount(tabs, tabOrder) {
  return (Array.isArray(tabOrder) ? tabOrder : []).filter((id) => tabs?.[id]?.suspended).length;
}

// The counters beside the greeting; "MB saved" is left out while 0.
export function startCounters(stats, locale = undefined) {
  if (!stats) return [];
  const fmt = (n) => Number(n).toLocaleString(locale);
  const out = [
    { label: 'pages today', value: fmt(stats.visitsToday) },
    { label: 'trackers blocked', value: fmt(stats.trackersBlocked) },
  ];
  if (stats.memorySavedMb > 0) out.push({ label: 'MB saved', value: fmt(stats.memorySavedMb) });
  return out;
}
