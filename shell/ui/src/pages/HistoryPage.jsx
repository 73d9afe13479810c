// ombrix://history: without a search, the dashboard of browsing statistics
// the shell computes from the local history; with one, the visits whose title
// or address match, or the pages whose read text matches (Rewind), ranked by
// the shell's memory search. Also clears history by time range.
import { useCallback, useEffect, useRef, useState } from 'react';
import { browserStore, useBrowserStore } from '../state/browserStore/index.js';
import { isDesktopShell } from '../lib/shell-bridge.js';
import { storageCommands } from '../lib/storage.js';
import { hostOf } from '../lib/address.js';
import { monthDay } from '../lib/page-format.js';
import {
  CLEAR_RANGES,
  DEFAULT_WEIGHTS,
  HISTORY_SEARCH_DEBOUNCE_MS,
  HISTORY_VISIT_LIMIT,
  MEMORY_SEARCH_LIMIT,
  clearQuestion,
  clearSince,
  dayChart,
  hourChart,
  restoreLine,
  statCards,
  topDomainRows,
  weekdayChart,
} from '../lib/history-view.js';
import { OPEN_REWIND_EVENT } from '../components/toolbar/app-menu-items.js';
import ContextMenu from '../components/menus/ContextMenu.jsx';
import {
  BarChart,
  ChartCard,
  Favicon,
  InfoPopover,
  PageButton,
  PageCard,
  PageContainer,
  PageHeader,
  PageItem,
  StatCard,
} from './PageFurniture.jsx';
import { MarkedSnippet, RankingBar, RankingEmphasis } from './RankingEmphasis.jsx';

const INFO_TEXT =
  'Ombrix keeps a private, full-text index of every page you read, on this Mac. Switch to “Rewind: full text” to find an article by any phrase you remember from inside it, not just its title. Private tabs are never indexed, and nothing here ever leaves your device.';

const openInNewTab = (url) => browserStore.getState().openTab({ url });
// Enter or Space on a focused row opens it, as a click does.
const onRowKey = (url) => (e) => {
  if (e.target !== e.currentTarget || (e.key !== 'Enter' && e.key !== ' ')) return;
  e.preventDefault();
  openInNewTab(url);
};
const visitDate = (ms) => (Number.isFinite(Number(ms)) ? monthDay(new Date(Number(ms))) : '');

function Dashboard({ stats }) {
  if (!stats) return null;
  if (!(Number(stats.totalVisits) > 0))
    return (
      <PageCard className="p-[24px] text-[13px]" data-role="history-empty">
        <span style={{ color: 'var(--t3)' }}>
          Your browsing statistics will appear here once you visit some pages. Everything is computed on this device.
        </span>
      </PageCard>
    );
  const days = dayChart(stats);
  const hours = hourChart(stats);
  const weekdays = weekdayChart(stats);
  const domains = topDomainRows(stats);
  return (
    <div className="flex flex-col gap-[16px]" data-role="history-dashboard">
      <div className="grid grid-cols-2 gap-[12px] sm:grid-cols-4">
        {statCards(stats).map((c) => (
          <StatCard key={c.label} label={c.label} value={c.value} sub={c.sub} />
        ))}
      </div>
      <ChartCard title="Last 30 days" note={days.note} role="chart-days">
        <BarChart data={days.data} labels={days.labels} peakIndex={days.peakIndex} height={130} labelEvery={5} />
      </ChartCard>
      <div className="grid gap-[16px] lg:grid-cols-3">
        <ChartCard title="When you browse" note={hours.note} role="chart-hours">
          <BarChart data={hours.data} labels={hours.labels} peakIndex={hours.peakIndex} height={110} labelEvery={6} />
        </ChartCard>
        <ChartCard title="Which days" note={weekdays.note} role="chart-weekdays">
          <BarChart data={weekdays.data} labels={weekdays.labels} peakIndex={weekdays.peakIndex} height={110} />
        </ChartCard>
        <ChartCard title="Top sites" note={`${Number(stats.uniqueDomains) || 0} in total`} role="top-sites">
          {domains.length === 0 ? (
            <div className="text-[12px]" style={{ color: 'var(--t4)' }}>
              Not enough history yet.
            </div>
          ) : (
            <div className="flex flex-col gap-[6px]">
              {domains.map((d) => (
                <button
                  key={d.domain}
                  type="button"
                  data-role="top-domain"
                  title={`Open ${d.domain}`}
                  className="flex items-center gap-[8px] rounded-[6px] text-left hover:bg-[var(--b3)]"
                  onClick={() => openInNewTab(`https://${d.domain}`)}
                >
                  <Favicon src={d.favicon} />
                  <span className="w-[160px] shrink-0 truncate text-[12px]" style={{ color: 'var(--t2)' }}>
                    {d.domain}
                  </span>
                  <span className="h-[8px] min-w-0 flex-1 overflow-hidden rounded-full" style={{ background: 'var(--b3)' }}>
                    <span className="block h-full rounded-full" style={{ width: `${d.widthPct}%`, background: 'var(--acc)' }} />
                  </span>
                  <span className="w-[40px] shrink-0 text-right font-mono text-[12px]" style={{ color: 'var(--t3)' }}>
                    {d.count}
                  </span>
                </button>
              ))}
            </div>
          )}
        </ChartCard>
      </div>
      <PageItem className="text-[11px]" style={{ color: 'var(--t4)' }}>
        Every number here is computed on this device from your local history. Nothing about what you browse is ever sent
        anywhere.
      </PageItem>
    </div>
  );
}

function RewindResults({ hits }) {
  if (hits.length === 0)
    return (
      <div className="p-[16px] text-[13px]" style={{ color: 'var(--t3)' }}>
        No page you’ve read contains that. Rewind indexes pages as you visit them.
      </div>
    );
  return hits.map((h, i) => (
    <div
      key={`${h.url}:${i}`}
      role="button"
      tabIndex={0}
      data-role="rewind-hit"
      className="cursor-pointer px-[16px] py-[10px] hover:bg-[var(--b3)]"
      onClick={() => openInNewTab(h.url)}
      onKeyDown={onRowKey(h.url)}
    >
      <div className="flex items-center gap-[10px]">
        <Favicon src={h.favicon} />
        <span className="min-w-0 flex-1 truncate text-[13px]" style={{ color: 'var(--t1)' }}>
          {h.title || h.url}
        </span>
        <span className="shrink-0 text-[11px]" style={{ color: 'var(--t4)' }}>
          {visitDate(h.visitedAt)}
        </span>
      </div>
      <div className="line-clamp-2 pl-[26px]">
        <MarkedSnippet text={h.snippet} />
      </div>
      <div className="flex items-center justify-between pl-[26px] pt-[4px]">
        <span className="text-[11px]" style={{ color: 'var(--t3)' }}>
          {hostOf(h.url)}
        </span>
        <RankingBar dims={h.dims} why={h.why} />
      </div>
    </div>
  ));
}

function VisitResults({ visits, onRemove }) {
  if (visits.length === 0)
    return (
      <div className="p-[16px] text-[13px]" style={{ color: 'var(--t3)' }}>
        Nothing in history matches that search.
      </div>
    );
  return visits.map((v) => (
    <div
      key={v.id}
      role="button"
      tabIndex={0}
      data-role="visit-row"
      data-id={v.id}
      className="group flex cursor-pointer items-center gap-[10px] px-[16px] py-[8px] hover:bg-[var(--b3)]"
      onClick={() => openInNewTab(v.url)}
      onKeyDown={onRowKey(v.url)}
    >
      <Favicon src={v.favicon} />
      <span data-role="visit-title" className="max-w-[45%] truncate text-[13px]" style={{ color: 'var(--t1)' }}>
        {v.title || v.url}
      </span>
      <span className="min-w-0 flex-1 truncate text-[12px]" style={{ color: 'var(--t3)' }}>
        {hostOf(v.url)}
      </span>
      <span className="shrink-0 text-[11px]" style={{ color: 'var(--t4)' }}>
        {visitDate(v.visitedAt)}
      </span>
      <button
        type="button"
        aria-label="Remove from history"
        data-role="visit-remove"
        className="shrink-0 rounded-[6px] px-[6px] text-[13px] opacity-0 group-hover:opacity-100 focus:opacity-100"
        style={{ color: 'var(--t3)' }}
        onClick={(e) => {
          e.stopPropagation();
          onRemove(v.id);
        }}
      >
        ×
      </button>
    </div>
  ));
}

export default function HistoryPage() {
  const [stats, setStats] = useState(null);
  const [visits, setVisits] = useState([]);
  const [hits, setHits] = useState([]);
  const [weights, setWeights] = useState({ ...DEFAULT_WEIGHTS });
  const [mode, setMode] = useState('meta');
  const [query, setQuery] = useState('');
  const [menu, setMenu] = useState(null);
  const restorable = useBrowserStore((s) => s.restorableWindows);
  const restore = useBrowserStore((s) => s.restorePreviousWindows);
  const generation = useRef(0);
  const live = useRef(true);
  const active = query.trim() !== '';

  const loadStats = useCallback(() => {
    if (!isDesktopShell()) return;
    storageCommands
      .historyStats()
      .then((s) => {
        if (live.current && s && typeof s === 'object') setStats(s);
      })
      .catch(() => {});
  }, []);

  // The visit search now; its answer is dropped when a newer search started.
  const searchVisits = useCallback((text) => {
    if (!isDesktopShell()) return;
    const n = ++generation.current;
    storageCommands
      .historyRecent(HISTORY_VISIT_LIMIT, 0, text)
      .then((rows) => {
        if (live.current && n === generation.current) setVisits(Array.isArray(rows) ? rows : []);
      })
      .catch(() => {});
  }, []);

  useEffect(() => {
    live.current = true;
    loadStats();
    const onRewind = () => setMode('rewind');
    window.addEventListener(OPEN_REWIND_EVENT, onRewind);
    return () => {
      live.current = false;
      window.removeEventListener(OPEN_REWIND_EVENT, onRewind);
    };
  }, [loadStats]);

  useEffect(() => {
    if (!active) {
      generation.current += 1;
      setVisits([]);
      setHits([]);
      return undefined;
    }
    const timer = setTimeout(() => {
      if (mode === 'meta') {
        searchVisits(query);
        return;
      }
      if (!isDesktopShell()) return;
      const n = ++generation.current;
      storageCommands
        .memorySearch(query, MEMORY_SEARCH_LIMIT, weights, null)
        .then((rows) => {
          if (live.current && n === generation.current) setHits(Array.isArray(rows) ? rows : []);
        })
        .catch(() => {});
    }, HISTORY_SEARCH_DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [query, mode, weights, active, searchVisits]);

  const removeVisit = (id) => {
    if (!isDesktopShell()) return;
    storageCommands
      .historyDeleteVisit(id)
      .then(() => searchVisits(query))
      .catch(() => {});
  };

  const clearRange = (range) => {
    if (!window.confirm(clearQuestion(range))) return;
    if (!isDesktopShell()) return;
    storageCommands
      .historyClear(clearSince(range))
      .then(() => {
        loadStats();
        if (query.trim() !== '') searchVisits(query);
      })
      .catch(() => {});
  };

  const chip = (id, label) => (
    <button
      type="button"
      data-role="history-mode"
      data-mode={id}
      aria-pressed={mode === id}
      className="rounded-full px-[12px] py-[5px] text-[12px]"
      style={{ background: mode === id ? 'var(--acc)' : 'var(--b3)', color: mode === id ? '#fff' : 'var(--t2)' }}
      onClick={() => setMode(id)}
    >
      {label}
    </button>
  );

  const line = restorable > 0 ? restoreLine(restorable) : null;

  return (
    <div className="min-h-full p-[24px] lg:p-[32px]" style={{ background: 'var(--b0)' }} data-role="history-page">
      <PageContainer className="mx-auto max-w-[1280px] 2xl:max-w-[1600px]">
        <PageHeader
          title="History"
          extra={<InfoPopover title="History and Rewind">{INFO_TEXT}</InfoPopover>}
          actions={
            <PageButton
              tone="danger"
              data-role="history-clear"
              onClick={(e) => setMenu({ x: e.clientX, y: e.clientY })}
            >
              Clear browsing data
            </PageButton>
          }
        />
        <PageItem className="mb-[20px] flex flex-col gap-[10px]">
          <input
            data-role="history-search"
            type="search"
            value={query}
            // The page opens ready for typing, as the search is what it is for.
            autoFocus
            spellCheck={false}
            placeholder={mode === 'meta' ? 'Search history to find a page' : 'Search the text of pages you’ve read'}
            className="h-[40px] w-full max-w-[768px] rounded-[10px] px-[14px] text-[14px] outline-none"
            style={{ background: 'var(--b1)', border: '1px solid var(--bd)', color: 'var(--t1)' }}
            onChange={(e) => setQuery(e.target.value)}
          />
          <div className="flex flex-wrap items-center gap-[8px]">
            {chip('meta', 'Titles & sites')}
            {chip('rewind', 'Rewind: full text')}
            {mode === 'rewind' && (
              <span className="text-[11px]" style={{ color: 'var(--t4)' }}>
                Searches the words on every page you’ve read, on-device.
              </span>
            )}
          </div>
          {mode === 'rewind' && active && (
            <div className="max-w-[768px]">
              <RankingEmphasis weights={weights} onChange={setWeights} />
            </div>
          )}
          {!active && line && typeof restore === 'function' && (
            <div className="text-[12px]" style={{ color: 'var(--t3)' }} data-role="restore-line">
              {line.text}{' '}
              <button type="button" className="underline" style={{ color: 'var(--acc)' }} onClick={() => restore()}>
                {line.link}
              </button>
            </div>
          )}
        </PageItem>
        {active ? (
          <PageCard className="max-w-[768px] overflow-hidden py-[4px]" data-role="history-results">
            {mode === 'rewind' ? <RewindResults hits={hits} /> : <VisitResults visits={visits} onRemove={removeVisit} />}
          </PageCard>
        ) : (
          <Dashboard stats={stats} />
        )}
      </PageContainer>
      {menu && (
        <ContextMenu
          x={menu.x}
          y={menu.y}
          items={CLEAR_RANGES.map((r) => ({ label: r.label, danger: true, onSelect: () => clearRange(r) }))}
          onClose={() => setMenu(null)}
        />
      )}
    </div>
  );
}
