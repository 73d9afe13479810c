// Position springs for the items of a tab layout (elements carrying
// data-flip-id inside the container): when the store's order or grouping
// changes, every item's box is read at once, before the new order is drawn,
// and after the commit each moved item springs from its old place to the new
// one. Nothing is measured on other changes, so a title change costs no
// layout reads.
import { useLayoutEffect, useRef } from 'react';
import { animate } from 'motion';
import { browserStore } from '../../state/browserStore/index.js';
import { POSITION_SPRING } from './use-tab-layout.js';

const reducedMotion = () => globalThis.matchMedia?.('(prefers-reduced-motion: reduce)').matches === true;

function boxes(container) {
  const out = new Map();
  if (!container) return out;
  for (const el of container.querySelectorAll('[data-flip-id]')) {
    const r = el.getBoundingClientRect();
    const parent = el.parentElement?.closest('[data-flip-id]')?.dataset.flipId ?? null;
    out.set(el.dataset.flipId, { x: r.left, y: r.top, parent });
  }
  return out;
}

const arrangement = (s) => [s.tabOrder, s.groups];

export function useReorderSpring(containerRef, draggingId) {
  const before = useRef(null);
  const dragging = useRef(draggingId);
  dragging.current = draggingId;

  useLayoutEffect(
    () =>
      browserStore.subscribe((s, prev) => {
        const [order, groups] = arrangement(s);
        const [oldOrder, oldGroups] = arrangement(prev);
        if (order === oldOrder && groups === oldGroups) return;
        if (before.current === null) before.current = boxes(containerRef.current);
      }),
    [containerRef],
  );

  useLayoutEffect(() => {
    const old = before.current;
    if (old === null) return;
    before.current = null;
    if (reducedMotion()) return;
    const now = boxes(containerRef.current);
    const delta = (id) => {
      const a = old.get(id);
      const b = now.get(id);
      return a && b ? { dx: a.x - b.x, dy: a.y - b.y } : { dx: 0, dy: 0 };
    };
    for (const [id, box] of now) {
      if (id === dragging.current || !old.has(id)) continue;
      let { dx, dy } = delta(id);
      // An item inside a moving group moves with it: only its own share springs.
      if (box.parent) {
        const p = delta(box.parent);
        dx -= p.dx;
        dy -= p.dy;
      }
      if (Math.abs(dx) < 0.5 && Math.abs(dy) < 0.5) continue;
      const el = containerRef.current.querySelector(`[data-flip-id="${CSS.escape(id)}"]`);
      if (el) animate(el, { x: [dx, 0], y: [dy, 0] }, POSITION_SPRING);
    }
  });
}
