// The settings drawer: the settings panel sliding in from the right over a
// dimmed, blurred window. A press on the dimmed area or Escape closes it.
import { useCallback } from 'react';
import { uiStore, useUiStore } from '../../state/ui-store.js';
import { useEscapeToClose } from '../../lib/escape.js';
import SettingsPanel from '../../pages/settings/SettingsPanel.jsx';

function CloseIcon() {
  return (
    <svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="2" aria-hidden="true">
      <path d="M6 6l12 12M18 6L6 18" strokeLinecap="round" />
    </svg>
  );
}

export default function SettingsModal() {
  const open = useUiStore((s) => s.settingsOpen);
  const close = useCallback(() => uiStore.getState().setSettingsOpen(false), []);
  useEscapeToClose(open, close);
  if (!open) return null;
  return (
    <div
      data-role="settings-modal"
      className="fixed inset-0"
      style={{
        zIndex: 300,
        background: 'rgba(0, 0, 0, 0.32)',
        backdropFilter: 'blur(2px)',
        WebkitBackdropFilter: 'blur(2px)',
        animation: 'overlayFadeIn 0.16s ease both',
      }}
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) close();
      }}
    >
      <aside
        data-role="settings-drawer"
        role="dialog"
        aria-modal="true"
        aria-label="Settings"
        className="absolute top-0 right-0 flex h-full flex-col"
        style={{
          width: 'min(480px, 100vw)',
          background: 'var(--b0)',
          borderLeft: '1px solid var(--bd)',
          boxShadow: '-12px 0 40px rgba(0, 0, 0, 0.18)',
          animation: 'slideInRight 0.24s cubic-bezier(0.2, 0, 0, 1) both',
        }}
      >
        <header className="flex h-[52px] shrink-0 items-center justify-between px-[20px]" style={{ borderBottom: '1px solid var(--bd)' }}>
          <div className="flex items-baseline gap-[10px]">
            <span className="font-display text-[15px]" style={{ color: 'var(--t1)' }}>
              Settings
            </span>
            <span className="text-[11px] uppercase" style={{ color: 'var(--t4)' }}>
              Ombrix Browser
            </span>
          </div>
          <button
            type="button"
            data-role="settings-close"
            aria-label="Close settings"
            onClick={close}
            className="flex h-[30px] w-[30px] items-center justify-center rounded-[8px]"
            style={{ background: 'var(--b2)', color: 'var(--t2)' }}
          >
            <CloseIcon />
          </button>
        </header>
        <div className="min-h-0 flex-1 overflow-y-auto p-[20px]">
          <SettingsPanel showHeader={false} />
        </div>
      </aside>
    </div>
  );
}
