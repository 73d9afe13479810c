// The address bar's suggestion list, computed from what the user already has:
// the action for the typed text, open tabs, bookmarks, then the shell's
// history, frequent sites and remembered pages. Pure: the shell's answers are
// passed in.
import { BANGS, DUCKDUCKGO_HOME, SITE_SEARCHES, isInternalUrl, keywordEntries, resolveOmniboxInput } from '../../lib/address.js';

export const MAX_SUGGESTIONS = 8;
const MAX_TABS = 2;
const MAX_BOOKMARKS = 2;
const MAX_SITE_SHORTCUTS = 5;
const MAX_BANG_SHORTCUTS = 4;

// "@" and "!" completions for a text that starts with one of them.
export function shortcutSuggestions(text, keywords = {}) {
  const t = String(text);
  const user = keywordEntries(keywords);
  if (t.startsWith('@')) {
    const q = t.slice(1).toLowerCase();
    const redefined = new Set(user.map(([k]) => k));
    const candidates = [
      ...user.map(([k, template]) => [k, 'Custom', template]),
      ...Object.entries(SITE_SEARCHES)
        .filter(([k]) => !redefined.has(k))
        .map(([k, s]) => [k, s.name, s.template]),
    ];
    return candidates
      .filter(([k]) => k.startsWith(q))
      .slice(0, MAX_SITE_SHORTCUTS)
      .map(([k, name, template]) => ({
        kind: 'shortcut',
        title: `@${k}  ${name}`,
        url: template.replace('%s', ''),
        fill: `@${k} `,
      }));
  }
  if (t.startsWith('!')) {
    const q = t.slice(1).toLowerCase();
    const hits = BANGS.filter(([bang]) => bang.slice(1).startsWith(q))
      .slice(0, MAX_BANG_SHORTCUTS)
      .map(([bang]) => ({ kind: 'shortcut', title: `${bang}  resolved on this device`, url: '', fill: `${bang} ` }));
    if (hits.length === 0 && q !== '')
      return [{ kind: 'shortcut', title: `!${q}  via DuckDuckGo bangs`, url: DUCKDUCKGO_HOME, fill: `!${q} ` }];
    return hits;
  }
  return [];
}

const matches = (needle, ...fields) => fields.some((f) => typeof f === 'string' && f.toLowerCase().includes(needle));

// The part of the list known without asking the shell. `final` is true when
// nothing more is to be added (shortcut rows, or an empty text).
export function localSuggestions({ text, settings = {}, tabs = {}, tabOrder = [], activeTabId = null, bookmarks = [] }) {
  const t = String(text).trim();
  if (t === '') return { list: [], final: true };
  if (/^[@!]\S*$/.test(t)) {
    const shortcuts = shortcutSuggestions(t, settings.searchKeywords);
    if (shortcuts.length > 0) return { list: shortcuts, final: true };
  }
  const { url, isSearch } = resolveOmniboxInput(
    t,
    settings.searchEngine,
    !!settings.httpsOnly,
    settings.customSearchUrl ?? '',
    settings.searchKeywords ?? {},
  );
  const list = [
    isSearch ? { kind: 'action-search', title: `Search for "${t}"`, url } : { kind: 'action-url', title: `Go to ${t}`, url },
  ];
  const listed = new Set([url]);
  const needle = t.toLowerCase();

  let tabCount = 0;
  for (const id of tabOrder) {
    if (tabCount >= MAX_TABS) break;
    const tab = tabs[id];
    if (!tab || id === activeTabId || isInternalUrl(tab.url) || listed.has(tab.url)) continue;
    if (!matches(needle, tab.title, tab.url)) continue;
    list.push({ kind: 'tab', title: tab.title || tab.url, url: tab.url, favicon: tab.favicon, tabId: id });
    listed.add(tab.url);
    tabCount += 1;
  }

  let bookmarkCount = 0;
  for (const b of bookmarks) {
    if (bookmarkCount >= MAX_BOOKMARKS) break;
    if (!b || typeof b.url !== 'string' || b.url === '' || listed.has(b.url)) continue;
    if (!matches(needle, b.title, b.url)) continue;
    list.push({ kind: 'bookmark', title: b.title || b.url, url: b.url, favicon: b.favicon ?? undefined });
    listed.add(b.url);
    bookmarkCount += 1;
  }
  return { list, final: false };
}

// The list with the shell's rows added while it holds fewer than eight:
// history matches in the shell's ranking order, then frequent sites that
// match the text, then remembered pages; URLs already listed are skipped.
export function withShellRows(list, text, { history = [], top = [], memory = [] } = {}) {
  const out = [...list];
  const listed = new Set(out.map((s) => s.url));
  const needle = String(text).trim().toLowerCase();
  const rows = (v) => (Array.isArray(v) ? v : []);
  const add = (row) => {
    if (out.length >= MAX_SUGGESTIONS) return;
    if (!row || typeof row.url !== 'string' || row.url === '' || listed.has(row.url)) return;
    const title = typeof row.title === 'string' && row.title !== '' ? row.title : row.url;
    out.push({ kind: 'history', title, url: row.url, favicon: row.favicon ?? undefined });
    listed.add(row.url);
  };
  rows(history).forEach(add);
  rows(top)
    .filter((r) => matches(needle, r?.title, r?.url))
    .forEach(add);
  rows(memory).forEach(add);
  return out;
}
