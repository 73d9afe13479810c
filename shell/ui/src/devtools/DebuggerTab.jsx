// The debugger tab of the DevTools panel: line breakpoints, pausing on
// `debugger;` and exceptions, stepping with the engine truly suspended, and
// time travel back to an earlier pause by a deterministic replay.
import { useEffect, useRef, useState } from 'react';
import { invoke } from '../lib/shell-bridge.js';
import { DEBUGGER_POLL_MS, breakpointLine, controlArgs, hitText, parseReply, withBreakpoint } from './devtools-model.js';

const control = (fields) => invoke('engine_session_debugger_control', controlArgs(fields)).catch(() => {});

// The debugger state the panel keeps while it is open (read by its tab bar too).
export function useDebuggerState() {
  const [enabled, setEnabled] = useState(false);
  const [pauseOn, setPauseOn] = useState('none');
  const [record, setRecord] = useState(null);
  const [stepping, setStepping] = useState(false);
  const [step, setStep] = useState(null);
  const [sources, setSources] = useState(null);
  const [timeline, setTimeline] = useState([]);
  const [breakpoints, setBreakpoints] = useState([]);
  const [lineField, setLineField] = useState('');
  return {
    enabled, setEnabled, pauseOn, setPauseOn, record, setRecord, stepping, setStepping, step, setStep,
    sources, setSources, timeline, setTimeline, breakpoints, setBreakpoints, lineField, setLineField,
    hits: record?.hits ?? 0,
  };
}

const Btn = ({ on, tone, children, ...rest }) => (
  <button
    type="button"
    className="rounded-[6px] px-[8px] py-[3px] text-[11.5px]"
    style={{
      color: tone === 'green' ? '#fff' : on ? 'var(--acc)' : 'var(--t2)',
      background: tone === 'green' ? 'var(--green)' : on ? 'var(--acc-light)' : 'var(--b3)',
    }}
    {...rest}
  >
    {children}
  </button>
);

export default function DebuggerTab({ state: s, onReplay }) {
  const live = useRef(true);
  const shown = useRef({ timeline: 0, source: null, lines: 0 });
  shown.current = { timeline: s.timeline.length, source: s.sources?.source ?? null, lines: s.sources?.lines?.length ?? 0 };

  const fetchSources = () =>
    invoke('engine_session_debugger_sources')
      .then((text) => {
        if (!live.current) return;
        const next = parseReply(text);
        if (!next?.source) return s.setSources(null);
        if (next.source !== shown.current.source || (next.lines?.length ?? 0) !== shown.current.lines) s.setSources(next);
      })
      .catch(() => {});

  useEffect(() => {
    live.current = true;
    const poll = () => {
      if (s.stepping) {
        invoke('engine_session_debugger_step_state')
          .then((t) => live.current && s.setStep(parseReply(t)))
          .catch(() => {});
        invoke('engine_session_debugger_timeline')
          .then((t) => {
            const list = parseReply(t);
            if (live.current && Array.isArray(list) && list.length !== shown.current.timeline) s.setTimeline(list);
          })
          .catch(() => {});
      } else {
        invoke('engine_session_debugger_state')
          .then((t) => live.current && s.setRecord(parseReply(t)))
          .catch(() => {});
      }
      if (s.enabled) fetchSources();
    };
    poll();
    const timer = setInterval(poll, DEBUGGER_POLL_MS);
    return () => {
      live.current = false;
      clearInterval(timer);
    };
  }, [s.stepping, s.enabled]); // eslint-disable-line react-hooks/exhaustive-deps

  const paused = s.stepping ? s.step?.paused : s.record?.paused;
  const parked = s.stepping ? !!s.step?.parked : !!s.record?.paused;
  const currentLine = s.stepping && parked ? s.step?.line : null;
  const unpark = () => s.setStep((st) => (st ? { ...st, parked: false } : st));

  const sendStep = (cmd) => {
    unpark();
    invoke('engine_session_debugger_step', { cmd }).catch(() => {});
  };
  const stepBack = () =>
    invoke('engine_session_debugger_step_back')
      .then((ok) => {
        if (ok !== true) return;
        unpark();
        onReplay?.();
      })
      .catch(() => {});
  const jump = (k) =>
    invoke('engine_session_debugger_step_to', { k })
      .then((ok) => {
        if (ok !== true) return;
        unpark();
        s.setTimeline([]);
        onReplay?.();
      })
      .catch(() => {});

  const addBreakpoint = () => {
    const line = breakpointLine(s.lineField);
    if (line === null) return;
    s.setLineField('');
    s.setBreakpoints((b) => withBreakpoint(b, line));
    control({ setBreakpoint: line });
  };
  const toggleLine = (line) => {
    if (s.breakpoints.includes(line)) {
      s.setBreakpoints((b) => b.filter((x) => x !== line));
      control({ clearBreakpoint: line });
    } else {
      s.setBreakpoints((b) => withBreakpoint(b, line));
      control({ setBreakpoint: line });
    }
  };

  let status = '';
  if (s.stepping) status = parked ? `paused (depth ${s.step?.depth ?? 0})` : 'running';
  else if (s.record) status = hitText(s.record.hits ?? 0);

  const breakable = new Set(s.sources?.lines ?? []);
  const sourceLines = s.sources ? s.sources.source.split('\n') : [];

  return (
    <div data-role="debugger-tab" className="flex flex-col gap-[8px] p-[8px]">
      <div className="flex flex-wrap items-center gap-[6px]">
        <Btn data-role="debugger-enable" on={s.enabled} onClick={() => { const v = !s.enabled; s.setEnabled(v); control({ enable: v }); }}>
          {s.enabled ? 'Debugger on' : 'Enable debugger'}
        </Btn>
        <Btn
          data-role="debugger-stepping"
          on={s.stepping}
          title="When on, a breakpoint truly suspends the engine so you can step line by line"
          onClick={() => {
            const v = !s.stepping;
            s.setStepping(v);
            if (!v) s.setStep(null);
            control({ interactive: v });
          }}
        >
          {s.stepping ? 'Stepping on' : 'Pause & step'}
        </Btn>
        {s.stepping && parked && (
          <>
            {onReplay && (
              <Btn data-role="debugger-back" on title="Step BACK to the previous pause (time-travel: deterministic replay)" onClick={stepBack}>
                ◀ Back
              </Btn>
            )}
            <Btn data-role="debugger-over" title="Step over (F10)" onClick={() => sendStep('over')}>Over</Btn>
            <Btn data-role="debugger-into" title="Step into (F11)" onClick={() => sendStep('into')}>Into</Btn>
            <Btn data-role="debugger-out" title="Step out (Shift+F11)" onClick={() => sendStep('out')}>Out</Btn>
            <Btn data-role="debugger-step-resume" tone="green" onClick={() => sendStep('resume')}>Resume</Btn>
          </>
        )}
        {!s.stepping && s.record?.paused && (
          <Btn data-role="debugger-resume" tone="green" onClick={() => { control({ resume: true }); s.setRecord((r) => ({ ...r, paused: null })); }}>
            Resume
          </Btn>
        )}
        <span data-role="debugger-status" style={{ color: 'var(--t3)' }}>{status}</span>
        <span className="ml-auto" style={{ color: 'var(--t3)' }}>Pause on exceptions</span>
        {['none', 'uncaught', 'all'].map((m) => (
          <Btn key={m} data-role={`debugger-exceptions-${m}`} on={s.pauseOn === m} onClick={() => { s.setPauseOn(m); control({ pauseExceptions: m }); }}>
            {m}
          </Btn>
        ))}
      </div>
      <div className="flex flex-wrap items-center gap-[6px]">
        <span>Break on line</span>
        <input
          data-role="debugger-line"
          value={s.lineField}
          placeholder="line #"
          onChange={(e) => s.setLineField(e.target.value.replace(/[^0-9]/g, ''))}
          onKeyDown={(e) => e.key === 'Enter' && addBreakpoint()}
          className="w-[70px] rounded-[6px] px-[6px] py-[2px] outline-none"
          style={{ background: 'var(--b0)', border: '1px solid var(--bd2)' }}
        />
        <Btn data-role="debugger-add" onClick={addBreakpoint}>Add</Btn>
        {s.breakpoints.map((l) => (
          <span key={l} data-role="debugger-breakpoint" title="line breakpoint" className="rounded-[4px] px-[5px] font-mono" style={{ background: 'var(--red)', color: '#fff' }}>
            L{l}
          </span>
        ))}
        {s.breakpoints.length > 0 && (
          <Btn data-role="debugger-clear-all" onClick={() => { s.setBreakpoints([]); control({ clearBreakpoints: true }); }}>Clear all</Btn>
        )}
      </div>
      {s.enabled && (
        <div className="flex flex-col gap-[4px]">
          <div className="flex items-center gap-[8px]">
            <span className="font-semibold">Sources</span>
            <Btn data-role="debugger-sources-refresh" onClick={fetchSources}>Refresh</Btn>
            {s.sources && (
              <span data-role="debugger-sources-count" style={{ color: 'var(--t3)' }}>
                {sourceLines.length} lines, {breakable.size} breakpoint-able
              </span>
            )}
          </div>
          {s.sources ? (
            <div data-role="debugger-source" className="overflow-auto font-mono text-[11px]" style={{ maxHeight: '30vh', lineHeight: 1.5 }}>
              {sourceLines.map((text, i) => {
                const n = i + 1;
                const has = s.breakpoints.includes(n);
                const canBreak = breakable.has(n);
                return (
                  <div key={n} data-role="debugger-source-line" data-line={n} className="flex" style={n === currentLine ? { background: 'var(--acc-light)', color: 'var(--acc)' } : undefined}>
                    <span
                      data-role="debugger-gutter"
                      title={canBreak ? (has ? 'Clear breakpoint' : 'Set breakpoint') : 'No statement on this line'}
                      onClick={() => canBreak && toggleLine(n)}
                      className="min-w-[52px] select-none pr-[8px] text-right"
                      style={has ? { background: 'var(--red)', color: '#fff' } : { color: 'var(--t3)', cursor: canBreak ? 'pointer' : 'default' }}
                    >
                      {has ? '● ' : ''}
                      {n}
                    </span>
                    <span className="whitespace-pre">{text || ' '}</span>
                  </div>
                );
              })}
            </div>
          ) : (
            <div style={{ color: 'var(--t3)' }}>No script captured yet. Reload or re-run a page with the debugger enabled, then Refresh.</div>
          )}
        </div>
      )}
      {!s.enabled && !s.stepping && s.breakpoints.length === 0 && (
        <div data-role="debugger-hint" style={{ color: 'var(--t3)' }}>
          Set a line breakpoint above, or enable the debugger and reload a page that runs a <code>debugger;</code> statement.
          Execution is captured at the breakpoint and the paused call frame and its variables appear here — read from the
          engine’s own running scope, not a mock.
        </div>
      )}
      {(s.enabled || s.stepping) && !parked && (
        <div data-role="debugger-running" style={{ color: 'var(--t3)' }}>
          {s.stepping ? (
            'Running — set a line breakpoint and reload; execution will suspend there and you can step.'
          ) : (
            <>
              Running — no <code>debugger;</code> statement has been hit yet.
            </>
          )}
        </div>
      )}
      {s.stepping && onReplay && s.timeline.length > 1 && (
        <div data-role="debugger-timeline" className="flex flex-wrap items-center gap-[4px]">
          <span>Timeline</span>
          {s.timeline.map((p, i) => {
            const k = i + 1;
            const last = k === s.timeline.length;
            return (
              <Btn key={k} data-role="debugger-pause" on={last} title={last ? 'You are here' : `Jump to pause ${k} (deterministic replay)`} onClick={() => !last && jump(k)}>
                {k}·L{p.line ? p.line : '?'}
              </Btn>
            );
          })}
        </div>
      )}
      {paused && (
        <div data-role="debugger-frame" className="flex flex-col gap-[4px]">
          <div>
            Paused in <span style={{ color: 'var(--acc)' }}>{paused.function}</span> ({paused.reason})
          </div>
          {(paused.scopes ?? []).map((sc, i) => (
            <div key={i}>
              <div className="font-semibold">{sc.type} scope</div>
              {Object.keys(sc.vars ?? {}).length === 0 ? (
                <div style={{ color: 'var(--t3)' }}>(no variables)</div>
              ) : (
                Object.entries(sc.vars).map(([k, v]) => (
                  <div key={k} data-role="debugger-var" className="flex font-mono">
                    <span className="min-w-[90px]" style={{ color: 'var(--acc)' }}>{k}</span>
                    <span className="whitespace-pre-wrap">{v}</span>
                  </div>
                ))
              )}
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
