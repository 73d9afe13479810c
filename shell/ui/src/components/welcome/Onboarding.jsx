// The three first-run slides. "Skip" or the last slide's "Start browsing"
// stores the onboarded marker and ends it; the last slide picks the accent.
// It holds one overlay count while mounted.
import { useEffect, useRef, useState } from 'react';
import { AnimatePresence, motion } from 'motion/react';
import { uiStore, useUiStore } from '../../state/ui-store.js';
import { ACCENTS } from '../../lib/theme.js';
import { logoFor } from '../../pages/PageFurniture.jsx';
import { markOnboarded } from './first-run.js';

const EASE = [0.2, 0, 0, 1];
const POP = [0.34, 1.56, 0.64, 1];

export const ONBOARDING_SLIDES = Object.freeze([
  {
    kicker: 'Private by default',
    title: 'Nobody watching over your shoulder',
    body: 'Trackers and ads are blocked at the network layer. DNS is encrypted, there is no account and no telemetry, and your history is encrypted on this device and never leaves it.',
    // A shield with a check mark.
    drawing: 'M12 3l7.5 3v5.5c0 4.6-3.2 8.3-7.5 9.5-4.3-1.2-7.5-4.9-7.5-9.5V6zM8.8 12.2l2.3 2.3 4.3-4.6',
  },
  {
    kicker: 'Tools other browsers lack',
    title: 'Turn browsing into research',
    body: 'Bind sessions to Research projects with a timeline and knowledge graph. Search the actual sentences you read with Rewind. Watch memory reclaim itself as quiet tabs suspend.',
    // Two axes with a rising zig-zag line.
    drawing: 'M4 4v16h16M7 16l4-5 3 3 5-7',
  },
  {
    kicker: 'Yours to shape',
    title: 'Make it feel like home',
    body: 'Vertical tabs, a bookmarks sidebar, colour-coded groups, split view, reader mode, and a command palette on Cmd+K. Start with a colour that sets the mood.',
    // A sun of eight rays.
    drawing:
      'M12 8.5a3.5 3.5 0 1 0 0 7 3.5 3.5 0 1 0 0-7zM12 2.5v2.5M12 19v2.5M2.5 12H5M19 12h2.5M5.3 5.3l1.8 1.8M16.9 16.9l1.8 1.8M5.3 18.7l1.8-1.8M16.9 7.1l1.8-1.8',
  },
]);

// The slide's drawing in the accent colour, at 46 % of the visual box.
export function slideVisual(drawing) {
  return (
    <svg viewBox="0 0 24 24" width="46%" height="46%" fill="none" stroke="var(--acc)" strokeWidth="1.4" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      <path d={drawing} />
    </svg>
  );
}

function AccentPicker() {
  const accent = useUiStore((s) => s.accent);
  return (
    <div data-role="onboarding-accents" className="mt-[28px] flex items-center gap-[14px]">
      <span className="font-mono text-[11px] uppercase tracking-[0.2em]" style={{ color: 'var(--t3)' }}>
        Accent
      </span>
      {ACCENTS.map((a) => (
        <button
          key={a}
          type="button"
          data-role="onboarding-accent"
          data-accent={a}
          aria-label={`Accent ${a}`}
          aria-pressed={a === accent}
          onClick={() => uiStore.getState().setAccent(a)}
          className={`accent-${a} rounded-full`}
          style={{ width: 30, height: 30, background: 'var(--acc)', outline: a === accent ? '2px solid var(--t1)' : 'none', outlineOffset: 3 }}
        />
      ))}
    </div>
  );
}

export default function Onboarding({ onDone }) {
  const accent = useUiStore((s) => s.accent);
  const [index, setIndex] = useState(0);
  const finished = useRef(false);

  useEffect(() => {
    uiStore.getState().pushOverlay();
    return () => uiStore.getState().popOverlay();
  }, []);

  const finish = () => {
    if (finished.current) return;
    finished.current = true;
    markOnboarded();
    onDone?.();
  };
  const last = index === ONBOARDING_SLIDES.length - 1;
  const slide = ONBOARDING_SLIDES[index];

  return (
    <motion.div
      data-role="onboarding"
      data-slide={index + 1}
      className="fixed inset-0 flex flex-col overflow-hidden"
      style={{ zIndex: 1000, background: 'var(--b0)', padding: '5vh 7vw' }}
      initial={{ opacity: 0 }}
      animate={{ opacity: 1 }}
      transition={{ duration: 0.5 }}
    >
      <motion.div
        aria-hidden="true"
        className="pointer-events-none absolute rounded-full"
        style={{ width: '46vw', height: '46vw', top: '-14vw', left: '-8vw', background: 'var(--acc)', filter: 'blur(120px)', opacity: 0.16 }}
        animate={{ x: [0, 60, 0], y: [0, 40, 0], scale: [1, 1.12, 1] }}
        transition={{ duration: 20, repeat: Infinity, ease: 'easeInOut' }}
      />
      <motion.div
        aria-hidden="true"
        className="pointer-events-none absolute rounded-full"
        style={{ width: '38vw', height: '38vw', bottom: '-16vw', right: '-6vw', background: 'var(--acc)', filter: 'blur(130px)', opacity: 0.1 }}
        animate={{ x: [0, -50, 0], y: [0, -30, 0], scale: [1, 1.15, 1] }}
        transition={{ duration: 26, repeat: Infinity, ease: 'easeInOut' }}
      />

      <div className="relative flex items-center gap-[10px]">
        <motion.img
          src={logoFor(accent)}
          alt="Ombrix"
          width={40}
          height={40}
          data-role="onboarding-logo"
          style={{ width: 40, height: 40, borderRadius: 12 }}
          initial={{ scale: 0.6 }}
          animate={{ scale: 1 }}
          transition={{ duration: 0.5, ease: POP }}
        />
        <span className="font-display text-[22px] font-bold italic" style={{ color: 'var(--t1)', letterSpacing: '-0.5px' }}>
          mbrix
        </span>
        <span className="font-mono text-[10px] uppercase" style={{ color: 'var(--t4)', letterSpacing: '0.24em' }}>
          Browser
        </span>
        <button
          type="button"
          data-role="onboarding-skip"
          onClick={finish}
          className="ml-auto font-mono text-[11px] uppercase"
          style={{ color: 'var(--t3)' }}
        >
          Skip
        </button>
      </div>

      <div className="relative grid min-h-0 flex-1 items-center gap-[48px] lg:grid-cols-[1.2fr_1fr]">
        <AnimatePresence mode="wait">
          <motion.div
            key={index}
            data-role="onboarding-text"
            initial={{ opacity: 0, y: 16 }}
            animate={{ opacity: 1, y: 0 }}
            exit={{ opacity: 0, y: -12 }}
            transition={{ duration: 0.3, ease: EASE }}
          >
            <div data-role="onboarding-kicker" className="font-mono text-[12px] uppercase" style={{ color: 'var(--acc)', letterSpacing: '0.24em' }}>
              {slide.kicker}
            </div>
            <h1
              data-role="onboarding-title"
              className="mt-[16px] font-display font-medium"
              style={{ fontSize: 'clamp(2.4rem, 5vw, 4.4rem)', lineHeight: 1.03, letterSpacing: '-0.02em', textWrap: 'balance', color: 'var(--t1)' }}
            >
              {slide.title.split(' ').map((w, i) => (
                <motion.span
                  key={`${w}-${i}`}
                  className="inline-block"
                  style={{ marginRight: '0.28em' }}
                  initial={{ opacity: 0, y: 20 }}
                  animate={{ opacity: 1, y: 0 }}
                  transition={{ duration: 0.4, delay: 0.1 + 0.05 * i }}
                >
                  {w}
                </motion.span>
              ))}
            </h1>
            <p className="mt-[20px] text-[16px] leading-relaxed" style={{ color: 'var(--t2)', maxWidth: '52ch' }}>
              {slide.body}
            </p>
            {last && <AccentPicker />}
          </motion.div>
        </AnimatePresence>
        <div className="hidden items-center justify-center lg:flex">
          <AnimatePresence mode="wait">
            <motion.div
              key={index}
              className="flex items-center justify-center"
              style={{
                width: 'min(28vw, 320px)',
                aspectRatio: '1 / 1',
                borderRadius: 32,
                background: 'color-mix(in srgb, var(--acc) 10%, var(--b0))',
                border: '1px solid color-mix(in srgb, var(--acc) 22%, transparent)',
                boxShadow: '0 30px 80px -40px var(--acc)',
              }}
              initial={{ opacity: 0, scale: 0.9, rotate: -2 }}
              animate={{ opacity: 1, scale: 1, rotate: 0 }}
              exit={{ opacity: 0, scale: 0.95 }}
              transition={{ duration: 0.4, ease: EASE }}
            >
              <motion.div
                className="flex h-full w-full items-center justify-center"
                animate={{ y: [0, -10, 0] }}
                transition={{ duration: 5, repeat: Infinity, ease: 'easeInOut' }}
              >
                {slideVisual(slide.drawing)}
              </motion.div>
            </motion.div>
          </AnimatePresence>
        </div>
      </div>

      <div className="relative flex items-center gap-[16px]">
        <div className="flex items-center gap-[6px]">
          {ONBOARDING_SLIDES.map((s, i) => (
            <button
              key={s.title}
              type="button"
              data-role="onboarding-dot"
              aria-label={`Go to slide ${i + 1}`}
              aria-current={i === index ? 'step' : undefined}
              onClick={() => setIndex(i)}
              className="rounded-full"
              style={{
                height: 8,
                width: i === index ? 28 : 8,
                background: i === index ? 'var(--acc)' : 'var(--bd)',
                transition: 'width 0.3s cubic-bezier(0.2, 0, 0, 1)',
              }}
            />
          ))}
        </div>
        <span data-role="onboarding-counter" className="ml-auto font-mono text-[11px]" style={{ color: 'var(--t4)' }}>
          {`${index + 1} / ${ONBOARDING_SLIDES.length}`}
        </span>
        <button
          type="button"
          data-role="onboarding-next"
          onClick={() => (last ? finish() : setIndex(index + 1))}
          className="rounded-[12px] text-[14px] font-medium"
          style={{ background: 'var(--acc)', color: '#fff', padding: '11px 22px' }}
        >
          {last ? 'Start browsing' : 'Continue'}
        </button>
      </div>
    </motion.div>
  );
}
