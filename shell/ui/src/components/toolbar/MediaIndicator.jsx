// The toolbar's speaker: shown while any tab plays sound or is muted, with a
// panel of those tabs to jump to one, mute or unmute it, or mute all.
import { useEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { browserStore, useBrowserStore } from '../../state/browserStore/index.js';
import { uiStore } from '../../state/ui-store.js';
import { hostOf } from '../../lib/address.js';
import TabRowFavicon from '../content/TabRowFavicon.jsx';
import { SpeakerIcon, SpeakerMutedIcon } from './ToolbarIcons.jsx';

// The ids of the tabs playing sound and of the muted ones, each in strip order.
export function mediaTabs(s) {
  const playing = [];
  const muted = [];
  for (const id of s.tabOrder) {
    const tab = s.tabs[id];
    if (!tab) continue;
    if (tab.muted) muted.push(id);
    else if (tab.audible) playing.push(id);
  }
  return { playing, muted };
}

export function playingTooltip(count) {
  return `${count} tab${count === 1 ? '' : 's'} playing sound`;
}

// One text per change of either list, so an unchanged poll re-renders nothing.
const listsKey = (s) => {
  const { playing, muted } = mediaTabs(s);
  return `${playing.join(' ')}|${muted.join(' ')}`;
};
const splitIds = (part) => (part === '' ? [] : part.split(' '));

function MediaRow({ tabId, onJump }) {
  const tab = useBrowserStore((s) => s.tabs[tabId]);
  if (!tab) return null;
  const host = hostOf(tab.url);
  return (
    <div className="flex items-center gap-[6px] px-[6px]" data-role="media-row" data-tab-id={tabId}>
      <button
        type="button"
        className="flex min-w-0 flex-1 items-center gap-[10px] rounded-[8px] px-[6px] py-[6px] text-left hover:bg-[var(--b3)]"
        onClick={() => onJump(tabId)}
      >
        <TabRowFavicon favicon={tab.favicon} />
        <span className="min-w-0 flex-1">
          <span className="block truncate text-[12.5px]" style={{ color: 'var(--t1)' }}>
            {tab.title || host}
          </span>
          <span className="block truncate font-mono text-[10.5px]" style={{ color: 'var(--t4)' }}>
            {host}
          </span>
        </span>
      </button>
      <button
        type="button"
        data-role="media-toggle"
        title={tab.muted ? 'Unmute' : 'Mute'}
        aria-label={tab.muted ? 'Unmute tab' : 'Mute tab'}
        className="flex h-[26px] w-[26px] shrink-0 items-center justify-center rounded-[8px] hover:bg-[var(--b3)]"
        style={{ color: tab.muted ? 'var(--t4)' : 'var(--acc)' }}
        onClick={() => browserStore.getState().setMuted(tabId, !tab.muted)}
      >
        {tab.muted ? <SpeakerMutedIcon size={14} /> : <SpeakerIcon size={14} />}
      </button>
    </div>
  );
}

function MediaPanel({ anchor, playing, muted, onClose }) {
  useEffect(() => {
    uiStore.getState().pushOverlay();
    window.addEventListener('resize', onClose);
    return () => {
      window.removeEventListener('resize', onClose);
      uiStore.getState().popOverlay();
    };
  }, [onClose]);
  const jump = (id) => {
    browserStore.getState().activateTab(id);
    onClose();
  };
  return createPortal(
    <div
      data-role="media-panel"
      className="fixed py-[8px]"
      style={{
        top: anchor.bottom + 6,
        right: Math.max(8, window.innerWidth - anchor.right),
        width: 300,
        zIndex: 120,
        background: 'var(--b2)',
        border: '1px solid var(--bd)',
        borderRadius: 14,
        boxShadow: '0 8px 24px rgba(0,0,0,0.14)',
        transformOrigin: 'top right',
        animation: 'mediaPanelIn 0.14s cubic-bezier(0.2, 0, 0, 1)',
      }}
      onMouseLeave={onClose}
    >
      <div className="px-[12px] pb-[6px] text-[11px] uppercase tracking-wider" style={{ color: 'var(--t3)' }}>
        Playing media
      </div>
      {[...playing, ...muted].map((id) => (
        <MediaRow key={id} tabId={id} onJump={jump} />
      ))}
      {playing.length > 1 && (
        <button
          type="button"
          data-role="media-mute-all"
          className="mt-[6px] w-full px-[12px] pt-[8px] text-left text-[12px]"
          style={{ color: 'var(--t2)', borderTop: '1px solid var(--bd2)' }}
          onClick={() => {
            for (const id of playing) browserStore.getState().setMuted(id, true);
            onClose();
          }}
        >
          Mute all
        </button>
      )}
    </div>,
    document.body,
  );
}

function Indicator({ playing, muted }) {
  const button = useRef(null);
  const [anchor, setAnchor] = useState(null);
  const close = useRef(() => setAnchor(null)).current;
  const sounding = playing.length > 0;
  return (
    <>
      <button
        ref={button}
        type="button"
        data-role="media-indicator"
        aria-label="Playing media"
        title={playingTooltip(playing.length)}
        className="relative flex h-[30px] w-[30px] shrink-0 items-center justify-center rounded-[8px] hover:bg-[var(--b3)]"
        style={{ color: sounding ? 'var(--acc)' : 'var(--t3)' }}
        onClick={() => setAnchor((a) => (a ? null : button.current.getBoundingClientRect()))}
      >
        <SpeakerIcon />
        {sounding && (
          <span
            data-role="media-dot"
            className="absolute rounded-full"
            style={{ top: 4, right: 4, width: 6, height: 6, background: 'var(--acc)', animation: 'mediaPulse 1.4s ease-in-out infinite' }}
          />
        )}
      </button>
      {anchor && <MediaPanel anchor={anchor} playing={playing} muted={muted} onClose={close} />}
    </>
  );
}

export default function MediaIndicator() {
  const key = useBrowserStore(listsKey);
  const [playingPart, mutedPart] = key.split('|');
  const playing = splitIds(playingPart);
  const muted = splitIds(mutedPart);
  // With nothing to show the indicator unmounts, and its panel with it.
  if (playing.length === 0 && muted.length === 0) return null;
  return <Indicator playing={playing} muted={muted} />;
}
