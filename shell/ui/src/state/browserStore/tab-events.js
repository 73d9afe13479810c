// What the tab web views report: one "tab-event" record at a time, applied to
// the tab it names. A tab is recorded in history and research only when it is
// not private and shows no internal page, judged after the change.
import { isDesktopShell, tabCommands } from '../../lib/tabs.js';
import { storageCommands } from '../../lib/storage.js';
import { researchStore } from '../research-store.js';
import { downloadsStore } from '../downloads-store.js';
import { isInternalUrl } from './internal-pages.js';
import { indexPageTextSoon } from '../../lib/pageTools/index.js';

const isText = (v) => typeof v === 'string';

function isRecorded(tab) {
  return !!tab && !tab.incognito && !isInternalUrl(tab.url);
}

export function tabEventActions(set, get) {
  // Sets the tab with `patch` and without the fields `drop`, in one update;
  // answers the new record, or null when the tab does not exist.
  const applyPatch = (tabId, patch, drop = []) => {
    const tab = get().tabs[tabId];
    if (!tab) return null;
    const next = { ...tab, ...patch };
    for (const key of drop) delete next[key];
    set({ tabs: { ...get().tabs, [tabId]: next } });
    return next;
  };
  const record = (tab) => isRecorded(tab) && isDesktopShell();
  const indexedTabs = {
    tabOf: (tabId) => get().tabs[tabId],
    setPageChanges: (tabId, pageChanges) => applyPatch(tabId, { pageChanges }),
  };

  const onLoadFinished = (tabId, url) => {
    const before = get().tabs[tabId];
    const next = applyPatch(tabId, { loading: false, url, pendingRestore: false }, ['snapshot']);
    if (!next || !isDesktopShell()) return;
    if (before.pendingRestore && before.snapshot !== undefined)
      tabCommands.restoreTabState(tabId, before.snapshot).catch(() => {});
    if (!isRecorded(next)) return;
    storageCommands.historyAdd(next.url, next.title, next.favicon).catch(() => {});
    researchStore.getState().capture?.(next.url, next.title, next.favicon);
    indexPageTextSoon(tabId, next.url, indexedTabs);
  };

  return {
    handleTabEvent(ev) {
      if (!ev || typeof ev !== 'object') return;
      const { tabId } = ev;
      switch (ev.kind) {
        case 'titleChanged': {
          if (!isText(tabId) || !isText(ev.title)) return;
          const tab = applyPatch(tabId, { title: ev.title });
          if (record(tab)) storageCommands.historyUpdateMeta(tab.url, tab.title, null).catch(() => {});
          return;
        }
        case 'urlChanged':
        case 'loadStarted': {
          if (!isText(tabId) || !isText(ev.url)) return;
          applyPatch(tabId, ev.kind === 'loadStarted' ? { url: ev.url, loading: true } : { url: ev.url }, ['pageChanges']);
          return;
        }
        case 'loadFinished':
          if (isText(tabId) && isText(ev.url)) onLoadFinished(tabId, ev.url);
          return;
        case 'faviconChanged': {
          if (!isText(tabId) || !isText(ev.favicon)) return;
          const tab = applyPatch(tabId, { favicon: ev.favicon });
          if (record(tab)) storageCommands.historyUpdateMeta(tab.url, null, tab.favicon).catch(() => {});
          return;
        }
        case 'newWindowRequested': {
          const opener = isText(ev.openerTabId) ? get().tabs[ev.openerTabId] : null;
          if (!opener || !isText(ev.url)) return;
          get().openTab({
            url: ev.url,
            activate: true,
            afterTabId: opener.id,
            groupId: opener.groupId,
            openerTabId: opener.id,
          });
          return;
        }
        case 'httpsUpgrade':
          if (isText(tabId) && isText(ev.url) && get().tabs[tabId])
            get().navigateTab(tabId, ev.url.replace(/^http:\/\//i, 'https://'));
          return;
        case 'downloadRequested':
          if (isText(ev.url)) downloadsStore.getState().handleRequested(ev.url, isText(ev.path) ? ev.path : '');
          return;
        case 'downloadFinished':
          if (isText(ev.url)) downloadsStore.getState().handleFinished(ev.url, isText(ev.path) ? ev.path : null, ev.success === true);
          return;
        default:
          return;
      }
    },
  };
}
