// What both tab layouts share: the store's tabs by their own subscriptions,
// the segments, the drag machinery, the open menu and the group being renamed,
// and handlers that keep one identity for the layout's life (so a change of
// one tab re-renders only that tab's row).
import { useCallback, useMemo, useState } from 'react';
import { browserStore, useBrowserStore } from '../../state/browserStore/index.js';
import { groupMenuItems, tabMenuItems } from '../menus/tab-menus.js';
import { dropDraggedItem, groupMemberSet, useDragReorder } from './drag.js';
import { tabSegments } from './tab-segments.js';
import { useTabHover } from './use-tab-hover.js';

export const DEFAULT_GROUP_NAME = 'Group';
export const POSITION_SPRING = { type: 'spring', stiffness: 650, damping: 45 };

// The attributes and handlers every tab row carries, in both layouts.
export function tabRowProps(tab, active, register, handlers) {
  return {
    ref: register,
    'data-flip-id': tab.id,
    'data-role': 'tab',
    'data-tab-id': tab.id,
    'data-active': active ? 'true' : 'false',
    title: tab.title,
    onPointerDown: (e) => handlers.pointerDownTab(e, tab),
    onMouseDown: handlers.mouseDown,
    onClick: () => handlers.activate(tab.id),
    onAuxClick: (e) => handlers.auxClick(e, tab.id),
    onContextMenu: (e) => handlers.tabMenu(e, tab.id),
    onPointerEnter: (e) => handlers.hoverEnter(e, tab.id),
    onPointerLeave: handlers.hoverLeave,
  };
}

export function useTabLayout(axis) {
  const tabs = useBrowserStore((s) => s.tabs);
  const tabOrder = useBrowserStore((s) => s.tabOrder);
  const groups = useBrowserStore((s) => s.groups);
  const activeTabId = useBrowserStore((s) => s.activeTabId);
  const [menu, setMenu] = useState(null);
  const [renamingGroupId, setRenamingGroupId] = useState(null);
  const drop = useCallback((id, target) => dropDraggedItem(id, target), []);
  const exclude = useCallback((id) => groupMemberSet(id), []);
  const drag = useDragReorder(axis, drop, exclude);
  const { wasDrag, onPointerDown } = drag;
  const segments = useMemo(() => tabSegments(tabOrder, tabs, groups), [tabOrder, tabs, groups]);
  const closeMenu = useCallback(() => setMenu(null), []);
  const hover = useTabHover();
  const { enter: hoverStart, leave: hoverEnd } = hover;
  const hoverSide = axis === 'y' ? 'right' : 'below';

  const handlers = useMemo(() => {
    const store = () => browserStore.getState();
    const startRename = (groupId) => setRenamingGroupId(groupId);
    return {
      pointerDownTab(e, tab) {
        if (!tab.pinned) onPointerDown(e, tab.id);
      },
      activate(tabId) {
        if (!wasDrag()) store().activateTab(tabId);
      },
      close(tabId) {
        store().closeTab(tabId);
      },
      mute(tabId) {
        store().setMuted(tabId, true);
      },
      mouseDown(e) {
        // No autoscroll from the middle button over a tab.
        if (e.button === 1) e.preventDefault();
      },
      auxClick(e, tabId) {
        if (e.button !== 1) return;
        e.preventDefault();
        store().closeTab(tabId);
      },
      tabMenu(e, tabId) {
        e.preventDefault();
        setMenu({ x: e.clientX, y: e.clientY, items: tabMenuItems(tabId) });
      },
      pointerDownGroup(e, group) {
        if (!group.pinned) onPointerDown(e, group.id);
      },
      toggleGroup(groupId) {
        if (!wasDrag()) store().toggleGroupCollapsed(groupId);
      },
      groupMenu(e, groupId) {
        e.preventDefault();
        setMenu({ x: e.clientX, y: e.clientY, items: groupMenuItems(groupId, () => startRename(groupId)) });
      },
      commitRename(groupId, text) {
        const name = String(text ?? '').trim();
        store().renameGroup(groupId, name === '' ? DEFAULT_GROUP_NAME : name);
        setRenamingGroupId(null);
      },
      cancelRename() {
        setRenamingGroupId(null);
      },
      hoverEnter(e, tabId) {
        hoverStart(tabId, e.currentTarget, hoverSide);
      },
      hoverLeave() {
        hoverEnd();
      },
      startRename,
    };
  }, [wasDrag, onPointerDown, hoverStart, hoverEnd, hoverSide]);

  return {
    tabs,
    tabOrder,
    groups,
    activeTabId,
    segments,
    drag,
    menu,
    closeMenu,
    renamingGroupId,
    handlers,
    hover: hover.shown,
  };
}
