// Tabs that come into the window without a web view of their own: a saved
// session's tabs, restored suspended, and tabs another window hands over,
// whose live web view the shell moves along; and the hand-over itself.
import { listen } from '../../lib/shell-bridge.js';
import { isDesktopShell, tabCommands } from '../../lib/tabs.js';
import { createBrowserWindow } from '../../lib/window.js';
import { NEWTAB_URL, internalPageTitle, isInternalUrl } from './internal-pages.js';
import { CLOSED_TABS_KEPT } from './tab-actions.js';

// How long a new window is given to report "chrome-ready" before the tabs are
// moved to it anyway.
export const CHROME_READY_WAIT_MS = 10_000;

const text = (v) => (typeof v === 'string' ? v : undefined);

// A tab record from saved or handed-over fields, without a web view.
function tabFromFields(t, now) {
  const url = typeof t.url === 'string' && t.url !== '' ? t.url : NEWTAB_URL;
  return {
    id: t.id,
    url,
    title: text(t.title) ?? (isInternalUrl(url) ? internalPageTitle(url) : url),
    favicon: text(t.favicon),
    loading: false,
    pinned: !!t.pinned,
    muted: !!t.muted,
    groupId: null,
    suspended: false,
    incognito: false,
    hasWebview: false,
    lastActiveAt: now,
    zoom: 1,
  };
}

// The fields that travel with a tab to another window.
export function transferMeta(tab) {
  return {
    id: tab.id,
    url: tab.url,
    title: tab.title,
    favicon: tab.favicon ?? null,
    pinned: !!tab.pinned,
    muted: !!tab.muted,
    suspended: !!tab.suspended,
    incognito: !!tab.incognito,
    hasWebview: !!tab.hasWebview,
  };
}

// Resolves once "chrome-ready" came from the window `label()` names (known
// only after the window was created), or after `ms`. Listening starts before
// the window is asked for, so a fast window's report is not missed.
function chromeReadyWatch(ms) {
  const seen = new Set();
  let wanted = null;
  let finish = () => {};
  const done = new Promise((resolve) => {
    finish = resolve;
  });
  const stopListening = listen('chrome-ready', (payload) => {
    const win = payload?.window;
    if (typeof win !== 'string') return;
    seen.add(win);
    if (win === wanted) finish();
  }).catch(() => () => {});
  return {
    async waitFor(label) {
      wanted = label;
      if (seen.has(label)) finish();
      const timer = setTimeout(finish, ms);
      await done;
      clearTimeout(timer);
      (await stopListening)();
    },
    async cancel() {
      (await stopListening)();
    },
  };
}

export function transferActions(set, get) {
  return {
    // A saved session's tabs and groups: every tab without a web view, those
    // with a page marked suspended, and only the one activated gets a view.
    applySession(session) {
      const now = Date.now();
      const groups = {};
      for (const g of Array.isArray(session?.groups) ? session.groups : [])
        if (g && typeof g.id === 'string') groups[g.id] = { ...g };
      const tabs = {};
      const order = [];
      for (const t of Array.isArray(session?.tabs) ? session.tabs : []) {
        if (!t || typeof t.id !== 'string' || tabs[t.id]) continue;
        const tab = tabFromFields(t, now);
        tab.suspended = !isInternalUrl(tab.url);
        if (typeof t.groupId === 'string' && groups[t.groupId]) tab.groupId = t.groupId;
        tabs[t.id] = tab;
        order.push(t.id);
      }
      if (order.length === 0) return false;
      for (const id of Object.keys(groups)) if (!order.some((t) => tabs[t].groupId === id)) delete groups[id];
      const closed = Array.isArray(session.closedTabs)
        ? session.closedTabs.filter((c) => c && typeof c.url === 'string').slice(-CLOSED_TABS_KEPT)
        : [];
      set({ tabs, tabOrder: order, groups, activeTabId: null, closedTabs: closed });
      get().activateTab(tabs[session.activeTabId] ? session.activeTabId : order[0]);
      return true;
    },

    // A tab handed over by another window: added at the end when new, then
    // shown; activating it creates a web view only when it came without one.
    adoptTab(meta) {
      if (!meta || typeof meta.id !== 'string' || meta.id === '') return;
      if (!get().tabs[meta.id]) {
        const now = Date.now();
        const tab = {
          ...tabFromFields(meta, now),
          suspended: !!meta.suspended,
          incognito: !!meta.incognito,
          hasWebview: !!meta.hasWebview,
          createdAt: now,
        };
        set((s) => ({ tabs: { ...s.tabs, [tab.id]: tab }, tabOrder: [...s.tabOrder, tab.id] }));
      }
      get().activateTab(meta.id);
    },

    // Drops tabs from this window without closing their web views.
    removeTabsLocal(tabIds) {
      const gone = new Set(Array.isArray(tabIds) ? tabIds : []);
      const s = get();
      if (![...gone].some((id) => s.tabs[id])) return;
      const tabs = { ...s.tabs };
      for (const id of gone) delete tabs[id];
      const tabOrder = s.tabOrder.filter((id) => !gone.has(id));
      const used = new Set(tabOrder.map((id) => tabs[id].groupId).filter(Boolean));
      const groups = Object.fromEntries(Object.entries(s.groups).filter(([id]) => used.has(id)));
      const activeTabId = gone.has(s.activeTabId) ? (tabOrder[tabOrder.length - 1] ?? null) : s.activeTabId;
      const update = { tabs, tabOrder, groups, activeTabId, extraPaneIds: s.extraPaneIds.filter((id) => !gone.has(id)) };
      if (gone.has(s.splitTabId)) update.splitTabId = null;
      set(update);
      if (tabOrder.length === 0) get().openTab();
      else get().applyLayout();
    },

    // Opens one window per session left by the windows open at the last exit;
    // each claims one of them as it starts.
    restorePreviousWindows() {
      const n = get().restorableWindows;
      if (!(n > 0)) return;
      set({ restorableWindows: 0 });
      for (let i = 0; i < n; i++) createBrowserWindow().catch(() => {});
    },

    // Moves the tabs, in the given order, to a new window; a tab that fails
    // to move stays here.
    async moveTabsToNewWindow(tabIds) {
      if (!isDesktopShell() || !Array.isArray(tabIds) || tabIds.length === 0) return;
      const s = get();
      const ids = [...new Set(tabIds)].filter((id) => s.tabs[id]);
      if (ids.length === 0) return;
      const metas = ids.map((id) => transferMeta(s.tabs[id]));
      if (ids.length === s.tabOrder.length) get().openTab({ activate: false });
      const watch = chromeReadyWatch(CHROME_READY_WAIT_MS);
      let label;
      try {
        label = await createBrowserWindow();
      } catch (e) {
        console.error('create_browser_window failed', e);
        await watch.cancel();
        return;
      }
      await watch.waitFor(label);
      const moved = [];
      for (const meta of metas) {
        try {
          await tabCommands.moveTabWebview(meta.id, label, meta);
          moved.push(meta.id);
        } catch (e) {
          console.error('move_tab_webview failed', e);
        }
      }
      get().removeTabsLocal(moved);
    },
  };
}
