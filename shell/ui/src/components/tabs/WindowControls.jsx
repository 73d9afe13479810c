// The window's own minimise, maximise and close buttons, where the system
// draws none (every platform but the Mac).
import { closeWindow, minimizeWindow, toggleMaximizeWindow } from '../../lib/window.js';
import { isDesktopShell } from '../../lib/shell-bridge.js';
import { reportOnce } from '../../lib/fallback.js';

const run = (label, op) => () => {
  if (isDesktopShell()) op().catch((e) => reportOnce(label, e));
};

function ControlButton({ label, onClick, danger, children }) {
  return (
    <button
      type="button"
      aria-label={label}
      data-role={`window-${label.toLowerCase()}`}
      onClick={onClick}
      className={`flex h-[34px] w-[40px] items-center justify-center ${danger ? 'window-close' : 'hover:bg-[var(--b3)]'}`}
      style={{ color: 'var(--t2)' }}
    >
      {children}
    </button>
  );
}

export default function WindowControls() {
  return (
    <div data-role="window-controls" className="flex h-[34px] shrink-0 self-start">
      <ControlButton label="Minimize" onClick={run('minimize failed', minimizeWindow)}>
        <svg width="10" height="10" viewBox="0 0 10 10" stroke="currentColor" aria-hidden="true">
          <path d="M0 5.5h10" />
        </svg>
      </ControlButton>
      <ControlButton label="Maximize" onClick={run('toggle_maximize failed', toggleMaximizeWindow)}>
        <svg width="10" height="10" viewBox="0 0 10 10" fill="none" stroke="currentColor" aria-hidden="true">
          <rect x="0.5" y="0.5" width="9" height="9" />
        </svg>
      </ControlButton>
      <ControlButton label="Close" danger onClick={run('close failed', closeWindow)}>
        <svg width="10" height="10" viewBox="0 0 10 10" stroke="currentColor" aria-hidden="true">
          <path d="M0 0l10 10M10 0L0 10" />
        </svg>
      </ControlButton>
    </div>
  );
}
