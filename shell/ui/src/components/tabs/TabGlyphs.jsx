// The small glyphs every tab layout shares.
import { useState } from 'react';

export const PRIVATE_COLOR = '#a78bfa';

export function Spinner({ size = 14 }) {
  return (
    <span
      data-role="tab-spinner"
      className="inline-block shrink-0 animate-spin rounded-full"
      style={{ width: size, height: size, border: '2px solid var(--acc-mid)', borderTopColor: 'var(--acc)' }}
    />
  );
}

export function GlobeIcon({ size = 14, color = 'var(--t3)' }) {
  return (
    <svg width={size} height={size} viewBox="0 0 16 16" fill="none" stroke={color} strokeWidth="1.3" aria-hidden="true">
      <circle cx="8" cy="8" r="6.3" />
      <path d="M1.7 8h12.6M8 1.7c1.9 2 1.9 10.6 0 12.6M8 1.7c-1.9 2-1.9 10.6 0 12.6" />
    </svg>
  );
}

export function TabFavicon({ favicon, loading, internal }) {
  const [failed, setFailed] = useState(null);
  if (loading) return <Spinner />;
  if (internal || !favicon) return <GlobeIcon />;
  if (failed === favicon) return null;
  return (
    <img
      src={favicon}
      alt=""
      draggable={false}
      width={14}
      height={14}
      className="shrink-0 rounded-[3px]"
      style={{ width: 14, height: 14 }}
      onError={() => setFailed(favicon)}
    />
  );
}

const stop = (e) => e.stopPropagation();

export function MuteButton({ onMute }) {
  return (
    <button
      type="button"
      title="Mute tab"
      aria-label="Mute tab"
      data-role="mute-tab"
      className="flex shrink-0 items-center justify-center"
      style={{ width: 16, height: 16, color: 'var(--acc)' }}
      onPointerDown={stop}
      onClick={(e) => {
        e.stopPropagation();
        onMute();
      }}
    >
      <svg width="16" height="16" viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.4" aria-hidden="true">
        <path d="M2.5 6h2.2L8 3.2v9.6L4.7 10H2.5z" fill="currentColor" />
        <path d="M10.5 5.8a3 3 0 0 1 0 4.4M12.3 4a5.5 5.5 0 0 1 0 8" />
      </svg>
    </button>
  );
}

export function MutedIcon() {
  return (
    <svg data-role="muted-icon" width="12" height="12" viewBox="0 0 16 16" fill="none" stroke="var(--t3)" strokeWidth="1.5" aria-hidden="true" className="shrink-0">
      <path d="M2.5 6h2.2L8 3.2v9.6L4.7 10H2.5z" fill="var(--t3)" />
      <path d="M10.5 6l4 4M14.5 6l-4 4" />
    </svg>
  );
}

export function PrivateIcon({ color = PRIVATE_COLOR }) {
  return (
    <svg data-role="private-icon" width="14" height="14" viewBox="0 0 16 16" fill="none" stroke={color} strokeWidth="1.4" aria-hidden="true" className="shrink-0">
      <circle cx="4.5" cy="10" r="2.5" />
      <circle cx="11.5" cy="10" r="2.5" />
      <path d="M7 10h2M1.5 7.5l2-4h9l2 4" />
    </svg>
  );
}

export function PinGlyph({ size = 10, color = 'var(--t4)', label }) {
  return (
    <svg data-role="pin-glyph" width={size} height={size} viewBox="0 0 16 16" fill={color} aria-label={label} role={label ? 'img' : undefined} aria-hidden={label ? undefined : 'true'} className="shrink-0">
      <path d="M10 1.5l4.5 4.5-2 .8-2.6 2.6.4 3.1-1.3 1.3L6 10.8 2.6 14.2 1.8 13.4 5.2 10 2.2 7l1.3-1.3 3.1.4L9.2 3.5z" />
    </svg>
  );
}

export function CloseGlyph() {
  return (
    <svg width="12" height="12" viewBox="0 0 12 12" stroke="var(--t3)" strokeWidth="1.4" strokeLinecap="round" aria-hidden="true">
      <path d="M3 3l6 6M9 3l-6 6" />
    </svg>
  );
}

export function PlusGlyph({ size = 14 }) {
  return (
    <svg width={size} height={size} viewBox="0 0 14 14" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" aria-hidden="true">
      <path d="M7 2.5v9M2.5 7h9" />
    </svg>
  );
}

// The close button of a tab row: its press never starts a drag and its click
// never activates the tab.
export function CloseTabButton({ onClose, className = '' }) {
  return (
    <button
      type="button"
      aria-label="Close tab"
      data-role="close-tab"
      className={`close-tab flex h-[16px] w-[16px] shrink-0 items-center justify-center rounded ${className}`}
      onPointerDown={stop}
      onClick={(e) => {
        e.stopPropagation();
        onClose();
      }}
    >
      <CloseGlyph />
    </button>
  );
}
