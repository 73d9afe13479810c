// Reader mode over the whole content area: the active tab's article as one
// typeset column, its width and line height derived from the text size, the
// width mode and the window. The article markup is cleaned once per article.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { AnimatePresence, motion } from 'motion/react';
import { readerStore, useReaderStore } from '../../state/reader-store.js';
import { useEscapeToClose } from '../../lib/escape.js';
import { hostOf } from '../../lib/address.js';
import { Spinner } from '../tabs/TabGlyphs.jsx';
import { sanitizeReaderHtml } from './reader-html.js';
import {
  READER_FAMILY,
  READER_MAX_FONT,
  READER_MIN_FONT,
  flipReaderWide,
  readerLayout,
  stepReaderFont,
  storedReaderFont,
  storedReaderWide,
} from './reader-typography.js';

export const NOT_AN_ARTICLE =
  'This page does not look like an article. Reader mode works best on posts and stories.';
const FADE = { duration: 0.18 };

function useWindowWidth(active) {
  const read = () => (typeof window === 'undefined' ? 1200 : window.innerWidth);
  const [width, setWidth] = useState(read);
  useEffect(() => {
    if (!active || typeof window === 'undefined') return undefined;
    const onResize = () => setWidth(window.innerWidth);
    onResize();
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, [active]);
  return width;
}

function HeaderButton({ label, title, disabled, onClick, role, children }) {
  return (
    <button
      type="button"
      data-role={role}
      aria-label={label}
      title={title}
      disabled={disabled}
      onClick={onClick}
      className="flex h-[28px] items-center gap-[5px] rounded-[8px] px-[10px] text-[12px] font-medium"
      style={{ background: 'var(--b3)', color: disabled ? 'var(--t4)' : 'var(--t2)' }}
    >
      {children}
    </button>
  );
}

function ArticleBlock({ article, size, lineHeight }) {
  const html = useMemo(() => sanitizeReaderHtml(article.html), [article.html]);
  return (
    <article className="reader-content" data-role="reader-article">
      <h1
        className="mb-[10px] text-[34px] leading-[1.2]"
        style={{ fontFamily: 'var(--font-display)', color: 'var(--t1)' }}
        data-role="reader-title"
      >
        {article.title}
      </h1>
      {article.byline !== '' && (
        <p className="mb-[24px] text-[13px]" style={{ color: 'var(--t3)' }} data-role="reader-byline">
          {`${article.byline} · ${article.wordCount} words`}
        </p>
      )}
      <div
        className="reader-body"
        data-role="reader-body"
        style={{ color: 'var(--t2)', fontSize: `${size}px`, lineHeight, fontFamily: READER_FAMILY }}
        // The markup went through sanitizeReaderHtml's allow-list just above.
        dangerouslySetInnerHTML={{ __html: html }}
      />
    </article>
  );
}

export default function ReaderView() {
  const open = useReaderStore((s) => s.open);
  const loading = useReaderStore((s) => s.loading);
  const article = useReaderStore((s) => s.article);
  const sourceUrl = useReaderStore((s) => s.sourceUrl);
  const close = useCallback(() => readerStore.getState().close(), []);
  const [size, setSize] = useState(storedReaderFont);
  const [wide, setWide] = useState(storedReaderWide);
  const windowWidth = useWindowWidth(open);
  useEscapeToClose(open, close);

  const { width, chars, lineHeight } = readerLayout(size, wide, windowWidth);
  const host = sourceUrl ? hostOf(sourceUrl) : '';

  return (
    <AnimatePresence>
      {open && (
        <motion.div
          key="reader"
          data-role="reader-view"
          className="absolute inset-0 overflow-y-auto"
          style={{ zIndex: 130, background: 'var(--b0)' }}
          initial={{ opacity: 0 }}
          animate={{ opacity: 1 }}
          exit={{ opacity: 0 }}
          transition={FADE}
        >
          <div className="mx-auto box-content px-[32px] py-[40px]" style={{ width }} data-role="reader-column">
            <div className="mb-[28px] flex items-center justify-between gap-[12px]">
              <span className="text-[11px] uppercase tracking-wider" style={{ color: 'var(--t4)' }} data-role="reader-source">
                {host ? `Reader · ${host}` : 'Reader'}
              </span>
              <div className="flex items-center gap-[6px]">
                <HeaderButton
                  role="reader-smaller"
                  label="Smaller text"
                  title="Smaller text"
                  disabled={size <= READER_MIN_FONT}
                  onClick={() => setSize((s) => stepReaderFont(s, -1))}
                >
                  A-
                </HeaderButton>
                <HeaderButton
                  role="reader-larger"
                  label="Larger text"
                  title="Larger text"
                  disabled={size >= READER_MAX_FONT}
                  onClick={() => setSize((s) => stepReaderFont(s, 1))}
                >
                  A+
                </HeaderButton>
                <HeaderButton
                  role="reader-width"
                  title={`${wide ? 'Shorter' : 'Longer'} lines (now ~${chars} characters)`}
                  onClick={() => setWide((w) => flipReaderWide(w))}
                >
                  {wide ? 'Narrow' : 'Wide'}
                </HeaderButton>
                <HeaderButton role="reader-close" label="Close reader" title="Close reader" onClick={close}>
                  <svg width="10" height="10" viewBox="0 0 10 10" stroke="currentColor" strokeWidth="1.6" aria-hidden="true">
                    <path d="M1 1l8 8M9 1l-8 8" />
                  </svg>
                  Close reader
                </HeaderButton>
              </div>
            </div>
            {loading && (
              <div className="flex items-center gap-[10px] text-[13px]" style={{ color: 'var(--t3)' }} data-role="reader-loading">
                <Spinner size={16} />
                Extracting article...
              </div>
            )}
            {!loading && article && !article.ok && (
              <p className="text-[14px]" style={{ color: 'var(--t3)' }} data-role="reader-not-article">
                {NOT_AN_ARTICLE}
              </p>
            )}
            {!loading && article?.ok && <ArticleBlock article={article} size={size} lineHeight={lineHeight} />}
          </div>
        </motion.div>
      )}
    </AnimatePresence>
  );
}
