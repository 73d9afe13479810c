// The command palette's entries: open tabs, built-in actions and pages,
// bookmarks, and from the local store pages the user has read and visited.
// Built anew for every search, from the stores as they are at that moment.
import { hostOf } from '../../lib/address.js';
import { storageCommands } from '../../lib/storage.js';
import { FIND_EVENT, openNewWindow } from '../../lib/shortcuts.js';
import { OPEN_REWIND_EVENT, REWIND_DELAY_MS } from '../toolbar/app-menu-items.js';

export const PALETTE_DEBOUNCE_MS = 60;
export const MAX_TAB_ENTRIES = 5;
export const MAX_BOOKMARK_ENTRIES = 3;
export const MAX_STORE_HITS = 4;
const SUBTITLE_CHARS = 80;

const page = (id, title, url, browser) => ({ id, section: 'Pages', title, run: () => browser.openTab({ url }) });

// `stores`: {browser, ui, settings, reader} states (reader may be absent).
export function paletteActions({ browser, ui, settings, reader }) {
  const action = (id, title, run) => ({ id, section: 'Actions', title, run });
  const list = [
    action('new-tab', 'New tab', () => browser.openTab()),
    action('new-private-tab', 'New private tab', () => browser.openTab({ incognito: true })),
    action('new-window', 'New window', openNewWindow),
    action('new-group', 'New tab group', () => {
      if (browser.tabs[browser.activeTabId]) browser.createGroup([browser.activeTabId]);
    }),
  ];
  if (typeof browser.suspendAllBackground === 'function')
    list.push(action('suspend-bg', 'Suspend all background tabs', () => browser.suspendAllBackground()));
  if (reader) list.push(action('reader', 'Toggle reader mode', () => reader.toggle()));
  list.push(
    action('find', 'Find in page', () => window.dispatchEvent(new CustomEvent(FIND_EVENT))),
    action('vertical-tabs', ui.verticalTabs ? 'Switch to horizontal tabs' : 'Switch to vertical tabs', () =>
      ui.setVerticalTabs(!ui.verticalTabs),
    ),
    action(
      'bookmarks-sidebar',
      ui.bookmarksSidebarOpen ? 'Hide bookmarks sidebar' : 'Show bookmarks sidebar',
      () => ui.toggleBookmarksSidebar(),
    ),
    action('toggle-theme', ui.isDark ? 'Switch to light mode' : 'Switch to dark mode', () =>
      ui.setThemeMode(ui.isDark ? 'light' : 'dark'),
    ),
    page('history', 'History & statistics', 'ombrix://history', browser),
    {
      id: 'rewind',
      section: 'Pages',
      title: 'Rewind: search pages you’ve read',
      run: () => {
        browser.openTab({ url: 'ombrix://history' });
        setTimeout(() => window.dispatchEvent(new CustomEvent(OPEN_REWIND_EVENT)), REWIND_DELAY_MS);
      },
    },
    page('bookmarks', 'Bookmarks', 'ombrix://bookmarks', browser),
    page('downloads', 'Downloads', 'ombrix://downloads', browser),
    page('memory', 'Memory dashboard', 'ombrix://memory', browser),
    page('research', 'Research', 'ombrix://research', browser),
    page('receipt', 'Render receipts (seal or verify a page)', 'ombrix://receipt', browser),
  );
  if (settings.developerMode) list.push(page('engine', 'Engine playground', 'ombrix://engine', browser));
  list.push({ id: 'settings', section: 'Pages', title: 'Settings', run: () => ui.setSettingsOpen(true) });
  return list;
}

const matcher = (needle) => (text) => needle === '' || String(text ?? '').toLowerCase().includes(needle);

const snippetOf = (text) => String(text).replace(/\s+/g, ' ').trim().slice(0, SUBTITLE_CHARS);

// One search. `ctx`: {stores, bookmarks, desktop, storage, isLatest}; resolves
// with the entry list, or null when a newer search took over meanwhile.
export async function searchPalette(query, ctx) {
  const { stores, bookmarks = [], desktop = false, storage = storageCommands, isLatest = () => true } = ctx;
  const needle = String(query ?? '').trim().toLowerCase();
  const matches = matcher(needle);
  const { browser } = stores;
  const out = [];

  let tabCount = 0;
  for (const id of browser.tabOrder) {
    const tab = browser.tabs[id];
    if (tabCount >= MAX_TAB_ENTRIES) break;
    if (id === browser.activeTabId || !tab || !(matches(tab.title) || matches(tab.url))) continue;
    tabCount += 1;
    out.push({
      id: `tab-${id}`,
      section: 'Open tabs',
      title: tab.title || tab.url,
      subtitle: hostOf(tab.url),
      favicon: tab.favicon,
      run: () => browser.activateTab(id),
    });
  }

  for (const entry of paletteActions(stores)) if (matches(entry.title)) out.push(entry);

  let bookmarkCount = 0;
  for (const b of bookmarks) {
    if (bookmarkCount >= MAX_BOOKMARK_ENTRIES) break;
    if (typeof b.url !== 'string' || !(matches(b.title) || matches(b.url))) continue;
    bookmarkCount += 1;
    out.push({
      id: `bm-${b.id}`,
      section: 'Bookmarks',
      title: b.title,
      subtitle: hostOf(b.url),
      favicon: b.favicon,
      run: () => browser.openTab({ url: b.url }),
    });
  }

  if (needle !== '' && desktop) {
    const hosts = new Set(out.map((e) => e.subtitle).filter((s) => s !== undefined));
    try {
      const hits = await storage.rewindSearch(needle, MAX_STORE_HITS);
      if (!isLatest()) return null;
      for (const hit of Array.isArray(hits) ? hits : []) {
        const host = hostOf(hit.url);
        if (hosts.has(host)) continue;
        hosts.add(host);
        out.push({
          id: `rw-${hit.url}`,
          section: 'Your reading',
          title: hit.title || hit.url,
          subtitle: snippetOf(hit.snippet || host),
          favicon: hit.favicon,
          run: () => browser.openTab({ url: hit.url }),
        });
      }
    } catch {
      if (!isLatest()) return null;
    }
    try {
      const hits = await storage.historySearch(needle, MAX_STORE_HITS);
      if (!isLatest()) return null;
      for (const hit of Array.isArray(hits) ? hits : []) {
        const host = hostOf(hit.url);
        if (hosts.has(host)) continue;
        out.push({
          id: `h-${hit.url}`,
          section: 'History',
          title: hit.title || hit.url,
          subtitle: host,
          favicon: hit.favicon,
          run: () => browser.openTab({ url: hit.url }),
        });
      }
    } catch {
      if (!isLatest()) return null;
    }
  }
  return isLatest() ? out : null;
}
