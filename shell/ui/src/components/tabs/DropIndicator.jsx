// Where a drop would land: a 2 px bar beside the target tab (across the axis
// of the layout), or a ring around a group chip. Never hit-tested.
import { createPortal } from 'react-dom';
import { useDropTarget } from './drag.js';

// `drag` is the layout's useDragReorder; nothing shows outside a drag.
export default function DropIndicator({ drag, axis }) {
  const target = useDropTarget(drag);
  if (!target || !drag.drag) return null;
  const r = target.rect;
  let style;
  if (target.type === 'group') {
    style = {
      left: r.left - 2,
      top: r.top - 2,
      width: r.width + 4,
      height: r.height + 4,
      border: '2px solid var(--acc)',
      borderRadius: 9999,
    };
  } else if (axis === 'x') {
    style = { left: (target.before ? r.left : r.right) - 1, top: r.top, width: 2, height: r.height, background: 'var(--acc)', borderRadius: 2 };
  } else {
    style = { left: r.left, top: (target.before ? r.top : r.bottom) - 1, width: r.width, height: 2, background: 'var(--acc)', borderRadius: 2 };
  }
  return createPortal(
    <div
      data-role="drop-indicator"
      data-kind={target.type}
      className="pointer-events-none fixed z-[7000]"
      style={{ ...style, boxSizing: 'border-box' }}
    />,
    document.body,
  );
}
