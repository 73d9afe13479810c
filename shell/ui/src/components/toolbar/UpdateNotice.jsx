// The toolbar's update pill: the offered version, the install flow's progress
// and a cross that dismisses this version.
import { updateStore, useUpdateStore, noticeView } from '../../state/update-store.js';

function SpinnerArc() {
  return (
    <svg width="12" height="12" viewBox="0 0 12 12" aria-hidden="true" className="animate-spin">
      <path d="M6 1.5a4.5 4.5 0 1 1-4.5 4.5" fill="none" stroke="currentColor" strokeWidth="1.6" strokeLinecap="round" />
    </svg>
  );
}

function DownloadArrow() {
  return (
    <svg width="12" height="12" viewBox="0 0 12 12" aria-hidden="true">
      <path d="M6 1.5v6.5M3.2 5.6 6 8.4l2.8-2.8M2 10.5h8" fill="none" stroke="currentColor" strokeWidth="1.4" strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}

export default function UpdateNotice() {
  const available = useUpdateStore((s) => s.available);
  const phase = useUpdateStore((s) => s.phase);
  const progress = useUpdateStore((s) => s.progress);
  if (!available) return null;
  const view = noticeView({ available, phase, progress });
  return (
    <div
      data-role="update-notice"
      className="relative flex h-[26px] items-center overflow-hidden rounded-full"
      style={{ background: 'var(--acc-light)' }}
    >
      {view.fill !== null && (
        <div
          data-role="update-fill"
          className="absolute inset-y-0 left-0"
          style={{
            width: `${view.fill * 100}%`,
            background: 'var(--acc)',
            opacity: 0.22,
            transition: 'width 200ms ease-out',
          }}
        />
      )}
      {view.installable ? (
        <button
          type="button"
          data-role="update-install"
          className="relative flex items-center gap-1.5 px-2.5 text-[11px] font-semibold"
          style={{ color: 'var(--acc)' }}
          disabled={view.busy}
          title={view.tooltip}
          onClick={() => updateStore.getState().install()}
        >
          {view.busy ? <SpinnerArc /> : <DownloadArrow />}
          <span>{view.text}</span>
        </button>
      ) : (
        <span className="relative px-2.5 text-[11px] font-semibold" style={{ color: 'var(--acc)' }} title={view.tooltip}>
          {view.text}
        </span>
      )}
      {!view.busy && (
        <button
          type="button"
          data-role="update-dismiss"
          aria-label="Dismiss update notice"
          title="Dismiss for this version"
          className="relative pr-2 text-[11px]"
          style={{ color: 'var(--acc)' }}
          onClick={() => updateStore.getState().dismiss()}
        >
          ×
        </button>
      )}
    </div>
  );
}
