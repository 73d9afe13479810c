// The amber pill shown while the active tab's page has changed since the user
// last read it; it opens the changed passages and can be dismissed.
import { useCallback, useEffect, useRef, useState } from 'react';
import { browserStore, useBrowserStore } from '../../state/browserStore/index.js';
import { uiStore } from '../../state/ui-store.js';
import { useEscapeToClose } from '../../lib/escape.js';
import { ChangedPageIcon, CrossIcon } from './ToolbarIcons.jsx';

const HOUR_MS = 3_600_000;
const DAY_MS = 86_400_000;

// How long ago `t` (ms since the epoch) was, in the notice's words.
export function relativeReadTime(t, now = Date.now()) {
  const d = now - t;
  if (d < HOUR_MS) return 'earlier today';
  if (d < DAY_MS) return `${Math.max(1, Math.round(d / HOUR_MS))}h ago`;
  if (d < 30 * DAY_MS) return `${Math.max(1, Math.round(d / DAY_MS))}d ago`;
  return `${Math.round(d / (30 * DAY_MS))}mo ago`;
}

const count = (v) => (Number.isFinite(Number(v)) ? Number(v) : 0);

function Snippet({ snippet }) {
  const removed = typeof snippet?.removed === 'string' && snippet.removed !== '' ? snippet.removed : null;
  const added = typeof snippet?.added === 'string' && snippet.added !== '' ? snippet.added : null;
  return (
    <div className="rounded-[8px] p-[8px] text-[11px] leading-relaxed" style={{ color: 'var(--t2)', background: 'var(--b2)' }} data-role="change-snippet">
      <span style={{ color: 'var(--t4)' }}>{`…${snippet?.contextBefore ?? ''} `}</span>
      {removed !== null && <span style={{ color: 'var(--red)', textDecoration: 'line-through' }}>{removed}</span>}
      {removed !== null && added !== null && ' '}
      {added !== null && (
        <span className="font-medium" style={{ color: 'var(--green)' }}>
          {added}
        </span>
      )}
      <span style={{ color: 'var(--t4)' }}>{` ${snippet?.contextAfter ?? ''}…`}</span>
    </div>
  );
}

function PageChangesPopover({ changes }) {
  useEffect(() => {
    uiStore.getState().pushOverlay();
    return () => uiStore.getState().popOverlay();
  }, []);
  const snippets = Array.isArray(changes.snippets) ? changes.snippets : [];
  return (
    <div
      data-role="page-changes-popover"
      className="absolute right-0 flex flex-col gap-[8px] overflow-y-auto p-[12px] shadow-lg"
      style={{ top: 32, width: 384, maxHeight: 320, zIndex: 120, borderRadius: 12, border: '1px solid var(--bd)', background: 'var(--b1)' }}
    >
      <div className="text-[11px] font-semibold" style={{ color: 'var(--t2)' }}>
        {`Edited since you read it ${relativeReadTime(changes.previousReadAt)} · ${count(changes.removedWords)} words removed, ${count(changes.addedWords)} added`}
      </div>
      {snippets.map((s, i) => (
        <Snippet key={i} snippet={s} />
      ))}
    </div>
  );
}

function Notice({ tabId, changes }) {
  const box = useRef(null);
  const [open, setOpen] = useState(false);
  const close = useCallback(() => setOpen(false), []);
  useEscapeToClose(open, close);
  useEffect(() => {
    if (!open) return undefined;
    const outside = (e) => {
      if (!box.current?.contains(e.target)) setOpen(false);
    };
    window.addEventListener('mousedown', outside);
    return () => window.removeEventListener('mousedown', outside);
  }, [open]);
  const dismiss = () => {
    setOpen(false);
    browserStore.setState((s) => {
      const tab = s.tabs[tabId];
      if (!tab) return {};
      const next = { ...tab };
      delete next.pageChanges;
      return { tabs: { ...s.tabs, [tabId]: next } };
    });
  };
  return (
    <div ref={box} className="relative shrink-0" data-role="page-change-notice">
      <div
        className="flex h-[26px] items-center rounded-full text-[11px] font-semibold"
        style={{ background: 'var(--amber-light)', color: 'var(--amber)' }}
      >
        <button
          type="button"
          data-role="page-change-open"
          title={`This page was edited since you read it ${relativeReadTime(changes.previousReadAt)}. Click to see what changed.`}
          className="flex h-full items-center gap-[5px] pr-[4px] pl-[10px]"
          onClick={() => setOpen((v) => !v)}
        >
          <ChangedPageIcon />
          Changed since you read it
        </button>
        <button
          type="button"
          data-role="page-change-dismiss"
          aria-label="Dismiss page-change notice"
          title="Dismiss"
          className="flex h-full items-center pr-[8px] pl-[2px]"
          onClick={dismiss}
        >
          <CrossIcon size={10} />
        </button>
      </div>
      {open && <PageChangesPopover changes={changes} />}
    </div>
  );
}

export default function PageChangeNotice() {
  const tabId = useBrowserStore((s) => s.activeTabId);
  const changes = useBrowserStore((s) => s.tabs[s.activeTabId]?.pageChanges ?? null);
  if (tabId === null || !changes || typeof changes !== 'object') return null;
  // Keyed by tab: switching tabs closes the popover.
  return <Notice key={tabId} tabId={tabId} changes={changes} />;
}
