// Every finished load of a recorded tab feeds the local page-text index once
// the page has settled, and brings back what changed since the user last read
// the page. One pending timer per tab: a newer load of the tab replaces it.
import { isDesktopShell } from '../tabs.js';
import { isInternalUrl } from '../address.js';
import { storageCommands } from '../storage.js';
import { extractPageText } from './page-text.js';

export const INDEX_DELAY_MS = 1_200;
export const MIN_INDEXED_CHARS = 200;

const timers = new Map();

const showsStill = (tab, url) => !!tab && tab.url === url;

// `tabs`: {tabOf(tabId) → the tab record or undefined, setPageChanges(tabId, change)}.
export function indexPageTextSoon(tabId, url, tabs) {
  if (!isDesktopShell()) return;
  clearTimeout(timers.get(tabId));
  timers.set(
    tabId,
    setTimeout(() => {
      timers.delete(tabId);
      indexNow(tabId, url, tabs).catch(() => {});
    }, INDEX_DELAY_MS),
  );
}

export function cancelPageIndexing(tabId) {
  clearTimeout(timers.get(tabId));
  timers.delete(tabId);
}

async function indexNow(tabId, url, tabs) {
  const tab = tabs.tabOf(tabId);
  if (!showsStill(tab, url) || tab.incognito || isInternalUrl(url)) return;
  const text = await extractPageText(tabId);
  if (text.length < MIN_INDEXED_CHARS) return;
  const change = await storageCommands.indexPageText(url, tab.title || url, text);
  if (change !== null && change !== undefined && showsStill(tabs.tabOf(tabId), url)) tabs.setPageChanges(tabId, change);
}
