// The store's link to the window: the content rectangle and the placement of
// the tab web views, tabs restored from a session or moved in from another
// window, and the painted engine view of a tab without a web view.
import { isDesktopShell, tabCommands } from '../../lib/tabs.js';
import { parseEngineViewUrl } from '../../lib/address.js';
import { layoutsFor } from '../../lib/layout.js';
import { uiStore } from '../ui-store.js';
import { NEWTAB_URL, internalPageTitle, isInternalUrl } from './internal-pages.js';

// A tab record from saved or handed-over fields, without a web view.
function restoredTab(t, now) {
  const url = typeof t.url === 'string' && t.url !== '' ? t.url : NEWTAB_URL;
  return {
    id: t.id,
    url,
    title: typeof t.title === 'string' ? t.title : isInternalUrl(url) ? internalPageTitle(url) : url,
    favicon: typeof t.favicon === 'string' ? t.favicon : undefined,
    loading: false,
    pinned: !!t.pinned,
    muted: !!t.muted,
    groupId: typeof t.groupId === 'string' ? t.groupId : null,
    suspended: false,
    incognito: !!t.incognito,
    hasWebview: false,
    lastActiveAt: now,
    zoom: Number.isFinite(t.zoom) && t.zoom > 0 ? t.zoom : 1,
    createdAt: Number.isFinite(t.createdAt) ? t.createdAt : now,
  };
}

export function windowActions(set, get) {
  return {
    setContentRect(rect) {
      const old = get().contentRect;
      const near = (a, b) => Math.abs(a - b) < 0.5;
      if (old && near(old.x, rect.x) && near(old.y, rect.y) && near(old.width, rect.width) && near(old.height, rect.height))
        return;
      set({ contentRect: rect });
      get().applyLayout();
    },

    // Places the tab web views; while a chrome overlay is open none is shown.
    applyLayout() {
      if (!isDesktopShell()) return;
      const s = get();
      const layouts = s.contentRect === null || uiStore.getState().overlayCount > 0 ? [] : layoutsFor(s);
      tabCommands.layoutWebviews(layouts).catch((e) => console.error('layout failed', e));
    },

    // The tab shown beside the active one, or none.
    setSplitTab(tabId) {
      const id = typeof tabId === 'string' && get().tabs[tabId] ? tabId : null;
      set({ splitTabId: id, extraPaneIds: [] });
      get().applyLayout();
    },

    // Opens `url` in the active tab, or in a new one when there is none.
    openUrl(url) {
      const id = get().activeTabId;
      if (id === null || !get().tabs[id]) return get().openTab({ url });
      get().navigateTab(id, url);
      return id;
    },

    // A tab handed over by another window: added at the end when new, then shown.
    adoptTab(meta) {
      if (!meta || typeof meta.id !== 'string') return;
      if (!get().tabs[meta.id]) {
        const tab = { ...restoredTab(meta, Date.now()), hasWebview: !!meta.hasWebview };
        if (tab.groupId !== null && !get().groups[tab.groupId]) tab.groupId = null;
        set((s) => ({ tabs: { ...s.tabs, [tab.id]: tab }, tabOrder: [...s.tabOrder, tab.id] }));
      }
      get().activateTab(meta.id);
    },

    // Takes a saved session's tabs, all without web views and marked suspended
    // until first shown, and shows one.
    applySessionTabs(saved, activeTabId) {
      const now = Date.now();
      const tabs = {};
      const order = [];
      for (const t of saved) {
        if (!t || typeof t.id !== 'string' || tabs[t.id]) continue;
        tabs[t.id] = { ...restoredTab(t, now), suspended: true };
        order.push(t.id);
      }
      if (order.length === 0) return;
      // Groups come back with the session's tab list; until then none is known.
      for (const id of order) tabs[id].groupId = null;
      set({ tabs, tabOrder: order, groups: {}, activeTabId: null });
      get().activateTab(tabs[activeTabId] ? activeTabId : order[0]);
    },

    // Engine-view tabs are painted by their page from the live engine
    // session once shown; outside the desktop shell nothing will load.
    paintEngineView(tabId) {
      if (!isDesktopShell() && get().tabs[tabId]) get().patchTab(tabId, { loading: false });
    },
  };
}
