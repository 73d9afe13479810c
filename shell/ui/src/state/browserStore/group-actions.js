// The store's group actions. A group's tabs stand together in the order; a
// group without tabs is removed by the tab actions that empty it.
import { ACCENTS, isAccent } from '../../lib/theme.js';
import { clampIndex, groupMembers, leadingPinnedCount, pinnedZoneLength, without, withoutEmptyGroup } from './order.js';
import { newId } from './tab-actions.js';

export const DEFAULT_GROUP_NAME = 'Group';

// The colour of a new group: the first accent no group uses, else by count.
export function nextGroupColor(groups) {
  const used = new Set(Object.values(groups).map((g) => g.color));
  return ACCENTS.find((a) => !used.has(a)) ?? ACCENTS[Object.keys(groups).length % ACCENTS.length];
}

export function groupActions(set, get) {
  const patchGroup = (groupId, patch) =>
    set((s) => (s.groups[groupId] ? { groups: { ...s.groups, [groupId]: { ...s.groups[groupId], ...patch } } } : {}));

  return {
    groupTabIds(groupId) {
      const s = get();
      return groupMembers(s.tabOrder, s.tabs, groupId);
    },

    createGroup(tabIds, name, color) {
      const s = get();
      const id = newId('group');
      const wanted = new Set((Array.isArray(tabIds) ? tabIds : []).filter((t) => s.tabs[t] && !s.tabs[t].pinned));
      const members = s.tabOrder.filter((t) => wanted.has(t));
      if (members.length === 0) return id;
      // Every tab before the first member is a non-member, so the run stands there.
      const at = s.tabOrder.indexOf(members[0]);
      const order = without(s.tabOrder, members);
      order.splice(at, 0, ...members);
      const tabs = { ...s.tabs };
      for (const t of members) tabs[t] = { ...tabs[t], groupId: id };
      const group = {
        id,
        name: typeof name === 'string' && name !== '' ? name : DEFAULT_GROUP_NAME,
        color: isAccent(color) ? color : nextGroupColor(s.groups),
        collapsed: false,
      };
      set({ tabs, tabOrder: order, groups: { ...s.groups, [id]: group } });
      return id;
    },

    renameGroup(groupId, name) {
      if (typeof name === 'string') patchGroup(groupId, { name });
    },

    setGroupColor(groupId, color) {
      if (isAccent(color)) patchGroup(groupId, { color });
    },

    toggleGroupCollapsed(groupId) {
      const s = get();
      const group = s.groups[groupId];
      if (!group) return;
      const collapsed = !group.collapsed;
      set({ groups: { ...s.groups, [groupId]: { ...group, collapsed } } });
      if (!collapsed || s.tabs[s.activeTabId]?.groupId !== groupId) return;
      const outside = s.tabOrder.find((id) => s.tabs[id] && s.tabs[id].groupId !== groupId);
      if (outside) get().activateTab(outside);
    },

    togglePinGroup(groupId) {
      const s = get();
      const group = s.groups[groupId];
      if (!group) return;
      if (group.pinned) {
        set({ groups: { ...s.groups, [groupId]: { ...group, pinned: false } } });
        return;
      }
      const members = groupMembers(s.tabOrder, s.tabs, groupId);
      const order = without(s.tabOrder, members);
      order.splice(leadingPinnedCount(order, s.tabs), 0, ...members);
      set({ tabOrder: order, groups: { ...s.groups, [groupId]: { ...group, pinned: true, collapsed: true } } });
    },

    ungroup(groupId) {
      const s = get();
      if (!s.groups[groupId]) return;
      const tabs = { ...s.tabs };
      for (const id of groupMembers(s.tabOrder, s.tabs, groupId)) tabs[id] = { ...tabs[id], groupId: null };
      const groups = { ...s.groups };
      delete groups[groupId];
      set({ tabs, groups });
    },

    closeGroup(groupId) {
      for (const id of get().groupTabIds(groupId)) get().closeTab(id);
    },

    muteGroup(groupId, muted) {
      for (const id of get().groupTabIds(groupId)) get().setMuted(id, muted);
    },

    moveTabToGroup(tabId, groupId) {
      const s = get();
      const tab = s.tabs[tabId];
      if (!tab || tab.pinned) return;
      const order = s.tabOrder.filter((id) => id !== tabId);
      let target = null;
      if (groupId) {
        const members = groupMembers(order, s.tabs, groupId);
        if (members.length === 0) return;
        order.splice(order.indexOf(members[members.length - 1]) + 1, 0, tabId);
        target = groupId;
      } else {
        order.push(tabId);
      }
      const tabs = { ...s.tabs, [tabId]: { ...tab, groupId: target } };
      const groups = tab.groupId === target ? s.groups : withoutEmptyGroup(s.groups, tabs, tab.groupId);
      set({ tabs, tabOrder: order, groups });
      get().applyLayout();
    },

    // `index` counts positions in the order without the group's tabs.
    moveGroup(groupId, index) {
      const s = get();
      const group = s.groups[groupId];
      if (!group || group.pinned) return;
      const members = groupMembers(s.tabOrder, s.tabs, groupId);
      if (members.length === 0) return;
      const order = without(s.tabOrder, members);
      const zone = pinnedZoneLength(order, s.tabs, s.groups);
      let at = Math.max(clampIndex(index, order.length), zone);
      const before = s.tabs[order[at - 1]]?.groupId ?? null;
      const after = s.tabs[order[at]]?.groupId ?? null;
      if (before !== null && before === after) {
        // Never inside another group: to its nearer end, the far end on a tie.
        const start = order.findIndex((id) => s.tabs[id]?.groupId === before);
        let end = start;
        while (end < order.length && s.tabs[order[end]]?.groupId === before) end += 1;
        at = Math.max(at - start < end - at ? start : end, zone);
      }
      order.splice(at, 0, ...members);
      set({ tabOrder: order });
      get().applyLayout();
    },
  };
}
