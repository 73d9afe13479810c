// The speed dial's tiles: bookmark folders, top-level bookmarks, then the
// most visited sites up to twelve tiles in all.
import { hostOf } from './address.js';

export const SPEED_DIAL_TILES = 12;
export const HISTORY_TOP_LIMIT = 16;

const hasUrl = (b) => typeof b?.url === 'string';

// {folders, bookmarks, frequent}: folders (entries without URL) and top-level
// bookmarks in store order, then the frequent sites that are not a top-level
// bookmark, cut to max(0, 12 − bookmarks − folders). A frequent tile takes
// the row's title, else its host.
export function speedDialTiles(items, topSites) {
  const entries = Array.isArray(items) ? items.filter((b) => b && typeof b.id === 'string') : [];
  const folders = entries.filter((b) => !hasUrl(b));
  const bookmarks = entries.filter((b) => hasUrl(b) && (b.parentId === null || b.parentId === undefined));
  const bookmarked = new Set(bookmarks.map((b) => b.url));
  const room = Math.max(0, SPEED_DIAL_TILES - bookmarks.length - folders.length);
  const seen = new Set();
  const frequent = [];
  for (const row of Array.isArray(topSites) ? topSites : []) {
    if (frequent.length >= room) break;
    if (!hasUrl(row) || bookmarked.has(row.url) || seen.has(row.url)) continue;
    seen.add(row.url);
    frequent.push({ id: row.url, url: row.url, title: row.title || hostOf(row.url), favicon: row.favicon ?? null });
  }
  return {
    folders,
    bookmarks: bookmarks.map((b) => ({ id: b.id, url: b.url, title: b.title, favicon: b.favicon ?? null })),
    frequent,
  };
}

// A folder's direct children that have a URL, in store order.
export function folderBookmarks(items, folderId) {
  return (Array.isArray(items) ? items : []).filter((b) => hasUrl(b) && b.parentId === folderId);
}

// The address a typed shortcut opens: trimmed, "https://" put before it
// unless it starts with a scheme; null when empty.
export function shortcutUrl(text) {
  const t = String(text ?? '').trim();
  if (t === '') return null;
  return /^[a-z]+:\/\//i.test(t) ? t : `https://${t}`;
}

// The badge letter of a tile without favicon: the title's first character in
// upper case (its host's when the title is itself a URL), "?" for none.
export function shortcutInitial(title) {
  const t = String(title ?? '').trim();
  if (t === '') return '?';
  const source = /^[a-z]+:\/\//i.test(t) ? hostOf(t) : t;
  const first = [...source][0];
  return first ? first.toUpperCase() : '?';
}
