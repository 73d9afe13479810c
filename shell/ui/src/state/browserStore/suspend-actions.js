// The store's two resource loops: suspending background tabs (their web view
// closed, their record kept with a snapshot of the page state) to reclaim
// memory, and asking the live tabs which of them play sound.
import { isDesktopShell, tabCommands } from '../../lib/tabs.js';
import { bumpStatCounter } from '../../main/stat-counters.js';
import { settingsStore } from '../settings-store.js';
import { isInternalUrl } from './internal-pages.js';

// The memory one suspended tab is taken to give back, in megabytes.
export const SUSPENDED_TAB_MB = 150;
const MINUTE_MS = 60_000;

export const AUDIBLE_SCRIPT =
  "(function(){try{return [].slice.call(document.querySelectorAll('audio,video')).some(function(m){return !m.paused&&!m.muted&&m.currentTime>0&&(m.volume===undefined||m.volume>0)})}catch(e){return false}})()";

// How many of the least recently active tabs go when the renderers use
// `totalMb` against a ceiling of `ceilingMb`; 0 under the ceiling.
export function tabsOverCeiling(totalMb, ceilingMb) {
  if (!(ceilingMb > 0) || !(totalMb > ceilingMb)) return 0;
  return Math.max(1, Math.ceil((totalMb - ceilingMb) / SUSPENDED_TAB_MB));
}

export function suspendActions(set, get) {
  // Tabs the sweep may suspend, in strip order, judged on one reading.
  const sweepCandidates = (s, suspendPinned) =>
    s.tabOrder.filter((id) => {
      const tab = s.tabs[id];
      if (!tab || !tab.hasWebview || tab.suspended || id === s.activeTabId) return false;
      if (tab.suspendExempt || isInternalUrl(tab.url)) return false;
      if (tab.pinned && !suspendPinned) return false;
      return !(tab.groupId && s.groups[tab.groupId]?.suspendExempt);
    });

  const suspendInTurn = async (ids) => {
    for (const id of ids) await get().suspendTab(id);
  };

  // One tab after another, each skipped when it has become the active tab.
  const suspendUnlessActive = async (ids) => {
    for (const id of ids) if (get().activeTabId !== id) await get().suspendTab(id);
  };

  return {
    async suspendTab(tabId) {
      const tab = get().tabs[tabId];
      if (!tab || !tab.hasWebview || tab.suspended || !isDesktopShell()) return;
      let snapshot;
      try {
        snapshot = await tabCommands.captureTabState(tabId);
      } catch {
        snapshot = undefined;
      }
      try {
        await tabCommands.closeTab(tabId);
      } catch (e) {
        console.error('suspend close failed', e);
        return;
      }
      const now = get().tabs[tabId];
      if (now) {
        const next = { ...now, suspended: true, hasWebview: false, loading: false };
        if (snapshot === undefined || snapshot === null) delete next.snapshot;
        else next.snapshot = snapshot;
        set({ tabs: { ...get().tabs, [tabId]: next } });
      }
      bumpStatCounter('tabsSuspended');
      if (get().activeTabId === tabId) get().applyLayout();
    },

    async suspendGroup(groupId) {
      await suspendInTurn(get().groupTabIds(groupId));
    },

    async suspendAllBackground() {
      const s = get();
      await suspendInTurn(s.tabOrder.filter((id) => id !== s.activeTabId));
    },

    setSuspendExempt(tabId, exempt) {
      get().patchTab(tabId, { suspendExempt: !!exempt });
    },

    setGroupSuspendExempt(groupId, exempt) {
      set((s) => (s.groups[groupId] ? { groups: { ...s.groups, [groupId]: { ...s.groups[groupId], suspendExempt: !!exempt } } } : {}));
    },

    async autoSuspendSweep() {
      if (!isDesktopShell()) return;
      const { suspendThresholdMin, memoryCeilingMb, suspendPinned } = settingsStore.getState();
      const start = get();
      const candidates = sweepCandidates(start, !!suspendPinned);
      const startedAt = Date.now();
      if (suspendThresholdMin > 0) {
        const idleBefore = startedAt - suspendThresholdMin * MINUTE_MS;
        await suspendUnlessActive(candidates.filter((id) => start.tabs[id].lastActiveAt < idleBefore));
      }
      if (!(memoryCeilingMb > 0)) return;
      let totalMb;
      try {
        totalMb = Number((await tabCommands.memoryStats())?.totalMb);
      } catch {
        return;
      }
      const count = tabsOverCeiling(totalMb, memoryCeilingMb);
      if (count === 0) return;
      const passed = new Set(candidates);
      const s = get();
      const oldestFirst = s.tabOrder
        .filter((id) => passed.has(id) && s.tabs[id])
        .sort((a, b) => s.tabs[a].lastActiveAt - s.tabs[b].lastActiveAt);
      await suspendUnlessActive(oldestFirst.slice(0, count));
    },

    async pollAudible() {
      if (!isDesktopShell()) return;
      const s = get();
      const targets = s.tabOrder.filter((id) => {
        const tab = s.tabs[id];
        return tab && tab.hasWebview && !tab.suspended && !isInternalUrl(tab.url);
      });
      const answers = await Promise.all(
        targets.map((id) =>
          tabCommands.evalInTabWithResult(id, AUDIBLE_SCRIPT).then(
            (v) => v === true,
            () => false,
          ),
        ),
      );
      const heard = new Map(targets.map((id, k) => [id, answers[k]]));
      const tabs = get().tabs;
      const changed = {};
      for (const [id, tab] of Object.entries(tabs)) {
        const audible = heard.get(id) ?? false;
        if (audible !== !!tab.audible) changed[id] = { ...tab, audible };
      }
      if (Object.keys(changed).length > 0) set({ tabs: { ...tabs, ...changed } });
    },
  };
}
