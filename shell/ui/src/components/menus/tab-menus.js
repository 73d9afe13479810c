// The menus of a tab and of a tab group, built from the store as it stands
// when the menu opens.
import { MAX_EXTRA_PANES, browserStore, isEngineViewUrl, isInternalUrl } from '../../state/browserStore/index.js';
import { ACCENTS, ACCENT_COLORS } from '../../lib/theme.js';
import { descendantTabIds } from '../tabs/tab-tree.js';

export const GROUP_COLORS = ACCENT_COLORS;

const capitalised = (name) => name.charAt(0).toUpperCase() + name.slice(1);

export function tabMenuItems(tabId, store = browserStore) {
  const s = store.getState();
  const tab = s.tabs[tabId];
  if (!tab) return [];
  const groups = Object.values(s.groups);
  const descendants = descendantTabIds(s.tabs, s.tabOrder, tabId);
  const inPane = tabId === s.splitTabId || s.extraPaneIds.includes(tabId);
  const panes = 1 + (s.splitTabId ? 1 : 0) + s.extraPaneIds.length;
  const moveTo = groups.map((g) => ({
    label: g.name,
    dot: g.color,
    checked: tab.groupId === g.id,
    onSelect: () => s.moveTabToGroup(tabId, g.id),
  }));
  moveTo.push({ label: 'New group', separatorAbove: groups.length > 0, onSelect: () => s.createGroup([tabId]) });
  if (tab.groupId) moveTo.push({ label: 'Remove from group', onSelect: () => s.moveTabToGroup(tabId, null) });
  const items = [
    { label: 'New tab to the right', onSelect: () => s.openTab({ afterTabId: tabId, groupId: tab.groupId }) },
    { label: 'Duplicate tab', onSelect: () => s.duplicateTab(tabId) },
    { label: tab.pinned ? 'Unpin tab' : 'Pin tab', separatorAbove: true, onSelect: () => s.setPinned(tabId, !tab.pinned) },
    {
      label: tab.muted ? 'Unmute tab' : 'Mute tab',
      disabled: !tab.hasWebview,
      onSelect: () => s.setMuted(tabId, !tab.muted),
    },
    { label: 'Suspend tab', disabled: !tab.hasWebview, onSelect: () => s.suspendTab(tabId) },
    {
      label: 'Never suspend this tab',
      checked: !!tab.suspendExempt,
      onSelect: () => s.setSuspendExempt(tabId, !tab.suspendExempt),
    },
    { label: 'Move to group', disabled: !!tab.pinned, submenu: moveTo },
    { label: 'Move tab to new window', onSelect: () => s.moveTabsToNewWindow([tabId]) },
  ];
  if (!isInternalUrl(tab.url) && tabId !== s.activeTabId)
    items.push(
      inPane
        ? { label: 'Remove from parallel view', onSelect: () => s.removePane(tabId) }
        : { label: 'Add to parallel view', disabled: panes >= 2 + MAX_EXTRA_PANES, onSelect: () => s.addPane(tabId) },
    );
  items.push(
    {
      label: 'Reload',
      separatorAbove: true,
      disabled: !tab.hasWebview && !isEngineViewUrl(tab.url),
      onSelect: () => s.reloadTab(tabId),
    },
    { label: 'Close tab', danger: true, separatorAbove: true, onSelect: () => s.closeTab(tabId) },
  );
  if (descendants.length > 0)
    items.push({
      label: `Close tab and children (${descendants.length + 1})`,
      danger: true,
      onSelect: () => {
        for (const id of [...descendants].reverse()) store.getState().closeTab(id);
        store.getState().closeTab(tabId);
      },
    });
  items.push({
    label: 'Close other tabs',
    danger: true,
    disabled: s.tabOrder.length < 2,
    onSelect: () => s.closeOtherTabs(tabId),
  });
  return items;
}

export function groupMenuItems(groupId, rename, store = browserStore) {
  const s = store.getState();
  const group = s.groups[groupId];
  if (!group) return [];
  const members = s.groupTabIds(groupId);
  return [
    { label: group.pinned ? 'Unpin group' : 'Pin group', onSelect: () => s.togglePinGroup(groupId) },
    { label: 'Rename group', onSelect: rename },
    {
      label: 'Color',
      submenu: ACCENTS.map((c) => ({
        label: capitalised(c),
        dot: c,
        checked: group.color === c,
        onSelect: () => s.setGroupColor(groupId, c),
      })),
    },
    {
      label: 'New tab in group',
      onSelect: () => s.openTab({ groupId, afterTabId: members[members.length - 1] }),
    },
    {
      label: group.collapsed ? 'Expand group' : 'Collapse group',
      separatorAbove: true,
      onSelect: () => s.toggleGroupCollapsed(groupId),
    },
    { label: 'Mute all tabs', onSelect: () => s.muteGroup(groupId, true) },
    { label: 'Unmute all tabs', onSelect: () => s.muteGroup(groupId, false) },
    { label: 'Suspend all tabs', onSelect: () => s.suspendGroup(groupId) },
    {
      label: 'Never suspend tabs',
      checked: !!group.suspendExempt,
      onSelect: () => s.setGroupSuspendExempt(groupId, !group.suspendExempt),
    },
    { label: 'Move group to new window', onSelect: () => s.moveTabsToNewWindow(members) },
    { label: 'Ungroup', separatorAbove: true, onSelect: () => s.ungroup(groupId) },
    { label: `Close group (${members.length})`, danger: true, onSelect: () => s.closeGroup(groupId) },
  ];
}
