// The chrome's pop-up menu: entries at a client point, kept inside the window,
// with separators, check marks, disabled and dangerous entries and one level
// of submenus. While shown it counts as an overlay, so the tab web views
// (native surfaces above the chrome) are hidden under it.
import { useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { uiStore } from '../../state/ui-store.js';
import { useEscapeToClose } from '../../lib/escape.js';
import { GROUP_COLORS } from './tab-menus.js';

const EDGE_PX = 8;

function Check() {
  return (
    <svg width="12" height="12" viewBox="0 0 12 12" fill="none" stroke="var(--acc)" strokeWidth="1.6" aria-hidden="true">
      <path d="M2.5 6.2l2.4 2.3 4.6-5" />
    </svg>
  );
}

// A 10 px circle in a group's colour.
export function GroupColorDot({ color }) {
  return (
    <span
      className="inline-block h-[10px] w-[10px] rounded-full"
      style={{ background: GROUP_COLORS[color] ?? GROUP_COLORS.indigo }}
    />
  );
}

function Entry({ item, onPick, onHover, owner }) {
  const colour = item.danger ? 'var(--red)' : item.disabled ? 'var(--t4)' : 'var(--t1)';
  return (
    <button
      type="button"
      role="menuitem"
      data-role="menu-item"
      aria-disabled={item.disabled ? 'true' : undefined}
      className={`flex w-full items-center gap-[10px] px-[12px] py-[6px] text-left text-[12.5px] ${item.disabled ? '' : 'hover:bg-[var(--b3)]'}`}
      style={{ color: colour, background: owner ? 'var(--b3)' : undefined }}
      onPointerEnter={onHover}
      onClick={() => onPick(item)}
    >
      {(item.icon !== undefined || item.dot) && (
        <span className="flex w-[14px] shrink-0 justify-center" style={{ color: 'var(--t3)' }}>
          {item.dot ? <GroupColorDot color={item.dot} /> : item.icon}
        </span>
      )}
      <span data-role="menu-label" className="min-w-0 flex-1 truncate">
        {item.label}
      </span>
      {item.checked && <Check />}
      {item.submenu && (
        <span aria-hidden="true" style={{ color: 'var(--t3)' }}>
          ›
        </span>
      )}
    </button>
  );
}

const MENU_STYLE = {
  background: 'var(--b2)',
  border: '1px solid var(--bd)',
  borderRadius: 12,
  boxShadow: '0 8px 24px rgba(0,0,0,0.12)',
};

export default function ContextMenu({ x, y, items, onClose }) {
  const ref = useRef(null);
  const [pos, setPos] = useState({ x, y });
  const [owner, setOwner] = useState(null);
  useEscapeToClose(true, onClose);

  useLayoutEffect(() => {
    // The used size, fractions included and the entering scale left out
    // (offsetWidth rounds, the bounding box is scaled while it animates).
    const el = ref.current;
    const style = el ? getComputedStyle(el) : null;
    const w = parseFloat(style?.width) || 0;
    const h = parseFloat(style?.height) || 0;
    setPos({
      x: Math.max(EDGE_PX, Math.min(x, window.innerWidth - w - EDGE_PX)),
      y: Math.max(EDGE_PX, Math.min(y, window.innerHeight - h - EDGE_PX)),
    });
  }, [x, y]);

  useLayoutEffect(() => {
    uiStore.getState().pushOverlay();
    const onPress = (e) => {
      if (!ref.current?.contains(e.target)) onClose();
    };
    const onBlur = () => onClose();
    window.addEventListener('pointerdown', onPress, true);
    window.addEventListener('blur', onBlur);
    return () => {
      window.removeEventListener('pointerdown', onPress, true);
      window.removeEventListener('blur', onBlur);
      uiStore.getState().popOverlay();
    };
  }, [onClose]);

  const pick = (item) => {
    if (item.disabled || item.submenu) return;
    item.onSelect?.();
    onClose();
  };

  return createPortal(
    <div
      ref={ref}
      role="menu"
      data-role="context-menu"
      className="fixed z-[8000] min-w-[190px] py-[6px] select-none"
      style={{ ...MENU_STYLE, left: pos.x, top: pos.y, animation: 'modalIn 0.12s cubic-bezier(.2,0,0,1)' }}
      onContextMenu={(e) => e.preventDefault()}
    >
      {items.map((item, i) => (
        <div key={`${i}:${item.label}`} className="relative">
          {item.separatorAbove && <div className="my-[4px] h-px" style={{ background: 'var(--bd2)' }} />}
          {item.custom !== undefined ? (
            <div className="p-[4px]">{item.custom}</div>
          ) : (
            <Entry item={item} owner={owner === i} onPick={pick} onHover={() => setOwner(item.submenu ? i : null)} />
          )}
          {owner === i && item.submenu && (
            <div
              role="menu"
              data-role="context-submenu"
              className="absolute top-0 z-[8001] min-w-[170px] py-[6px]"
              style={{ ...MENU_STYLE, left: 'calc(100% + 2px)' }}
            >
              {item.submenu.map((sub, j) => (
                <Entry key={`${j}:${sub.label}`} item={{ ...sub, submenu: undefined }} onPick={pick} onHover={() => {}} />
              ))}
            </div>
          )}
        </div>
      ))}
    </div>,
    document.body,
  );
}
