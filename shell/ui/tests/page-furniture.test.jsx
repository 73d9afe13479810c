import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { MotionGlobalConfig } from 'motion/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { BarChart, InfoPopover, Wordmark, popoverPlacement } from '../src/pages/PageFurniture.jsx';
import { RankingEmphasis } from '../src/pages/RankingEmphasis.jsx';
import { DEFAULT_WEIGHTS } from '../src/lib/history-view.js';

globalThis.IS_REACT_ACT_ENVIRONMENT = true;
// happy-dom's animations reject when cut short; what is under test is the drawn state.
MotionGlobalConfig.skipAnimations = true;

let root;
let container;
beforeEach(() => {
  container = document.createElement('div');
  document.body.appendChild(container);
  root = createRoot(container);
});
afterEach(async () => {
  await act(async () => root.unmount());
  container.remove();
});
const render = (el) => act(async () => root.render(el));

describe('the column chart', () => {
  it('draws 2 px bars for zeros and the labels of every fifth column', async () => {
    const data = Array.from({ length: 30 }, (_, i) => (i === 7 ? 51 : 0));
    const labels = data.map((_, i) => `d${i}`);
    await render(<BarChart data={data} labels={labels} peakIndex={7} height={120} labelEvery={5} />);
    const bars = [...container.querySelectorAll('[data-role="bar"]')];
    expect(bars.map((b) => b.style.height).filter((h, i) => i !== 7).every((h) => h === '2px')).toBe(true);
    expect(bars[7].style.height).toBe('102px');
    expect(bars[7].style.background).toBe('var(--acc)');
    expect(bars[7].title).toBe('d7: 51');
    const shown = [...container.querySelectorAll('[data-role="bar-label"]')].map((l) => l.textContent).filter(Boolean);
    expect(shown).toEqual(['d0', 'd5', 'd10', 'd15', 'd20', 'd25']);
  });
});

describe('the info popover', () => {
  it('keeps its left edge inside the window and narrows on small ones', () => {
    expect(popoverPlacement({ left: 970, bottom: 40 }, 1000)).toEqual({ left: 552, top: 48, width: 440 });
    expect(popoverPlacement({ left: 2, bottom: 10 }, 400)).toEqual({ left: 8, top: 18, width: 368 });
  });

  it('toggles with its button and closes on Escape and on a press outside', async () => {
    await render(<InfoPopover title="History and Rewind">Explained.</InfoPopover>);
    const button = container.querySelector('[data-role="info-button"]');
    expect([button.getAttribute('aria-label'), button.title]).toEqual(['About History and Rewind', 'About History and Rewind']);
    await act(async () => button.click());
    expect(document.querySelector('[data-role="info-popover"]').textContent).toContain('Explained.');
    expect([button.getAttribute('aria-label'), button.title]).toEqual(['Hide info about History and Rewind', 'Hide info']);
    await act(async () => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })));
    expect(button.getAttribute('aria-label')).toBe('About History and Rewind');
    await act(async () => button.click());
    await act(async () => document.querySelector('[data-role="info-popover"]').dispatchEvent(new MouseEvent('mousedown', { bubbles: true })));
    expect(button.getAttribute('aria-expanded')).toBe('true');
    await act(async () => document.body.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })));
    expect(button.getAttribute('aria-expanded')).toBe('false');
  });
});

describe('the wordmark', () => {
  it('shows the logo and a tag no smaller than 9 px', async () => {
    await render(<Wordmark size={24} tag="beta" />);
    const img = container.querySelector('img');
    expect([img.alt, img.style.width, img.style.borderRadius]).toEqual(['Ombrix', '24px', '6.72px']);
    expect(container.querySelector('[data-role="wordmark-tag"]').style.fontSize).toBe('9px');
    await render(<Wordmark size={40} tag="beta" />);
    expect(container.querySelector('[data-role="wordmark-tag"]').style.fontSize).toBe('14.4px');
  });
});

describe('ranking emphasis', () => {
  it('presses the chip of the current weights and passes a slider’s weight on', async () => {
    let changed = null;
    await render(<RankingEmphasis weights={{ ...DEFAULT_WEIGHTS, recency: 0.204 }} onChange={(w) => (changed = w)} />);
    const chips = [...container.querySelectorAll('[data-role="ranking-preset"]')].map((c) => [c.textContent, c.getAttribute('aria-pressed')]);
    expect(chips).toEqual([
      ['Balanced', 'true'],
      ['Lately', 'false'],
      ['Spent time on', 'false'],
      ['Exact words', 'false'],
    ]);
    const slider = container.querySelector('[data-key="engagement"]');
    expect(slider.getAttribute('aria-label')).toBe('Engaged: Visits, pages you typed in, things you highlighted');
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(slider, '60');
      slider.dispatchEvent(new Event('input', { bubbles: true }));
    });
    expect(changed).toEqual({ ...DEFAULT_WEIGHTS, recency: 0.204, engagement: 0.6 });
    await act(async () => container.querySelectorAll('[data-role="ranking-preset"]')[3].click());
    expect(changed).toEqual({ relevance: 1, recency: 0, engagement: 0, affinity: 0 });
  });
});
