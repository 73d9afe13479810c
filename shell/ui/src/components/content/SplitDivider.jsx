// The strip between the two panes of a split: dragged, it sets the share of
// the left pane; its pill swaps the sides, chooses the right pane or ends the
// split. It shows only for a split of two web pages.
import { useCallback, useEffect, useRef, useState } from 'react';
import { SPLIT_GAP, browserStore, useBrowserStore } from '../../state/browserStore/index.js';
import { uiStore } from '../../state/ui-store.js';
import { hostOf, isInternalUrl } from '../../lib/address.js';
import { CrossIcon, PaneChoiceIcon, SwapIcon } from '../toolbar/ToolbarIcons.jsx';
import TabRowFavicon from './TabRowFavicon.jsx';

// Below the pill of three buttons, which starts 8 px down the strip.
const CHOOSER_TOP = 104;

// Whether the divider shows for the state.
export function dividerShown(s) {
  if (!s.splitTabId || !s.contentRect || s.extraPaneIds.length > 0) return false;
  const active = s.tabs[s.activeTabId];
  const split = s.tabs[s.splitTabId];
  return !!active && !!split && !isInternalUrl(active.url) && !isInternalUrl(split.url);
}

// Tabs that can go to the right pane, in strip order.
export function paneCandidates(s) {
  return s.tabOrder.filter((id) => {
    const tab = s.tabs[id];
    return tab && id !== s.activeTabId && id !== s.splitTabId && !isInternalUrl(tab.url);
  });
}

function PillButton({ label, role, onClick, children }) {
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      data-role={role}
      className="flex h-[24px] w-[24px] items-center justify-center rounded-full hover:bg-[var(--b3)]"
      style={{ color: 'var(--t2)' }}
      // The pill sits on the drag handle: a press here is a click, not a drag.
      onPointerDown={(e) => e.stopPropagation()}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

function PaneChooser({ onClose }) {
  const tabs = useBrowserStore((s) => s.tabs);
  const ids = useBrowserStore((s) => paneCandidates(s).join('\n'));
  useEffect(() => {
    uiStore.getState().pushOverlay();
    return () => uiStore.getState().popOverlay();
  }, []);
  const candidates = ids === '' ? [] : ids.split('\n');
  // Inside the drag handle: a press here never starts a drag.
  return (
    <div onPointerDown={(e) => e.stopPropagation()} style={{ cursor: 'default' }}>
      <div className="fixed inset-0" style={{ zIndex: 110 }} data-role="pane-chooser-backdrop" onMouseDown={onClose} />
      <div
        data-role="pane-chooser"
        className="absolute overflow-y-auto p-[6px]"
        style={{
          zIndex: 112,
          top: CHOOSER_TOP,
          left: SPLIT_GAP / 2,
          transform: 'translateX(-50%)',
          minWidth: 250,
          maxHeight: 340,
          background: 'var(--b2)',
          border: '1px solid var(--bd)',
          borderRadius: 12,
          boxShadow: '0 8px 24px rgba(0,0,0,0.14)',
        }}
      >
        <div className="px-[8px] pt-[4px] pb-[6px] font-mono text-[10px] uppercase" style={{ letterSpacing: '0.2em', color: 'var(--t4)' }}>
          Show on the right
        </div>
        {candidates.length === 0 && (
          <div className="px-[8px] py-[6px] text-[12px]" style={{ color: 'var(--t3)' }} data-role="pane-chooser-empty">
            Open another tab to place it here.
          </div>
        )}
        {candidates.map((id) => {
          const tab = tabs[id];
          return (
            <button
              key={id}
              type="button"
              data-role="pane-candidate"
              data-tab-id={id}
              className="flex w-full items-center gap-[10px] rounded-[8px] px-[8px] py-[6px] text-left hover:bg-[var(--b3)]"
              onClick={() => {
                browserStore.getState().setSplitTab(id);
                onClose();
              }}
            >
              <TabRowFavicon favicon={tab.favicon} />
              <span className="min-w-0 flex-1">
                <span className="block truncate text-[12.5px]" style={{ color: 'var(--t1)' }}>
                  {tab.title || hostOf(tab.url)}
                </span>
                <span className="block truncate font-mono text-[10.5px]" style={{ color: 'var(--t4)' }}>
                  {hostOf(tab.url)}
                </span>
              </span>
            </button>
          );
        })}
      </div>
    </div>
  );
}

function DividerStrip() {
  const width = useBrowserStore((s) => s.contentRect.width);
  const ratio = useBrowserStore((s) => s.splitRatio);
  const [choosing, setChoosing] = useState(false);
  const closeChooser = useCallback(() => setChoosing(false), []);
  // The end of the drag in progress, if any. The window's listeners go on in
  // the press itself, so not even the first moves of a quick drag are lost.
  const endDrag = useRef(null);
  useEffect(() => () => endDrag.current?.(), []);

  const startDrag = (e) => {
    e.preventDefault();
    endDrag.current?.();
    const move = (ev) => {
      const rect = browserStore.getState().contentRect;
      if (rect && rect.width > 0) browserStore.getState().setSplitRatio((ev.clientX - rect.x) / rect.width);
    };
    const end = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', end);
      window.removeEventListener('pointercancel', end);
      document.body.style.cursor = '';
      endDrag.current = null;
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', end);
    window.addEventListener('pointercancel', end);
    document.body.style.cursor = 'col-resize';
    endDrag.current = end;
  };

  return (
    <div
      data-role="split-divider"
      title="Drag to resize"
      className="absolute top-0 h-full"
      style={{
        left: Math.round((width - SPLIT_GAP) * ratio),
        width: SPLIT_GAP,
        zIndex: 111,
        background: 'var(--b1)',
        cursor: 'col-resize',
        touchAction: 'none',
      }}
      onPointerDown={startDrag}
    >
      <div className="absolute top-0 h-full" style={{ left: SPLIT_GAP / 2 - 0.5, width: 1, background: 'var(--bd)' }} />
      <div
        className="absolute flex flex-col items-center gap-[2px] rounded-full p-[3px]"
        style={{ top: 8, left: SPLIT_GAP / 2, transform: 'translateX(-50%)', background: 'var(--b2)', border: '1px solid var(--bd)', cursor: 'default' }}
      >
        <PillButton label="Swap sides" role="split-swap" onClick={() => browserStore.getState().swapSplit()}>
          <SwapIcon />
        </PillButton>
        <PillButton label="Choose the right pane" role="split-choose" onClick={() => setChoosing((v) => !v)}>
          <PaneChoiceIcon />
        </PillButton>
        <PillButton label="Exit split view" role="split-exit" onClick={() => browserStore.getState().setSplitTab(null)}>
          <CrossIcon />
        </PillButton>
      </div>
      {choosing && <PaneChooser onClose={closeChooser} />}
    </div>
  );
}

export default function SplitDivider() {
  const shown = useBrowserStore(dividerShown);
  return shown ? <DividerStrip /> : null;
}
