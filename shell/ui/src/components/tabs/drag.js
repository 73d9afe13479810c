// Dragging tabs and groups with plain pointer events along one axis ("x" in
// the strip, "y" in the vertical list), and applying a drop to the store.
import { useCallback, useEffect, useRef, useState } from 'react';
import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { browserStore } from '../../state/browserStore/index.js';

export const DRAG_THRESHOLD_PX = 5;
export const CROSS_AXIS_FACTOR = 0.25;

// The drop target at pointer (x, y): the first group chip containing the
// pointer, else the tab whose score |main - centre| + 0.25 |cross - centre|
// is lowest (the earlier one on a tie), else null.
export function hitTest(entries, x, y, axis, draggedId, excluded) {
  let best = null;
  let bestScore = Infinity;
  for (const { id, kind, rect } of entries) {
    if (id === draggedId || excluded?.has(id)) continue;
    if (kind === 'group') {
      if (x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom)
        return { type: 'group', groupId: id, rect };
      continue;
    }
    const main = axis === 'x' ? x : y;
    const cross = axis === 'x' ? y : x;
    const centre = axis === 'x' ? rect.left + rect.width / 2 : rect.top + rect.height / 2;
    const crossCentre = axis === 'x' ? rect.top + rect.height / 2 : rect.left + rect.width / 2;
    const score = Math.abs(main - centre) + CROSS_AXIS_FACTOR * Math.abs(cross - crossCentre);
    if (score < bestScore) {
      bestScore = score;
      best = { type: 'between', overId: id, before: main < centre, rect };
    }
  }
  return best;
}

// The tabs of a dragged group, which may not be its targets; null for a tab.
export function groupMemberSet(id, state = browserStore.getState()) {
  if (!state.groups[id]) return null;
  return new Set(state.tabOrder.filter((t) => state.tabs[t]?.groupId === id));
}

// A finished drag as one call of the store.
export function dropDraggedItem(draggedId, target, store = browserStore) {
  if (!target) return;
  const s = store.getState();
  const isGroup = !!s.groups[draggedId];
  if (target.type === 'group') {
    if (!isGroup) s.moveTabToGroup(draggedId, target.groupId);
    return;
  }
  if (target.type !== 'between') return;
  const moving = isGroup ? groupMemberSet(draggedId, s) : new Set([draggedId]);
  const reference = s.tabOrder.filter((id) => !moving.has(id));
  let i = reference.indexOf(target.overId);
  if (i < 0) return;
  if (!target.before) i += 1;
  if (isGroup) s.moveGroup(draggedId, i);
  else s.reorderTab(draggedId, i);
}

const sameTarget = (a, b) =>
  a === b ||
  (!!a &&
    !!b &&
    a.type === b.type &&
    a.groupId === b.groupId &&
    a.overId === b.overId &&
    a.before === b.before &&
    a.rect.left === b.rect.left &&
    a.rect.top === b.rect.top);

function rectOf(el) {
  const r = el.getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
}

// The current drop target of a layout's drag, for the indicator alone.
export function useDropTarget(drag) {
  return useStore(drag.targetStore, (s) => s.target);
}

// The pointer machinery shared by both tab layouts. The layout re-renders only
// when a drag starts or ends; a new target re-renders the indicator alone.
// Item boxes are read once per drag, and again after any scroll, resize or
// change of the store.
export function useDragReorder(axis, onDrop, exclude) {
  const registry = useRef(new Map());
  const refCallbacks = useRef(new Map());
  const pending = useRef(null);
  const dragRef = useRef(null);
  const targetRef = useRef(null);
  const justDragged = useRef(false);
  const handlers = useRef({ onDrop, exclude });
  handlers.current = { onDrop, exclude };
  const [drag, setDrag] = useState(null);
  const [targetStore] = useState(() => createStore(() => ({ target: null })));
  const boxes = useRef(null);
  const setTarget = (target) => targetStore.setState({ target });

  const register = useCallback((id, kind) => {
    const key = `${kind}:${id}`;
    let fn = refCallbacks.current.get(key);
    if (!fn) {
      fn = (el) => {
        if (el) registry.current.set(id, { element: el, kind });
        else if (registry.current.get(id)?.kind === kind) registry.current.delete(id);
      };
      refCallbacks.current.set(key, fn);
    }
    return fn;
  }, []);

  const onPointerDown = useCallback((e, id) => {
    if (e.button !== 0) return;
    pending.current = { id, startX: e.clientX, startY: e.clientY };
    // Captured, the release still reaches us when it happens outside the window.
    try {
      e.currentTarget?.setPointerCapture?.(e.pointerId);
    } catch {
      // A pointer that is already gone: the release clears the press.
    }
  }, []);

  useEffect(() => {
    const reset = () => {
      pending.current = null;
      dragRef.current = null;
      targetRef.current = null;
      boxes.current = null;
      setDrag(null);
      setTarget(null);
    };
    const measure = () => {
      const entries = [];
      for (const [id, { element, kind }] of registry.current) entries.push({ id, kind, rect: rectOf(element) });
      return entries;
    };
    const forgetBoxes = () => {
      boxes.current = null;
    };
    const onMove = (e) => {
      const press = pending.current;
      if (!press) return;
      if (!dragRef.current) {
        const dx = e.clientX - press.startX;
        const dy = e.clientY - press.startY;
        if (Math.sqrt(dx * dx + dy * dy) <= DRAG_THRESHOLD_PX) return;
        dragRef.current = { id: press.id, pointerX: e.clientX, pointerY: e.clientY };
        setDrag(dragRef.current);
      }
      dragRef.current.pointerX = e.clientX;
      dragRef.current.pointerY = e.clientY;
      e.preventDefault();
      boxes.current ??= measure();
      const entries = boxes.current;
      const excluded = handlers.current.exclude?.(dragRef.current.id) ?? null;
      const next = hitTest(entries, e.clientX, e.clientY, axis, dragRef.current.id, excluded);
      if (!sameTarget(next, targetRef.current)) {
        targetRef.current = next;
        setTarget(next);
      }
    };
    const onUp = () => {
      const dragged = dragRef.current;
      const last = targetRef.current;
      reset();
      if (!dragged) return;
      justDragged.current = true;
      setTimeout(() => {
        justDragged.current = false;
      }, 0);
      handlers.current.onDrop?.(dragged.id, last);
    };
    const onCancel = () => reset();
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
    window.addEventListener('pointercancel', onCancel);
    window.addEventListener('scroll', forgetBoxes, true);
    window.addEventListener('resize', forgetBoxes);
    // A tab that changes while dragging (a title, a new tab) may move the others.
    const stopWatching = browserStore.subscribe(forgetBoxes);
    return () => {
      stopWatching();
      window.removeEventListener('scroll', forgetBoxes, true);
      window.removeEventListener('resize', forgetBoxes);
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
      window.removeEventListener('pointercancel', onCancel);
    };
  }, [axis]);

  const wasDrag = useCallback(() => justDragged.current, []);
  return { register, onPointerDown, drag, targetStore, wasDrag };
}
