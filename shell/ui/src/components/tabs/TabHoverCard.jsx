// The card shown over a tab the pointer rests on: title and address, then
// what the chrome knows of the tab. It takes no input and counts as an
// overlay while shown, so the tab web views are hidden under it.
import { useEffect, useLayoutEffect, useState } from 'react';
import { createPortal } from 'react-dom';
import { useBrowserStore } from '../../state/browserStore/index.js';
import { uiStore } from '../../state/ui-store.js';
import { tabCommands } from '../../lib/tabs.js';
import { isDesktopShell } from '../../lib/shell-bridge.js';
import { childTabIds } from './tab-tree.js';
import { CARD_REDRAW_MS, CARD_WIDTH, hoverCardHeader, hoverCardPlacement, hoverCardRows, memoryFigure } from './hover-card.js';

const TONE = { good: 'var(--green)', warn: 'var(--amber)' };

function Card({ hover, tab }) {
  const tabs = useBrowserStore((s) => s.tabs);
  const tabOrder = useBrowserStore((s) => s.tabOrder);
  const [memory, setMemory] = useState(null);
  const [, setTick] = useState(0);

  useLayoutEffect(() => {
    uiStore.getState().pushOverlay();
    return () => uiStore.getState().popOverlay();
  }, []);

  useEffect(() => {
    const t = setInterval(() => setTick((n) => n + 1), CARD_REDRAW_MS);
    return () => clearInterval(t);
  }, []);

  // Fetched once each time the card is shown; a late answer for a card
  // gone or moved to another tab is dropped.
  useEffect(() => {
    let live = true;
    setMemory(null);
    if (isDesktopShell())
      memoryFigure(hover.tabId, tabs, tabCommands).then((m) => {
        if (live) setMemory(m);
      });
    return () => {
      live = false;
    };
  }, [hover]);

  const rows = hoverCardRows(tab, { memory, childCount: childTabIds(tabs, tabOrder, tab.id).length });
  const header = hoverCardHeader(tab);
  const at = hoverCardPlacement(hover.anchor, hover.side, window.innerWidth);
  return createPortal(
    <div
      data-role="tab-hover-card"
      className="pointer-events-none fixed z-[7000] flex flex-col gap-[6px] p-[12px]"
      style={{
        left: at.left,
        top: at.top,
        width: CARD_WIDTH,
        background: 'var(--b1)',
        border: '1px solid var(--bd)',
        borderRadius: 12,
        boxShadow: '0 12px 32px rgba(0,0,0,0.35)',
      }}
    >
      <div className="min-w-0">
        <div className="truncate text-[12px] font-medium" style={{ color: 'var(--t1)' }}>
          {header.title}
        </div>
        <div className="truncate font-mono text-[10px]" style={{ color: 'var(--t4)' }}>
          {header.address}
        </div>
      </div>
      {rows.map((r) => (
        <div key={r.label} data-role="hover-row" className="flex items-center justify-between gap-[8px] text-[11px]">
          <span style={{ color: 'var(--t3)' }}>{r.label}</span>
          <span className="min-w-0 truncate font-medium" style={{ color: TONE[r.tone] ?? 'var(--t1)' }}>
            {r.value}
          </span>
        </div>
      ))}
    </div>,
    document.body,
  );
}

export default function TabHoverCard({ hover }) {
  const tab = useBrowserStore((s) => (hover ? s.tabs[hover.tabId] : undefined));
  if (!hover || !tab) return null;
  return <Card hover={hover} tab={tab} />;
}
