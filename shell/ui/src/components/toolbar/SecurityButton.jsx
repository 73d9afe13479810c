// The shield beside Home in the tab strip: its colour and tooltip give the
// verdict on the active tab's address, and a click opens the list of checks
// with the number of requests the built-in blocker stopped this session.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { useBrowserStore } from '../../state/browserStore/index.js';
import { uiStore } from '../../state/ui-store.js';
import { invoke, isDesktopShell } from '../../lib/shell-bridge.js';
import { useEscapeToClose } from '../../lib/escape.js';
import { VERDICT_COLORS, VERDICT_LABELS, assessPageSecurity } from '../../lib/page-security.js';

const POPOVER_WIDTH = 330;
const EDGE = 8;

function Shield({ size = 16, alert }) {
  return (
    <svg width={size} height={size} viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.4" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      <path d="M8 1.8l5 1.9v3.9c0 3.1-2.1 5.6-5 6.6-2.9-1-5-3.5-5-6.6V3.7z" />
      {alert ? <path d="M8 5v3.4M8 10.6v.1" /> : <path d="M5.7 8l1.6 1.6 3-3.2" />}
    </svg>
  );
}

function CheckMark({ ok }) {
  return ok ? (
    <svg width="14" height="14" viewBox="0 0 14 14" fill="none" stroke="var(--green)" strokeWidth="1.6" aria-hidden="true">
      <path d="M3 7.3l2.6 2.5L11 4.2" />
    </svg>
  ) : (
    <svg width="14" height="14" viewBox="0 0 14 14" fill="none" stroke="var(--red)" strokeWidth="1.4" aria-hidden="true">
      <circle cx="7" cy="7" r="5.5" />
      <path d="M7 4v3.5M7 9.8v.1" strokeLinecap="round" />
    </svg>
  );
}

function CheckLine({ ok, label, detail }) {
  return (
    <div className="flex gap-[10px] px-[14px] py-[7px]" data-role="security-check" data-ok={ok ? 'true' : 'false'}>
      <span className="mt-[2px] shrink-0">
        <CheckMark ok={ok} />
      </span>
      <div className="min-w-0">
        <div className="text-[12px] font-medium" style={{ color: 'var(--t1)' }}>
          {label}
        </div>
        <div className="text-[11.5px]" style={{ color: 'var(--t3)' }}>
          {detail}
        </div>
      </div>
    </div>
  );
}

// The popover's place under the button, kept inside the window.
export function popoverPlacement(button, innerWidth, innerHeight) {
  const top = button.bottom + 8;
  const left = Math.min(Math.max(button.left - 8, EDGE), innerWidth - POPOVER_WIDTH - EDGE);
  return { top, left, width: POPOVER_WIDTH, maxHeight: Math.max(180, innerHeight - top - EDGE) };
}

export default function SecurityButton() {
  const button = useRef(null);
  const popover = useRef(null);
  const activeTabId = useBrowserStore((s) => s.activeTabId);
  const url = useBrowserStore((s) => s.tabs[s.activeTabId]?.url ?? '');
  const report = useMemo(() => assessPageSecurity(url), [url]);
  const [open, setOpen] = useState(false);
  const [place, setPlace] = useState(null);
  const [blocked, setBlocked] = useState(null);
  const close = useCallback(() => setOpen(false), []);
  useEscapeToClose(open, close);

  // A new page or another tab closes the popover.
  useEffect(() => setOpen(false), [activeTabId, url]);

  useLayoutEffect(() => {
    if (!open || !button.current) return;
    setPlace(popoverPlacement(button.current.getBoundingClientRect(), window.innerWidth, window.innerHeight));
  }, [open]);

  useEffect(() => {
    if (!open) return undefined;
    uiStore.getState().pushOverlay();
    let alive = true;
    setBlocked(null);
    if (isDesktopShell())
      invoke('blocked_tracker_count', {})
        .then((n) => {
          if (alive && Number.isFinite(n)) setBlocked(n);
        })
        .catch(() => {});
    const onPress = (e) => {
      if (!popover.current?.contains(e.target) && !button.current?.contains(e.target)) setOpen(false);
    };
    window.addEventListener('pointerdown', onPress, true);
    return () => {
      alive = false;
      window.removeEventListener('pointerdown', onPress, true);
      uiStore.getState().popOverlay();
    };
  }, [open]);

  const colour = VERDICT_COLORS[report.verdict];
  const alert = report.verdict === 'warning' || report.verdict === 'insecure';
  const label = `Page security: ${VERDICT_LABELS[report.verdict]}`;

  return (
    <>
      <button
        ref={button}
        type="button"
        aria-label={label}
        title={label}
        data-role="security-button"
        data-verdict={report.verdict}
        onClick={() => setOpen((v) => !v)}
        className="mb-[4px] mr-[4px] flex h-[28px] w-[28px] shrink-0 items-center justify-center rounded-[8px] hover:bg-[var(--b3)]"
        style={{ color: colour }}
      >
        <Shield alert={alert} />
      </button>
      {open &&
        place &&
        createPortal(
          <div
            ref={popover}
            data-role="security-popover"
            className="fixed z-[8500] flex select-none flex-col overflow-hidden"
            style={{
              ...place,
              background: 'var(--b1)',
              border: '1px solid var(--bd)',
              borderRadius: 14,
              boxShadow: '0 12px 32px rgba(0,0,0,0.22)',
              animation: 'secPopIn 0.16s cubic-bezier(.2,0,0,1) both',
            }}
          >
            <div className="flex items-center gap-[10px] px-[14px] py-[12px]" style={{ borderBottom: '1px solid var(--bd)' }}>
              <span
                className="flex h-[26px] w-[26px] shrink-0 items-center justify-center rounded-full"
                style={{ color: colour, background: `color-mix(in srgb, ${colour} 14%, transparent)` }}
              >
                <Shield alert={alert} size={15} />
              </span>
              <div className="min-w-0">
                <div data-role="security-headline" className="text-[13px] font-semibold" style={{ color: 'var(--t1)' }}>
                  {report.headline}
                </div>
                <div className="truncate font-mono text-[11.5px]" style={{ color: 'var(--t3)' }}>
                  {report.host}
                </div>
              </div>
            </div>
            <div className="min-h-0 flex-1 overflow-y-auto py-[4px]">
              {report.checks.map((c) => (
                <CheckLine key={c.label} {...c} />
              ))}
              {blocked !== null && report.verdict !== 'internal' && (
                <CheckLine
                  ok
                  label="Ads and trackers blocked"
                  detail={`${blocked.toLocaleString()} requests stopped by the built-in blocker this session.`}
                />
              )}
            </div>
            <div className="px-[14px] py-[8px] text-[10.5px]" style={{ color: 'var(--t4)', background: 'var(--b2)', borderTop: '1px solid var(--bd)' }}>
              Checks run on your device. The address is never sent to any service.
            </div>
          </div>,
          document.body,
        )}
    </>
  );
}
