// The store's link to the window: the content rectangle, the placement of
// the tab web views and the painted engine view of a tab without a web view.
import { invoke } from '../../lib/shell-bridge.js';
import { isDesktopShell, tabCommands } from '../../lib/tabs.js';
import { decodeDataUrl, engineViewTarget } from '../../lib/engine-view.js';
import { parseEngineViewUrl } from '../../lib/address.js';
import { layoutsFor } from '../../lib/layout.js';
import { uiStore } from '../ui-store.js';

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

    // Opens `url` in the active tab, or in a new one when there is none.
    openUrl(url) {
      const id = get().activeTabId;
      if (id === null || !get().tabs[id]) return get().openTab({ url });
      get().navigateTab(id, url);
      return id;
    },

    // Paints an engine-view tab with the browser's own engine: a data: page
    // from its decoded text, an http(s) page fetched by the engine; the frame
    // is dropped when the tab has moved on meanwhile.
    async paintEngineView(tabId) {
      const tab = get().tabs[tabId];
      if (!tab) return;
      const url = tab.url;
      const target = parseEngineViewUrl(url)?.url ?? null;
      const html = decodeDataUrl(engineViewTarget(url));
      const fetched = html === null && target !== null && /^https?:\/\//i.test(target);
      const patchIfCurrent = (patch) => {
        if (get().tabs[tabId]?.url === url) get().patchTab(tabId, patch);
      };
      if (html === null && !fetched) {
        patchIfCurrent({ loading: false, engineFrame: null, engineError: 'unreadable data URL' });
        return;
      }
      patchIfCurrent({ loading: true, engineFrame: null, engineError: null });
      if (!isDesktopShell()) {
        patchIfCurrent({ loading: false });
        return;
      }
      const width = Math.max(1, Math.floor(get().contentRect?.width ?? 1));
      try {
        const frame = fetched
          ? await invoke('engine_paint_url', { url: target, width })
          : await invoke('engine_paint', { html, css: '', width });
        patchIfCurrent({ loading: false, engineFrame: frame });
      } catch (e) {
        patchIfCurrent({ loading: false, engineError: String(e?.message ?? e) });
      }
    },
  };
}
