// The shields panel of the privacy settings: how many filter rules are
// loaded, the button that updates the lists, and what was blocked on the
// current page. Draws nothing until the shell has answered.
import { useCallback, useEffect, useRef, useState } from 'react';
import { invoke, isDesktopShell } from '../../lib/shell-bridge.js';
import { formatCount } from '../../lib/page-format.js';

export const SHIELDS_LICENCE = 'EasyList and EasyPrivacy, licensed CC BY-SA 3.0. Downloaded on request, never bundled.';

const count = (v) => (Number.isFinite(v) ? v : 0);

export function filterListsText(status) {
  if (count(status.network_rules) === 0) return 'Not loaded yet.';
  return `${formatCount(status.network_rules)} blocking rules and ${formatCount(count(status.hiding_rules))} hiding rules across ${count(status.lists)} lists.`;
}

export default function ShieldsPanel() {
  const [status, setStatus] = useState(null);
  const [updating, setUpdating] = useState(false);
  const [messages, setMessages] = useState([]);
  const [recentOpen, setRecentOpen] = useState(false);
  const mounted = useRef(true);

  const readStatus = useCallback(async () => {
    if (!isDesktopShell()) return;
    try {
      const s = await invoke('shields_state', {});
      if (mounted.current && s !== null && typeof s === 'object') setStatus(s);
    } catch {
      // The panel keeps what it showed, or stays empty.
    }
  }, []);

  useEffect(() => {
    mounted.current = true;
    readStatus();
    return () => {
      mounted.current = false;
    };
  }, [readStatus]);

  const updateLists = async () => {
    setMessages([]);
    setUpdating(true);
    try {
      const answer = await invoke('shields_refresh', {});
      if (mounted.current) setMessages(Array.isArray(answer) ? answer.map(String) : []);
    } catch (e) {
      if (mounted.current) setMessages([String(e?.message ?? e)]);
    }
    if (!mounted.current) return;
    setUpdating(false);
    await readStatus();
  };

  if (!status) return null;
  const blocked = count(status.blocked);
  const recent = Array.isArray(status.recent) ? status.recent : [];
  return (
    <div data-role="shields-panel" className="px-[16px] py-[12px]" style={{ borderBottom: '1px solid var(--bd2)' }}>
      <div className="flex items-start justify-between gap-[16px]">
        <div className="min-w-0">
          <div className="text-[13px]" style={{ color: 'var(--t1)' }}>
            Filter lists
          </div>
          <div data-role="filter-lists" className="mt-[2px] text-[11px]" style={{ color: 'var(--t3)' }}>
            {filterListsText(status)}
          </div>
        </div>
        <button
          type="button"
          data-role="shields-update"
          disabled={updating}
          onClick={updateLists}
          className="shrink-0 rounded-[8px] px-[10px] py-[5px] text-[11px]"
          style={{ background: 'var(--b3)', color: 'var(--t2)', opacity: updating ? 0.6 : 1 }}
        >
          {updating ? 'Updating...' : 'Update now'}
        </button>
      </div>
      {messages.length > 0 && (
        <div data-role="shields-messages" className="mt-[6px] font-mono text-[11px]" style={{ color: 'var(--t3)' }}>
          {messages.map((m, i) => (
            <div key={i} data-role="shields-message">
              {m}
            </div>
          ))}
        </div>
      )}
      {blocked > 0 && (
        <button
          type="button"
          data-role="shields-blocked"
          aria-expanded={recentOpen}
          onClick={() => setRecentOpen((o) => !o)}
          className="mt-[6px] text-[11px] underline-offset-2 hover:underline"
          style={{ color: 'var(--acc)' }}
        >
          {`${blocked} blocked on this page, ${count(status.allowed)} allowed`}
        </button>
      )}
      {blocked > 0 && recentOpen && (
        <div data-role="shields-recent" className="mt-[6px] overflow-y-auto font-mono text-[10px]" style={{ maxHeight: 208 }}>
          {recent.map((r, i) => (
            <div key={i} data-role="shields-recent-entry" className="py-[2px]">
              <div className="truncate" style={{ color: 'var(--t2)' }} title={String(r?.url ?? '')}>
                {String(r?.url ?? '')}
              </div>
              <div style={{ color: 'var(--t4)' }}>{`${String(r?.type ?? '')} · ${String(r?.rule ?? '')}`}</div>
            </div>
          ))}
        </div>
      )}
      <div className="mt-[8px] text-[10px]" style={{ color: 'var(--t4)' }}>
        {SHIELDS_LICENCE}
      </div>
    </div>
  );
}
