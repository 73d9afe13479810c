// Line icons of the toolbar and the address bar, drawn in the current colour.

function Icon({ size = 16, children, fill = 'none' }) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 16 16"
      fill={fill}
      stroke="currentColor"
      strokeWidth="1.5"
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
    >
      {children}
    </svg>
  );
}

export const BackIcon = () => (
  <Icon>
    <path d="M10 3L5 8l5 5" />
  </Icon>
);
export const ForwardIcon = () => (
  <Icon>
    <path d="M6 3l5 5-5 5" />
  </Icon>
);
export const ReloadIcon = () => (
  <Icon>
    <path d="M13 8a5 5 0 1 1-1.5-3.6M13 2.5v3h-3" />
  </Icon>
);
export const StopIcon = () => (
  <Icon>
    <path d="M4 4l8 8M12 4l-8 8" />
  </Icon>
);
export const HomeIcon = () => (
  <Icon>
    <path d="M2.5 7.5L8 3l5.5 4.5M4 6.5V13h8V6.5" />
  </Icon>
);
export const SidebarIcon = () => (
  <Icon>
    <rect x="2" y="3" width="12" height="10" rx="1.5" />
    <path d="M6 3v10" />
  </Icon>
);
export const ReaderIcon = () => (
  <Icon>
    <path d="M2 3.5h4.5A1.5 1.5 0 0 1 8 5v8a1.5 1.5 0 0 0-1.5-1.5H2zM14 3.5H9.5A1.5 1.5 0 0 0 8 5v8a1.5 1.5 0 0 1 1.5-1.5H14z" />
  </Icon>
);
export const PipIcon = () => (
  <Icon>
    <rect x="2" y="3" width="12" height="10" rx="1.5" />
    <rect x="8" y="8" width="4.5" height="3.5" rx="0.5" />
  </Icon>
);
export const SplitIcon = () => (
  <Icon>
    <rect x="2" y="3" width="12" height="10" rx="1.5" />
    <path d="M8 3v10" />
  </Icon>
);
export const ClipIcon = () => (
  <Icon>
    <path d="M10.5 5.5l-4.6 4.6a1.3 1.3 0 0 0 1.8 1.8l5-5a2.6 2.6 0 0 0-3.7-3.7L4 8.2a3.9 3.9 0 0 0 5.5 5.5l4-4" />
  </Icon>
);
export const MenuIcon = () => (
  <Icon fill="currentColor">
    <circle cx="8" cy="3.5" r="1" stroke="none" />
    <circle cx="8" cy="8" r="1" stroke="none" />
    <circle cx="8" cy="12.5" r="1" stroke="none" />
  </Icon>
);
export const PrivateIcon = () => (
  <Icon size={12}>
    <path d="M2 7h12M4 7l1-3.5h6L12 7M5.5 12a2 2 0 1 0 0-.01M10.5 12a2 2 0 1 0 0-.01M7.5 11.5h1" />
  </Icon>
);
export const StarIcon = ({ filled }) => (
  <Icon size={15} fill={filled ? 'currentColor' : 'none'}>
    <path d="M8 2l1.8 3.8 4.2.5-3.1 2.9.8 4.1L8 11.3l-3.7 2 .8-4.1L2 6.3l4.2-.5z" />
  </Icon>
);
export const WrenchGlyph = () => (
  <Icon size={12}>
    <path d="M9.5 2.5a3 3 0 0 0-3.3 4L2.5 10.2a1.3 1.3 0 0 0 1.8 1.8l3.7-3.7a3 3 0 0 0 4-3.3L10 7 8.5 5.5z" />
  </Icon>
);

const GLYPHS = {
  'action-search': (
    <Icon size={14}>
      <circle cx="7" cy="7" r="4" />
      <path d="M10 10l3.5 3.5" />
    </Icon>
  ),
  'action-url': (
    <Icon size={14}>
      <circle cx="8" cy="8" r="5.5" />
      <path d="M2.5 8h11M8 2.5c-2 2-2 9 0 11M8 2.5c2 2 2 9 0 11" />
    </Icon>
  ),
  history: (
    <Icon size={14}>
      <circle cx="8" cy="8" r="5.5" />
      <path d="M8 5v3l2 1.5" />
    </Icon>
  ),
};

// The kind's glyph where a suggestion has no favicon.
export function SuggestionIcon({ kind, title }) {
  if (kind === 'shortcut')
    return (
      <span className="font-mono text-[12px]" style={{ color: 'var(--acc)' }}>
        {String(title).startsWith('@') ? '@' : '!'}
      </span>
    );
  if (kind === 'tab')
    return (
      <span style={{ color: 'var(--acc)' }}>
        <Icon size={14}>
          <rect x="2" y="3" width="12" height="10" rx="1.5" />
          <path d="M2 6h12" />
        </Icon>
      </span>
    );
  if (kind === 'bookmark')
    return (
      <span style={{ color: 'var(--acc)' }}>
        <Icon size={14} fill="currentColor">
          <path d="M8 2l1.8 3.8 4.2.5-3.1 2.9.8 4.1L8 11.3l-3.7 2 .8-4.1L2 6.3l4.2-.5z" />
        </Icon>
      </span>
    );
  return <span style={{ color: 'var(--t3)' }}>{GLYPHS[kind] ?? GLYPHS.history}</span>;
}

export const PowerIcon = ({ size = 16 }) => (
  <Icon size={size}>
    <path d="M8 2v5.5M4.8 4.2a5 5 0 1 0 6.4 0" />
  </Icon>
);
export const SwapIcon = () => (
  <Icon size={12}>
    <path d="M3 5h10l-3-3M13 11H3l3 3" />
  </Icon>
);
export const PaneChoiceIcon = () => (
  <Icon size={12}>
    <path d="M2.5 3.5h11v9h-11zM9 3.5v9" />
  </Icon>
);
export const CrossIcon = ({ size = 12 }) => (
  <Icon size={size}>
    <path d="M4 4l8 8M12 4l-8 8" />
  </Icon>
);
export const SpeakerIcon = ({ size = 16 }) => (
  <Icon size={size}>
    <path d="M2.5 6h2.5L8.5 3v10L5 10H2.5zM11 5.5a3.5 3.5 0 0 1 0 5M12.8 3.8a6 6 0 0 1 0 8.4" />
  </Icon>
);
export const SpeakerMutedIcon = ({ size = 16 }) => (
  <Icon size={size}>
    <path d="M2.5 6h2.5L8.5 3v10L5 10H2.5zM11 6l3.5 4M14.5 6L11 10" />
  </Icon>
);
export const ChangedPageIcon = () => (
  <Icon size={13}>
    <path d="M8 4.5V8l2.2 1.4M13.5 8A5.5 5.5 0 1 1 11.8 4M13.5 2.5v2.8h-2.8" />
  </Icon>
);
