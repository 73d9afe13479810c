// The store's tab actions: opening, closing, activating, navigating, zooming,
// pinning and reordering tabs. Each reads the state when it runs and sets what
// it changes in one update; command failures never reach the caller.
import { isDesktopShell, tabCommands } from '../../lib/tabs.js';
import { applyEngineRouting, parseEngineViewUrl } from '../../lib/address.js';
import { escapedHosts } from '../../lib/engine-escape.js';
import { bumpStatCounter } from '../../main/stat-counters.js';
import { researchStore } from '../research-store.js';
import { settingsStore } from '../settings-store.js';
import { NEWTAB_URL, internalPageTitle, isEngineViewUrl, isInternalUrl } from './internal-pages.js';
import { buildPrivacyConfig, freshSeed } from './privacy.js';
import {
  clampIndex,
  groupFromNeighbours,
  leadingPinnedCount,
  pinnedZoneLength,
  withoutEmptyGroup,
} from './order.js';

export const DEFAULT_CONTENT_RECT = Object.freeze({ x: 0, y: 88, width: 1280, height: 732 });
export const CLOSED_TABS_KEPT = 25;
export const ZOOM_STEPS = Object.freeze([0.5, 0.67, 0.8, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3]);
const DWELL_MIN_MS = 1500;
const DWELL_MAX_MS = 14_400_000;

export function newId(prefix) {
  return `${prefix}-${crypto.randomUUID()}`;
}

// Where a URL opens: the engine view for the hosts and pages the settings
// send there, else the URL itself.
export function routeUrl(url) {
  const { engineFirstHosts, readingGradeEngine } = settingsStore.getState();
  return applyEngineRouting(url, {
    engineFirstHosts,
    readingGradeEngine,
    escapedHosts: readingGradeEngine ? escapedHosts() : [],
  });
}

export function nextZoom(zoom, direction) {
  if (direction === 'reset') return 1;
  if (direction === 'in') return ZOOM_STEPS.find((z) => z > zoom + 0.001) ?? 3;
  if (direction === 'out') return ZOOM_STEPS.findLast((z) => z < zoom - 0.001) ?? 0.5;
  return zoom;
}

const logFailure = (label) => (e) => console.error(label, e);

export function tabActions(set, get) {
  // Each tab's page keeps one noise seed for as long as the tab lives here.
  const seeds = new Map();
  const seedOf = (tabId) => {
    if (!seeds.has(tabId)) seeds.set(tabId, freshSeed());
    return seeds.get(tabId);
  };
  const privacyOf = (tabId) => buildPrivacyConfig(seedOf(tabId));

  const patchTab = (tabId, patch) =>
    set((s) => (s.tabs[tabId] ? { tabs: { ...s.tabs, [tabId]: { ...s.tabs[tabId], ...patch } } } : {}));

  // create_tab for a tab whose record already says it has a web view.
  const sendCreate = (tab, visible, after) => {
    tabCommands
      .createTab(tab.id, tab.url, get().contentRect ?? DEFAULT_CONTENT_RECT, visible, !!tab.incognito, privacyOf(tab.id))
      .then(() => {
        after?.();
        get().applyLayout();
      })
      .catch(logFailure('create_tab failed'));
  };

  // Places a new tab record right after `afterTabId` (at the front when it is
  // the empty text), or at the end.
  const insertTab = (tab, afterTabId) =>
    set((s) => {
      const order = [...s.tabOrder];
      const at = afterTabId === '' ? 0 : order.indexOf(afterTabId) + 1 || order.length;
      order.splice(at, 0, tab.id);
      return { tabs: { ...s.tabs, [tab.id]: tab }, tabOrder: order };
    });

  const openTabAt = (options, afterTabId) => {
    const s = get();
    const requested = typeof options.url === 'string' && options.url !== '' ? options.url : NEWTAB_URL;
    const url = routeUrl(requested);
    const internal = isInternalUrl(url);
    const live = !internal && isDesktopShell();
    const now = Date.now();
    const groupId = typeof options.groupId === 'string' && s.groups[options.groupId] ? options.groupId : null;
    const tab = {
      id: newId('tab'),
      url,
      title: internal ? internalPageTitle(url) : url,
      loading: live,
      pinned: false,
      muted: false,
      groupId,
      suspended: false,
      incognito: !!options.incognito,
      hasWebview: live,
      lastActiveAt: now,
      zoom: 1,
      createdAt: now,
    };
    if (typeof options.openerTabId === 'string' && s.tabs[options.openerTabId]) tab.openerTabId = options.openerTabId;
    insertTab(tab, afterTabId);
    if (live) {
      bumpStatCounter('tabsOpened');
      sendCreate(tab, false);
    }
    if (options.activate !== false) get().activateTab(tab.id);
    if (parseEngineViewUrl(url) !== null) get().paintEngineView(tab.id);
    return tab.id;
  };

  return {
    patchTab,
    privacyOf,

    openTab(options = {}) {
      const opts = options ?? {};
      return openTabAt(opts, typeof opts.afterTabId === 'string' ? opts.afterTabId : null);
    },

    closeTab(tabId) {
      const s = get();
      const tab = s.tabs[tabId];
      if (!tab) return;
      if (tab.hasWebview && isDesktopShell()) tabCommands.closeTab(tabId).catch(logFailure('close_tab failed'));
      seeds.delete(tabId);
      const index = s.tabOrder.indexOf(tabId);
      const tabOrder = s.tabOrder.filter((id) => id !== tabId);
      const tabs = { ...s.tabs };
      delete tabs[tabId];
      let activeTabId = s.activeTabId;
      if (activeTabId === tabId)
        activeTabId = tabOrder.length === 0 ? null : tabOrder[Math.min(Math.max(index, 0), tabOrder.length - 1)];
      const update = {
        tabs,
        tabOrder,
        groups: withoutEmptyGroup(s.groups, tabs, tab.groupId),
        activeTabId,
        extraPaneIds: s.extraPaneIds.filter((id) => id !== tabId),
      };
      if (s.splitTabId === tabId) update.splitTabId = null;
      if (!tab.incognito && !isInternalUrl(tab.url)) {
        const entry = { url: tab.url, index, pinned: !!tab.pinned, groupId: tab.groupId ?? null };
        update.closedTabs = [...s.closedTabs, entry].slice(-CLOSED_TABS_KEPT);
      }
      set(update);
      if (tabOrder.length === 0) get().openTab();
      else if (activeTabId !== s.activeTabId) get().activateTab(activeTabId);
      else get().applyLayout();
    },

    reopenClosedTab() {
      const s = get();
      const entry = s.closedTabs[s.closedTabs.length - 1];
      if (!entry) return;
      set({ closedTabs: s.closedTabs.slice(0, -1) });
      const order = get().tabOrder;
      const after = entry.index <= 0 || order.length === 0 ? '' : order[Math.min(entry.index - 1, order.length - 1)];
      const groupId = entry.groupId && get().groups[entry.groupId] ? entry.groupId : null;
      const id = openTabAt({ url: entry.url, groupId }, after);
      if (entry.pinned) get().setPinned(id, true);
    },

    closeOtherTabs(tabId) {
      const s = get();
      if (!s.tabs[tabId]) return;
      for (const id of s.tabOrder) if (id !== tabId && !s.tabs[id]?.pinned) get().closeTab(id);
    },

    duplicateTab(tabId) {
      const tab = get().tabs[tabId];
      if (!tab) return null;
      return get().openTab({ url: tab.url, groupId: tab.groupId, incognito: tab.incognito, afterTabId: tabId });
    },

    activateTab(tabId) {
      const s = get();
      const tab = s.tabs[tabId];
      if (!tab) return;
      const now = Date.now();
      const prev = s.tabs[s.activeTabId];
      if (prev && prev.id !== tabId && !prev.incognito && !isInternalUrl(prev.url)) {
        const dwell = now - prev.lastActiveAt;
        if (dwell > DWELL_MIN_MS && dwell < DWELL_MAX_MS) researchStore.getState().bumpDwell?.(prev.url, dwell);
      }
      const update = {
        activeTabId: tabId,
        tabs: { ...s.tabs, [tabId]: { ...tab, lastActiveAt: now, useCount: (tab.useCount ?? 0) + 1 } },
      };
      const group = tab.groupId ? s.groups[tab.groupId] : null;
      if (group?.collapsed) update.groups = { ...s.groups, [group.id]: { ...group, collapsed: false } };
      if (s.splitTabId === tabId) {
        update.splitTabId = null;
        update.extraPaneIds = [];
      }
      set(update);
      get().ensureWebview(tabId);
      get().applyLayout();
      if (get().tabs[tabId]?.hasWebview && isDesktopShell()) tabCommands.focusTab(tabId).catch(() => {});
    },

    activateNextTab(delta) {
      const { tabOrder, activeTabId } = get();
      const n = tabOrder.length;
      const i = tabOrder.indexOf(activeTabId);
      if (n < 2 || i < 0) return;
      const step = Math.trunc(Number(delta)) || 0;
      get().activateTab(tabOrder[(((i + step) % n) + n) % n]);
    },

    ensureWebview(tabId) {
      const s = get();
      const tab = s.tabs[tabId];
      if (!tab || tab.hasWebview || isInternalUrl(tab.url) || !isDesktopShell()) return;
      const woken = { ...tab, hasWebview: true, suspended: false, loading: true, pendingRestore: tab.snapshot !== undefined };
      set({ tabs: { ...s.tabs, [tabId]: woken } });
      sendCreate(woken, s.activeTabId === tabId, () => {
        const zoom = get().tabs[tabId]?.zoom ?? 1;
        if (zoom !== 1) tabCommands.setTabZoom(tabId, zoom).catch(() => {});
      });
    },

    navigateTab(tabId, url, options = {}) {
      const tab = get().tabs[tabId];
      if (!tab || typeof url !== 'string') return;
      const target = options?.noEngineRewrite ? url : routeUrl(url);
      if (isInternalUrl(target)) {
        patchTab(tabId, { url: target, title: internalPageTitle(target), loading: false });
        get().applyLayout();
        if (parseEngineViewUrl(target) !== null) get().paintEngineView(tabId);
        return;
      }
      // Leaving an internal page, the tab's title is the address until the page
      // gives its own, as for a new tab; the visit is never recorded as "New Tab".
      const title = isInternalUrl(tab.url) ? { title: target } : {};
      if (!isDesktopShell()) {
        patchTab(tabId, { url: target, loading: false, ...title });
        return;
      }
      if (tab.hasWebview) {
        patchTab(tabId, { url: target, loading: true, ...title });
        tabCommands.navigateTab(tabId, target).catch(logFailure('navigate failed'));
      } else {
        patchTab(tabId, { url: target, loading: true, hasWebview: true, ...title });
        sendCreate(get().tabs[tabId], get().activeTabId === tabId);
      }
      get().applyLayout();
    },

    reloadTab(tabId) {
      const tab = get().tabs[tabId];
      if (!tab) return;
      if (!tab.hasWebview) {
        if (!isEngineViewUrl(tab.url)) return;
        patchTab(tabId, { loading: true, reloadNonce: (tab.reloadNonce ?? 0) + 1 });
        get().paintEngineView(tabId);
        return;
      }
      patchTab(tabId, { loading: true });
      if (isDesktopShell()) tabCommands.reloadTab(tabId).catch(() => {});
    },

    stopTab(tabId) {
      const tab = get().tabs[tabId];
      if (!tab?.hasWebview) return;
      patchTab(tabId, { loading: false });
      if (isDesktopShell()) tabCommands.stopTab(tabId).catch(() => {});
    },

    goBack(tabId) {
      if (get().tabs[tabId]?.hasWebview && isDesktopShell()) tabCommands.goBack(tabId).catch(() => {});
    },

    goForward(tabId) {
      if (get().tabs[tabId]?.hasWebview && isDesktopShell()) tabCommands.goForward(tabId).catch(() => {});
    },

    zoomTab(tabId, direction) {
      const tab = get().tabs[tabId];
      if (!tab) return;
      const zoom = nextZoom(tab.zoom ?? 1, direction);
      if (zoom === tab.zoom) return;
      patchTab(tabId, { zoom });
      if (tab.hasWebview && isDesktopShell()) tabCommands.setTabZoom(tabId, zoom).catch(() => {});
    },

    // Pinning appends the tab to the pinned block; unpinning puts it first
    // behind the pinned zone, so the tabs of pinned groups stay ahead of it.
    setPinned(tabId, pinned) {
      const s = get();
      const tab = s.tabs[tabId];
      if (!tab || !!tab.pinned === !!pinned) return;
      const tabs = { ...s.tabs, [tabId]: { ...tab, pinned: !!pinned, groupId: null } };
      const order = s.tabOrder.filter((id) => id !== tabId);
      const at = pinned ? leadingPinnedCount(order, tabs) : pinnedZoneLength(order, tabs, s.groups);
      order.splice(at, 0, tabId);
      set({ tabs, tabOrder: order, groups: withoutEmptyGroup(s.groups, tabs, tab.groupId) });
      get().applyLayout();
    },

    setMuted(tabId, muted) {
      const tab = get().tabs[tabId];
      if (!tab) return;
      patchTab(tabId, { muted: !!muted });
      if (tab.hasWebview && isDesktopShell()) tabCommands.setTabMuted(tabId, !!muted).catch(() => {});
    },

    // `index` counts positions in the order without the moved tab.
    reorderTab(tabId, index) {
      const s = get();
      const tab = s.tabs[tabId];
      if (!tab) return;
      const order = s.tabOrder.filter((id) => id !== tabId);
      let at = clampIndex(index, order.length);
      if (tab.pinned) at = Math.min(at, leadingPinnedCount(order, s.tabs));
      else at = Math.max(at, pinnedZoneLength(order, s.tabs, s.groups));
      order.splice(at, 0, tabId);
      const groupId = tab.pinned ? null : groupFromNeighbours(order, s.tabs, at, tab.groupId ?? null);
      const update = { tabOrder: order };
      if (groupId !== (tab.groupId ?? null)) {
        const tabs = { ...s.tabs, [tabId]: { ...tab, groupId } };
        update.tabs = tabs;
        update.groups = withoutEmptyGroup(s.groups, tabs, tab.groupId);
      }
      set(update);
      get().applyLayout();
    },

    refreshPrivacy() {
      if (!isDesktopShell()) return;
      const s = get();
      for (const id of s.tabOrder)
        if (s.tabs[id]?.hasWebview) tabCommands.updateTabPrivacy(id, privacyOf(id)).catch(() => {});
    },
  };
}
