// The chrome's main store: one per chrome web view, so one per window. It
// holds the window's tabs, their order, the tab groups and the active tab, and
// it is the only place where tab web views are created, navigated and closed.
import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { tabActions } from './tab-actions.js';
import { groupActions } from './group-actions.js';
import { tabEventActions } from './tab-events.js';
import { windowActions } from './window-actions.js';
import { paneActions } from './pane-actions.js';
import { suspendActions } from './suspend-actions.js';
import { transferActions } from './transfer-actions.js';

export { DEFAULT_CONTENT_RECT, ZOOM_STEPS, nextZoom } from './tab-actions.js';
export { NEWTAB_URL, internalPageTitle, isEngineViewUrl, isInternalUrl } from './internal-pages.js';
export { buildPrivacyConfig } from './privacy.js';
export { MAX_EXTRA_PANES, SPLIT_GAP } from '../../lib/layout.js';

export function initialBrowserState() {
  return {
    tabs: {},
    tabOrder: [],
    groups: {},
    activeTabId: null,
    closedTabs: [],
    contentRect: null,
    splitTabId: null,
    extraPaneIds: [],
    splitRatio: 0.5,
    restorableWindows: 0,
  };
}

export function createBrowserStore() {
  return createStore((set, get) => ({
    ...initialBrowserState(),
    ...tabActions(set, get),
    ...groupActions(set, get),
    ...tabEventActions(set, get),
    ...windowActions(set, get),
    ...paneActions(set, get),
    ...suspendActions(set, get),
    ...transferActions(set, get),
  }));
}

export const browserStore = createBrowserStore();

export function useBrowserStore(selector) {
  return useStore(browserStore, selector);
}
