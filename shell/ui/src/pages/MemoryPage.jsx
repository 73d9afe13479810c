// ombrix://memory: the browser's memory, refreshed every three seconds while
// the page is shown, by kind of process and per loaded tab, what suspending
// tabs saved, the tabs with their suspend, wake and exemption buttons, and the
// saved highlights.
import { useEffect, useState } from 'react';
import { browserStore, useBrowserStore } from '../state/browserStore/index.js';
import { isDesktopShell } from '../lib/shell-bridge.js';
import { tabCommands } from '../lib/tabs.js';
import {
  MEMORY_POLL_MS,
  REFERENCE_CEILING_MB,
  appendSample,
  kindSegments,
  memoryCards,
  perTabEstimate,
  perTabFigure,
  tabMemoryMap,
  tabRow,
} from '../lib/memory-view.js';
import { OPEN_REWIND_EVENT, REWIND_DELAY_MS } from '../components/toolbar/app-menu-items.js';
import { InfoPopover, PageButton, PageCard, PageContainer, PageHeader, PageItem, StatCard } from './PageFurniture.jsx';
import Sparkline from './Sparkline.jsx';
import SavedHighlights from './SavedHighlights.jsx';

const INFO_TEXT =
  'Ombrix suspends tabs you have not touched in a while so they release their RAM, and wakes them the moment you click back. This page shows the live footprint per tab and lets you exempt the ones that should never sleep.';

const store = () => browserStore.getState();
const openTab = (url) => store().openTab({ url });

// Asks the shell for the report and the exact per-tab figures on mount and
// every 3 s; nothing is asked once the page is gone, and late answers are dropped.
function useMemoryPoll() {
  const [state, setState] = useState({ report: null, perTab: {}, samples: [] });
  useEffect(() => {
    if (!isDesktopShell()) return undefined;
    let live = true;
    const poll = () => {
      const stats = tabCommands.memoryStats();
      const rows = tabCommands.tabMemory().catch(() => []);
      Promise.all([stats, rows]).then(
        ([report, perTab]) => {
          if (!live || !report || typeof report !== 'object') return;
          setState((s) => ({ report, perTab: tabMemoryMap(perTab), samples: appendSample(s.samples, report.totalMb) }));
        },
        () => {},
      );
    };
    poll();
    const timer = setInterval(poll, MEMORY_POLL_MS);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, []);
  return state;
}

// A memory card: a statistics card with a quieter sub-line and room under it.
const MemoryCard = (props) => <StatCard subColor="var(--t4)" {...props} />;

function Note() {
  const rewind = () => {
    openTab('ombrix://history');
    setTimeout(() => window.dispatchEvent(new CustomEvent(OPEN_REWIND_EVENT)), REWIND_DELAY_MS);
  };
  const link = (label, onClick, role) => (
    <button type="button" data-role={role} className="underline" style={{ color: 'var(--acc)' }} onClick={onClick}>
      {label}
    </button>
  );
  return (
    <PageItem
      data-role="memory-note"
      className="mb-[20px] rounded-[12px] px-[16px] py-[12px] text-[12.5px] leading-relaxed"
      style={{ background: 'var(--acc-light)', border: '1px solid var(--acc)', color: 'var(--t2)' }}
    >
      <b>Suspending a tab never loses it.</b> Every page you read is already in your on-device memory, so a suspended (or
      closed) tab stays fully searchable in {link('Rewind', rewind, 'note-rewind')} and answerable in{' '}
      {link('Ask your reading', () => openTab('ombrix://ask'), 'note-ask')}. Free the RAM without fear.
    </PageItem>
  );
}

function KindsCard({ report }) {
  const segments = kindSegments(report);
  return (
    <PageCard className="mb-[20px] p-[16px]" data-role="memory-kinds">
      <div className="mb-[10px] text-[12px] font-medium" style={{ color: 'var(--t3)' }}>
        Where memory goes
      </div>
      {segments.length === 0 ? (
        <div className="text-[12px]" style={{ color: 'var(--t4)' }}>
          Process stats are available in the desktop app.
        </div>
      ) : (
        <>
          <div className="flex h-[16px] overflow-hidden rounded-full" style={{ background: 'var(--b3)' }}>
            {segments.map((s) => (
              <div
                key={s.kind}
                data-role="kind-segment"
                title={`${s.kind}: ${Math.round(s.mb)} MB`}
                style={{ width: `${s.widthPct}%`, background: s.color }}
              />
            ))}
          </div>
          <div className="mt-[10px] flex flex-wrap gap-x-[16px] gap-y-[6px]">
            {segments.map((s) => (
              <span key={s.kind} data-role="kind-legend" className="flex items-center gap-[6px] text-[11px]" style={{ color: 'var(--t2)' }}>
                <span className="inline-block h-[10px] w-[10px] rounded-[3px]" style={{ background: s.color }} />
                {s.kind}
                <span className="font-mono" style={{ color: 'var(--t4)' }}>
                  {`${Math.round(s.mb)} MB`}
                </span>
              </span>
            ))}
          </div>
        </>
      )}
    </PageCard>
  );
}

function PerTabCard({ entries }) {
  if (entries.length === 0) return null;
  const largest = Math.max(1, ...entries.map((e) => e.mb));
  return (
    <PageCard className="mb-[20px] p-[16px]" data-role="memory-per-tab">
      <div data-role="per-tab-title" className="mb-[10px] text-[12px] font-medium" style={{ color: 'var(--t3)' }}>
        {entries.some((e) => e.exact) ? 'Memory per tab (heaviest first)' : 'Loaded tabs, estimated share'}
      </div>
      <div className="flex flex-col gap-[6px]">
        {entries.map((e) => (
          <div key={e.id} data-role="per-tab-row" data-id={e.id} className="flex items-center gap-[10px]">
            <button
              type="button"
              className="w-[180px] shrink-0 truncate text-left text-[12px] hover:underline"
              style={{ color: 'var(--t2)' }}
              onClick={() => store().activateTab(e.id)}
            >
              {e.title}
            </button>
            <span className="h-[10px] min-w-0 flex-1 overflow-hidden rounded-full" style={{ background: 'var(--b3)' }}>
              <span className="block h-full rounded-full" style={{ width: `${(e.mb / largest) * 100}%`, background: 'var(--acc)' }} />
            </span>
            <span data-role="per-tab-mb" className="w-[64px] shrink-0 text-right font-mono text-[12px]" style={{ color: 'var(--t3)' }}>
              {perTabFigure(e)}
            </span>
            <PageButton onClick={() => store().suspendTab?.(e.id)}>Suspend</PageButton>
          </div>
        ))}
      </div>
    </PageCard>
  );
}

const BADGE_TONES = {
  Active: 'var(--green)',
  Suspended: 'var(--t4)',
  Loaded: 'var(--acc)',
  Internal: 'var(--t3)',
  Idle: 'var(--t3)',
};

function TabRow({ tab, activeTabId }) {
  const row = tabRow(tab, activeTabId);
  const wake = () => {
    if (tab.id === activeTabId) store().ensureWebview(tab.id);
    else store().activateTab(tab.id);
  };
  return (
    <div data-role="memory-tab" data-id={tab.id} className="flex items-center gap-[10px] px-[16px] py-[8px]">
      <span data-role="tab-badge" className="min-w-[76px] shrink-0 text-[11px] font-medium" style={{ color: BADGE_TONES[row.badge] }}>
        {row.badge}
      </span>
      <span className="min-w-0 max-w-[40%] truncate text-[13px]" style={{ color: 'var(--t1)' }}>
        {row.title}
      </span>
      <span className="min-w-0 flex-1 truncate text-[11px]" style={{ color: 'var(--t4)' }}>
        {row.address}
      </span>
      {row.exempt && (
        <span data-role="exempt-badge" className="shrink-0 rounded-full px-[8px] py-[1px] text-[10px]" style={{ color: 'var(--amber)', background: 'var(--amber-light)' }}>
          never suspend
        </span>
      )}
      {!row.internal && (
        <div className="flex shrink-0 gap-[6px]">
          {row.canSuspend && (
            <PageButton data-role="tab-suspend" onClick={() => store().suspendTab?.(tab.id)}>
              Suspend
            </PageButton>
          )}
          {!row.canSuspend && row.canWake && (
            <PageButton tone="accent" data-role="tab-wake" onClick={wake}>
              Wake
            </PageButton>
          )}
          <button
            type="button"
            data-role="tab-exempt"
            title={row.exempt ? 'Allow suspension' : 'Never suspend this tab'}
            className="rounded-[8px] px-[10px] py-[6px] text-[12px]"
            style={{ color: row.exempt ? 'var(--amber)' : 'var(--t3)', background: 'var(--b3)' }}
            onClick={() => store().setSuspendExempt?.(tab.id, !row.exempt)}
          >
            {row.exempt ? 'Allow' : 'Exempt'}
          </button>
        </div>
      )}
    </div>
  );
}

export default function MemoryPage() {
  const { report, perTab, samples } = useMemoryPoll();
  const tabs = useBrowserStore((s) => s.tabs);
  const tabOrder = useBrowserStore((s) => s.tabOrder);
  const activeTabId = useBrowserStore((s) => s.activeTabId);
  const s = { tabs, tabOrder, activeTabId };
  const cards = memoryCards(report, perTab, s);
  const entries = perTabEstimate(report, perTab, s);

  return (
    <div className="min-h-full p-[24px] lg:p-[32px]" style={{ background: 'var(--b0)' }} data-role="memory-page">
      <PageContainer className="mx-auto max-w-[896px] xl:max-w-[1024px] 2xl:max-w-[1280px]">
        <PageHeader
          title="Memory"
          extra={<InfoPopover title="Tab memory">{INFO_TEXT}</InfoPopover>}
          actions={
            <PageButton tone="accent" data-role="suspend-background" onClick={() => store().suspendAllBackground?.()}>
              Suspend background tabs
            </PageButton>
          }
        />
        <div className="mb-[20px] grid gap-[12px] sm:grid-cols-3">
          <MemoryCard label="Total footprint" value={`${cards.totalMb} MB`} sub={`ceiling ${REFERENCE_CEILING_MB} MB`} role="card-total">
            <div className="mt-[8px]">
              <Sparkline points={samples} ceiling={REFERENCE_CEILING_MB} />
            </div>
            <div className="mt-[6px] h-[6px] overflow-hidden rounded-full" style={{ background: 'var(--b3)' }}>
              <div
                data-role="footprint-bar"
                data-over={cards.over ? 'true' : 'false'}
                className="h-full rounded-full"
                style={{ width: `${cards.barPct}%`, background: cards.over ? 'var(--red)' : 'var(--acc)' }}
              />
            </div>
          </MemoryCard>
          <MemoryCard label="Loaded tabs" value={String(cards.loaded)} sub={`${cards.renderers} renderer processes`} role="card-loaded" />
          <MemoryCard label="Memory saved" value={`${cards.savedGb} GB`} sub={`${cards.suspended} tabs suspended`} role="card-saved" />
        </div>
        <Note />
        <SavedHighlights />
        <KindsCard report={report} />
        <PerTabCard entries={entries} />
        <PageItem className="mb-[8px] text-[11px] uppercase tracking-[0.08em]" style={{ color: 'var(--t3)' }}>
          All tabs
        </PageItem>
        <PageCard className="mb-[16px] overflow-hidden py-[4px]" data-role="memory-tabs">
          {tabOrder
            .map((id) => tabs[id])
            .filter(Boolean)
            .map((t) => (
              <TabRow key={t.id} tab={t} activeTabId={activeTabId} />
            ))}
        </PageCard>
        <PageItem className="text-[11px]" style={{ color: 'var(--t4)' }}>
          The total and per-process figures are exact. Per-tab numbers are an estimate: the system webview does not report
          which renderer serves which tab, so renderer memory is split evenly across loaded tabs.
        </PageItem>
      </PageContainer>
    </div>
  );
}
