// The sites that fell back from the engine to the standard renderer, each
// with the reason last seen and a button that gives the engine another try.
import { useState } from 'react';
import { engineMissLog, escapedHosts, forgetEscapedHost } from '../../lib/engine-escape.js';

export default function EngineFallbackList() {
  const [hosts, setHosts] = useState(() => escapedHosts());
  if (hosts.length === 0) return null;
  const reasons = new Map(engineMissLog().map((m) => [m.host, m.reason]));
  return (
    <div data-role="engine-fallbacks" className="px-[16px] py-[12px]" style={{ borderTop: '1px solid var(--bd2)' }}>
      <div className="mb-[6px] text-[11px] font-medium" style={{ color: 'var(--t3)' }}>
        Fell back to the standard renderer
      </div>
      {hosts.map((host) => (
        <div key={host} data-role="engine-fallback" className="flex items-center justify-between gap-[12px] py-[4px]">
          <div className="min-w-0">
            <div className="truncate font-mono text-[13px]" style={{ color: 'var(--t1)' }}>
              {host}
            </div>
            {reasons.get(host) && (
              <div className="text-[10.5px]" style={{ color: 'var(--t4)' }}>
                {reasons.get(host)}
              </div>
            )}
          </div>
          <button
            type="button"
            data-role="retry-engine"
            title="Try Ombrix's engine again for this site"
            onClick={() => {
              forgetEscapedHost(host);
              setHosts(escapedHosts());
            }}
            className="shrink-0 rounded-[8px] px-[10px] py-[4px] text-[11px]"
            style={{ background: 'var(--b3)', color: 'var(--t3)' }}
          >
            Retry engine
          </button>
        </div>
      ))}
    </div>
  );
}
