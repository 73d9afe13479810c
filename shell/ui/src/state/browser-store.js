// The chrome's tabs: one store per chrome web view, so one per window. Every
// tab web view is created and placed through here.
import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { invoke } from '../lib/shell-bridge.js';
import { engineViewTarget, decodeDataUrl } from '../lib/engine-view.js';
import { layoutsFor } from '../lib/layout.js';
import { settingsStore } from './settings-store.js';
import { uiStore } from './ui-store.js';
import { bumpStatCounter } from '../main/stat-counters.js';

// The privacy settings handed to each tab page, from the user's settings.
function privacyConfig(seed) {
  const s = settingsStore.getState();
  return {
    blockTrackers: !!s.blockTrackers,
    fingerprintResistance: !!s.fingerprintResistance,
    httpsOnly: !!s.httpsOnly,
    permissions: null,
    seed,
    testHooks: false,
  };
}

function newTabId() {
  return `tab-${crypto.randomUUID()}`;
}

function blankTab(id, url) {
  return {
    id,
    url,
    title: url === '' ? 'New Tab' : url,
    loading: false,
    hasWebview: false,
    engineFrame: null,
    engineError: null,
    createdAt: Date.now(),
    seed: Math.random(),
  };
}

export function createBrowserStore(bridge = { invoke }) {
  const store = createStore((set, get) => ({
    tabs: {},
    tabOrder: [],
    activeTabId: null,
    contentRect: null,
    restorableWindows: 0,

    newTab(url = '') {
      const id = newTabId();
      set((s) => ({ tabs: { ...s.tabs, [id]: blankTab(id, url) }, tabOrder: [...s.tabOrder, id], activeTabId: id }));
      if (url !== '') get().navigate(id, url);
      else get().syncLayout();
      return id;
    },

    // Opens a tab, with `url` when one is given.
    openTab({ url = '' } = {}) {
      return get().newTab(typeof url === 'string' ? url : '');
    },

    // What a tab web view reports (the shell's "tab-event" records).
    handleTabEvent(ev) {
      if (!ev || typeof ev !== 'object' || typeof ev.tabId !== 'string' || !get().tabs[ev.tabId]) return;
      const id = ev.tabId;
      switch (ev.kind) {
        case 'titleChanged':
          if (typeof ev.title === 'string') get().patchTab(id, { title: ev.title });
          break;
        case 'urlChanged':
          if (typeof ev.url === 'string') get().patchTab(id, { url: ev.url });
          break;
        case 'loadStarted':
          get().patchTab(id, { loading: true });
          break;
        case 'loadFinished':
          get().patchTab(id, { loading: false });
          break;
        case 'faviconChanged':
          if (typeof ev.favicon === 'string') get().patchTab(id, { favicon: ev.favicon });
          break;
        default:
          break;
      }
    },

    // A tab handed over by another window: added when new, then shown.
    adoptTab(meta) {
      if (!meta || typeof meta.id !== 'string') return;
      if (!get().tabs[meta.id]) {
        const tab = { ...blankTab(meta.id, typeof meta.url === 'string' ? meta.url : ''), hasWebview: !!meta.hasWebview };
        if (typeof meta.title === 'string') tab.title = meta.title;
        set((s) => ({ tabs: { ...s.tabs, [tab.id]: tab }, tabOrder: [...s.tabOrder, tab.id] }));
      }
      get().activate(meta.id);
    },

    // Every live tab page gets the privacy settings anew.
    refreshPrivacy() {
      for (const id of get().tabOrder) {
        const tab = get().tabs[id];
        if (tab?.hasWebview)
          bridge.invoke('update_tab_privacy', { tabId: id, privacy: privacyConfig(tab.seed) }).catch(() => {});
      }
    },

    activate(id) {
      const tab = get().tabs[id];
      if (!tab) return;
      set({ activeTabId: id });
      // A restored tab gets its web view when it is first shown.
      if (tab.suspended) {
        get().patchTab(id, { suspended: false });
        if (tab.url !== '') {
          get().navigate(id, tab.url);
          return;
        }
      }
      get().syncLayout();
    },

    // Takes a saved session's tabs, all without web views, and shows one.
    applySessionTabs(saved, activeTabId) {
      const tabs = {};
      const order = [];
      for (const t of saved) {
        if (!t || typeof t.id !== 'string' || tabs[t.id]) continue;
        const url = typeof t.url === 'string' ? t.url : '';
        tabs[t.id] = {
          ...blankTab(t.id, url),
          title: typeof t.title === 'string' ? t.title : url,
          favicon: typeof t.favicon === 'string' ? t.favicon : null,
          pinned: !!t.pinned,
          muted: !!t.muted,
          groupId: typeof t.groupId === 'string' ? t.groupId : null,
          suspended: true,
        };
        order.push(t.id);
      }
      if (order.length === 0) return;
      set({ tabs, tabOrder: order, activeTabId: null });
      get().activate(tabs[activeTabId] ? activeTabId : order[0]);
    },

    // Opens `url` in the active tab, or in a new one when there is none.
    openUrl(url) {
      const id = get().activeTabId;
      if (id === null) return get().newTab(url);
      get().navigate(id, url);
      return id;
    },

    patchTab(id, patch) {
      set((s) => (s.tabs[id] ? { tabs: { ...s.tabs, [id]: { ...s.tabs[id], ...patch } } } : {}));
    },

    async navigate(id, url) {
      const tab = get().tabs[id];
      if (!tab) return;
      const target = engineViewTarget(url);
      if (target !== null) {
        get().patchTab(id, { url, title: 'Engine view', engineFrame: null, engineError: null, loading: true });
        await get().paintEngineView(id, target);
        return;
      }
      get().patchTab(id, { url, title: url, engineFrame: null, engineError: null, loading: true });
      try {
        if (tab.hasWebview) {
          await bridge.invoke('navigate_tab', { tabId: id, url });
        } else {
          get().patchTab(id, { hasWebview: true });
          bumpStatCounter('tabsOpened');
          const rect = get().contentRect ?? { x: 0, y: 0, width: 1, height: 1 };
          await bridge.invoke('create_tab', {
            tabId: id,
            url,
            rect,
            visible: get().activeTabId === id,
            incognito: false,
            privacy: privacyConfig(tab.seed),
          });
        }
        get().patchTab(id, { loading: false });
      } catch (e) {
        get().patchTab(id, { loading: false, hasWebview: tab.hasWebview, engineError: String(e?.message ?? e) });
      }
      get().syncLayout();
    },

    async paintEngineView(id, dataUrl) {
      const html = decodeDataUrl(dataUrl);
      if (html === null) {
        get().patchTab(id, { loading: false, engineError: 'unreadable data URL' });
        return;
      }
      const width = Math.max(1, Math.floor(get().contentRect?.width ?? 1));
      // A tab that leaves its native web view hides it before the painted page shows.
      get().patchTab(id, { hasWebview: false });
      get().syncLayout();
      try {
        const frame = await bridge.invoke('engine_paint', { html, css: '', width });
        get().patchTab(id, { loading: false, engineFrame: frame });
      } catch (e) {
        get().patchTab(id, { loading: false, engineError: String(e?.message ?? e) });
      }
    },

    setContentRect(rect) {
      const old = get().contentRect;
      if (old && old.x === rect.x && old.y === rect.y && old.width === rect.width && old.height === rect.height) return;
      set({ contentRect: rect });
      get().syncLayout();
    },

    // Places the tab web views; while a chrome overlay is open none is shown.
    syncLayout() {
      const layouts = uiStore.getState().overlayCount > 0 ? [] : layoutsFor(get());
      bridge.invoke('layout_webviews', { layouts }).catch(() => {});
    },

    applyLayout() {
      get().syncLayout();
    },
  }));
  return store;
}

export const browserStore = createBrowserStore();

export function useBrowserStore(selector) {
  return useStore(browserStore, selector);
}
