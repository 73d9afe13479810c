// The chrome's tabs: one store per chrome web view, so one per window. Every
// tab web view is created and placed through here.
import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { invoke } from './shell-bridge.js';
import { engineViewTarget, decodeDataUrl } from './engine-view.js';
import { layoutsFor } from './layout.js';

const DEFAULT_PRIVACY = { blockTrackers: true, fingerprintResistance: true, httpsOnly: false, seed: 0 };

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
  };
}

export function createBrowserStore(bridge = { invoke }) {
  const store = createStore((set, get) => ({
    tabs: {},
    tabOrder: [],
    activeTabId: null,
    contentRect: null,

    newTab(url = '') {
      const id = newTabId();
      set((s) => ({ tabs: { ...s.tabs, [id]: blankTab(id, url) }, tabOrder: [...s.tabOrder, id], activeTabId: id }));
      if (url !== '') get().navigate(id, url);
      else get().syncLayout();
      return id;
    },

    activate(id) {
      if (!get().tabs[id]) return;
      set({ activeTabId: id });
      get().syncLayout();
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
          const rect = get().contentRect ?? { x: 0, y: 0, width: 1, height: 1 };
          await bridge.invoke('create_tab', {
            tabId: id,
            url,
            rect,
            visible: get().activeTabId === id,
            incognito: false,
            privacy: DEFAULT_PRIVACY,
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

    syncLayout() {
      bridge.invoke('layout_webviews', { layouts: layoutsFor(get()) }).catch(() => {});
    },
  }));
  return store;
}

export const browserStore = createBrowserStore();

export function useBrowserStore(selector) {
  return useStore(browserStore, selector);
}
