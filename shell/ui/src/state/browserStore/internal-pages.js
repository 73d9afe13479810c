// Internal pages: addresses under "ombrix://" that the chrome draws itself,
// without a tab web view.
import { parseEngineViewUrl } from '../../lib/address.js';

export const NEWTAB_URL = 'ombrix://newtab';

const PAGE_TITLES = {
  'ombrix://newtab': 'New Tab',
  'ombrix://settings': 'Settings',
  'ombrix://history': 'History',
  'ombrix://bookmarks': 'Bookmarks',
  'ombrix://downloads': 'Downloads',
  'ombrix://memory': 'Memory',
  'ombrix://research': 'Research',
  'ombrix://engine': 'Engine',
  'ombrix://ask': 'Ask',
  'ombrix://receipt': 'Render Receipt',
};

export function isInternalUrl(url) {
  return typeof url === 'string' && url.startsWith('ombrix://');
}

export function isEngineViewUrl(url) {
  return typeof url === 'string' && url.startsWith('ombrix://engine-view');
}

// The host (with port) of the page an engine view shows; empty for a page
// without one, such as a data: URL.
function engineViewHost(url) {
  const view = parseEngineViewUrl(url);
  if (view === null) return '';
  try {
    return new URL(view.url).host;
  } catch {
    return '';
  }
}

// The tab title an internal page starts with; the address must match exactly.
export function internalPageTitle(url) {
  if (isEngineViewUrl(url)) return engineViewHost(url) || 'Engine';
  return Object.prototype.hasOwnProperty.call(PAGE_TITLES, url) ? PAGE_TITLES[url] : 'New Tab';
}
