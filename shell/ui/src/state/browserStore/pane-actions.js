// The split view: a tab shown beside the active one, up to two further panes
// beside those, and the share of the width the left pane takes.
import { MAX_EXTRA_PANES, clampSplitRatio } from '../../lib/layout.js';

export function paneActions(set, get) {
  return {
    // The tab shown beside the active one; null leaves split view.
    setSplitTab(tabId) {
      const s = get();
      if (tabId === null || tabId === undefined) {
        set({ splitTabId: null, extraPaneIds: [] });
        get().applyLayout();
        return;
      }
      if (tabId === s.activeTabId || !s.tabs[tabId]) return;
      get().ensureWebview(tabId);
      set({ splitTabId: tabId, extraPaneIds: get().extraPaneIds.filter((id) => id !== tabId) });
      get().applyLayout();
    },

    addPane(tabId) {
      const s = get();
      if (typeof tabId !== 'string' || tabId === '' || !s.tabs[tabId]) return;
      if (tabId === s.activeTabId || tabId === s.splitTabId || s.extraPaneIds.includes(tabId)) return;
      if (s.splitTabId === null) {
        get().setSplitTab(tabId);
        return;
      }
      if (s.extraPaneIds.length >= MAX_EXTRA_PANES) return;
      get().ensureWebview(tabId);
      set({ extraPaneIds: [...get().extraPaneIds, tabId] });
      get().applyLayout();
    },

    // Removing the split tab moves the first extra pane into its place.
    removePane(tabId) {
      const s = get();
      if (tabId === s.splitTabId && tabId !== null) {
        const [next = null, ...rest] = s.extraPaneIds;
        set({ splitTabId: next, extraPaneIds: rest });
      } else if (s.extraPaneIds.includes(tabId)) {
        set({ extraPaneIds: s.extraPaneIds.filter((id) => id !== tabId) });
      } else return;
      get().applyLayout();
    },

    setSplitRatio(ratio) {
      const next = clampSplitRatio(ratio);
      if (next === get().splitRatio) return;
      set({ splitRatio: next });
      get().applyLayout();
    },

    // The split tab becomes the active one (not through activateTab, which
    // would end the split) and the ratio is mirrored.
    swapSplit() {
      const s = get();
      if (s.activeTabId === null || s.splitTabId === null || !s.tabs[s.activeTabId] || !s.tabs[s.splitTabId]) return;
      set({ activeTabId: s.splitTabId, splitTabId: s.activeTabId, splitRatio: clampSplitRatio(1 - s.splitRatio) });
      get().applyLayout();
    },
  };
}
