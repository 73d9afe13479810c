// The About side panel at the right edge of the content row: always in the
// layout, 0 px wide while closed, its contents drawn only while open.
import { useCallback } from 'react';
import { uiStore, useUiStore } from '../../state/ui-store.js';
import { useEscapeToClose } from '../../lib/escape.js';
import { APP_VERSION, ENGINE_NAME, PRODUCT_SITE } from '../../lib/version.js';
import { Wordmark } from '../../pages/PageFurniture.jsx';
import { ABOUT_PANEL_WIDTH, ABOUT_SECTIONS } from './about-sections.js';

function LineIcon({ paths, size }) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.7"
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
    >
      {paths.map((d) => (
        <path key={d} d={d} />
      ))}
    </svg>
  );
}

function AboutCard({ section, index }) {
  return (
    <section
      data-role="about-card"
      className="rounded-[16px] p-[14px]"
      style={{
        background: 'var(--b0)',
        border: '1px solid var(--bd)',
        animation: `aboutRise 0.4s ease both`,
        animationDelay: `${0.06 + 0.06 * index}s`,
      }}
    >
      <div className="flex items-center gap-[10px]">
        <span
          className="flex h-[32px] w-[32px] shrink-0 items-center justify-center rounded-[10px]"
          style={{ color: 'var(--acc)', background: 'var(--acc-light)' }}
        >
          <LineIcon paths={section.icon} size={17} />
        </span>
        <h3 className="text-[13.5px] font-semibold" style={{ color: 'var(--t1)' }}>
          {section.title}
        </h3>
      </div>
      <p className="mt-[8px] text-[12px]" style={{ color: 'var(--t2)' }}>
        {section.tagline}
      </p>
      <ul className="mt-[8px] flex flex-col gap-[5px]">
        {section.points.map((p) => (
          <li key={p} className="flex gap-[8px] text-[11.5px] leading-snug" style={{ color: 'var(--t3)' }}>
            <span className="mt-[6px] h-[4px] w-[4px] shrink-0 rounded-full" style={{ background: 'var(--acc)' }} />
            <span>{p}</span>
          </li>
        ))}
      </ul>
    </section>
  );
}

function AboutContents({ close }) {
  return (
    <div className="flex h-full flex-col" style={{ width: ABOUT_PANEL_WIDTH, background: 'var(--b1)' }}>
      <header className="shrink-0 px-[18px] pt-[16px] pb-[14px]" style={{ borderBottom: '1px solid var(--bd)' }}>
        <div className="flex items-center justify-between">
          <Wordmark size={24} />
          <button
            type="button"
            data-role="about-close"
            aria-label="Close"
            onClick={close}
            className="flex h-[28px] w-[28px] items-center justify-center rounded-[8px]"
            style={{ background: 'var(--b2)', color: 'var(--t2)' }}
          >
            <LineIcon paths={['M6 6l12 12M18 6L6 18']} size={14} />
          </button>
        </div>
        <p className="mt-[12px] font-display text-[17px]" style={{ color: 'var(--t1)' }}>
          The browser that remembers what you read.
        </p>
        <p className="mt-[4px] text-[12px]" style={{ color: 'var(--t3)' }}>
          Private, on-device memory for the web. No accounts. No cloud. Nothing leaves your Mac.
        </p>
      </header>
      <div className="min-h-0 flex-1 overflow-y-auto p-[16px]">
        <div className="flex flex-col gap-[14px]">
          {ABOUT_SECTIONS.map((s, i) => (
            <AboutCard key={s.title} section={s} index={i} />
          ))}
        </div>
        <div
          data-role="about-difference"
          className="mt-[14px] rounded-[14px] p-[14px] text-[12px] leading-relaxed"
          style={{ background: 'var(--acc-light)', border: '1px solid var(--acc)', color: 'var(--t2)' }}
        >
          <strong style={{ color: 'var(--acc)' }}>Why it is different:</strong> other browsers send your pages to a cloud AI to
          answer questions about them. Ombrix answers from your own reading, on your own machine, with sources you can click.
          The memory is yours, and it stays yours.
        </div>
      </div>
      <footer
        data-role="about-footer"
        className="shrink-0 px-[18px] py-[10px] font-mono text-[11px]"
        style={{ borderTop: '1px solid var(--bd)', color: 'var(--t4)' }}
      >
        {`Ombrix Browser ${APP_VERSION} · ${PRODUCT_SITE}`}
        <div data-role="about-engine">{`Engine: ${ENGINE_NAME}`}</div>
      </footer>
    </div>
  );
}

export default function AboutPanel() {
  const open = useUiStore((s) => s.aboutOpen);
  const close = useCallback(() => uiStore.getState().setAboutOpen(false), []);
  useEscapeToClose(open, close);
  return (
    <aside
      data-role="about-panel"
      aria-hidden={!open}
      className="h-full shrink-0 overflow-hidden"
      style={{
        width: open ? ABOUT_PANEL_WIDTH : 0,
        opacity: open ? 1 : 0,
        borderLeft: open ? '1px solid var(--bd)' : 'none',
        transition: 'width 0.28s cubic-bezier(0.2, 0, 0, 1), opacity 0.2s ease',
      }}
    >
      {open && <AboutContents close={close} />}
    </aside>
  );
}
