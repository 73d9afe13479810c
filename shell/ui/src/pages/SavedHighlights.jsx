// The passages the user saved from pages the engine rendered: a filter, the
// list with each passage's page, and removal in two clicks.
import { useCallback, useEffect, useRef, useState } from 'react';
import { browserStore } from '../state/browserStore/index.js';
import { isDesktopShell } from '../lib/shell-bridge.js';
import { storageCommands } from '../lib/storage.js';
import { hostOf } from '../lib/address.js';
import { Favicon, PageCard } from './PageFurniture.jsx';

// Sent on the window when the engine view saves a highlight.
export const HIGHLIGHT_SAVED_EVENT = 'ombrix:highlight-saved';
export const HIGHLIGHT_LIST_LIMIT = 200;

const savedDate = (ms) => {
  const t = Number(ms);
  return Number.isFinite(t) ? new Date(t).toLocaleDateString(undefined, { month: 'short', day: 'numeric', year: 'numeric' }) : '';
};

export function HighlighterIcon({ size = 14 }) {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.8" aria-hidden="true">
      <path d="M9 11l-6 6v3h9l3-3" strokeLinejoin="round" />
      <path d="M22 12l-4.6 4.6a2 2 0 0 1-2.8 0l-5.2-5.2a2 2 0 0 1 0-2.8L14 4" strokeLinejoin="round" />
    </svg>
  );
}

function HighlightRow({ h, marked, onMark, onRemove }) {
  return (
    <div data-role="highlight" data-id={h.id} className="group px-[16px] py-[10px]">
      <div
        data-role="highlight-text"
        className="whitespace-pre-wrap pl-[10px] text-[13px]"
        style={{ color: 'var(--t1)', borderLeft: '2px solid var(--acc)' }}
      >
        {h.text}
      </div>
      <div className="mt-[6px] flex items-center gap-[6px] text-[11px]" style={{ color: 'var(--t4)' }}>
        <Favicon src={h.favicon} size={14} />
        <button
          type="button"
          data-role="highlight-page"
          title={h.url}
          className="min-w-0 truncate hover:underline"
          style={{ color: 'var(--acc)' }}
          onClick={() => browserStore.getState().openTab({ url: h.url })}
        >
          {h.title || hostOf(h.url)}
        </button>
        <span>·</span>
        <span className="shrink-0">{savedDate(h.createdAt)}</span>
        <span className="flex-1" />
        {marked ? (
          <button
            type="button"
            data-role="highlight-confirm"
            className="shrink-0 rounded-[6px] px-[8px] py-[2px]"
            style={{ color: 'var(--red)', background: 'var(--red-light)' }}
            onClick={() => onRemove(h.id)}
          >
            Remove?
          </button>
        ) : (
          <button
            type="button"
            data-role="highlight-delete"
            className="shrink-0 rounded-[6px] px-[8px] py-[2px] opacity-0 group-hover:opacity-100 focus:opacity-100"
            style={{ color: 'var(--t3)' }}
            onClick={() => onMark(h.id)}
          >
            Delete
          </button>
        )}
      </div>
    </div>
  );
}

export default function SavedHighlights() {
  const [items, setItems] = useState([]);
  const [filter, setFilter] = useState('');
  const [loaded, setLoaded] = useState(false);
  const [marked, setMarked] = useState(null);
  const filterRef = useRef('');
  const generation = useRef(0);
  const live = useRef(true);

  // Only the answer to the latest request is taken.
  const load = useCallback((text) => {
    if (!isDesktopShell()) {
      setLoaded(true);
      return;
    }
    const n = ++generation.current;
    const query = text.trim() === '' ? null : text.trim();
    storageCommands
      .highlightList(query, HIGHLIGHT_LIST_LIMIT)
      .then(
        (rows) => {
          if (live.current && n === generation.current) setItems(Array.isArray(rows) ? rows : []);
        },
        () => {},
      )
      .finally(() => {
        if (live.current && n === generation.current) setLoaded(true);
      });
  }, []);

  useEffect(() => {
    live.current = true;
    load('');
    const onSaved = () => load(filterRef.current);
    window.addEventListener(HIGHLIGHT_SAVED_EVENT, onSaved);
    return () => {
      live.current = false;
      window.removeEventListener(HIGHLIGHT_SAVED_EVENT, onSaved);
    };
  }, [load]);

  const changeFilter = (text) => {
    filterRef.current = text;
    setFilter(text);
    load(text);
  };

  const remove = (id) => {
    if (!isDesktopShell()) return;
    storageCommands
      .highlightDelete(id)
      .then(() => {
        if (!live.current) return;
        setItems((list) => list.filter((h) => h.id !== id));
        setMarked((m) => (m === id ? null : m));
      })
      .catch(() => {});
  };

  const filtering = filter.trim() !== '';
  return (
    <PageCard className="mb-[20px] overflow-hidden" data-role="saved-highlights">
      <div className="flex items-center gap-[8px] px-[16px] pb-[8px] pt-[14px]">
        <span style={{ color: 'var(--acc)' }}>
          <HighlighterIcon />
        </span>
        <span className="text-[13px] font-medium" style={{ color: 'var(--t1)' }}>
          Saved highlights
        </span>
        {items.length > 0 && (
          <span data-role="highlight-count" className="font-mono text-[11px]" style={{ color: 'var(--t4)' }}>
            {items.length}
          </span>
        )}
        <span className="flex-1" />
        {(items.length > 0 || filter !== '') && (
          <input
            data-role="highlight-filter"
            type="search"
            value={filter}
            placeholder="Search highlights"
            spellCheck={false}
            className="h-[28px] w-[192px] rounded-[8px] px-[10px] text-[12px] outline-none"
            style={{ background: 'var(--b2)', border: '1px solid var(--bd)', color: 'var(--t1)' }}
            onChange={(e) => changeFilter(e.target.value)}
          />
        )}
      </div>
      {loaded && items.length === 0 && (
        <div data-role="highlights-empty" className="px-[16px] pb-[14px] text-[12px]" style={{ color: 'var(--t3)' }}>
          {filtering ? (
            'No saved highlights match that.'
          ) : (
            <>
              Select any text on a page rendered by the Ombrix engine and choose <b>Save highlight</b>. It is kept here
              on-device, searchable in Rewind, and used to answer your questions in Ask your reading.
            </>
          )}
        </div>
      )}
      {items.length > 0 && (
        <div className="pb-[6px]">
          {items.map((h) => (
            <HighlightRow key={h.id} h={h} marked={marked === h.id} onMark={setMarked} onRemove={remove} />
          ))}
        </div>
      )}
    </PageCard>
  );
}
