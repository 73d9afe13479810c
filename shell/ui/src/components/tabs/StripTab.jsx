// One tab of the horizontal strip, in one of three shapes: a pinned square,
// an icon-only square (fluid widths) or a full tab with its title.
import { memo } from 'react';
import { isInternalUrl } from '../../state/browserStore/index.js';
import { CloseTabButton, MuteButton, MutedIcon, PRIVATE_COLOR, PrivateIcon, TabFavicon } from './TabGlyphs.jsx';
import { fullTabSizing } from './tab-widths.js';
import { tabRowProps } from './use-tab-layout.js';

function fullTabColours(tab, active) {
  if (tab.incognito) {
    const base = active ? 'var(--b0)' : 'var(--b2)';
    return {
      background: `color-mix(in srgb, ${base} 82%, ${PRIVATE_COLOR} 18%)`,
      borderColor: active ? PRIVATE_COLOR : `${PRIVATE_COLOR}80`,
    };
  }
  return { background: active ? 'var(--b0)' : 'var(--b2)', borderColor: active ? 'var(--bd)' : 'transparent' };
}

function StripTab({ tab, active, dragging, register, handlers, weight, iconOnly }) {
  const shape = tab.pinned ? 'pinned' : iconOnly && !active ? 'icon' : 'full';
  const favicon = <TabFavicon favicon={tab.favicon} loading={tab.loading} internal={isInternalUrl(tab.url)} />;
  let className;
  let style;
  if (shape === 'pinned') {
    className = 'mb-[3px] flex h-[28px] w-[28px] shrink-0 items-center justify-center rounded-[8px]';
    style = {
      background: active ? 'var(--b0)' : 'var(--b2)',
      border: `1px solid ${active ? 'var(--acc)' : 'var(--bd2)'}`,
      transition: 'width 0.22s ease, filter 0.15s ease',
    };
  } else if (shape === 'icon') {
    className = 'flex h-[34px] w-[34px] shrink-0 items-center justify-center rounded-t-[10px]';
    style = {
      background: 'var(--b2)',
      border: '1px solid transparent',
      borderBottom: 'none',
      transition: 'width 0.22s ease, filter 0.15s ease',
    };
  } else {
    const colours = fullTabColours(tab, active);
    className = 'flex h-[34px] items-center gap-[8px] rounded-t-[10px] px-[12px]';
    style = {
      ...fullTabSizing(weight, active),
      background: colours.background,
      border: `1px solid ${colours.borderColor}`,
      borderBottom: 'none',
      color: active ? 'var(--t1)' : 'var(--t2)',
      transition: 'flex-grow 0.22s ease, max-width 0.22s ease, filter 0.15s ease',
    };
  }
  const brighten = shape === 'icon' || !active ? ' tab-brighten' : '';
  return (
    <div
      {...tabRowProps(tab, active, register, handlers)}
      data-shape={shape}
      className={`tab-item relative cursor-default${brighten} ${className}`}
      style={{ ...style, opacity: dragging ? 0.4 : 1 }}
    >
      {favicon}
      {shape === 'full' && (
        <>
          {tab.incognito && <PrivateIcon />}
          {tab.audible && !tab.muted && <MuteButton onMute={() => handlers.mute(tab.id)} />}
          {tab.muted && <MutedIcon />}
          <span data-role="tab-title" className="min-w-0 flex-1 truncate text-[12px]">
            {tab.title || 'Untitled'}
          </span>
          <CloseTabButton onClose={() => handlers.close(tab.id)} />
        </>
      )}
    </div>
  );
}

export default memo(StripTab);
