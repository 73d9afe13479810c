// The developer tools over the live engine session: the page's DOM with the
// box model and computed style of the painted layout, its console with an
// evaluator, its network requests, and the script debugger.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { invoke } from '../lib/shell-bridge.js';
import DebuggerTab, { useDebuggerState } from './DebuggerTab.jsx';
import {
  CONSOLE_LEVEL_COLORS,
  DEVTOOLS_POLL_MS,
  ancestorsOf,
  consoleRows,
  formatBoxSize,
  formatBytes,
  formatPx,
  indexPage,
  initialOpenSet,
  networkFooter,
  networkRows,
  nodeLabel,
  parseReply,
  requestShortName,
  requestStatusColor,
  ringWidths,
  searchNodes,
  sortedStyle,
} from './devtools-model.js';

const TABS = ['elements', 'console', 'network', 'debugger'];
const PLACEHOLDERS = { elements: 'Find by tag, id or class', console: 'Filter output' };
const errText = (e) => String(e?.message ?? e);
const record = (on, clear) => invoke('engine_session_devtools_record', { on, clear }).catch(() => {});

function DomTreeNode({ id, depth, view, actions }) {
  const node = view.byId.get(id);
  if (!node) return null;
  const kids = (node.children ?? []).filter((c) => view.byId.has(c));
  const open = view.open.has(id);
  const selected = view.selected === id;
  return (
    <>
      <div
        data-role="dom-node"
        data-id={id}
        onClick={() => actions.select(id)}
        onMouseEnter={() => actions.hover(id)}
        onMouseLeave={() => actions.hover(null)}
        className="flex cursor-default items-center gap-[4px] whitespace-nowrap pr-[8px] font-mono text-[11.5px]"
        style={{ paddingLeft: 8 + 12 * depth, background: selected ? 'var(--acc-light)' : undefined }}
      >
        <span
          data-role="dom-toggle"
          onClick={(e) => {
            e.stopPropagation();
            actions.toggle(id);
          }}
          style={{ visibility: kids.length ? 'visible' : 'hidden', width: 10 }}
        >
          {open ? '▾' : '▸'}
        </span>
        <span data-role="dom-label" style={{ color: selected ? 'var(--acc)' : node.tag === '#text' ? 'var(--t3)' : 'var(--t1)' }}>
          {nodeLabel(node)}
        </span>
        {node.box && (
          <span className="ml-auto pl-[8px]" style={{ color: 'var(--t3)' }}>
            {formatBoxSize(node.box.border)}
          </span>
        )}
      </div>
      {open && kids.map((c) => <DomTreeNode key={c} id={c} depth={depth + 1} view={view} actions={actions} />)}
    </>
  );
}

const RINGS = [
  ['margin', 'rgba(246,178,107,0.35)', 'border'],
  ['border', 'rgba(253,216,53,0.35)', 'padding'],
  ['padding', 'rgba(147,196,125,0.35)', 'content'],
];

export function BoxModelDiagram({ box, level = 0 }) {
  if (level === RINGS.length)
    return (
      <div data-role="box-content" className="px-[26px] py-[14px] text-center font-mono text-[11px]" style={{ background: 'rgba(111,168,220,0.35)' }}>
        {formatBoxSize(box.content)}
      </div>
    );
  const [name, fill, inner] = RINGS[level];
  const [top, right, bottom, left] = ringWidths(box[name], box[inner]);
  return (
    <div data-role={`box-${name}`} className="relative px-[26px] py-[14px] font-mono text-[10px]" style={{ background: fill }}>
      <span className="absolute left-[4px] top-[1px]">{name}</span>
      <span className="absolute left-1/2 top-[1px]">{formatPx(top)}</span>
      <span className="absolute right-[4px] top-1/2">{formatPx(right)}</span>
      <span className="absolute bottom-[1px] left-1/2">{formatPx(bottom)}</span>
      <span className="absolute left-[4px] top-1/2">{formatPx(left)}</span>
      <BoxModelDiagram box={box} level={level + 1} />
    </div>
  );
}

function NodeDetails({ node }) {
  if (!node)
    return <div data-role="dom-details-empty" style={{ color: 'var(--t3)' }}>Select a node to see its box model and computed style.</div>;
  const style = sortedStyle(node.style);
  return (
    <div data-role="dom-details" className="flex flex-col gap-[8px] text-[12px]">
      <div className="font-mono" style={{ color: 'var(--acc)' }}>
        {nodeLabel(node)}
      </div>
      {node.box ? (
        <BoxModelDiagram box={node.box} />
      ) : (
        <div data-role="dom-no-box" style={{ color: 'var(--t3)' }}>
          Not laid out: this node produced no box (display none, or a non-rendered node such as head content).
        </div>
      )}
      {node.attrs && Object.keys(node.attrs).length > 0 && (
        <div>
          <div className="font-semibold">Attributes</div>
          {Object.entries(node.attrs).map(([k, v]) => (
            <div key={k} data-role="dom-attr" className="font-mono">
              <span style={{ color: 'var(--acc)' }}>{k}</span>=&quot;{v}&quot;
            </div>
          ))}
        </div>
      )}
      <div>
        <div className="font-semibold">Computed style{style.length ? ` (${style.length})` : ''}</div>
        {style.length === 0 ? (
          <div style={{ color: 'var(--t3)' }}>Everything on this node is the initial value.</div>
        ) : (
          style.map(([k, v]) => (
            <div key={k} data-role="dom-style" className="flex font-mono text-[11px]">
              <span className="min-w-[150px]">{k}</span>
              <span className="truncate">{v}</span>
            </div>
          ))
        )}
      </div>
    </div>
  );
}

export default function DevToolsPanel({ onHighlight, refreshKey, onReplay }) {
  const [page, setPage] = useState(null);
  const [inspectError, setInspectError] = useState(null);
  const [selected, setSelected] = useState(null);
  const [hovered, setHovered] = useState(null);
  const [open, setOpen] = useState(() => new Set());
  const [filter, setFilter] = useState('');
  const [reading, setReading] = useState(false);
  const [tab, setTab] = useState('elements');
  const [devtools, setDevtools] = useState(null);
  const [errorsOnly, setErrorsOnly] = useState(false);
  const [input, setInput] = useState('');
  const [history, setHistory] = useState([]);
  const live = useRef(true);
  const dbg = useDebuggerState();

  const view = useMemo(() => ({ ...indexPage(page), open, selected }), [page, open, selected]);

  const readPage = useCallback(() => {
    setReading(true);
    invoke('engine_session_inspect')
      .then((text) => {
        if (!live.current) return;
        const next = parseReply(text);
        setPage(next);
        setInspectError(null);
        setOpen((o) => (o.size ? o : initialOpenSet(next)));
      })
      .catch((e) => {
        if (!live.current) return;
        setInspectError(errText(e));
        setPage(null);
      })
      .finally(() => live.current && setReading(false));
  }, []);

  // Recording on and the record polled while open; off when closed.
  useEffect(() => {
    live.current = true;
    record(true, false);
    const poll = () =>
      invoke('engine_session_devtools')
        .then((text) => live.current && setDevtools(parseReply(text)))
        .catch(() => {});
    poll();
    const timer = setInterval(poll, DEVTOOLS_POLL_MS);
    return () => {
      live.current = false;
      clearInterval(timer);
      record(false, false);
    };
  }, []);

  useEffect(() => {
    if (tab === 'elements') readPage();
  }, [tab, refreshKey, readPage]);

  const highlightId = hovered ?? selected;
  useEffect(() => {
    onHighlight?.(view.byId.get(highlightId)?.box?.border ?? null);
  }, [highlightId, page]); // eslint-disable-line react-hooks/exhaustive-deps

  const actions = {
    select: (id) => {
      setSelected(id);
      setOpen((o) => new Set([...o, ...ancestorsOf(view.byId, id)]));
    },
    hover: setHovered,
    toggle: (id) =>
      setOpen((o) => {
        const n = new Set(o);
        if (n.has(id)) n.delete(id);
        else n.add(id);
        return n;
      }),
  };

  const evaluate = () => {
    const source = input.trim();
    if (!source) return;
    setInput('');
    invoke('engine_session_console_eval', { source })
      .then((out) => live.current && setHistory((h) => [...h, { input: source, output: String(out), failed: false }]))
      .catch((e) => live.current && setHistory((h) => [...h, { input: source, output: errText(e), failed: true }]));
  };

  const entries = devtools?.console ?? [];
  const requests = devtools?.network ?? [];
  const errors = entries.filter((e) => e.level === 'error').length;
  const hits = searchNodes(page, filter);
  const shownConsole = consoleRows(entries, { errorsOnly, filter });
  const shownRequests = networkRows(requests, filter);
  const footer = networkFooter(devtools?.summary);

  return (
    <div data-role="devtools-panel" className="flex flex-col rounded-[12px] text-[12px]" style={{ background: 'var(--b1)', border: '1px solid var(--bd)', color: 'var(--t1)' }}>
      <div className="flex flex-wrap items-center gap-[6px] px-[8px] py-[6px]" style={{ borderBottom: '1px solid var(--bd)' }}>
        {TABS.map((t) => (
          <button
            key={t}
            type="button"
            data-role={`devtools-tab-${t}`}
            aria-pressed={tab === t}
            onClick={() => setTab(t)}
            className="rounded-[6px] px-[8px] py-[3px] font-mono text-[11px] uppercase"
            style={tab === t ? { color: 'var(--acc)', background: 'var(--acc-light)' } : { color: 'var(--t2)' }}
          >
            {t}
            {t === 'console' && entries.length > 0 && <span data-role="devtools-console-count"> {entries.length}</span>}
            {t === 'console' && errors > 0 && <span data-role="devtools-error-count" style={{ color: 'var(--red)' }}> {errors}</span>}
            {t === 'network' && requests.length > 0 && <span data-role="devtools-network-count"> {requests.length}</span>}
            {t === 'debugger' && dbg.hits > 0 && <span data-role="devtools-hit-count"> {dbg.hits}</span>}
          </button>
        ))}
        <span data-role="devtools-status" style={{ color: 'var(--t3)' }}>
          {tab === 'elements' && (page ? `${page.nodes?.length ?? 0} nodes` : reading ? 'reading page...' : '')}
        </span>
        <input
          data-role="devtools-filter"
          value={filter}
          onChange={(e) => setFilter(e.target.value)}
          placeholder={PLACEHOLDERS[tab] ?? 'Filter by url'}
          className="ml-auto w-[200px] rounded-[6px] px-[8px] py-[3px] outline-none"
          style={{ background: 'var(--b0)', border: '1px solid var(--bd2)' }}
        />
        {tab === 'console' && (
          <button type="button" data-role="devtools-errors-only" aria-pressed={errorsOnly} title="Show only warnings and errors" onClick={() => setErrorsOnly((v) => !v)} style={{ color: errorsOnly ? 'var(--acc)' : 'var(--t2)' }}>
            Errors only
          </button>
        )}
        {tab === 'elements' ? (
          <button type="button" data-role="devtools-refresh" onClick={readPage}>
            Refresh
          </button>
        ) : (
          <button type="button" data-role="devtools-clear" onClick={() => record(true, true)}>
            Clear
          </button>
        )}
      </div>
      {tab === 'elements' && (
        <>
          {inspectError && (
            <div data-role="devtools-inspect-error" className="px-[10px] py-[4px] font-mono text-[11px]" style={{ color: 'var(--red)' }}>
              {inspectError}
            </div>
          )}
          <div className="flex flex-col gap-[8px] p-[6px] lg:flex-row">
            <div data-role="dom-tree" className="min-w-0 flex-1 overflow-auto" style={{ maxHeight: '44vh' }}>
              {hits
                ? hits.map((n) => (
                    <div
                      key={n.id}
                      data-role="dom-hit"
                      data-id={n.id}
                      onClick={() => actions.select(n.id)}
                      onMouseEnter={() => actions.hover(n.id)}
                      onMouseLeave={() => actions.hover(null)}
                      className="px-[8px] font-mono text-[11.5px]"
                      style={{ background: selected === n.id ? 'var(--acc-light)' : undefined }}
                    >
                      {nodeLabel(n)}
                    </div>
                  ))
                : view.root && <DomTreeNode id={view.root.id} depth={0} view={view} actions={actions} />}
            </div>
            <div className="min-w-0 flex-1 p-[6px]">
              <NodeDetails node={view.byId.get(selected)} />
            </div>
          </div>
        </>
      )}
      {tab === 'console' && (
        <div className="flex flex-col">
          <div data-role="console-list" className="overflow-auto font-mono text-[11.5px]" style={{ maxHeight: '44vh' }}>
            {entries.length === 0 && <div className="px-[10px] py-[4px]" style={{ color: 'var(--t3)' }}>The page has written nothing to the console.</div>}
            {shownConsole.map((e, i) => (
              <div
                key={i}
                data-role="console-row"
                data-level={e.level}
                className="flex gap-[8px] px-[10px] py-[2px]"
                style={{ background: e.level === 'error' ? 'rgba(220,38,38,0.06)' : e.level === 'warn' ? 'rgba(217,119,6,0.06)' : undefined }}
              >
                <span className="min-w-[34px]" style={{ color: 'var(--t3)' }}>
                  {e.level}
                </span>
                <span data-role="console-text" className="whitespace-pre-wrap break-words" style={{ color: CONSOLE_LEVEL_COLORS[e.level] }}>
                  {e.text}
                </span>
              </div>
            ))}
            {history.map((h, i) => (
              <div key={`h${i}`} data-role="console-history" className="px-[10px] py-[2px]">
                <div><span style={{ color: 'var(--acc)' }}>›</span> {h.input}</div>
                <div data-role="console-output" style={{ color: h.failed ? 'var(--red)' : undefined }}>‹ {h.output}</div>
              </div>
            ))}
          </div>
          <div className="flex items-center gap-[6px] px-[10px] py-[4px]" style={{ borderTop: '1px solid var(--bd)' }}>
            <span style={{ color: 'var(--acc)' }}>›</span>
            <input
              data-role="console-input"
              value={input}
              onChange={(e) => setInput(e.target.value)}
              onKeyDown={(e) => e.key === 'Enter' && evaluate()}
              placeholder="Evaluate JavaScript in the page — e.g. document.title"
              className="flex-1 bg-transparent font-mono outline-none"
            />
          </div>
        </div>
      )}
      {tab === 'network' && (
        <div data-role="network-list" className="overflow-auto font-mono text-[11.5px]" style={{ maxHeight: '44vh' }}>
          {requests.length === 0 ? (
            <div className="px-[10px] py-[4px]" style={{ color: 'var(--t3)' }}>No requests recorded yet. Navigate or reload with this pane open.</div>
          ) : (
            <>
              <div className="sticky top-0 flex gap-[8px] px-[10px] py-[2px]" style={{ background: 'var(--b1)', color: 'var(--t3)' }}>
                <span className="min-w-[34px]">status</span>
                <span className="flex-1">request</span>
                <span className="min-w-[90px]">type</span>
                <span className="min-w-[60px] text-right">size</span>
                <span className="min-w-[54px] text-right">time</span>
              </div>
              {shownRequests.map((r, i) => (
                <div key={i} data-role="network-row" title={`${r.method} ${r.url}${r.error ? ` - ${r.error}` : ''}`} className="flex gap-[8px] px-[10px] py-[2px]">
                  <span data-role="network-status" className="min-w-[34px]" style={{ color: requestStatusColor(r) }}>
                    {r.error ? 'err' : r.status}
                  </span>
                  <span data-role="network-name" className="flex-1 truncate">{requestShortName(r.url)}</span>
                  <span className="min-w-[90px]">{r.type || '-'}</span>
                  <span data-role="network-size" className="min-w-[60px] text-right">{r.cached ? 'cached' : formatBytes(r.bytes)}</span>
                  <span className="min-w-[54px] text-right">{r.cached ? '-' : `${Math.round(r.ms)} ms`}</span>
                </div>
              ))}
            </>
          )}
          {footer && <div data-role="network-footer" className="px-[10px] py-[4px]" style={{ color: 'var(--t3)' }}>{footer}</div>}
        </div>
      )}
      {tab === 'debugger' && <DebuggerTab state={dbg} onReplay={onReplay} />}
    </div>
  );
}
