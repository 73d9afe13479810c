// What the internal pages share: the page frame with its entrance animation,
// the round info button with its popover, the statistics card, the column
// chart and its card, and the wordmark with the accent's logo.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { AnimatePresence, motion } from 'motion/react';
import { useUiStore } from '../state/ui-store.js';
import { barHeights, barLabelShown } from '../lib/bar-chart.js';
import { formatCount } from '../lib/page-format.js';
import logoIndigo from '../assets/logos/logo-indigo.png';
import logoSky from '../assets/logos/logo-sky.png';
import logoEmerald from '../assets/logos/logo-emerald.png';
import logoRose from '../assets/logos/logo-rose.png';
import logoAmber from '../assets/logos/logo-amber.png';
import logoViolet from '../assets/logos/logo-violet.png';

export const pageContainerVariants = {
  hidden: {},
  visible: { transition: { staggerChildren: 0.06 } },
};

export const pageItemVariants = {
  hidden: { opacity: 0, y: 16 },
  visible: { opacity: 1, y: 0, transition: { duration: 0.45, ease: [0.25, 0.1, 0, 1] } },
};

export const LOGOS = {
  indigo: logoIndigo,
  sky: logoSky,
  emerald: logoEmerald,
  rose: logoRose,
  amber: logoAmber,
  violet: logoViolet,
};

export function logoFor(accent) {
  return LOGOS[accent] ?? LOGOS.indigo;
}

// The outer block of an internal page; its `PageItem` children enter one
// after the other.
export function PageContainer({ className = '', style, children, role }) {
  return (
    <motion.div
      className={className}
      style={style}
      data-role={role}
      variants={pageContainerVariants}
      initial="hidden"
      animate="visible"
    >
      {children}
    </motion.div>
  );
}

export function PageItem({ className = '', style, children, ...rest }) {
  return (
    <motion.div className={className} style={style} variants={pageItemVariants} {...rest}>
      {children}
    </motion.div>
  );
}

// The header of a page: the eyebrow over the title in the display font, with
// `extra` beside the title and the page's buttons at the right.
export function PageHeader({ title, extra, actions }) {
  return (
    <PageItem className="mb-[20px] flex items-end justify-between gap-[16px]">
      <div className="min-w-0">
        <div className="text-[11px] uppercase tracking-[0.12em]" style={{ color: 'var(--t3)' }}>
          Ombrix Browser
        </div>
        <div className="flex items-center gap-[10px]">
          <h1 data-role="page-title" className="font-display text-[1.5rem] leading-tight" style={{ color: 'var(--t1)' }}>
            {title}
          </h1>
          {extra}
        </div>
      </div>
      {actions && <div className="flex shrink-0 items-center gap-[8px]">{actions}</div>}
    </PageItem>
  );
}

// A small filled button of the page headers: `tone` picks its colours.
const TONES = {
  accent: { color: 'var(--acc)', background: 'var(--acc-light)' },
  plain: { color: 'var(--t2)', background: 'var(--b3)' },
  danger: { color: 'var(--red)', background: 'var(--red-light)' },
};

export function PageButton({ tone = 'plain', children, ...rest }) {
  return (
    <button
      type="button"
      className="rounded-[8px] px-[12px] py-[6px] text-[12px] font-medium transition-opacity hover:opacity-80"
      style={TONES[tone]}
      {...rest}
    >
      {children}
    </button>
  );
}

export function PageCard({ className = '', children, ...rest }) {
  return (
    <PageItem
      className={`rounded-[14px] ${className}`}
      style={{ background: 'var(--b1)', border: '1px solid var(--bd)' }}
      {...rest}
    >
      {children}
    </PageItem>
  );
}

const POPOVER_WIDTH = 440;

// Where the popover opens for a button rectangle in a window of width w.
export function popoverPlacement(rect, w) {
  return {
    left: Math.max(8, Math.min(rect.left, w - (POPOVER_WIDTH + 8))),
    top: rect.bottom + 8,
    width: Math.min(POPOVER_WIDTH, w - 32),
  };
}

function InfoIcon() {
  return (
    <svg width="12" height="12" viewBox="0 0 12 12" fill="none" stroke="currentColor" strokeWidth="1.5" aria-hidden="true">
      <circle cx="6" cy="2.6" r="0.6" fill="currentColor" stroke="none" />
      <path d="M6 5.2v4.6" strokeLinecap="round" />
    </svg>
  );
}

export function InfoPopover({ title, children }) {
  const [open, setOpen] = useState(false);
  const [place, setPlace] = useState(null);
  const button = useRef(null);
  const panel = useRef(null);
  const close = useCallback(() => setOpen(false), []);

  useLayoutEffect(() => {
    if (open && button.current) setPlace(popoverPlacement(button.current.getBoundingClientRect(), window.innerWidth));
  }, [open]);

  useEffect(() => {
    if (!open) return undefined;
    const onPress = (e) => {
      if (button.current?.contains(e.target) || panel.current?.contains(e.target)) return;
      close();
    };
    const onKey = (e) => {
      if (e.key === 'Escape') close();
    };
    document.addEventListener('mousedown', onPress, true);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onPress, true);
      document.removeEventListener('keydown', onKey);
    };
  }, [open, close]);

  return (
    <>
      <button
        ref={button}
        type="button"
        data-role="info-button"
        aria-label={open ? `Hide info about ${title}` : `About ${title}`}
        aria-expanded={open}
        title={open ? 'Hide info' : `About ${title}`}
        className="flex h-[22px] w-[22px] shrink-0 items-center justify-center rounded-full"
        style={{
          border: '1px solid var(--bd)',
          color: open ? 'var(--acc)' : 'var(--t3)',
          background: open ? 'var(--acc-light)' : 'var(--b2)',
        }}
        onClick={() => setOpen((v) => !v)}
      >
        <InfoIcon />
      </button>
      {createPortal(
        <AnimatePresence>
          {open && place && (
            <motion.div
              ref={panel}
              data-role="info-popover"
              role="dialog"
              aria-label={title}
              className="fixed z-[500] p-[16px]"
              style={{
                left: place.left,
                top: place.top,
                width: place.width,
                background: 'var(--b1)',
                border: '1px solid var(--bd)',
                borderRadius: 14,
                boxShadow: '0 12px 32px rgba(0,0,0,0.22)',
              }}
              initial={{ opacity: 0, y: -6, scale: 0.98 }}
              animate={{ opacity: 1, y: 0, scale: 1 }}
              exit={{ opacity: 0, y: -6, scale: 0.98 }}
              transition={{ duration: 0.18, ease: [0.2, 0, 0, 1] }}
            >
              <div className="mb-[6px] font-mono text-[11px] uppercase tracking-[2px]" style={{ color: 'var(--t4)' }}>
                {title}
              </div>
              <div className="text-[12.5px] leading-relaxed" style={{ color: 'var(--t2)' }}>
                {children}
              </div>
            </motion.div>
          )}
        </AnimatePresence>,
        document.body,
      )}
    </>
  );
}

export function StatCard({ label, value, sub, subColor = 'var(--t3)', role = 'stat-card', children }) {
  return (
    <PageCard className="min-w-0 p-[16px]" data-role={role}>
      <div className="text-[11px] uppercase" style={{ color: 'var(--t3)' }}>
        {label}
      </div>
      <div data-role="stat-value" className="truncate font-display text-[1.5rem]" style={{ color: 'var(--t1)' }}>
        {value}
      </div>
      {sub && (
        <div data-role="stat-sub" className="text-[11px]" style={{ color: subColor }}>
          {sub}
        </div>
      )}
      {children}
    </PageCard>
  );
}

export function BarChart({ data, labels, peakIndex, height = 120, labelEvery = 1 }) {
  const heights = barHeights(data, height);
  return (
    <div data-role="bar-chart" className="flex items-end gap-[3px]" style={{ height }}>
      {heights.map((h, i) => (
        <div key={i} className="flex min-w-0 flex-1 flex-col items-stretch justify-end" style={{ height }}>
          <motion.div
            data-role="bar"
            title={`${labels?.[i] ?? ''}: ${formatCount(data[i])}`}
            className="rounded-t-[3px]"
            style={{
              background: i === peakIndex ? 'var(--acc)' : 'color-mix(in srgb, var(--acc) 44%, var(--b3))',
            }}
            initial={false}
            animate={{ height: h }}
            transition={{ duration: 0.4, ease: [0.2, 0, 0, 1] }}
          />
          <div data-role="bar-label" className="h-[18px] truncate pt-[3px] text-center text-[9px]" style={{ color: 'var(--t4)' }}>
            {barLabelShown(i, labelEvery) ? (labels?.[i] ?? '') : ''}
          </div>
        </div>
      ))}
    </div>
  );
}

export function ChartCard({ title, note, children, role }) {
  return (
    <PageCard className="min-w-0 p-[20px]" data-role={role}>
      <div className="mb-[12px] flex items-baseline justify-between gap-[8px]">
        <div className="text-[12px] font-medium" style={{ color: 'var(--t3)' }}>
          {title}
        </div>
        {note && (
          <div data-role="chart-note" className="truncate text-[11px]" style={{ color: 'var(--t4)' }}>
            {note}
          </div>
        )}
      </div>
      {children}
    </PageCard>
  );
}

export function Wordmark({ size = 24, tag }) {
  const accent = useUiStore((s) => s.accent);
  return (
    <div data-role="wordmark" className="flex items-center whitespace-nowrap" style={{ gap: size / 3.2 }}>
      <img
        src={logoFor(accent)}
        alt="Ombrix"
        width={size}
        height={size}
        style={{ width: size, height: size, borderRadius: size * 0.28 }}
      />
      <span
        className="font-display font-semibold italic"
        style={{ fontSize: size * 0.72, color: 'var(--t1)', letterSpacing: '-0.01em', lineHeight: 1 }}
      >
        mbrix
      </span>
      {tag && (
        <span
          data-role="wordmark-tag"
          className="font-mono uppercase"
          style={{
            fontSize: Math.max(9, size * 0.36),
            fontWeight: 500,
            color: 'var(--t4)',
            letterSpacing: '0.1em',
            marginLeft: size * 0.2,
            paddingLeft: size * 0.42,
            borderLeft: '1px solid var(--bd)',
          }}
        >
          {tag}
        </span>
      )}
    </div>
  );
}

// A page's icon: hidden when it fails to load, a `--b3` square without one.
export function Favicon({ src, size = 16 }) {
  const [failed, setFailed] = useState(false);
  if (!src)
    return <span className="inline-block shrink-0 rounded-[3px]" style={{ width: size, height: size, background: 'var(--b3)' }} />;
  if (failed) return <span className="inline-block shrink-0" style={{ width: size, height: size }} />;
  return <img src={src} alt="" width={size} height={size} className="shrink-0 rounded-[3px]" onError={() => setFailed(true)} />;
}
