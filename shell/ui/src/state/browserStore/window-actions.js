// The store's link to the window: the content rectangle, the placement of
// the tab web views and the painted engine view of a tab without a web view.
import { isDesktopShell, tabCommands } from '../../lib/tabs.js';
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

    // Engine-view tabs are painted by their page from the live engine
    // session once shown; outside the desktop shell nothing will load.
    paintEngineView(tabId) {
      if (!isDesktopShell() && get().tabs[tabId]) get().patchTab(tabId, { loading: false });
    },
  };
}
