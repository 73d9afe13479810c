// The About section's update button: installs an offered update and shows
// its progress, or checks for one by hand.
import { updateStore, useUpdateStore } from '../../state/update-store.js';

const BUSY_PHASES = new Set(['checking', 'downloading', 'installing']);

// The install button's text for the store's phase and progress.
export function installLabel({ phase, progress, available }) {
  if (phase === 'checking') return 'Preparing...';
  if (phase === 'downloading')
    return Number.isFinite(progress) ? `Downloading ${Math.round(progress * 100)}%` : 'Downloading...';
  if (phase === 'installing') return 'Installing...';
  return `Update to ${available?.version ?? ''}`;
}

export default function UpdateButton() {
  const available = useUpdateStore((s) => s.available ?? null);
  const checking = useUpdateStore((s) => !!s.checking);
  const checked = useUpdateStore((s) => !!s.checked);
  const phase = useUpdateStore((s) => s.phase ?? null);
  const progress = useUpdateStore((s) => s.progress ?? null);

  if (available) {
    const busy = BUSY_PHASES.has(phase);
    return (
      <div data-role="update-button" className="flex flex-col items-center gap-[6px]">
        <button
          type="button"
          data-role="update-install"
          disabled={busy}
          onClick={() => updateStore.getState().install?.()}
          className="rounded-[10px] px-[14px] py-[7px] text-[12px] font-semibold"
          style={{ background: 'var(--acc)', color: '#fff', opacity: busy ? 0.7 : 1 }}
        >
          {installLabel({ phase, progress, available })}
        </button>
        {available.notes && (
          <p className="max-w-[24rem] text-[11px]" style={{ color: 'var(--t3)' }}>
            {available.notes}
          </p>
        )}
      </div>
    );
  }
  return (
    <div data-role="update-button" className="flex flex-col items-center gap-[6px]">
      <button
        type="button"
        data-role="update-check"
        disabled={checking}
        onClick={() => updateStore.getState().check(true)}
        className="rounded-[10px] px-[14px] py-[7px] text-[12px]"
        style={{ background: 'var(--b3)', color: 'var(--t2)', opacity: checking ? 0.6 : 1 }}
      >
        {checking ? 'Checking...' : 'Check for updates'}
      </button>
      {checked && !checking && (
        <p data-role="update-current" className="text-[11px]" style={{ color: 'var(--t3)' }}>
          You're up to date.
        </p>
      )}
    </div>
  );
}
