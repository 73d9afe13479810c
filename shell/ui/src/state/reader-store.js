// Reader mode of the active tab: open from the toggle to the close, the
// article extracted from the page meanwhile. While open it holds one overlay
// count, so the tab web views stay hidden under the reader.
import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { isDesktopShell } from '../lib/shell-bridge.js';
import { extractReader, NEUTRAL_ARTICLE } from '../lib/pageTools/index.js';
import { browserStore } from './browserStore/index.js';
import { uiStore } from './ui-store.js';

const CLOSED = { open: false, loading: false, article: null, sourceUrl: null };

export function createReaderStore({ browser = browserStore, ui = uiStore, extract = extractReader } = {}) {
  return createStore((set, get) => ({
    ...CLOSED,

    toggle: async () => {
      if (get().open) {
        get().close();
        return;
      }
      const b = browser.getState();
      const tab = b.tabs[b.activeTabId];
      if (!tab || !tab.hasWebview || !isDesktopShell()) return;
      set({ open: true, loading: true, article: null, sourceUrl: tab.url });
      ui.getState().pushOverlay();
      let article;
      try {
        article = await extract(tab.id);
      } catch {
        article = { ...NEUTRAL_ARTICLE };
      }
      // A reader closed (or reopened for another page) meanwhile keeps its own state.
      if (get().open && get().sourceUrl === tab.url && get().loading) set({ article, loading: false });
    },

    close: () => {
      if (get().open) ui.getState().popOverlay();
      set({ ...CLOSED });
    },
  }));
}

export const readerStore = createReaderStore();

export function useReaderStore(selector) {
  return useStore(readerStore, selector);
}
